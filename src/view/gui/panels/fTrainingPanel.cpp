/*
 * Offers the models of a chosen training algorithm in a modal catalogue. An algorithm's radio
 * button sends its key through a signal mapper to selectTrainingAlgorithm, which reads the folder
 * named like the button and adds one row per file plus one for a new model. The buttons of each
 * row are recorded in m_modelRadioButtons, and OK and Cancel both just close the dialog.
 */
#include "fTrainingPanel.h"

#include <QSignalMapper>

#include "DialogHelpers.h"
#include "FileUtils.h"
#include "ModelDescription.h"
#include "PanelFormParts.h"
#include "fSegmentationPanel.h"

// Takes the folder from the segmentation panel, so both tabs read the same installed models.
fTrainingPanel::fTrainingPanel(QWidget* parent) : fTrainingPanel(fSegmentationPanel::installedModelsFolder(), parent) {}

fTrainingPanel::fTrainingPanel(const QString& modelsFolder, QWidget* parent) : QWidget(parent) {
  m_modelsFolder = modelsFolder;
  setupUi(this);
  connectControls();
}

fTrainingPanel::~fTrainingPanel() = default;

void fTrainingPanel::connectControls() {
  connect(m_helpButton, &QPushButton::clicked, this, &fTrainingPanel::helpClicked);
  connect(m_computeButton, &QPushButton::clicked, this, &fTrainingPanel::onComputeButtonClicked);
  connect(m_browseButton, &QPushButton::clicked, this, &fTrainingPanel::browseInputDirectory);
  // One mapper is enough here, as only a button becoming active is handled.
  auto* mapper = new QSignalMapper(this);
  for (const auto& [key, button] : m_algorithmRadioButtons) {
    connect(button, &QCustomRadioButton::toggledOnActive, mapper, qOverload<>(&QSignalMapper::map));
    mapper->setMapping(button, key);
  }
  connect(mapper, &QSignalMapper::mappedInt, this, &fTrainingPanel::selectTrainingAlgorithm);
}

void fTrainingPanel::onComputeButtonClicked() {
  emit m_btnComputeClicked();
}

void fTrainingPanel::helpClicked() {
  emit helpClicked_SegmentationUsage("gs_drawing.html");
}

void fTrainingPanel::browseInputDirectory() {
  const QString folder = norvid::selectExistingDirectory(this, "");
  m_inputDirectoryEdit->setText(folder);
  // The output folder follows the input folder and loses any earlier text.
  m_outputDirectoryEdit->setText(folder);
}

void fTrainingPanel::selectTrainingAlgorithm(int index) {
  auto buttonIt = m_algorithmRadioButtons.find(index);
  if (buttonIt == m_algorithmRadioButtons.end())
    return;
  const QString algorithm = buttonIt->second->text();
  const std::string folder = m_modelsFolder.toStdString() + "/" + algorithm.toStdString();
  // A missing or empty folder opens no dialog and leaves the recorded buttons as they were.
  if (!norvid::directoryExists(folder))
    return;
  const auto entries = norvid::filesInDirectory(folder, false);
  if (entries.empty())
    return;

  // The dialogs are kept for the panel's lifetime, because m_modelRadioButtons holds plain
  // pointers to buttons that die with their dialog.
  m_catalogues.push_back(std::make_unique<QDialog>());
  m_modelsDialog = m_catalogues.back().get();
  auto* grid = panelparts::startCatalogue(m_modelsDialog, algorithm);

  const int n = static_cast<int>(entries.size());
  std::string lastArchitecture;
  for (int r = 0; r < n; ++r) {
    // All choices go into the same grid and so share a parent, which makes them exclude each
    // other, the new-model row included.
    auto* button = new QRadioButton(" ", m_modelsDialog);
    button->setChecked(false);
    m_modelRadioButtons[index][r] = button;
    const ModelDescription model = ModelDescription::read(folder + "/" + entries[r]);
    grid->addWidget(button, r + 1, 0, Qt::AlignCenter);
    panelparts::addCatalogueRow(grid, m_modelsDialog, r + 1, model.subjects, model.timestamp, model.architecture,
                                entries[r]);
    // Ends up holding the last file's architecture, which the new-model row shows. The list is not
    // empty at this point, so it has been assigned at least once.
    lastArchitecture = model.architecture;
  }
  // The last row stands for a model still to be trained.
  auto* newModel = new QRadioButton(" ", m_modelsDialog);
  newModel->setChecked(false);
  // Key n is one past the files: with 3 files, keys 0 to 2 are files and 3 is the new model.
  m_modelRadioButtons[index][n] = newModel;
  grid->addWidget(newModel, n + 1, 0, Qt::AlignCenter);
  panelparts::addCatalogueRow(grid, m_modelsDialog, n + 1, "N.A.", "N.A.", lastArchitecture, "New-Model");

  // The new model sits in grid row n + 1, so the next free row is n + 2; n + 1 is also the number
  // of choices. With 3 files these are 5 and 4.
  const auto buttons = panelparts::finishCatalogue(m_modelsDialog, grid, n + 2, n + 1);
  connect(buttons.ok, &QPushButton::clicked, this, &fTrainingPanel::onOkButtonClicked);
  connect(buttons.cancel, &QPushButton::clicked, this, &fTrainingPanel::onCancelButtonClicked);
  m_modelsDialog->exec();
}

void fTrainingPanel::onOkButtonClicked() {
  if (m_modelsDialog)
    m_modelsDialog->close();
}

void fTrainingPanel::onCancelButtonClicked() {
  if (m_modelsDialog)
    m_modelsDialog->close();
}
