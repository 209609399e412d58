#pragma once
// Form of the training panel: data folder, collaborator name, task, the three training algorithms and
// the output choices.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <map>

#include "InstallationLookups.h"
#include "PanelMetrics.h"
#include "QCustomRadioButton.h"
#include "StartupGlobals.h"

class Ui_fTrainingPanel {
 public:
  QCheckBox* m_gpuCheckBox;
  QPushButton* m_helpButton;
  QPushButton* m_computeButton;
  QPushButton* m_browseButton;
  QLineEdit* m_outputDirectoryEdit;
  QLineEdit* m_inputDirectoryEdit;
  QLineEdit* m_collaboratorNameEdit;
  QDialog* m_modelsDialog = nullptr;
  QComboBox* m_taskComboBox;
  std::map<int, std::map<int, QRadioButton*>> m_modelRadioButtons;
  std::map<int, QCustomRadioButton*> m_algorithmRadioButtons;
  QString m_modelsFolder;

  void setupUi(QWidget* panel) {
    const int W = panelmetrics::widthUnit();
    const QString startFolder = QString::fromStdString(norvid::userVersionFolder);

    auto* inputsGroup = new QGroupBox("Inputs", panel);
    auto* inputsLayout = new QVBoxLayout(inputsGroup);
    auto* dataGroup = new QGroupBox("Data Directory", inputsGroup);
    auto* dataLayout = new QHBoxLayout(dataGroup);
    m_inputDirectoryEdit = new QLineEdit(startFolder, dataGroup);
    m_inputDirectoryEdit->setAlignment(Qt::AlignCenter);
    m_browseButton = new QPushButton("...", dataGroup);
    m_browseButton->setToolTip("Browse to select file");
    dataLayout->addWidget(m_inputDirectoryEdit);
    dataLayout->addWidget(m_browseButton);
    auto* nameGroup = new QGroupBox("Common Collaborator Name", inputsGroup);
    auto* nameLayout = new QHBoxLayout(nameGroup);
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
    m_taskComboBox->setItemData(0, Qt::AlignCenter, Qt::TextAlignmentRole);
    algorithmsLayout->addWidget(m_taskComboBox);
    const char* const algorithms[] = {"DeepMedic", "3DUNet", "3DResUNet"};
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

    auto* outputGroup = new QGroupBox("Output", panel);
    auto* outputLayout = new QVBoxLayout(outputGroup);
    m_gpuCheckBox = new QCheckBox("Run computation on GPU", outputGroup);
    m_gpuCheckBox->setToolTip("If disabled, run on CPU");
    m_gpuCheckBox->setChecked(true);
    auto* saveGroup = new QGroupBox("Save Location", outputGroup);
    auto* saveLayout = new QHBoxLayout(saveGroup);
    m_outputDirectoryEdit = new QLineEdit(startFolder, saveGroup);
    m_outputDirectoryEdit->setReadOnly(true);
    m_outputDirectoryEdit->setAlignment(Qt::AlignCenter);
    m_outputDirectoryEdit->setToolTip("This cannot be edited and is always the same as the input directory");
    saveLayout->addWidget(m_outputDirectoryEdit);
    m_computeButton = new QPushButton("Train + Save", outputGroup);
    m_computeButton->setToolTip("Train and Save Model");
    m_computeButton->setFixedWidth(W + W / 5);
    outputLayout->addWidget(m_gpuCheckBox);
    outputLayout->addWidget(saveGroup);
    outputLayout->addWidget(m_computeButton);
    outputLayout->addStretch();
    outputGroup->setMaximumWidth(3 * W);

    m_helpButton = new QPushButton(panel);
    m_helpButton->setIcon(QIcon(QString::fromStdString(norvid::getDataDirectory() + "/icons/" + "help.png")));
    m_helpButton->setToolTip("Get Help");
    auto* helpColumn = new QVBoxLayout();
    helpColumn->addWidget(m_helpButton);
    helpColumn->addStretch();

    auto* layout = new QHBoxLayout(panel);
    layout->addWidget(inputsGroup);
    layout->addWidget(algorithmsGroup);
    layout->addWidget(outputGroup);
    layout->addStretch();
    layout->addLayout(helpColumn);
  }
};

namespace Ui {
class fTrainingPanel : public Ui_fTrainingPanel {};
}  // namespace Ui
