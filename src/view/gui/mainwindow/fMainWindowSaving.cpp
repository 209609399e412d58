// Saving images and the label mask.
#include "fMainWindow.h"

void fMainWindow::SaveImage() {}

void fMainWindow::SaveDrawing() {}
