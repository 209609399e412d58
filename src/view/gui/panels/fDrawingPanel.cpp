/*
 * Turns clicks, box changes and typed text on the drawing tab into the panel's own signals;
 * nothing here touches an image or mask. The eight tool slots all go through chooseTool, which
 * settles the check marks before it emits the tool code. The clear, box, undo and help slots emit
 * straight away, while a label-value change is emitted only after both fields are found filled.
 * fitWidths, inherited from the form, runs again on a font change.
 */
#include "fDrawingPanel.h"

#include <QEvent>

#include "DialogHelpers.h"
#include "DrawingMode.h"

// setupUi comes first because it creates the widgets behind the pointers used below. It also fills
// the combo boxes before they are connected, so their starting entries emit none of the panel's
// signals.
fDrawingPanel::fDrawingPanel(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  m_toolButtons = {m_viewModeButton, m_eraserButton,    m_freeHandButton, m_sphereButton,
                   m_lineButton,     m_rectangleButton, m_circleButton,   m_fillButton};

  connect(m_viewModeButton, &QPushButton::clicked, this, &fDrawingPanel::shapesNoneButtonFunctionality);
  connect(m_eraserButton, &QPushButton::clicked, this, &fDrawingPanel::shapeEraceButtonFunctionality);
  connect(m_freeHandButton, &QPushButton::clicked, this, &fDrawingPanel::shapeFreeHandButtonFunctionality);
  connect(m_lineButton, &QPushButton::clicked, this, &fDrawingPanel::shapesLineButtonFunctionality);
  connect(m_rectangleButton, &QPushButton::clicked, this, &fDrawingPanel::shapesRectangleButtonFunctionality);
  connect(m_circleButton, &QPushButton::clicked, this, &fDrawingPanel::shapesCircleButtonFunctionality);
  connect(m_fillButton, &QPushButton::clicked, this, &fDrawingPanel::FillButtonFunctionality);
  connect(m_sphereButton, &QPushButton::clicked, this, &fDrawingPanel::shapesSphereButtonFunctionality);
  connect(m_clearSelectedLabelButton, &QPushButton::clicked, this,
          &fDrawingPanel::clearSelectedLabelButtonFunctionality);
  connect(m_clearAllLabelButton, &QPushButton::clicked, this, &fDrawingPanel::clearAllLabelButtonFunctionality);
  connect(m_brushSizeComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &fDrawingPanel::CurrentSizeChanged);
  connect(m_labelComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &fDrawingPanel::CurrentLabelChanged);
  connect(m_opacityComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &fDrawingPanel::CurrentOpacityChanged);
  connect(m_undoButton, &QPushButton::clicked, this, &fDrawingPanel::UndoButtonFunctionality);
  connect(m_helpButton, &QPushButton::clicked, this, &fDrawingPanel::helpClicked);
  connect(m_proceedButton, &QPushButton::clicked, this, &fDrawingPanel::ChangeLabelValuesClicked);
}

// Qt toggles a checkable button before it emits clicked, so a second click on the active tool
// would leave it unchecked; the loop checks it again. setChecked does not emit clicked, so the
// tool slots are not re-entered.
void fDrawingPanel::chooseTool(QPushButton* button, int mode) {
  for (QPushButton* each : m_toolButtons)
    each->setChecked(each == button);
  emit shapesButtonClicked(mode);
}

// Besides the button, fMainWindow::panelChanged calls this slot on a tab change, so DRAW_NONE can
// be emitted without a click.
void fDrawingPanel::shapesNoneButtonFunctionality() {
  chooseTool(m_viewModeButton, DRAW_NONE);
}
void fDrawingPanel::shapeEraceButtonFunctionality() {
  chooseTool(m_eraserButton, DRAW_ERASER);
}
void fDrawingPanel::shapeFreeHandButtonFunctionality() {
  chooseTool(m_freeHandButton, DRAW_FREE_HAND);
}
void fDrawingPanel::shapesLineButtonFunctionality() {
  chooseTool(m_lineButton, DRAW_LINE);
}
void fDrawingPanel::shapesRectangleButtonFunctionality() {
  chooseTool(m_rectangleButton, DRAW_RECTANGLE);
}
void fDrawingPanel::shapesCircleButtonFunctionality() {
  chooseTool(m_circleButton, DRAW_CIRCLE);
}
void fDrawingPanel::FillButtonFunctionality() {
  chooseTool(m_fillButton, DRAW_FILL);
}
void fDrawingPanel::shapesSphereButtonFunctionality() {
  chooseTool(m_sphereButton, DRAW_SPHERE);
}

void fDrawingPanel::clearSelectedLabelButtonFunctionality() {
  // Sends the label value, not the index: "3 (Yellow)" is entry 2 and gives clearMask(3).
  emit clearMask(m_labelComboBox->currentIndex() + 1);
}
void fDrawingPanel::clearAllLabelButtonFunctionality() {
  emit clearMask(-1);
}

// Passes on the entry's index, not a width: "5x5" arrives as 2.
void fDrawingPanel::CurrentSizeChanged(int size) {
  emit CurrentBrushSizeChanged(size);
}
void fDrawingPanel::CurrentLabelChanged(int size) {
  emit CurrentDrawingLabelChanged(size);
}

void fDrawingPanel::CurrentOpacityChanged(int size) {
  // Stored before the signal goes out, so a slot that calls getLastOpacityValue during the emit
  // already reads the new index.
  m_lastOpacityValue = size;
  emit CurrentMaskOpacityChanged(size);
}

void fDrawingPanel::UndoButtonFunctionality() {
  emit UndoButtonClicked();
}
void fDrawingPanel::helpClicked() {
  emit helpClicked_Interaction("gs_drawing.html");
}

// Both texts are passed on as typed; a receiver can rely only on neither being empty.
void fDrawingPanel::ChangeLabelValuesClicked() {
  const QString oldValues = m_changeOldValues->text();
  const QString newValues = m_changeNewValues->text();
  if (oldValues.isEmpty()) {
    norvid::ShowErrorMessage(
        "Old values cannot be empty: use format AxBxC with the same number of inputs as new values", this, "Error");
    return;
  }
  if (newValues.isEmpty()) {
    norvid::ShowErrorMessage(
        "New values cannot be empty: use format AxBxC with the same number of inputs as old values", this, "Error");
    return;
  }
  emit sig_ChangeLabelValuesClicked(oldValues.toStdString(), newValues.toStdString());
}

void fDrawingPanel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange)
    fitWidths();
  QWidget::changeEvent(event);
}
