#pragma once
// The registration dialog: one fixed image, up to five moving images with the names of their registered
// outputs and transformation matrices, the mode, metric, patch radius and iterations. It proposes the
// output and matrix names, offers the parameters of an earlier run of the same pair, and hands all values
// to the main window in one signal; the main window runs the registration program.
#include <QDialog>
#include <QString>
#include <string>
#include <vector>

#include "fRegistrationDialogForm.h"

class fRegistrationDialog : public QDialog, public Ui::fRegistrationDialog {
  Q_OBJECT

 public:
  fRegistrationDialog();
  ~fRegistrationDialog() override = default;

  // Exactly one of the three is true and names the checked mode button.
  bool m_affineMode = true;
  bool m_rigidMode = false;
  bool m_deformMode = false;
  std::string m_metric = "NMI";           // "NMI", "MI", "NCC" or "SSD"
  std::string m_radii = "5x5x5";          // patch radius of "NCC"
  std::string m_iterations = "100x50x5";  // iterations per resolution level, low x medium x high
  int m_addedRows = 0;                    // clicks on "+" since the count was last reset
  // Where every chooser of the dialog opens; the main window sets it before each opening.
  QString m_startFolder;
  const QString m_matrixExtension = ".mat";

 signals:
  void RegistrationSignal(std::string fixedfilename, std::vector<std::string> inputfilenames,
                          std::vector<std::string> outputfilenames, std::vector<std::string> matrixfilenames,
                          std::string metrics, bool rigidMode, bool affineMode, bool deformMode, std::string radii,
                          std::string iterations);

 public slots:
  void CancelButtonPressed();
  void ConfirmButtonPressed();
  void ResetButtonPressed();
  void SelectFixedFile();
  void SelectMovingFile1() { selectMovingFile(0); }
  void SelectMovingFile2() { selectMovingFile(1); }
  void SelectMovingFile3() { selectMovingFile(2); }
  void SelectMovingFile4() { selectMovingFile(3); }
  void SelectMovingFile5() { selectMovingFile(4); }
  void SelectMatrixFile1() { selectMatrixFile(0); }
  void SelectMatrixFile2() { selectMatrixFile(1); }
  void SelectMatrixFile3() { selectMatrixFile(2); }
  void SelectMatrixFile4() { selectMatrixFile(3); }
  void SelectMatrixFile5() { selectMatrixFile(4); }
  void SelectMovingOutputFile1() { selectOutputFile(0); }
  void SelectMovingOutputFile2() { selectOutputFile(1); }
  void SelectMovingOutputFile3() { selectOutputFile(2); }
  void SelectMovingOutputFile4() { selectOutputFile(3); }
  void SelectMovingOutputFile5() { selectOutputFile(4); }
  void addMoreImages();
  void SelectGenerateMatrix(bool checked);
  void SelectedAffineMode();
  void SelectedRigidMode();
  void SelectedDeformMode();
  void SelectedMetric(int index);
  void setRadii(QString nccRadii);
  void getIterations(QString iterations);
  // Offers the parameters stored by an earlier run when both files exist.
  void populateFields(std::string& configfilePath, std::string& matfilePath);

 private:
  void selectMovingFile(int row);
  void selectMatrixFile(int row);
  void selectOutputFile(int row);
  // False (after the warning) when there is no fixed image to name the outputs after.
  bool requireFixedImage();
  void setRowShown(int row, bool shown);
};
