#pragma once
// The two-line information bar under the views. It computes nothing: the main window pushes the image's
// size, origin, spacing and the cursor's voxel and value into it, and "Update" sends an edited voxel back.
#include <QString>
#include <QWidget>

#include "fBottomImageInfoTipForm.h"

class fBottomImageInfoTip : public QWidget, public Ui::fBottomImageInfoTip {
  Q_OBJECT

 public:
  explicit fBottomImageInfoTip(QWidget* parent = nullptr);

  // Whole numbers (truncated toward zero).
  void setSizeInfo(double x, double y, double z);
  // Three decimals.
  void setOriginInfo(double x, double y, double z);
  void setSpacingInfo(double x, double y, double z);
  // The world position is not shown; the voxel goes into the three fields, the value beside them.
  void setCursorInfo(double worldX, double worldY, double worldZ, double voxelX, double voxelY, double voxelZ,
                     double value);
  void setTypeInfo(QString text);

 signals:
  // Voxel indices and mode 1 (indices, not a world position).
  void MoveSlicerCursor(double x, double y, double z, int mode);

 public slots:
  void setZSlicePosition(int zslice);
  void setIntensityValue(double value);
  void pixelPosButtonClicked();
};
