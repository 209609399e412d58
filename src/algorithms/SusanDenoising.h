#pragma once
// SUSAN smoothing: every voxel becomes the mean of its neighbours weighted by spatial distance and by
// intensity similarity, so flat regions are smoothed while edges stay sharp.

#include "itkImage.h"

#include <cstdint>

class SusanDenoising {
 public:
  float sigma = 0.5f;                         // spatial spread of the weights, in voxel-index units
  float intensityVariationThreshold = 80.0f;  // brightness threshold, in intensity units
  std::int64_t radius = 1;                    // neighbourhood radius in voxels, every dimension

  // Returns a new image of the input's grid. Voxels are updated in place in raster order, so earlier
  // neighbours are already smoothed when a voxel is visited; results are rounded to whole numbers.
  // A voxel whose weights all vanish takes the median of its 3x3x3 block. Instantiated for
  // itk::Image<float, 3>.
  template <class TImageType>
  typename TImageType::Pointer Run(typename TImageType::Pointer image) const;
};
