#pragma once
// What the window tests of several concerns share: float volumes written with a chosen geometry and voxel
// values, and the toolkit's message boxes recorded instead of shown.
#include <QStringList>
#include <array>
#include <functional>

#include "ImageTypes.h"

namespace guitest {

// A float volume of the given grid (direction row-major) holding value(x, y, z) at every index.
ImageTypeFloat3D::Pointer makeFloatVolume(const std::array<unsigned, 3>& size, const std::array<double, 3>& spacing,
                                          const std::array<double, 3>& origin, const std::array<double, 9>& direction,
                                          const std::function<float(long x, long y, long z)>& value);

// Records the toolkit's message boxes instead of showing them, for as long as it lives.
struct RecordedBoxes {
  QStringList texts;
  QStringList titles;
  RecordedBoxes();
  ~RecordedBoxes();
};

}  // namespace guitest
