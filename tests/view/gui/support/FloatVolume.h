#pragma once
// Float volumes with a chosen geometry and voxel values, for tests of the viewer and of the main window.
#include <array>
#include <functional>

#include "ImageTypes.h"

namespace guitest {

// A float volume of the given grid (direction row-major) holding value(x, y, z) at every index.
ImageTypeFloat3D::Pointer makeFloatVolume(const std::array<unsigned, 3>& size, const std::array<double, 3>& spacing,
                                          const std::array<double, 3>& origin, const std::array<double, 9>& direction,
                                          const std::function<float(long x, long y, long z)>& value);

}  // namespace guitest
