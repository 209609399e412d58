#include "QCustomCheckBox.h"

QCustomCheckBox::QCustomCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  // clicked() comes from the user only, so setChecked() from code emits neither signal.
  connect(this, &QCheckBox::clicked, this, &QCustomCheckBox::detectClicked);
}

QCustomCheckBox::~QCustomCheckBox() = default;

void QCustomCheckBox::detectClicked() {
  if (isChecked()) {
    emit clickedOnActive();
  } else {
    emit clickedOnInActive();
  }
}
