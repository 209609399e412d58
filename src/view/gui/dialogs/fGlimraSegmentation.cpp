#include "fGlimraSegmentation.h"

#include <utility>

#include "DialogHelpers.h"
#include "PathUtils.h"
#include "StartupGlobals.h"

fGlimraSegmentation::fGlimraSegmentation() : QDialog() {
  setupUi(this);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  connect(cancelButton, &QPushButton::clicked, this, &fGlimraSegmentation::CancelButtonPressed);
  connect(confirmButton, &QPushButton::clicked, this, &fGlimraSegmentation::ConfirmButtonPressed);
  connect(t1ceImageButton, &QPushButton::clicked, this, &fGlimraSegmentation::OpenInputT1CEImage);
  connect(t1ImageButton, &QPushButton::clicked, this, &fGlimraSegmentation::OpenInputT1Image);
  connect(t2ImageButton, &QPushButton::clicked, this, &fGlimraSegmentation::OpenInputT2Image);
  connect(flImageButton, &QPushButton::clicked, this, &fGlimraSegmentation::OpenInputFLImage);
  connect(outputImageButton, &QPushButton::clicked, this, &fGlimraSegmentation::SelectOutputDirectory);
}

void fGlimraSegmentation::CancelButtonPressed() {
  close();
}

void fGlimraSegmentation::ConfirmButtonPressed() {
  // Disabled while a run is prepared or runs (see below).
  if (!confirmButton->isEnabled())
    return;
  // Only an empty text fails: a typed path, existing or not, is handed on as typed.
  const std::pair<QLineEdit*, const char*> checks[] = {
      {m_t1ceImageEdit, "Please specify the T1CE Image."},     {m_t1ImageEdit, "Please specify the T1 Image."},
      {m_t2ImageEdit, "Please specify the T2 Image."},         {m_flImageEdit, "Please specify the FL Image."},
      {m_outputFolderEdit, "Please specify the output file."},
  };
  for (const auto& check : checks) {
    if (check.first->text().isEmpty()) {
      norvid::ShowErrorMessage(check.second, this, "Error");
      return;
    }
  }
  // The connection is direct: the pipeline has run when the emission returns. Events are processed inside
  // the run (progress, the long-running question); Confirm stays disabled meanwhile, so that neither a
  // second click nor Return starts another run.
  confirmButton->setEnabled(false);
  emit RunGlimraPipeline(m_t1ceImageEdit->text().toStdString(), m_t1ImageEdit->text().toStdString(),
                         m_t2ImageEdit->text().toStdString(), m_flImageEdit->text().toStdString(),
                         m_outputFolderEdit->text().toStdString());
  confirmButton->setEnabled(true);
  close();
}

void fGlimraSegmentation::chooseImageInto(QLineEdit* field) {
  const QString chosen = norvid::selectExistingFile(this, m_startFolder, norvid::imageFileFilter);
  if (chosen.isEmpty())
    return;
  field->setText(chosen);
  m_startFolder = QString::fromStdString(norvid::getFilenamePath(chosen.toStdString(), false));
}

void fGlimraSegmentation::OpenInputT1CEImage() {
  chooseImageInto(m_t1ceImageEdit);
}

void fGlimraSegmentation::OpenInputT1Image() {
  chooseImageInto(m_t1ImageEdit);
}

void fGlimraSegmentation::OpenInputT2Image() {
  chooseImageInto(m_t2ImageEdit);
}

void fGlimraSegmentation::OpenInputFLImage() {
  chooseImageInto(m_flImageEdit);
}

void fGlimraSegmentation::SelectOutputDirectory() {
  const QString chosen = norvid::selectExistingDirectory(this, m_startFolder);
  if (chosen.isEmpty())
    return;
  m_outputFolderEdit->setText(chosen);
  // An existing folder is its own path.
  m_startFolder = QString::fromStdString(norvid::getFilenamePath(chosen.toStdString(), false));
}
