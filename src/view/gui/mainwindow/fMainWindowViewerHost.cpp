// What the slice viewer's commands read of the window: the drawing tool, the tool tab, the drawing
// panel's label and brush size, and the window-wide set of shown mask labels.
#include "fMainWindow.h"

#include "fDrawingPanel.h"

int fMainWindow::GetDrawingMode() const {
  return m_drawingMode;
}

int fMainWindow::GetToolTabIndex() const {
  return m_toolTabs ? m_toolTabs->currentIndex() : -1;
}

// The label box lists the labels from 1 on.
int fMainWindow::GetDrawingLabel() const {
  return m_drawingPanel ? m_drawingPanel->getSelectedDrawLabel() + 1 : 1;
}

int fMainWindow::GetBrushSize() const {
  return m_drawingPanel ? m_drawingPanel->getSelectedDrawSize() : 0;
}

MaskLabelVisibility* fMainWindow::GetMaskLabelVisibility() {
  return &m_maskLabelVisibility;
}
