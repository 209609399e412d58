/*
 * Creates the widgets of the registration dialog and stores them in public members, with arrays of
 * kRows entries for what repeats per moving image. setupUi must run before the members are used;
 * it stacks six group boxes in the outer grid, fills the rows through addRow, and then calls
 * retranslateUi, which needs the finished widgets. The dialog class inherits the form and connects
 * the buttons to its own slots. Qt parents own the widgets, so there is no clean-up code.
 */
#pragma once
// Form of the registration dialog: mode, options (metric, radius, iterations, fixed image, the matrix
// check box), up to five moving images with their matrix and output names, and the action buttons.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExp>
#include <QRegExpValidator>
#include <QSizePolicy>

class ui_fRegistrationDialog {
 public:
  // Sizes the widget arrays here and the slot tables in the dialog's constructor. Raising it also
  // calls for new slots in the dialog and new ordinals in retranslateUi.
  static constexpr int kRows = 5;

  QGridLayout* gridLayout;

  QGroupBox* modeGroupBox;
  QGridLayout* modeGridLayout;
  QLabel* registrationMode;
  QRadioButton* affineRadioButton;
  QRadioButton* rigidRadioButton;
  QRadioButton* deformRadioButton;

  QGroupBox* optionsGroupBox;
  QGridLayout* registrationGridLayout;
  QLabel* metric;
  QComboBox* metricComboBox;
  QLabel* nccRadiusLabel;
  QLineEdit* nccRadius;
  QLabel* iterationLabel;
  QLineEdit* iterations;
  QLabel* fixedFileLabel;
  QLineEdit* fixedFileName;
  QPushButton* fixedFileButton;
  QLabel* matrixLabel;
  // A check box in spite of its name, so it is independent of the three mode buttons.
  QCheckBox* matrixRadioButton;

  QGroupBox* inputGroupBox;
  QGridLayout* inputGridLayout;
  QPushButton* addMoreButton;
  // The same index in the input, matrix and output arrays belongs to the same moving image.
  QLabel* movingInputLabel[kRows];
  QLineEdit* movingInputImage[kRows];
  QPushButton* movingInputFileButton[kRows];

  QGroupBox* matrixGroupBox;
  QGridLayout* matrixGridLayout;
  QLabel* matrixFileLabel[kRows];
  QLineEdit* matrixFileName[kRows];
  QPushButton* matrixFileButton[kRows];

  QGroupBox* outputGroupBox;
  QGridLayout* outputGridLayout;
  QLabel* outputImageLabel[kRows];
  QLineEdit* outputImageName[kRows];
  QPushButton* outputImageButton[kRows];

  QGroupBox* actionsGroupBox;
  QHBoxLayout* buttonGridLayout;
  QPushButton* confirm;
  QPushButton* Reset;
  QPushButton* Cancel;

  void setupUi(QDialog* dialog) {
    // Keeps an object name that the dialog already has.
    if (dialog->objectName().isEmpty())
      dialog->setObjectName("fRegistrationDialog");
    dialog->resize(300, 300);
    dialog->setMinimumSize(0, 0);
    const QSizePolicy minimumFixed(QSizePolicy::Minimum, QSizePolicy::Fixed);
    dialog->setSizePolicy(minimumFixed);

    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName("gridLayout");

    // Mode.
    modeGroupBox = new QGroupBox(dialog);
    modeGridLayout = new QGridLayout(modeGroupBox);
    modeGridLayout->setObjectName("modeGridLayout");
    registrationMode = newLabel(modeGroupBox, "registrationMode");
    // Radio buttons with the same parent exclude each other in Qt. The mode slots depend on this,
    // so all three must stay in modeGroupBox.
    affineRadioButton = new QRadioButton(modeGroupBox);
    rigidRadioButton = new QRadioButton(modeGroupBox);
    deformRadioButton = new QRadioButton(modeGroupBox);
    modeGridLayout->addWidget(registrationMode, 0, 0);
    modeGridLayout->addWidget(affineRadioButton, 0, 1);
    modeGridLayout->addWidget(rigidRadioButton, 0, 2);
    modeGridLayout->addWidget(deformRadioButton, 0, 3);
    // Spans two columns, as do the other group boxes, which take rows 1 to 5 below.
    gridLayout->addWidget(modeGroupBox, 0, 0, 1, 2);

    // Options.
    optionsGroupBox = new QGroupBox(dialog);
    registrationGridLayout = new QGridLayout(optionsGroupBox);
    registrationGridLayout->setObjectName("registrationGridLayout");
    metric = newLabel(optionsGroupBox, "metric");
    metricComboBox = new QComboBox(optionsGroupBox);
    metricComboBox->setObjectName("metricComboBox");
    // The dialog works with the position, not the text: SelectedMetric turns index 0 into "NMI", 1
    // into "MI", 2 into "NCC" and 3 into "SSD". A new order here has to be followed there and in
    // populateFields.
    metricComboBox->addItems({"NMI(Default)", "MI", "NCC", "SSD"});
    registrationGridLayout->addWidget(metric, 0, 0);
    registrationGridLayout->addWidget(metricComboBox, 0, 1);

    // Three whole numbers from 0 to 100 joined by "x".
    const QRegExp triple("^([0-9]|[1-9][0-9]|100)x([0-9]|[1-9][0-9]|100)x([0-9]|[1-9][0-9]|100)", Qt::CaseSensitive);
    nccRadiusLabel = newLabel(optionsGroupBox, "nccRadiusLabel");
    nccRadius = newField(optionsGroupBox, "nccRadius");
    // Must equal the default of m_radii in the dialog, because the slot that copies the text is
    // connected only after setupUi.
    nccRadius->setText("5x5x5");
    // The validator matches the whole text, so the pattern needs no end anchor. "100x50x5" is
    // accepted; "101x5x5" and "05x5x5" cannot be typed, since after "100" or a leading "0" only
    // "x" may follow. The field is the validator's parent and deletes it.
    nccRadius->setValidator(new QRegExpValidator(triple, nccRadius));
    registrationGridLayout->addWidget(nccRadiusLabel, 1, 0);
    registrationGridLayout->addWidget(nccRadius, 1, 1);

    iterationLabel = newLabel(optionsGroupBox, "iterationLabel");
    iterations = newField(optionsGroupBox, "iterations");
    // Tied to the default of m_iterations in the same way as the radius text.
    iterations->setText("100x50x5");
    // A second validator object, so that each field owns its own.
    iterations->setValidator(new QRegExpValidator(triple, iterations));
    registrationGridLayout->addWidget(iterationLabel, 2, 0);
    registrationGridLayout->addWidget(iterations, 2, 1);

    fixedFileLabel = newLabel(optionsGroupBox, "fixedFileLabel");
    fixedFileName = newField(optionsGroupBox, "Fixed File");
    fixedFileButton = new QPushButton(optionsGroupBox);
    fixedFileButton->setObjectName("fixedFileButton");
    registrationGridLayout->addWidget(fixedFileLabel, 3, 0);
    registrationGridLayout->addWidget(fixedFileName, 3, 1);
    registrationGridLayout->addWidget(fixedFileButton, 3, 2);

    matrixLabel = newLabel(optionsGroupBox, "matrixLabel");
    matrixRadioButton = new QCheckBox(optionsGroupBox);
    matrixRadioButton->setObjectName("matrixRadioButton");
    registrationGridLayout->addWidget(matrixLabel, 4, 0);
    registrationGridLayout->addWidget(matrixRadioButton, 4, 1);
    gridLayout->addWidget(optionsGroupBox, 1, 0, 1, 2);

    // Moving images, matrices and outputs: one label, field and "Browse" per row.
    inputGroupBox = new QGroupBox(dialog);
    inputGridLayout = new QGridLayout(inputGroupBox);
    inputGridLayout->setObjectName("inputGridLayout");
    addMoreButton = new QPushButton(inputGroupBox);
    addMoreButton->setObjectName("addMoreButton");
    addMoreButton->setMaximumWidth(30);
    // The "+" button takes row 0 of this grid, which is why the moving images start at row 1 while
    // matrices and outputs start at row 0.
    inputGridLayout->addWidget(addMoreButton, 0, 0);
    matrixGroupBox = new QGroupBox(dialog);
    matrixGridLayout = new QGridLayout(matrixGroupBox);
    matrixGridLayout->setObjectName("matrixGridLayout");
    outputGroupBox = new QGroupBox(dialog);
    outputGridLayout = new QGridLayout(outputGroupBox);
    outputGridLayout->setObjectName("outputGridLayout");
    // Builds all the rows at once. The dialog's constructor then hides all but the first, and "+"
    // only makes existing widgets visible.
    for (int n = 0; n < kRows; ++n) {
      const QString number = QString::number(n + 1);
      // The moving fields share one object name, and so do their buttons, while matrix and output
      // names carry a number. Reach a moving row through the arrays, not by a lookup of its name.
      addRow(inputGroupBox, inputGridLayout, n + 1, "movingInputImage", "movingInputFileButton", movingInputLabel[n],
             movingInputImage[n], movingInputFileButton[n]);
      addRow(matrixGroupBox, matrixGridLayout, n, "matrixFileName" + number, "matrixFileButton" + number,
             matrixFileLabel[n], matrixFileName[n], matrixFileButton[n]);
      addRow(outputGroupBox, outputGridLayout, n, "outputImageName" + number, "outputImageButton" + number,
             outputImageLabel[n], outputImageName[n], outputImageButton[n]);
    }
    gridLayout->addWidget(inputGroupBox, 2, 0, 1, 2);
    gridLayout->addWidget(matrixGroupBox, 3, 0, 1, 2);
    gridLayout->addWidget(outputGroupBox, 4, 0, 1, 2);

    // Actions.
    actionsGroupBox = new QGroupBox(dialog);
    buttonGridLayout = new QHBoxLayout(actionsGroupBox);
    buttonGridLayout->setObjectName("buttonGridLayout");
    confirm = new QPushButton(actionsGroupBox);
    confirm->setObjectName("confirm");
    Reset = new QPushButton(actionsGroupBox);
    Reset->setObjectName("Reset");
    Cancel = new QPushButton(actionsGroupBox);
    Cancel->setObjectName("Cancel");
    buttonGridLayout->addWidget(confirm);
    buttonGridLayout->addWidget(Reset);
    buttonGridLayout->addWidget(Cancel);
    gridLayout->addWidget(actionsGroupBox, 5, 0, 1, 2);

    // Comes after all widgets exist, as it writes to each of them.
    retranslateUi(dialog);
    // Connects slots of the dialog named on_<object name>_<signal>. A slot given such a name is
    // wired here already and would run twice if the constructor connected it as well.
    QMetaObject::connectSlotsByName(dialog);
  }

  void retranslateUi(QDialog* dialog) {
    // One word for each row; an entry left out would be a null pointer, and the tool tips of that
    // row would lack their ordinal.
    static const char* const ordinals[kRows] = {"First", "Second", "Third", "Fourth", "Fifth"};
    // The dialog's constructor sets another title after setupUi, so this one shows only if
    // retranslateUi is called again later.
    dialog->setWindowTitle(QCoreApplication::translate("fRegistrationDialog", "Registration"));
    modeGroupBox->setTitle("Registration Mode:");
    registrationMode->setText("Registration:");
    affineRadioButton->setText("Affine");
    rigidRadioButton->setText("Rigid");
    deformRadioButton->setText("Deformable");
    optionsGroupBox->setTitle("Options:");
    metric->setText("Metrics:");
    metricComboBox->setToolTip("Set the type Metric for image registration");
    nccRadiusLabel->setText("Enter radii:");
    nccRadius->setToolTip("Patch Radius (Eg: 2x2x2)");
    iterationLabel->setText("Iterations:");
    iterations->setToolTip("Iterations per resolution: Low x Medium x High");
    fixedFileLabel->setText("Fixed Image:");
    fixedFileName->setToolTip("Fixed Image file. Eg: fixed.nii.gz");
    fixedFileButton->setText("Browse");
    matrixLabel->setText("Generate Matrix");
    matrixRadioButton->setToolTip("Generate transformation matix");
    inputGroupBox->setTitle("Input");
    addMoreButton->setText("+");
    matrixGroupBox->setTitle("Transformation Matrix:");
    outputGroupBox->setTitle("Output");
    for (int n = 0; n < kRows; ++n) {
      const QString number = QString::number(n + 1);
      // Converted to QString because two plain character pointers cannot be joined with "+" for
      // the tool tips below.
      const QString ordinal = ordinals[n];
      // The first moving label ends with a blank, the others do not.
      movingInputLabel[n]->setText(n == 0 ? "Moving Image 1: " : "Moving Image " + number + ":");
      matrixFileLabel[n]->setText("Matrix " + number + ":");
      outputImageLabel[n]->setText("Output Image " + number + ":");
      movingInputFileButton[n]->setToolTip(ordinal + " moving image.");
      matrixFileButton[n]->setToolTip(ordinal + " transformation matrix.");
      outputImageButton[n]->setToolTip(ordinal + " output image.");
      for (QPushButton* browse : {movingInputFileButton[n], matrixFileButton[n], outputImageButton[n]})
        browse->setText("Browse");
    }
    actionsGroupBox->setTitle("Actions");
    confirm->setText("Register");
    Reset->setText("Reset");
    Cancel->setText("Cancel");
  }

 private:
  static QLabel* newLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Lets the label grow in width but holds its height at the size hint, so extra height does not
    // stretch the text rows. newField does the same.
    label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return label;
  }

  static QLineEdit* newField(QWidget* parent, const QString& name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    field->setAlignment(Qt::AlignRight | Qt::AlignHCenter | Qt::AlignVCenter);
    return field;
  }

  // Writes the new widgets through the references into the caller's array slots. The row is a
  // position in the given grid, not the image index: the first moving image passes 1, the first
  // matrix 0.
  static void addRow(QGroupBox* group, QGridLayout* layout, int row, const QString& fieldName,
                     const QString& buttonName, QLabel*& label, QLineEdit*& field, QPushButton*& button) {
    // The label starts without object name or text; retranslateUi supplies the text by array
    // index.
    label = newLabel(group, "");
    field = newField(group, fieldName);
    button = new QPushButton(group);
    button->setObjectName(buttonName);
    layout->addWidget(label, row, 0);
    layout->addWidget(field, row, 1);
    layout->addWidget(button, row, 2);
  }
};

namespace Ui {
// Shares the dialog's name but lives in its own namespace, so the dialog can inherit it and use
// kRows and the widgets as its own members.
class fRegistrationDialog : public ui_fRegistrationDialog {};
}  // namespace Ui
