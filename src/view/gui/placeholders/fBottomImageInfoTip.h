#pragma once
// Information bar under the views: only the signals the main window connects, until the full dialog lands.
#include <QWidget>
#include <QString>
#include <string>
#include <vector>

class fBottomImageInfoTip : public QWidget {
  Q_OBJECT

 public:
  explicit fBottomImageInfoTip(QWidget* parent = nullptr);

 signals:
  void MoveSlicerCursor(double x, double y, double z, int mode);
};
