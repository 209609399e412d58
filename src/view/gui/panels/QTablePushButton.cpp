/*
 * Forwards the button's own click as clickedInto with the stored item, null until setItem is
 * called.
 */
#include "QTablePushButton.h"

QTablePushButton::QTablePushButton() : QPushButton(nullptr) {
  connect(this, &QPushButton::clicked, this, qOverload<>(&QTablePushButton::clicked));
}

void QTablePushButton::setItem(QTableWidgetItem* item) {
  m_item = item;
}

void QTablePushButton::clicked() {
  emit clickedInto(m_item);
}
