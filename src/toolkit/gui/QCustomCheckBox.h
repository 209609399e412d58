#pragma once
// A check box that reports each user click as one of two signals, by the state it leaves behind.
#include <QCheckBox>

class QCustomCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  QCustomCheckBox(const QString& text, QWidget* parent);
  ~QCustomCheckBox() override;

 signals:
  void clickedOnActive();    // a click left the box checked
  void clickedOnInActive();  // a click left the box unchecked

 public slots:
  void detectClicked();
};
