#include "fTrainingPanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalMapper>

#include "DialogHelpers.h"
#include "FileUtils.h"
#include "ModelDescription.h"
#include "PanelMetrics.h"
#include "fSegmentationPanel.h"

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
  m_outputDirectoryEdit->setText(folder);
}

void fTrainingPanel::selectTrainingAlgorithm(int index) {
  auto buttonIt = m_algorithmRadioButtons.find(index);
  if (buttonIt == m_algorithmRadioButtons.end())
    return;
  const QString algorithm = buttonIt->second->text();
  const std::string folder = m_modelsFolder.toStdString() + "/" + algorithm.toStdString();
  if (!norvid::directoryExists(folder))
    return;
  const auto entries = norvid::filesInDirectory(folder, false);
  if (entries.empty())
    return;

  m_catalogues.push_back(std::make_unique<QDialog>());
  m_modelsDialog = m_catalogues.back().get();
  auto* grid = new QGridLayout();
  const char* const headers[] = {" ", "<b>No. of Subjects</b>", "<b>Timestamp</b>", "<b>Architecture</b>",
                                 "<b>Filename</b>"};
  for (int column = 0; column < 5; ++column) {
    grid->addWidget(new QLabel(headers[column], m_modelsDialog), 0, column, Qt::AlignCenter);
  }
  m_modelsDialog->setWindowTitle(algorithm + " Models:");

  auto addRow = [&](int row, const std::string& subjects, const std::string& timestamp, const std::string& architecture,
                    const std::string& name) {
    grid->addWidget(new QLabel(QString::fromStdString(subjects), m_modelsDialog), row, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QString::fromStdString(timestamp), m_modelsDialog), row, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(QString::fromStdString(architecture), m_modelsDialog), row, 3, Qt::AlignCenter);
    grid->addWidget(new QLabel(QString::fromStdString(name), m_modelsDialog), row, 4, Qt::AlignCenter);
  };

  const int n = static_cast<int>(entries.size());
  std::string lastArchitecture;
  for (int r = 0; r < n; ++r) {
    auto* button = new QRadioButton(" ", m_modelsDialog);
    button->setChecked(false);
    m_modelRadioButtons[index][r] = button;
    const ModelDescription model = ModelDescription::read(folder + "/" + entries[r]);
    grid->addWidget(button, r + 1, 0, Qt::AlignCenter);
    addRow(r + 1, model.subjects, model.timestamp, model.architecture, entries[r]);
    lastArchitecture = model.architecture;
  }
  auto* newModel = new QRadioButton(" ", m_modelsDialog);
  newModel->setChecked(false);
  m_modelRadioButtons[index][n] = newModel;
  grid->addWidget(newModel, n + 1, 0, Qt::AlignCenter);
  addRow(n + 1, "N.A.", "N.A.", lastArchitecture, "New-Model");

  const int W = panelmetrics::widthUnit();
  const int w2 = panelmetrics::smallWidthUnit();
  auto* ok = new QPushButton("Ok", m_modelsDialog);
  auto* cancel = new QPushButton("Cancel", m_modelsDialog);
  ok->setFixedWidth(2 * w2);
  cancel->setFixedWidth(2 * w2);
  grid->addWidget(ok, n + 2, 3, Qt::AlignCenter);
  grid->addWidget(cancel, n + 2, 4, Qt::AlignCenter);
  connect(ok, &QPushButton::clicked, this, &fTrainingPanel::onOkButtonClicked);
  connect(cancel, &QPushButton::clicked, this, &fTrainingPanel::onCancelButtonClicked);

  m_modelsDialog->setMaximumSize(4 * W, (n + 1) * w2);
  m_modelsDialog->setLayout(grid);
  m_modelsDialog->setWindowModality(Qt::ApplicationModal);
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
