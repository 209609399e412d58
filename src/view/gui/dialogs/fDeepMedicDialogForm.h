/*
 * Builds the widgets of the DeepMedic dialog in code and lays them out in a two-column grid. The
 * dialog class inherits the widget pointers through Ui::fDeepMedicDialog and calls setupUi once in
 * its constructor, before it connects any button. setupUi creates and places the widgets, then has
 * retranslateUi fill in the captions. What the buttons do is decided in the dialog class.
 */
#pragma once
// Form of the DeepMedic dialog: the model-type buttons, the model folder, the output folder, Confirm and
// Cancel.
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSizePolicy>

#include "InstallationLookups.h"
#include "PathUtils.h"

class ui_fDeepMedicDialog {
 public:
  // These pointers are unset until setupUi runs. The widgets and layouts belong to their Qt
  // parents and are destroyed with the dialog, so nothing here deletes them.
  QGridLayout* gridLayout;
  QGroupBox* modelSelectionGroup;
  QGridLayout* modelSelectionGridLayout;
  QRadioButton* brainTumorSegmentationButton;
  QRadioButton* skullStrippingButton;
  QRadioButton* customButton;
  QGroupBox* modelGroup;
  QGridLayout* modelGridLayout;
  QLineEdit* modelDirName;
  QPushButton* modelDirButton;
  QGroupBox* outputGroup;
  QGridLayout* outputGridLayout;
  QLineEdit* outputDirName;
  QPushButton* outputDirButton;
  QPushButton* Confirm;
  QPushButton* Cancel;

  void setupUi(QDialog* dialog) {
    // A name the caller has already given the dialog is kept.
    if (dialog->objectName().isEmpty())
      dialog->setObjectName("fDeepMedicDialog");
    dialog->resize(200, 200);
    dialog->setMinimumSize(0, 0);
    QSizePolicy minimumFixed(QSizePolicy::Minimum, QSizePolicy::Fixed);
    dialog->setSizePolicy(minimumFixed);
    const Qt::Alignment fieldAlignment = Qt::AlignRight | Qt::AlignHCenter | Qt::AlignVCenter;

    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName("gridLayout");

    modelSelectionGroup = new QGroupBox(dialog);
    modelSelectionGridLayout = new QGridLayout(modelSelectionGroup);
    modelSelectionGridLayout->setObjectName("modelSelectionGridLayout");
    // The three buttons share one parent, which makes them mutually exclusive in Qt: checking one
    // unchecks the others. None is checked here, so the dialog opens without a chosen model type
    // unless other code checks one.
    brainTumorSegmentationButton = new QRadioButton(modelSelectionGroup);
    brainTumorSegmentationButton->setObjectName("brainTumorSegmentationButton");
    skullStrippingButton = new QRadioButton(modelSelectionGroup);
    skullStrippingButton->setObjectName("skullStrippingButton");
    customButton = new QRadioButton(modelSelectionGroup);
    customButton->setObjectName("customButton");
    modelSelectionGridLayout->addWidget(brainTumorSegmentationButton, 0, 0);
    modelSelectionGridLayout->addWidget(skullStrippingButton, 1, 0);
    modelSelectionGridLayout->addWidget(customButton, 2, 0);
    // Spans one row and both columns, as the other groups do, while Confirm and Cancel take one
    // column each in row 4.
    gridLayout->addWidget(modelSelectionGroup, 1, 0, 1, 2);

    modelGroup = new QGroupBox(dialog);
    modelGridLayout = new QGridLayout(modelGroup);
    modelGridLayout->setObjectName("modelGridLayout");
    modelDirName = new QLineEdit(modelGroup);
    modelDirName->setObjectName("modelDirName");
    modelDirName->setSizePolicy(minimumFixed);
    modelDirName->setAlignment(fieldAlignment);
    // Typing is blocked from the start; SetDefaultModel(int) lifts this for the custom model and
    // restores it for the two installed ones. Browse can still replace the text, because read-only
    // stops user edits and not setText.
    modelDirName->setReadOnly(true);
    // Looks up the data folder while the form is being built, so a missing one is already reported
    // here, before the dialog's constructor does its own lookup. The text stays until a model
    // button is checked or a folder is chosen.
    modelDirName->setText(QString::fromStdString(
        norvid::normalizePath(norvid::getDataDirectory() + "/deepMedic/saved_models/brainSegmentation/")));
    modelGridLayout->addWidget(modelDirName, 0, 0);
    modelDirButton = new QPushButton(modelGroup);
    modelDirButton->setObjectName("modelDirButton");
    modelGridLayout->addWidget(modelDirButton, 0, 1);
    gridLayout->addWidget(modelGroup, 2, 0, 1, 2);

    outputGroup = new QGroupBox(dialog);
    outputGridLayout = new QGridLayout(outputGroup);
    outputGridLayout->setObjectName("outputGridLayout");
    outputDirName = new QLineEdit(outputGroup);
    outputDirName->setObjectName("outputDirName");
    outputDirName->setSizePolicy(minimumFixed);
    outputDirName->setAlignment(fieldAlignment);
    outputGridLayout->addWidget(outputDirName, 0, 0);
    outputDirButton = new QPushButton(outputGroup);
    outputDirButton->setObjectName("outputDirButton");
    outputGridLayout->addWidget(outputDirButton, 0, 1);
    gridLayout->addWidget(outputGroup, 3, 0, 1, 2);

    Confirm = new QPushButton(dialog);
    Confirm->setObjectName("Confirm");
    gridLayout->addWidget(Confirm, 4, 0);
    Cancel = new QPushButton(dialog);
    Cancel->setObjectName("Cancel");
    gridLayout->addWidget(Cancel, 4, 1);

    // Must follow the creation of all widgets, since it dereferences their pointers.
    retranslateUi(dialog);
    // Connects only slots named on_<object name>_<signal>. The dialog declares none, so its
    // buttons work through the explicit connects in its constructor.
    QMetaObject::connectSlotsByName(dialog);
  }

  // Sets captions only and leaves both path fields alone, so a repeated call would not lose a
  // chosen folder.
  void retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle(QCoreApplication::translate("fDeepMedicDialog", "DeepLearning-based Segmentation"));
    modelSelectionGroup->setTitle("Model Selector");
    brainTumorSegmentationButton->setText("Brain Tumor Segmentation");
    skullStrippingButton->setText("Skull Stripping");
    customButton->setText("Custom");
    modelGroup->setTitle("Existing Model Directory Name");
    modelDirButton->setText("Browse");
    modelDirButton->setToolTip("Location of 'modelConfig.txt' and 'model.ckpt'");
    outputGroup->setTitle("Output Directory Name");
    outputDirButton->setText("Browse");
    Confirm->setText(QCoreApplication::translate("fDeepMedicDialog", "Confirm"));
    Cancel->setText(QCoreApplication::translate("fDeepMedicDialog", "Cancel"));
  }
};

namespace Ui {
// Adds nothing of its own; the Ui namespace lets the form carry the same name as the dialog class
// that inherits it.
class fDeepMedicDialog : public ui_fDeepMedicDialog {};
}  // namespace Ui
