#pragma once
// The DeepMedic dialog: one of the installed models (tumour segmentation or skull stripping) or a custom
// model folder, and an output folder. Confirming hands both to the main window, which runs DeepMedic.
#include <QDialog>
#include <QString>
#include <string>

#include "fDeepMedicDialogForm.h"

class fDeepMedicDialog : public QDialog, public Ui::fDeepMedicDialog {
  Q_OBJECT

 public:
  fDeepMedicDialog();
  ~fDeepMedicDialog() override = default;

  // Folder holding the installed model folders, without a trailing "/".
  std::string m_modelBaseFolder;
  // Where the output-folder chooser opens; the main window sets it before each opening.
  QString m_startFolder;

 signals:
  void RunDeepMedic(const std::string modelDirectory, const std::string outputDirectory);

 public slots:
  void CancelButtonPressed();
  void ConfirmButtonPressed();
  void SelectModelDirectory();
  void SelectOutputDirectory();
  // Follows the model buttons: the first checked one decides.
  void SetDefaultModel();
  // 0 tumour segmentation, 1 skull stripping (both fixed folders), 2 custom (editable); others ignored.
  void SetDefaultModel(int modelType);
};
