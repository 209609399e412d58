#pragma once
// Symmetric 95th-percentile Hausdorff distance between two binary masks that share one voxel grid.
//
// Surface voxels are foreground voxels (value not 0) with at least one background face neighbour; voxels
// outside the image count as background. For each surface voxel of one mask the distance in physical units
// (the image spacing, millimetres for NIfTI) to the nearest surface voxel of the other mask is taken; each
// directed value is the distance at 1-based position ceil(0.95 n) of the n sorted distances, and the result
// is the larger of the two directed values.
#include <itkImage.h>

#include <array>
#include <cstdint>
#include <vector>

namespace hausdorff {

using MaskImage = itk::Image<unsigned int, 3>;
using VoxelIndex = std::array<std::int64_t, 3>;

// The surface voxels of one mask (buffer coordinates x, y, z) and their bounding box.
struct Surface {
  std::vector<VoxelIndex> points;
  VoxelIndex low{0, 0, 0};
  VoxelIndex high{-1, -1, -1};
};

Surface surfaceOf(const MaskImage* mask);

// Not a number when either surface is empty. Both come from masks on one grid (see sameGrid).
double hausdorff95(const Surface& first, const Surface& second, const MaskImage::SpacingType& spacing);
double hausdorff95(const MaskImage* first, const MaskImage* second);

// Same size, spacing, origin and direction, each within a small tolerance.
bool sameGrid(const MaskImage* first, const MaskImage* second);

}  // namespace hausdorff
