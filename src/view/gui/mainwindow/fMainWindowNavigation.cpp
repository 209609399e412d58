// View navigation, linking, the image table's selection and window level.
#include "fMainWindow.h"

void fMainWindow::overlayChanged() {}

void fMainWindow::imageModalityChanged(int) {}

void fMainWindow::imageSliderChanged() {}

void fMainWindow::AxialViewSliderChanged() {}

void fMainWindow::CoronalViewSliderChanged() {}

void fMainWindow::SaggitalViewSliderChanged() {}

void fMainWindow::DisplayChanged() {}

void fMainWindow::DisplayChanged(QTableWidgetItem*) {}

void fMainWindow::WindowLevelEdited() {}

void fMainWindow::UpdateWindowLevel() {}

// Items 0 to 5 are the preset codes; "Geodesic" has no preset.
void fMainWindow::SetPresetComboBox() {
  m_presetComboBox->addItem("Auto Scale");
  m_presetComboBox->addItem("User Scale");
  m_presetComboBox->addItem("Label Map");
  m_presetComboBox->addItem("Label Map 2");
  m_presetComboBox->addItem("Threshold");
  m_presetComboBox->addItem("Probability");
  m_presetComboBox->addItem("Geodesic");
}

void fMainWindow::MoveSlicerCursor(double, double, double, int) {}

void fMainWindow::toolTabDockChanged(bool) {}
