/*
 * Lays out the label and brush-size boxes in one row. The order of the entries fixes what the
 * getters return: "1 (Red)" is label index 0 and "5x5" is size index 2.
 */
#include "fDrawingPanel.h"

#include <QHBoxLayout>

fDrawingPanel::fDrawingPanel(QWidget* parent) : QWidget(parent) {
  m_labelComboBox = new QComboBox(this);
  m_labelComboBox->addItems({"1 (Red)", "2 (Green)", "3 (Yellow)", "4 (Blue)", "5 (Magenta)", "6 (Cyan)", "7 (Lt. Red)",
                             "8 (Lt. Green)", "9 (Lt. Blue)"});
  m_brushSizeComboBox = new QComboBox(this);
  m_brushSizeComboBox->addItems({"1x1", "3x3", "5x5", "7x7", "9x9"});
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_labelComboBox);
  layout->addWidget(m_brushSizeComboBox);
  layout->addStretch();
}
