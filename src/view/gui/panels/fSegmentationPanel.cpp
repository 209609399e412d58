/*
 * Lets the user tick an architecture and then choose among its models in a modal catalogue.
 * Ticking a box sends its key through a signal mapper to selectSegmentationAlgorithm, which lists
 * the files of the matching folder and records one check box per file. The OK and Cancel slots
 * then work on those recorded boxes, finding them through m_currentArchitecture and closing the
 * dialog through m_modelsDialog, so both must be set before the dialog runs.
 */
#include "fSegmentationPanel.h"

#include <QSignalMapper>

#include "DialogHelpers.h"
#include "FileUtils.h"
#include "InstallationLookups.h"
#include "Logging.h"
#include "ModelDescription.h"
#include "PanelFormParts.h"
#include "PathUtils.h"
#include "StartupGlobals.h"

// Static, so that the training panel can use the same folder without a segmentation panel.
QString fSegmentationPanel::installedModelsFolder() {
  return QString::fromStdString(norvid::normalizePath(norvid::getDataDirectory() + "/halvo"));
}

fSegmentationPanel::fSegmentationPanel(QWidget* parent) : fSegmentationPanel(installedModelsFolder(), parent) {}

fSegmentationPanel::fSegmentationPanel(const QString& modelsFolder, QWidget* parent) : QWidget(parent) {
  m_modelsFolder = modelsFolder;
  setupUi(this);
  // Comes after setupUi, because it walks the map of architecture boxes filled there.
  connectControls();
}

fSegmentationPanel::~fSegmentationPanel() = default;

void fSegmentationPanel::connectControls() {
  connect(m_helpButton, &QPushButton::clicked, this, &fSegmentationPanel::helpClicked);
  connect(m_computeButton, &QPushButton::clicked, this, &fSegmentationPanel::onComputeButtonClicked);
  connect(m_browseButton, &QPushButton::clicked, this, &fSegmentationPanel::browseInputDirectory);
  // A mapper can send only one kind of message per box, so ticking and unticking each get their
  // own. Both pass on the key the box has in m_architectureCheckBoxes.
  auto* selectMapper = new QSignalMapper(this);
  auto* unselectMapper = new QSignalMapper(this);
  for (const auto& [key, box] : m_architectureCheckBoxes) {
    connect(box, &QCustomCheckBox::clickedOnActive, selectMapper, qOverload<>(&QSignalMapper::map));
    connect(box, &QCustomCheckBox::clickedOnInActive, unselectMapper, qOverload<>(&QSignalMapper::map));
    selectMapper->setMapping(box, key);
    unselectMapper->setMapping(box, key);
  }
  connect(selectMapper, &QSignalMapper::mappedInt, this, &fSegmentationPanel::selectSegmentationAlgorithm);
  connect(unselectMapper, &QSignalMapper::mappedInt, this, &fSegmentationPanel::unSelectSegmentationAlgorithm);
}

void fSegmentationPanel::onComputeButtonClicked() {
  emit m_btnComputeClicked();
}

void fSegmentationPanel::helpClicked() {
  emit helpClicked_SegmentationUsage("gs_drawing.html");
}

void fSegmentationPanel::browseInputDirectory() {
  const QString folder = norvid::selectExistingDirectory(this, "");
  m_inputDirectoryEdit->setText(folder);
  // Browsing for the input also replaces the output folder, including one typed by hand.
  m_outputDirectoryEdit->setText(folder);
}

void fSegmentationPanel::selectSegmentationAlgorithm(int index) {
  m_currentArchitecture = index;
  auto boxIt = m_architectureCheckBoxes.find(index);
  if (boxIt == m_architectureCheckBoxes.end())
    return;
  // The box's label doubles as the name of the folder below m_modelsFolder, so changing the label
  // would break the lookup.
  const QString architecture = boxIt->second->text();
  const std::string folder = m_modelsFolder.toStdString() + "/" + architecture.toStdString();
  // A folder removed since start-up must not end the program with the user's work in it.
  if (!norvid::directoryExists(folder)) {
    norvid::Logging(norvid::userLogFile, "Architecture folder '" + folder + "' is missing");
    return;
  }
  const auto entries = norvid::filesInDirectory(folder, false);
  if (entries.empty())
    return;

  m_catalogues.push_back(std::make_unique<QDialog>());
  // A plain pointer to the newest catalogue; m_catalogues owns it.
  m_modelsDialog = m_catalogues.back().get();
  auto* grid = panelparts::startCatalogue(m_modelsDialog, architecture);

  const int n = static_cast<int>(entries.size());
  for (int r = 0; r < n; ++r) {
    auto* box = new QCheckBox(" ", m_modelsDialog);
    box->setChecked(false);
    // Keyed by architecture, then by zero-based file position: box r stands for entries[r].
    m_modelCheckBoxes[index][r] = box;
    const ModelDescription model = ModelDescription::read(folder + "/" + entries[r]);
    grid->addWidget(box, r + 1, 0, Qt::AlignCenter);
    panelparts::addCatalogueRow(grid, m_modelsDialog, r + 1, model.subjects, model.timestamp, model.architecture,
                                entries[r]);
  }

  // Files fill grid rows 1 to n, so n + 1 is the next free one: with 3 files, rows 1 to 3 are
  // taken and 4 is passed.
  const auto buttons = panelparts::finishCatalogue(m_modelsDialog, grid, n + 1, n);
  connect(buttons.ok, &QPushButton::clicked, this, &fSegmentationPanel::onOkButtonClicked);
  connect(buttons.cancel, &QPushButton::clicked, this, &fSegmentationPanel::onCancelButtonClicked);
  // Blocks until the dialog closes; the OK and Cancel slots run during this call.
  m_modelsDialog->exec();
}

// Resets only the displayed count; the recorded model boxes keep their ticks.
void fSegmentationPanel::unSelectSegmentationAlgorithm(int index) {
  auto label = m_modelCountLabels.find(index);
  if (label != m_modelCountLabels.end())
    label->second->setText("0");
}

// Shows the number of ticked models beside the architecture: ticks on rows 0 and 2 give "2". With
// no recorded boxes the count is 0.
void fSegmentationPanel::onOkButtonClicked() {
  int ticked = 0;
  for (const auto& [row, box] : m_modelCheckBoxes[m_currentArchitecture]) {
    if (box->isChecked())
      ++ticked;
  }
  auto label = m_modelCountLabels.find(m_currentArchitecture);
  if (label != m_modelCountLabels.end())
    label->second->setText(QString::number(ticked));
  if (m_modelsDialog)
    m_modelsDialog->close();
}

// Drops the choice by clearing the model ticks as well as the tick on the architecture itself.
void fSegmentationPanel::onCancelButtonClicked() {
  for (const auto& [row, box] : m_modelCheckBoxes[m_currentArchitecture])
    box->setChecked(false);
  auto archBox = m_architectureCheckBoxes.find(m_currentArchitecture);
  if (archBox != m_architectureCheckBoxes.end())
    archBox->second->setChecked(false);
  if (m_modelsDialog)
    m_modelsDialog->close();
}
