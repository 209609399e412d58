// The image table, closing images, the status bar and the panel slots.
#include "fMainWindow.h"

void fMainWindow::overlayUseStateChanged(int) {}

void fMainWindow::overlaySliderChanged(int) {}

void fMainWindow::help_contextual(std::string) {}

void fMainWindow::thresholdSpinBoxChanged() {}

void fMainWindow::panelChanged(int) {}

void fMainWindow::OnPreferencesMenuClicked() {}

void fMainWindow::OnSegmentationClicked() {}

void fMainWindow::OnTrainingClicked() {}
