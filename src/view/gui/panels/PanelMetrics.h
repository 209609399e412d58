#pragma once
// Width units of the panel forms, measured in the font of a fresh label (the application's font).
#include <QFontMetrics>
#include <QLabel>

namespace panelmetrics {

// W: the width of a wide button.
inline int widthUnit() {
  QLabel label;
  return label.fontMetrics().horizontalAdvance("ButtonSize------------------");
}

// w2: the width unit of the model catalogues.
inline int smallWidthUnit() {
  QLabel label;
  return label.fontMetrics().horizontalAdvance("----------");
}

}  // namespace panelmetrics
