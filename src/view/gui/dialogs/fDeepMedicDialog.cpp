#include "fDeepMedicDialog.h"

#include <QDir>

#include "DialogHelpers.h"
#include "InstallationLookups.h"
#include "PathUtils.h"

fDeepMedicDialog::fDeepMedicDialog() : QDialog() {
  setupUi(this);
  setWindowModality(Qt::NonModal);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  connect(Cancel, &QPushButton::clicked, this, &fDeepMedicDialog::CancelButtonPressed);
  connect(Confirm, &QPushButton::clicked, this, &fDeepMedicDialog::ConfirmButtonPressed);
  connect(outputDirButton, &QPushButton::clicked, this, &fDeepMedicDialog::SelectOutputDirectory);
  connect(modelDirButton, &QPushButton::clicked, this, &fDeepMedicDialog::SelectModelDirectory);
  for (QRadioButton* button : {brainTumorSegmentationButton, skullStrippingButton, customButton})
    connect(button, &QRadioButton::toggled, this, qOverload<>(&fDeepMedicDialog::SetDefaultModel));
  outputDirName->setText(m_startFolder);
  m_modelBaseFolder = norvid::normalizePath(norvid::getDataDirectory() + "/deepMedic/saved_models/");
}

void fDeepMedicDialog::CancelButtonPressed() {
  close();
}

void fDeepMedicDialog::ConfirmButtonPressed() {
  // Disabled while a run is prepared or runs (see below).
  if (!Confirm->isEnabled())
    return;
  const std::string outputDirectory = outputDirName->text().toStdString();
  const std::string modelDirectory = modelDirName->text().toStdString();
  if (outputDirectory.empty()) {
    norvid::ShowErrorMessage("Please specify the output directory.", this, "Error");
    return;
  }
  if (modelDirectory.empty()) {
    norvid::ShowErrorMessage("Please specify the model directory.", this, "Error");
    return;
  }
  // The connection is direct: DeepMedic has run when the emission returns. The run shows progress and the
  // long-running question, so events are processed inside it; Confirm stays disabled meanwhile, so that
  // neither a second click nor Return starts another run.
  Confirm->setEnabled(false);
  emit RunDeepMedic(modelDirectory, outputDirectory);
  Confirm->setEnabled(true);
  close();
}

void fDeepMedicDialog::SelectModelDirectory() {
  const QString chosen = norvid::selectExistingDirectory(this, modelDirName->text());
  if (!chosen.isEmpty())
    modelDirName->setText(chosen);
}

void fDeepMedicDialog::SelectOutputDirectory() {
  const QString chosen = norvid::selectExistingDirectory(this, m_startFolder);
  if (chosen.isEmpty())
    return;
  outputDirName->setText(chosen);
  m_startFolder = QDir(chosen).absolutePath();
}

void fDeepMedicDialog::SetDefaultModel() {
  if (brainTumorSegmentationButton->isChecked())
    SetDefaultModel(0);
  else if (skullStrippingButton->isChecked())
    SetDefaultModel(1);
  else if (customButton->isChecked())
    SetDefaultModel(2);
}

void fDeepMedicDialog::SetDefaultModel(int modelType) {
  QRadioButton* button = nullptr;
  std::string folder;
  switch (modelType) {
    case 0:
      button = brainTumorSegmentationButton;
      folder = m_modelBaseFolder + "/brainTumorSegmentation/";
      break;
    case 1:
      button = skullStrippingButton;
      folder = m_modelBaseFolder + "/skullStripping/";
      break;
    case 2:
      button = customButton;
      folder = m_modelBaseFolder;
      break;
    default:
      return;
  }
  // Checking a button re-enters through SetDefaultModel(), which arrives at the same state.
  button->setChecked(true);
  modelDirName->setReadOnly(modelType != 2);
  modelDirName->setText(QString::fromStdString(folder));
}
