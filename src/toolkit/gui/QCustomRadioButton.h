#pragma once
// A radio button that reports only being switched on, so a group reports its newly chosen button.
#include <QRadioButton>

class QCustomRadioButton : public QRadioButton {
  Q_OBJECT
 public:
  QCustomRadioButton(const QString& text, QWidget* parent);
  ~QCustomRadioButton() override;

 signals:
  void toggledOnActive();

 public slots:
  void detectClicked();
};
