#pragma once
// A push button bound to one table item: a click is reported with that item, so a slot can tell which
// row the button belongs to after rows above it were removed.
#include <QPushButton>

class QTableWidgetItem;

class QTablePushButton : public QPushButton {
  Q_OBJECT

 public:
  QTablePushButton();

  // The table owns the item; the button only points at it.
  void setItem(QTableWidgetItem* item);
  QTableWidgetItem* item() const { return m_item; }

 signals:
  void clickedInto(QTableWidgetItem* item);

 public slots:
  void clicked();

 private:
  QTableWidgetItem* m_item = nullptr;
};
