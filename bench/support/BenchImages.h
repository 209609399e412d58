#pragma once
// Set-up shared by the viewer and drawing benchmarks: a brain-sized float volume and the median of timings.
#include <vector>

#include "ImageTypes.h"

namespace benchsupport {

// 240 x 240 x 155 voxels of unit spacing holding scattered values in [0, 1000).
ImageTypeFloat3D::Pointer brainSizedImage();

// The upper middle of `values`; 0 when empty.
double median(std::vector<double> values);

}  // namespace benchsupport
