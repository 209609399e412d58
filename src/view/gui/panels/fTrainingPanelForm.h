/*
 * Builds the panel's widgets in one pass and leaves them in public members for the deriving panel
 * to connect. The three algorithms are fixed here instead of being read from disk, and each one's
 * position in the list is its key in m_algorithmRadioButtons. The catalogue members stay empty
 * until the panel opens a catalogue.
 */
#pragma once
// Form of the training panel: data folder, collaborator name, task, the three training algorithms and
// the output choices.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <map>

#include "InstallationLookups.h"
#include "PanelFormParts.h"
#include "PanelMetrics.h"
#include "QCustomRadioButton.h"
#include "StartupGlobals.h"

// Pointers without an initial value may be used only after setupUi has run. The widgets belong to
// their Qt parents, so nothing is deleted here.
class Ui_fTrainingPanel {
 public:
  QCheckBox* m_gpuCheckBox;
  QPushButton* m_helpButton;
  QPushButton* m_computeButton;
  QPushButton* m_browseButton;
  QLineEdit* m_outputDirectoryEdit;
  QLineEdit* m_inputDirectoryEdit;
  QLineEdit* m_collaboratorNameEdit;
  // Points to the newest catalogue, which the panel owns; null before the first one.
  QDialog* m_modelsDialog = nullptr;
  QComboBox* m_taskComboBox;
  // Outer key: the algorithm; inner key: the catalogue row, whose last value is the new-model row.
  std::map<int, std::map<int, QRadioButton*>> m_modelRadioButtons;
  std::map<int, QCustomRadioButton*> m_algorithmRadioButtons;
  // Not read by setupUi; the panel uses it when an algorithm is selected.
  QString m_modelsFolder;

  void setupUi(QWidget* panel) {
    const int W = panelmetrics::widthUnit();
    const QString startFolder = QString::fromStdString(norvid::userVersionFolder);

    auto* inputsGroup = new QGroupBox("Inputs", panel);
    auto* inputsLayout = new QVBoxLayout(inputsGroup);
    auto* dataGroup = new QGroupBox("Data Directory", inputsGroup);
    panelparts::addFolderRow(dataGroup, startFolder, m_inputDirectoryEdit, m_browseButton);
    auto* nameGroup = new QGroupBox("Common Collaborator Name", inputsGroup);
    auto* nameLayout = new QHBoxLayout(nameGroup);
    // This is the field's real text, not a placeholder, so text() returns it until the user edits
    // it.
    m_collaboratorNameEdit = new QLineEdit("Insert the name as it appears in certificate", nameGroup);
    m_collaboratorNameEdit->setAlignment(Qt::AlignCenter);
    nameLayout->addWidget(m_collaboratorNameEdit);
    inputsLayout->addWidget(dataGroup);
    inputsLayout->addWidget(nameGroup);
    inputsLayout->addStretch();
    inputsGroup->setMaximumWidth(3 * W);

    auto* algorithmsGroup = new QGroupBox("Algorithms", panel);
    auto* algorithmsLayout = new QVBoxLayout(algorithmsGroup);
    m_taskComboBox = new QComboBox(algorithmsGroup);
    m_taskComboBox->addItem("Brain Tumor Segmentation");
    // Index 0 is the only entry; a further task would need its own alignment call.
    m_taskComboBox->setItemData(0, Qt::AlignCenter, Qt::TextAlignmentRole);
    algorithmsLayout->addWidget(m_taskComboBox);
    // These labels are also the folder names the panel looks up below m_modelsFolder, so they must
    // match the folders on disk.
    const char* const algorithms[] = {"DeepMedic", "3DUNet", "3DResUNet"};
    // The bound must equal the length of the list above.
    for (int k = 0; k < 3; ++k) {
      auto* button = new QCustomRadioButton(algorithms[k], algorithmsGroup);
      if (button->text() == "3DResUNet")
        button->setChecked(true);
      button->setEnabled(false);
      button->setToolTip("Available soon in Phase 2");
      algorithmsLayout->addWidget(button);
      m_algorithmRadioButtons[k] = button;
    }
    algorithmsGroup->setMinimumWidth(W);

    // Builds the output group and returns its widgets together; they are copied into the members
    // the panel connects.
    const auto output = panelparts::buildOutputGroup(panel, startFolder, "Train + Save", "Train and Save Model");
    auto* outputGroup = output.group;
    m_gpuCheckBox = output.gpu;
    m_outputDirectoryEdit = output.outputDirectory;
    m_computeButton = output.compute;

    QVBoxLayout* helpColumn = nullptr;
    // Returns the button and hands back its layout through the second argument.
    m_helpButton = panelparts::buildHelpColumn(panel, helpColumn);

    auto* layout = new QHBoxLayout(panel);
    layout->addWidget(inputsGroup);
    layout->addWidget(algorithmsGroup);
    layout->addWidget(outputGroup);
    // Spare width collects here, which keeps the help column at the right edge.
    layout->addStretch();
    layout->addLayout(helpColumn);
  }
};

namespace Ui {
// Lets the panel class derive from a form of the same name without a clash, since this one lives
// in Ui.
class fTrainingPanel : public Ui_fTrainingPanel {};
}  // namespace Ui
