/*
 * Collects the paths of a reference image, an input image and an output file, and hands them on as
 * one signal when the user confirms. The fields can be typed into or filled by choosers, which
 * share one start folder: a successful choice moves it to the chosen file's folder, so the next
 * chooser opens there.
 */
#include "fHistoMatcher.h"

#include <QEvent>

#include "DialogHelpers.h"
#include "PathUtils.h"
#include "StartupGlobals.h"

namespace {
const char* const kDefaultOutputName = "histoMatch_output.nii.gz";
}

fHistoMatcher::fHistoMatcher() : QDialog() {
  // Creates the buttons and path fields, so it has to run before the connections and the width
  // fitting below use them.
  setupUi(this);
  setWindowModality(Qt::NonModal);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  connect(Cancel, &QPushButton::clicked, this, &fHistoMatcher::CancelButtonPressed);
  connect(confirm, &QPushButton::clicked, this, &fHistoMatcher::ConfirmButtonPressed);
  connect(referenceImageButton, &QPushButton::clicked, this, &fHistoMatcher::OpenReferenceImage);
  connect(inputImageButton, &QPushButton::clicked, this, &fHistoMatcher::OpenInputImage);
  connect(outputImageButton, &QPushButton::clicked, this, &fHistoMatcher::SelectOutputImage);
  fitPathFields();
}

// A path is read in its field: each is about 50 characters wide in the dialog's font, whichever is chosen.
void fHistoMatcher::fitPathFields() {
  // With an average character width of 7 pixels, for example, each field gets a minimum of 350.
  const int width = fontMetrics().averageCharWidth() * 50;
  for (QLineEdit* field : {referenceImageName, inputImageName, outputImageName})
    field->setMinimumWidth(width);
}

// The minimum widths are pixel counts taken from one font, so they are measured again when the
// dialog's font changes.
void fHistoMatcher::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange)
    fitPathFields();
  QDialog::changeEvent(event);
}

void fHistoMatcher::CancelButtonPressed() {
  close();
}

void fHistoMatcher::ConfirmButtonPressed() {
  // The checks stop at the first empty field and leave the dialog open with its entries kept. Only
  // emptiness is tested: a typed path is passed on as it stands.
  if (referenceImageName->text().isEmpty()) {
    norvid::ShowErrorMessage("Please specify the reference image.", this, "Error");
    return;
  }
  if (inputImageName->text().isEmpty()) {
    norvid::ShowErrorMessage("Please specify the input Image.", this, "Error");
    return;
  }
  if (outputImageName->text().isEmpty()) {
    norvid::ShowErrorMessage("Please specify the output file.", this, "Error");
    return;
  }
  // The connection is direct: the matching has run when the emission returns.
  emit RunHistogramMatching(referenceImageName->text().toStdString(), inputImageName->text().toStdString(),
                            outputImageName->text().toStdString());
  close();
}

void fHistoMatcher::chooseInto(QLineEdit* field) {
  // A cancelled chooser has shown its own message; the field and the start folder stay as they were.
  const QString chosen = norvid::selectExistingFile(this, m_startFolder, norvid::imageFileFilter);
  if (chosen.isEmpty())
    return;
  field->setText(chosen);
  m_startFolder = QString::fromStdString(norvid::getFilenamePath(chosen.toStdString(), false));
}

void fHistoMatcher::OpenReferenceImage() {
  chooseInto(referenceImageName);
}

void fHistoMatcher::OpenInputImage() {
  chooseInto(inputImageName);
}

void fHistoMatcher::SelectOutputImage() {
  // The default name is appended without a separator, so the start folder must end in "/":
  // "/data/" proposes "/data/histoMatch_output.nii.gz".
  const QString chosen =
      norvid::selectSaveFile(this, m_startFolder, m_startFolder + kDefaultOutputName, norvid::imageFileFilter);
  if (chosen.isEmpty())
    return;
  outputImageName->setText(chosen);
  m_startFolder = QString::fromStdString(norvid::getFilenamePath(chosen.toStdString(), false));
}
