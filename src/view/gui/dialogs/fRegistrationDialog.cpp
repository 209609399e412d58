/*
 * Collects the settings of an image registration and sends them out in one signal on Confirm. File
 * names are read from their fields at that moment, while mode, metric, radius and iterations are
 * mirrored in members by slots that also run when the code itself changes a widget. Choosing a
 * moving image proposes the matrix and output names and then looks for parameters stored under the
 * same name. The moving, matrix and output choosers need a fixed image first, and each accepted
 * choice moves the shared start folder.
 */
#include "fRegistrationDialog.h"

#include <QMessageBox>
#include <fstream>
#include <iostream>
#include <sstream>

#include "DialogHelpers.h"
#include "FileUtils.h"
#include "StartupGlobals.h"

namespace {

// Path pieces as the dialog names its outputs: the folder is the text before the last "/", the base
// name runs from there to the first ".", the extension from that "." to the end.
std::string folderOf(const std::string& path) {
  // "/data/p1/t1.nii.gz" gives "/data/p1". A file directly under "/" and a name without a slash
  // both give an empty folder.
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string baseNameOf(const std::string& path) {
  const std::string name = fileNameOf(path);
  // Without a dot, find returns npos and substr keeps the whole name. With several, the first one
  // cuts: "t1.v2.nii.gz" gives "t1".
  return name.substr(0, name.find('.'));
}

std::string extensionOf(const std::string& path) {
  const std::string name = fileNameOf(path);
  // Searching from the front keeps double extensions whole: "t1.nii.gz" gives ".nii.gz", where a
  // search from the back would give ".gz".
  const auto dot = name.find('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Returns the texts in row order with the gaps closed: fields "a", "", "c" give {"a", "c"}, so an
// index in the result need not be a row number.
std::vector<std::string> nonEmptyTexts(QLineEdit* const* fields, int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    const std::string text = fields[i]->text().toStdString();
    if (!text.empty())
      texts.push_back(text);
  }
  return texts;
}

}  // namespace

fRegistrationDialog::fRegistrationDialog() : QDialog() {
  // Creates the widgets, so it has to come before each use of them below.
  setupUi(this);
  // Replaces the window title that setupUi has set.
  setWindowTitle("Register");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  connect(Cancel, &QPushButton::clicked, this, &fRegistrationDialog::CancelButtonPressed);
  connect(confirm, &QPushButton::clicked, this, &fRegistrationDialog::ConfirmButtonPressed);
  connect(Reset, &QPushButton::clicked, this, &fRegistrationDialog::ResetButtonPressed);
  connect(fixedFileButton, &QPushButton::clicked, this, &fRegistrationDialog::SelectFixedFile);
  // The slots take no row argument, so each row has its own. The array needs kRows entries; a
  // larger kRows without new slots would leave null pointers for connect.
  void (fRegistrationDialog::*const movingSlots[kRows])() = {
      &fRegistrationDialog::SelectMovingFile1, &fRegistrationDialog::SelectMovingFile2,
      &fRegistrationDialog::SelectMovingFile3, &fRegistrationDialog::SelectMovingFile4,
      &fRegistrationDialog::SelectMovingFile5};
  for (int n = 0; n < kRows; ++n)
    connect(movingInputFileButton[n], &QPushButton::clicked, this, movingSlots[n]);

  // The mode slots are not connected yet, so the flags are not set from here. The defaults of the
  // members in the class must therefore match the starting state of the widgets.
  affineRadioButton->setChecked(true);
  for (int n = 1; n < kRows; ++n)
    setRowShown(n, false);
  matrixRadioButton->setChecked(true);

  // Connected after the initial state is set, so that no slot runs during construction.
  connect(matrixRadioButton, &QCheckBox::clicked, this, &fRegistrationDialog::SelectGenerateMatrix);
  void (fRegistrationDialog::*const matrixSlots[kRows])() = {
      &fRegistrationDialog::SelectMatrixFile1, &fRegistrationDialog::SelectMatrixFile2,
      &fRegistrationDialog::SelectMatrixFile3, &fRegistrationDialog::SelectMatrixFile4,
      &fRegistrationDialog::SelectMatrixFile5};
  void (fRegistrationDialog::*const outputSlots[kRows])() = {
      &fRegistrationDialog::SelectMovingOutputFile1, &fRegistrationDialog::SelectMovingOutputFile2,
      &fRegistrationDialog::SelectMovingOutputFile3, &fRegistrationDialog::SelectMovingOutputFile4,
      &fRegistrationDialog::SelectMovingOutputFile5};
  for (int n = 0; n < kRows; ++n) {
    connect(matrixFileButton[n], &QPushButton::clicked, this, matrixSlots[n]);
    connect(outputImageButton[n], &QPushButton::clicked, this, outputSlots[n]);
  }
  connect(addMoreButton, &QPushButton::clicked, this, &fRegistrationDialog::addMoreImages);
  // toggled also fires on setChecked, which ResetButtonPressed and populateFields rely on to
  // update the mode flags; clicked would answer to the user alone.
  connect(affineRadioButton, &QRadioButton::toggled, this, &fRegistrationDialog::SelectedAffineMode);
  connect(rigidRadioButton, &QRadioButton::toggled, this, &fRegistrationDialog::SelectedRigidMode);
  connect(deformRadioButton, &QRadioButton::toggled, this, &fRegistrationDialog::SelectedDeformMode);
  connect(metricComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &fRegistrationDialog::SelectedMetric);
  // textChanged reports setText as well as typing, so the stored text follows a reset or re-used
  // parameters too.
  connect(nccRadius, &QLineEdit::textChanged, this, &fRegistrationDialog::setRadii);
  connect(iterations, &QLineEdit::textChanged, this, &fRegistrationDialog::getIterations);
}

void fRegistrationDialog::CancelButtonPressed() {
  // Closing clears neither fields nor members; ResetButtonPressed does that.
  close();
}

void fRegistrationDialog::ConfirmButtonPressed() {
  // Disabled while a run goes (see below).
  if (!confirm->isEnabled())
    return;
  // Each list is built on its own: an empty field shifts the later entries of its own list only.
  const std::vector<std::string> inputs = nonEmptyTexts(movingInputImage, kRows);
  const std::vector<std::string> outputs = nonEmptyTexts(outputImageName, kRows);
  // Matrix names are read even when their group box is hidden. selectMovingFile fills those fields
  // in either case, so the counts below can still agree.
  const std::vector<std::string> matrices = nonEmptyTexts(matrixFileName, kRows);
  const std::string fixed = fixedFileName->text().toStdString();
  if (fixed.empty()) {
    norvid::ShowErrorMessage("Fixed file cannot be empty", "Error");
    fixedFileName->setFocus(Qt::OtherFocusReason);
    return;
  }
  // The test for no inputs is needed because three empty lists would agree in size. Inputs in rows
  // 1 and 2 with a matrix only in row 1 give sizes 2 and 1, and nothing is sent.
  if (inputs.empty() || inputs.size() != outputs.size() || inputs.size() != matrices.size()) {
    norvid::ShowErrorMessage("Number of input, output and matrix file names do not match. Please check the fields.",
                             "Error");
    return;
  }
  // The connection is direct: the registration has run when the emission returns. It shows progress and
  // may show errors, so events are processed inside it: Confirm stays disabled meanwhile.
  confirm->setEnabled(false);
  // The three flags go in the signal's order: rigid, affine, deformable. All are bool, so the
  // compiler would not notice a swap.
  emit RegistrationSignal(fixed, inputs, outputs, matrices, m_metric, m_rigidMode, m_affineMode, m_deformMode, m_radii,
                          m_iterations);
  confirm->setEnabled(true);
  // The signal brings back no result, so the dialog closes however the run ended.
  close();
}

void fRegistrationDialog::ResetButtonPressed() {
  m_addedRows = 0;
  // If the button is already checked no toggle comes, but then the flags already say affine. The
  // same holds for the metric at index 0.
  affineRadioButton->setChecked(true);
  metricComboBox->setCurrentIndex(0);
  nccRadius->setText("5x5x5");
  iterations->setText("100x50x5");
  fixedFileName->clear();
  for (int n = 0; n < kRows; ++n) {
    movingInputImage[n]->clear();
    outputImageName[n]->clear();
    matrixFileName[n]->clear();
  }
  // Only the first row stays visible, in step with the click count set to 0 above.
  for (int n = 1; n < kRows; ++n)
    setRowShown(n, false);
}

void fRegistrationDialog::SelectFixedFile() {
  const QString chosen = norvid::selectExistingFile(this, m_startFolder, norvid::imageFileFilter);
  // An empty result means the chooser was cancelled; field and start folder then stay as they are.
  if (chosen.isEmpty())
    return;
  m_startFolder = QString::fromStdString(folderOf(chosen.toStdString()));
  fixedFileName->setText(chosen);
}

bool fRegistrationDialog::requireFixedImage() {
  // Only the text is tested, typed or chosen; whether the file exists is not looked up here.
  if (!fixedFileName->text().isEmpty())
    return true;
  norvid::ShowErrorMessage("Select fixed image first!", this, "Warning!");
  fixedFileName->setFocus(Qt::OtherFocusReason);
  return false;
}

void fRegistrationDialog::selectMovingFile(int row) {
  if (!requireFixedImage())
    return;
  const QString chosen = norvid::selectExistingFile(this, m_startFolder, norvid::imageFileFilter);
  if (chosen.isEmpty())
    return;
  const std::string path = chosen.toStdString();
  const std::string folder = folderOf(path);
  m_startFolder = QString::fromStdString(folder);
  // For moving "/data/flair.nii.gz" and fixed "/data/t1.nii.gz" the stem is "/data/flair_reg_to_".
  // The matrix becomes "/data/flair_reg_to_t1.mat", or "/data/flair_reg_to_remove_t1.mat" with the
  // box unchecked, and the output "/data/flair_reg_to_t1.nii.gz".
  const std::string stem = folder + "/" + baseNameOf(path) + "_reg_to_";
  const std::string fixedBase = baseNameOf(fixedFileName->text().toStdString());

  movingInputImage[row]->setText(chosen);
  // A matrix the user does not keep carries the marker the registration run deletes it by.
  const std::string matrix =
      matrixRadioButton->isChecked() ? stem + fixedBase + ".mat" : stem + "remove_" + fixedBase + ".mat";
  matrixFileName[row]->setText(QString::fromStdString(matrix));
  outputImageName[row]->setText(QString::fromStdString(stem + fixedBase + extensionOf(path)));

  // The lookup uses the matrix name without the marker, whatever the check box says, since a
  // marked matrix does not outlast its run. Both strings are non-const because populateFields
  // takes them by non-const reference.
  std::string parameterFile = stem + fixedBase + ".txt";
  std::string keptMatrix = stem + fixedBase + ".mat";
  populateFields(parameterFile, keptMatrix);
}

void fRegistrationDialog::selectMatrixFile(int row) {
  if (!requireFixedImage())
    return;
  const QString chosen = norvid::selectSaveFile(this, m_startFolder, QString(), "Matrix (*.mat)");
  if (chosen.isEmpty())
    return;
  m_startFolder = QString::fromStdString(folderOf(chosen.toStdString()));
  // Replaces the name proposed by selectMovingFile for this row.
  matrixFileName[row]->setText(chosen);
}

void fRegistrationDialog::selectOutputFile(int row) {
  if (!requireFixedImage())
    return;
  const QString chosen = norvid::selectSaveFile(this, m_startFolder, QString(), norvid::imageFileFilter);
  if (chosen.isEmpty())
    return;
  m_startFolder = QString::fromStdString(folderOf(chosen.toStdString()));
  outputImageName[row]->setText(chosen);
}

void fRegistrationDialog::populateFields(std::string& configfilePath, std::string& matfilePath) {
  // Both files are required; if one is missing there is nothing to offer and the user is not told.
  if (!norvid::fileExists(configfilePath) || !norvid::fileExists(matfilePath))
    return;
  // A stored file that cannot be read or is cut short is reported and left alone; the dialog goes on.
  std::ifstream file(configfilePath);
  std::string line;
  if (!file || !std::getline(file, line)) {
    const std::string message = "File '" + configfilePath + "' not found.";
    std::cerr << message << "\n";
    norvid::ShowErrorMessage(message, this, "Error");
    return;
  }
  // getline removes only the "\n". With "\r\n" line ends the last field would otherwise keep a
  // "\r", which in a four-field line is the iterations text.
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  std::vector<std::string> fields;
  std::istringstream stream(line);
  // Empty pieces between commas are kept, but nothing is added after a final comma, so "a,b,c,d,"
  // still counts as four fields.
  for (std::string field; std::getline(stream, field, ',');)
    fields.push_back(field);
  // Fixed image, metric, mode and iterations are the least a stored run holds.
  if (fields.size() < 4) {
    norvid::ShowErrorMessage(
        "The registration parameter file '" + configfilePath + "' is incomplete; its parameters cannot be re-used.",
        this, "Error");
    return;
  }

  const auto answer = QMessageBox::question(
      this, "Warning!!",
      "A transformation matrix is already present from for this moving image. Do you want to re-use those "
      "parameters?",
      QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
  // Any answer but Yes keeps the names already proposed and the current settings.
  if (answer != QMessageBox::Yes)
    return;

  // The widget changes run the connected slots, so the members follow.
  const std::string& metricWord = fields[1];
  // The indices follow the item order of the combo box and the cases of SelectedMetric; the three
  // must change together. An unknown word leaves the metric as it is.
  if (metricWord == "NMI") {
    metricComboBox->setCurrentIndex(0);
  } else if (metricWord == "MI") {
    metricComboBox->setCurrentIndex(1);
  } else if (metricWord == "NCC") {
    metricComboBox->setCurrentIndex(2);
    nccRadius->setText(QString::fromStdString(fields[2]));
  } else if (metricWord == "SSD") {
    metricComboBox->setCurrentIndex(3);
  }
  fixedFileName->setText(QString::fromStdString(fields[0]));
  // Six fields mean that a radius sits at index 2 and moves the rest up by one: mode at 3,
  // iterations at 4. Otherwise, as in "/data/t1.nii.gz,MI,Affine,100x50x5", they are at 2 and 3.
  const bool withRadius = fields.size() == 6;
  const std::string& mode = withRadius ? fields[3] : fields[2];
  iterations->setText(QString::fromStdString(withRadius ? fields[4] : fields[3]));
  // Any word other than these two selects rigid.
  if (mode == "Affine")
    affineRadioButton->setChecked(true);
  else if (mode == "Deformable")
    deformRadioButton->setChecked(true);
  else
    rigidRadioButton->setChecked(true);
}

// Row counts from 0 and must stay below kRows, as it indexes the arrays unchecked. Matrix widgets
// marked visible appear only while their group box is shown too.
void fRegistrationDialog::setRowShown(int row, bool shown) {
  for (QWidget* widget :
       std::initializer_list<QWidget*>{movingInputLabel[row], movingInputImage[row], movingInputFileButton[row],
                                       matrixFileLabel[row], matrixFileName[row], matrixFileButton[row],
                                       outputImageLabel[row], outputImageName[row], outputImageButton[row]}) {
    widget->setVisible(shown);
  }
}

void fRegistrationDialog::addMoreImages() {
  ++m_addedRows;
  // The click count doubles as the row index: the first click shows row 1, the second moving
  // image. From the fifth click on nothing more is shown.
  if (m_addedRows >= 1 && m_addedRows < kRows)
    setRowShown(m_addedRows, true);
}

void fRegistrationDialog::SelectGenerateMatrix(bool checked) {
  // Hiding the box leaves its texts in place, and ConfirmButtonPressed still reads them.
  matrixGroupBox->setVisible(checked);
  m_addedRows = 0;
}

// With exclusive buttons the newly checked button's toggle arrives last; each slot acts only for a
// checked button, so the flags always name the button that is checked.
void fRegistrationDialog::SelectedAffineMode() {
  if (!affineRadioButton->isChecked())
    return;
  // The exclusive buttons have already switched the other two off, so these calls change nothing
  // and emit no further toggles.
  rigidRadioButton->setChecked(false);
  deformRadioButton->setChecked(false);
  m_affineMode = true;
  m_rigidMode = false;
  m_deformMode = false;
}

void fRegistrationDialog::SelectedRigidMode() {
  if (!rigidRadioButton->isChecked())
    return;
  affineRadioButton->setChecked(false);
  deformRadioButton->setChecked(false);
  m_affineMode = false;
  m_rigidMode = true;
  m_deformMode = false;
}

void fRegistrationDialog::SelectedDeformMode() {
  if (!deformRadioButton->isChecked())
    return;
  affineRadioButton->setChecked(false);
  rigidRadioButton->setChecked(false);
  m_affineMode = false;
  m_rigidMode = false;
  m_deformMode = true;
}

void fRegistrationDialog::SelectedMetric(int index) {
  switch (index) {
    case 1:
      m_metric = "MI";
      break;
    case 2:
      m_metric = "NCC";
      break;
    case 3:
      m_metric = "SSD";
      break;
    // Covers index 0 and also -1, which Qt reports when nothing is selected.
    default:
      m_metric = "NMI";
      break;
  }
  const bool ncc = m_metric == "NCC";
  // The radius is only greyed out for other metrics; its text stays in m_radii and is still sent.
  nccRadiusLabel->setEnabled(ncc);
  nccRadius->setEnabled(ncc);
}

void fRegistrationDialog::setRadii(QString nccRadii) {
  m_radii = nccRadii.toStdString();
}

void fRegistrationDialog::getIterations(QString iterationsText) {
  m_iterations = iterationsText.toStdString();
}
