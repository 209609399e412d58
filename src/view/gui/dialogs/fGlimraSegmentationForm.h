/*
 * Builds the widgets of the pipeline dialog: five stacked groups of the same shape, with the two
 * closing buttons beneath them. setupUi, called once from the dialog's constructor, has addGroup
 * make each group and store its field and button in the members that the dialog later reads and
 * connects. retranslateUi then sets the captions.
 */
#pragma once
// Form of the pipeline dialog: four input-image groups and an output-folder group, each a field with a
// "Browse" button, then Confirm and Cancel.
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class ui_fGlimraSegmentation {
 public:
  // Unset until setupUi runs; afterwards the dialog owns the widgets through Qt's parent links, so
  // they must not be deleted here.
  QGridLayout* gridLayout;
  QGroupBox* t1ceGroup;
  QGroupBox* t1Group;
  QGroupBox* t2Group;
  QGroupBox* flGroup;
  QGroupBox* outputGroup;
  QLineEdit* m_t1ceImageEdit;
  QLineEdit* m_t1ImageEdit;
  QLineEdit* m_t2ImageEdit;
  QLineEdit* m_flImageEdit;
  QLineEdit* m_outputFolderEdit;
  QPushButton* t1ceImageButton;
  QPushButton* t1ImageButton;
  QPushButton* t2ImageButton;
  QPushButton* flImageButton;
  QPushButton* outputImageButton;
  QPushButton* confirmButton;
  QPushButton* cancelButton;

  void setupUi(QDialog* dialog) {
    if (dialog->objectName().isEmpty())
      dialog->setObjectName("fGlimraSegmentation");
    dialog->resize(400, 200);
    dialog->setMinimumSize(0, 0);

    // Must exist before the first addGroup call, which places its group in this grid.
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName("gridLayout");

    // The four input groups pass the same object names, so a lookup by name cannot tell them
    // apart; use the member pointers instead.
    t1ceGroup =
        addGroup(dialog, 0, "inputGridLayout", "inputImageName", "inputImageButton", m_t1ceImageEdit, t1ceImageButton);
    t1Group =
        addGroup(dialog, 1, "inputGridLayout", "inputImageName", "inputImageButton", m_t1ImageEdit, t1ImageButton);
    t2Group =
        addGroup(dialog, 2, "inputGridLayout", "inputImageName", "inputImageButton", m_t2ImageEdit, t2ImageButton);
    flGroup =
        addGroup(dialog, 3, "inputGridLayout", "inputImageName", "inputImageButton", m_flImageEdit, flImageButton);
    outputGroup = addGroup(dialog, 4, "outputGridLayout", "outputImageName", "outputImageButton", m_outputFolderEdit,
                           outputImageButton);

    // Row 5 lies just below the groups in rows 0 to 4.
    confirmButton = new QPushButton(dialog);
    confirmButton->setObjectName("Confirm");
    gridLayout->addWidget(confirmButton, 5, 0);
    cancelButton = new QPushButton(dialog);
    cancelButton->setObjectName("Cancel");
    gridLayout->addWidget(cancelButton, 5, 1);

    // Runs last among the set-up steps that touch widgets, because it needs every group and button
    // to exist.
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
  }

  void retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle("Glimra Pipeline");
    t1ceGroup->setTitle("Input T1CE Image");
    t1Group->setTitle("Input T1 Image");
    t2Group->setTitle("Input T2 Image");
    flGroup->setTitle("Input FL Image");
    outputGroup->setTitle("Output Directory");
    for (QPushButton* browse : {t1ceImageButton, t1ImageButton, t2ImageButton, flImageButton, outputImageButton})
      browse->setText("Browse");
    confirmButton->setText("Confirm");
    cancelButton->setText("Cancel");
  }

 private:
  // One group: an empty label above the field, the "Browse" button to the field's right.
  QGroupBox* addGroup(QDialog* dialog, int row, const char* layoutName, const char* fieldName, const char* buttonName,
                      QLineEdit*& field, QPushButton*& button) {
    // field and button are references to the caller's pointers, so the assignments below fill the
    // members named in the call, such as m_t1ceImageEdit and t1ceImageButton. The new group is
    // returned so that retranslateUi can title it later.
    auto* group = new QGroupBox(dialog);
    auto* layout = new QGridLayout(group);
    layout->setObjectName(layoutName);
    layout->addWidget(new QLabel(group), 0, 0);
    field = new QLineEdit(group);
    field->setObjectName(fieldName);
    layout->addWidget(field, 1, 0);
    button = new QPushButton(group);
    button->setObjectName(buttonName);
    layout->addWidget(button, 1, 1);
    // Spans both columns, leaving Confirm and Cancel to share the width below.
    gridLayout->addWidget(group, row, 0, 1, 2);
    return group;
  }
};

namespace Ui {
// Gives the form the dialog's own name without a clash, as the dialog class is global.
class fGlimraSegmentation : public ui_fGlimraSegmentation {};
}  // namespace Ui
