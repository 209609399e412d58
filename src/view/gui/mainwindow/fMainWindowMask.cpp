// The label mask: drawing state, undo, loading a mask and changing its label values.
#include "fMainWindow.h"

void fMainWindow::clearMask(int) {}

void fMainWindow::ChangeBrushSize(int) {}

void fMainWindow::UndoFunctionality() {}

void fMainWindow::updateDrawMode(int) {}

void fMainWindow::ChangeMaskOpacity(int) {}

void fMainWindow::LoadDrawing() {}

void fMainWindow::CallLabelValuesChange(const std::string, const std::string) {}
