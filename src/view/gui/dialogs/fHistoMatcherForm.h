/*
 * Builds the dialog's widgets in code and leaves pointers to them in public members, which the
 * dialog class reaches by inheriting the form. setupUi has to run before a member is used: it
 * makes the outer grid, has addFileRow build three alike rows in it, adds the two buttons and ends
 * with retranslateUi for the texts. No signal is connected here. The widgets belong to their Qt
 * parents, so the form deletes nothing.
 */
#pragma once
// Form of the histogram-matching dialog: reference image, input image and output file, each a line edit
// with a "Browse" button in its group box, then Confirm and Cancel.
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class ui_fHistoMatcher {
 public:
  QGridLayout* gridLayout;
  QGroupBox* referenceGroup;
  QGridLayout* referenceGridLayout;
  QLabel* referenceLabel;
  QLineEdit* referenceImageName;
  QPushButton* referenceImageButton;
  QGroupBox* inputGroup;
  QGridLayout* inputGridLayout;
  QLabel* inputLabel;
  QLineEdit* inputImageName;
  QPushButton* inputImageButton;
  QGroupBox* outputGroup;
  QGridLayout* outputGridLayout;
  QLabel* outputLabel;
  QLineEdit* outputImageName;
  QPushButton* outputImageButton;
  QPushButton* confirm;
  QPushButton* Cancel;

  void setupUi(QDialog* dialog) {
    // A name given to the dialog before this call is kept.
    if (dialog->objectName().isEmpty())
      dialog->setObjectName("fHistoMatcher");
    dialog->resize(200, 200);

    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName("gridLayout");

    // addFileRow places its group box in gridLayout, so the grid must exist by now. The member
    // pointers go in by reference and are set there.
    addFileRow(dialog, 0, referenceGroup, referenceGridLayout, referenceLabel, referenceImageName, referenceImageButton,
               "reference");
    addFileRow(dialog, 1, inputGroup, inputGridLayout, inputLabel, inputImageName, inputImageButton, "input");
    addFileRow(dialog, 2, outputGroup, outputGridLayout, outputLabel, outputImageName, outputImageButton, "output");

    confirm = new QPushButton(dialog);
    confirm->setObjectName("confirm");
    gridLayout->addWidget(confirm, 3, 0);
    Cancel = new QPushButton(dialog);
    Cancel->setObjectName("Cancel");
    gridLayout->addWidget(Cancel, 3, 1);

    // Runs last because it dereferences the pointers set above.
    retranslateUi(dialog);
  }

  void retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle(QCoreApplication::translate("fHistoMatcher", "Histogram Matching"));
    referenceGroup->setTitle(QCoreApplication::translate("fHistoMatcher", "Reference Image"));
    inputGroup->setTitle(QCoreApplication::translate("fHistoMatcher", "Input Image"));
    outputGroup->setTitle(QCoreApplication::translate("fHistoMatcher", "Output"));
    for (QPushButton* browse : {referenceImageButton, inputImageButton, outputImageButton})
      browse->setText(QCoreApplication::translate("fHistoMatcher", "Browse"));
    confirm->setText(QCoreApplication::translate("fHistoMatcher", "Confirm"));
    Cancel->setText(QCoreApplication::translate("fHistoMatcher", "Cancel"));
  }

 private:
  // One group box in row `row` of the dialog's grid, spanning both columns: an empty label above the
  // line edit, the "Browse" button beside it.
  void addFileRow(QDialog* dialog, int row, QGroupBox*& group, QGridLayout*& layout, QLabel*& label, QLineEdit*& edit,
                  QPushButton*& button, const QString& stem) {
    group = new QGroupBox(dialog);
    layout = new QGridLayout(group);
    // The stem yields object names equal to the member names: "input" gives inputGridLayout,
    // inputImageName and inputImageButton.
    layout->setObjectName(stem + "GridLayout");
    label = new QLabel(group);
    layout->addWidget(label, 0, 0);
    edit = new QLineEdit(group);
    edit->setObjectName(stem + "ImageName");
    layout->addWidget(edit, 1, 0);
    button = new QPushButton(group);
    button->setObjectName(stem + "ImageButton");
    layout->addWidget(button, 1, 1);
    gridLayout->addWidget(group, row, 0, 1, 2);
  }
};

namespace Ui {
// The namespace keeps this class apart from the dialog class of the same name, which inherits it.
class fHistoMatcher : public ui_fHistoMatcher {};
}  // namespace Ui
