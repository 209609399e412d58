#pragma once
// One voxel written into the label mask, with the value it held before the write. A record with all four
// fields -1 stands for a brush cell that fell outside the mask. Lists of records travel as a QVariantList.
#include <QMetaType>

struct PointVal {
  int x = 0;
  int y = 0;
  int z = 0;
  int value = 0;  // old value, truncated toward zero

  PointVal() = default;
  PointVal(int xIndex, int yIndex, int zIndex, int oldValue) : x(xIndex), y(yIndex), z(zIndex), value(oldValue) {}
  bool IsOutside() const { return x == -1 && y == -1 && z == -1 && value == -1; }
  bool operator==(const PointVal& other) const {
    return x == other.x && y == other.y && z == other.z && value == other.value;
  }
};
Q_DECLARE_TYPEINFO(PointVal, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(PointVal)

// Registers the type under the name "PointVal" (idempotent); returns its meta-type id.
inline int registerPointValMetaType() {
  static const int id = qRegisterMetaType<PointVal>("PointVal");
  return id;
}
