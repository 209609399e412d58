/*
 * Builds the panel's widgets in one pass and leaves them in public members for the deriving panel
 * to connect. Each sub-folder found gets a position k, and that number keys both its check box and
 * its count label, so the panel can go from a clicked box to its label. The catalogue members,
 * m_modelCheckBoxes and m_modelsDialog, are not touched here; the panel fills them when a
 * catalogue opens.
 */
#pragma once
// Form of the segmentation panel: input folder, architecture and fusion choices, task, output. The
// architecture boxes come from the sub-folders of m_modelsFolder, which must be set before setupUi.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <map>

#include "FileUtils.h"
#include "InstallationLookups.h"
#include "PanelFormParts.h"
#include "PanelMetrics.h"
#include "PathUtils.h"
#include "QCustomCheckBox.h"
#include "StartupGlobals.h"

// The widget pointers without an initial value are valid only after setupUi. Qt's parent-child
// tree deletes the widgets, so the class needs no destructor.
class Ui_fSegmentationPanel {
 public:
  QCheckBox* m_gpuCheckBox;
  QPushButton* m_helpButton;
  QPushButton* m_computeButton;
  QPushButton* m_browseButton;
  QLineEdit* m_outputDirectoryEdit;
  QLineEdit* m_inputDirectoryEdit;
  QComboBox* m_taskComboBox;
  // Outer key: the architecture's position; inner key: the file's row in its catalogue.
  std::map<int, std::map<int, QCheckBox*>> m_modelCheckBoxes;
  std::map<int, QCustomCheckBox*> m_architectureCheckBoxes;
  std::map<int, QLabel*> m_modelCountLabels;
  std::map<int, QCustomCheckBox*> m_fusionCheckBoxes;
  // Null until the first catalogue opens, and not owned here.
  QDialog* m_modelsDialog = nullptr;
  QString m_modelsFolder;

  void setupUi(QWidget* panel) {
    // Every width limit below is a multiple of this unit: with W = 200 the input group may reach
    // 600 and the architectures group takes at least 250.
    const int W = panelmetrics::widthUnit();
    const auto architectures = norvid::subdirectoriesInDirectory(m_modelsFolder.toStdString(), false, true);
    const QString startFolder = QString::fromStdString(norvid::userVersionFolder);

    auto* inputGroup = new QGroupBox("Input Directory", panel);
    auto* inputLayout = new QVBoxLayout(inputGroup);
    auto* locationGroup = new QGroupBox("Location", inputGroup);
    // The edit field and the button have no value before this call, which supplies both.
    panelparts::addFolderRow(locationGroup, startFolder, m_inputDirectoryEdit, m_browseButton);
    inputLayout->addWidget(locationGroup);
    inputLayout->addStretch();
    inputGroup->setMaximumWidth(3 * W);

    auto* algorithmsGroup = new QGroupBox("Algorithms", panel);
    auto* algorithmsLayout = new QHBoxLayout(algorithmsGroup);
    m_taskComboBox = new QComboBox(algorithmsGroup);
    m_taskComboBox->addItem("Skull Stripper");
    m_taskComboBox->addItem("Brain Tumor Segmentation");
    for (int i = 0; i < m_taskComboBox->count(); ++i) {
      m_taskComboBox->setItemData(i, Qt::AlignCenter, Qt::TextAlignmentRole);
    }
    m_taskComboBox->setCurrentIndex(0);

    auto* architecturesGroup = new QGroupBox("Architectures", algorithmsGroup);
    auto* architectureGrid = new QGridLayout(architecturesGroup);
    // If no sub-folders are found, the loop adds nothing and both maps stay empty.
    for (int k = 0; k < static_cast<int>(architectures.size()); ++k) {
      const QString name = QString::fromStdString(norvid::getFilenameBase(architectures[k], false));
      auto* box = new QCustomCheckBox(name, architecturesGroup);
      // Ticks only an exact match of the name. The panel connects its mappers after setupUi, so
      // this tick opens no catalogue.
      box->setChecked(name == "3DResUNet");
      // A disabled box takes no clicks, so the user can't open a catalogue from it.
      box->setEnabled(false);
      box->setToolTip("Available soon in Phase 2");
      architectureGrid->addWidget(box, k, 0, Qt::AlignLeft);
      m_architectureCheckBoxes[k] = box;
      auto* count = new QLabel("0", architecturesGroup);
      architectureGrid->addWidget(count, k, 1, Qt::AlignCenter);
      m_modelCountLabels[k] = count;
    }
    // The cast drops the fraction: W = 150 gives 187.5, hence 187.
    architecturesGroup->setMinimumWidth(static_cast<int>(1.25 * W));

    auto* fusionGroup = new QGroupBox("Fusion", algorithmsGroup);
    auto* fusionLayout = new QVBoxLayout(fusionGroup);
    const char* const fusionNames[] = {"Majority Voting", "SIMPLE", "STAPLE", "XGBoost"};
    // The bound must equal the length of fusionNames; k is also the map key, from 0 for "Majority
    // Voting" to 3 for "XGBoost".
    for (int k = 0; k < 4; ++k) {
      auto* box = new QCustomCheckBox(fusionNames[k], fusionGroup);
      box->setChecked(false);
      box->setEnabled(false);
      box->setToolTip("Available soon in Phase 2");
      fusionLayout->addWidget(box);
      m_fusionCheckBoxes[k] = box;
    }
    fusionGroup->setMinimumWidth(W);
    algorithmsLayout->addWidget(m_taskComboBox);
    algorithmsLayout->addWidget(architecturesGroup);
    algorithmsLayout->addWidget(fusionGroup);

    const auto output = panelparts::buildOutputGroup(panel, startFolder, "Fusion + Save", "Fusion and Save Outputs");
    auto* outputGroup = output.group;
    m_gpuCheckBox = output.gpu;
    m_outputDirectoryEdit = output.outputDirectory;
    m_computeButton = output.compute;

    // Passed to the call below, which supplies the layout added at the end of the row.
    QVBoxLayout* helpColumn = nullptr;
    m_helpButton = panelparts::buildHelpColumn(panel, helpColumn);

    auto* layout = new QHBoxLayout(panel);
    layout->addWidget(inputGroup);
    layout->addWidget(algorithmsGroup);
    layout->addWidget(outputGroup);
    // The stretch takes up spare width and so pushes the help column to the right edge.
    layout->addStretch();
    layout->addLayout(helpColumn);
  }
};

namespace Ui {
// Gives the form the name Ui::fSegmentationPanel, which can stand beside the global panel class of
// the same name.
class fSegmentationPanel : public Ui_fSegmentationPanel {};
}  // namespace Ui
