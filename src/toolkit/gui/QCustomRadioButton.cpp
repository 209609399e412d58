#include "QCustomRadioButton.h"

QCustomRadioButton::QCustomRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
  // Follows toggling, so checking it from code reports too.
  connect(this, &QRadioButton::toggled, this, &QCustomRadioButton::detectClicked);
}

QCustomRadioButton::~QCustomRadioButton() = default;

void QCustomRadioButton::detectClicked() {
  if (isChecked())
    emit toggledOnActive();
}
