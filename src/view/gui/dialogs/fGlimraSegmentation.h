#pragma once
// The pipeline dialog: the four co-registered images of one subject and an output folder. Confirming
// hands the five paths to the main window, which runs the pipeline; the dialog starts nothing itself.
#include <QDialog>
#include <QString>
#include <string>

#include "fGlimraSegmentationForm.h"

class fGlimraSegmentation : public QDialog, public Ui::fGlimraSegmentation {
  Q_OBJECT

 public:
  fGlimraSegmentation();
  ~fGlimraSegmentation() override = default;

  // Folder in which every chooser of the dialog opens; the main window sets it before each opening.
  QString m_startFolder;

 signals:
  void RunGlimraPipeline(const std::string inputT1CEImageFile, const std::string inputT1ImageFile,
                         const std::string inputT2ImageFile, const std::string inputFLImageFile,
                         const std::string outputImageFile);

 public slots:
  void CancelButtonPressed();
  void ConfirmButtonPressed();
  void OpenInputT1CEImage();
  void OpenInputT1Image();
  void OpenInputT2Image();
  void OpenInputFLImage();
  void SelectOutputDirectory();

 private:
  void chooseImageInto(QLineEdit* field);
};
