// Comparison mode: two or three images side by side.
#include "fMainWindow.h"

void fMainWindow::EnableComparisonMode(bool) {}
