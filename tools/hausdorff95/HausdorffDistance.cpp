#include "HausdorffDistance.h"

#include <itkSignedMaurerDistanceMapImageFilter.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace hausdorff {

namespace {

using SurfaceImage = itk::Image<unsigned char, 3>;
using DistanceImage = itk::Image<double, 3>;
using Offset = VoxelIndex;
using Voxels = Surface;

}  // namespace

// Foreground voxels with a background (or outside) face neighbour, and their bounding box.
Surface surfaceOf(const MaskImage* mask) {
  const auto size = mask->GetBufferedRegion().GetSize();
  const std::int64_t nx = size[0], ny = size[1], nz = size[2];
  const std::int64_t sy = nx, sz = nx * ny;
  const unsigned int* data = mask->GetBufferPointer();
  Voxels voxels;
  bool first = true;
  for (std::int64_t z = 0; z < nz; ++z) {
    for (std::int64_t y = 0; y < ny; ++y) {
      const unsigned int* row = data + z * sz + y * sy;
      // Most rows of a tumour mask are empty: one vectorisable test skips them.
      if (std::all_of(row, row + nx, [](unsigned int v) { return v == 0; }))
        continue;
      for (std::int64_t x = 0; x < nx; ++x) {
        if (row[x] == 0)
          continue;
        const bool surface = x == 0 || x == nx - 1 || y == 0 || y == ny - 1 || z == 0 || z == nz - 1 ||
                             row[x - 1] == 0 || row[x + 1] == 0 || row[x - sy] == 0 || row[x + sy] == 0 ||
                             row[x - sz] == 0 || row[x + sz] == 0;
        if (!surface)
          continue;
        const Offset p{x, y, z};
        voxels.points.push_back(p);
        for (int d = 0; d < 3; ++d) {
          voxels.low[d] = first ? p[d] : std::min(voxels.low[d], p[d]);
          voxels.high[d] = first ? p[d] : std::max(voxels.high[d], p[d]);
        }
        first = false;
      }
    }
  }
  return voxels;
}

namespace {

// Value at 1-based position ceil(0.95 n) of the sorted distances (integer arithmetic: no rounding slips).
double percentile95(std::vector<double>& distances) {
  const std::size_t n = distances.size();
  const std::size_t position = (95 * n + 99) / 100;
  auto nth = distances.begin() + static_cast<std::ptrdiff_t>(position - 1);
  std::nth_element(distances.begin(), nth, distances.end());
  return *nth;
}

// Distances from every surface voxel of `from` to the nearest surface voxel of `to`. The distance map is
// computed only over the box around both surfaces, padded by one background voxel: the map is exact
// inside any box that holds all target voxels, and the padding keeps background present.
std::vector<double> directedDistances(const Voxels& from, const Voxels& to, const Offset& low, const Offset& high,
                                      const MaskImage::SpacingType& spacing) {
  SurfaceImage::RegionType region;
  SurfaceImage::SizeType boxSize;
  for (int d = 0; d < 3; ++d)
    boxSize[d] = static_cast<itk::SizeValueType>(high[d] - low[d] + 3);
  region.SetSize(boxSize);
  auto targets = SurfaceImage::New();
  targets->SetRegions(region);
  targets->SetSpacing(spacing);
  targets->Allocate(true);
  const std::int64_t bx = boxSize[0], bxy = static_cast<std::int64_t>(boxSize[0] * boxSize[1]);
  auto local = [&](const Offset& p) {
    return (p[0] - low[0] + 1) + (p[1] - low[1] + 1) * bx + (p[2] - low[2] + 1) * bxy;
  };
  unsigned char* targetData = targets->GetBufferPointer();
  for (const Offset& p : to.points)
    targetData[local(p)] = 1;

  using MapFilter = itk::SignedMaurerDistanceMapImageFilter<SurfaceImage, DistanceImage>;
  auto map = MapFilter::New();
  map->SetInput(targets);
  map->SetUseImageSpacing(true);
  map->SetSquaredDistance(false);
  map->SetInsideIsPositive(false);
  map->SetBackgroundValue(0);
  // A tumour-sized box takes one thread a few milliseconds, where handing it to the thread pool costs
  // more than it saves on a busy machine; boxes near the image's size keep ITK's threads. The map is
  // exact either way.
  if (boxSize[0] * boxSize[1] * boxSize[2] < (1u << 21))
    map->SetNumberOfWorkUnits(1);
  map->Update();
  const double* distanceData = map->GetOutput()->GetBufferPointer();

  std::vector<double> distances;
  distances.reserve(from.points.size());
  for (const Offset& p : from.points)
    distances.push_back(std::max(0.0, distanceData[local(p)]));
  return distances;
}

}  // namespace

bool sameGrid(const MaskImage* first, const MaskImage* second) {
  if (first->GetLargestPossibleRegion().GetSize() != second->GetLargestPossibleRegion().GetSize())
    return false;
  const double tolerance = 1e-5;
  for (unsigned d = 0; d < 3; ++d) {
    const double s1 = first->GetSpacing()[d], s2 = second->GetSpacing()[d];
    if (std::abs(s1 - s2) > tolerance * std::max(std::abs(s1), std::abs(s2)))
      return false;
    if (std::abs(first->GetOrigin()[d] - second->GetOrigin()[d]) > tolerance * std::max(1.0, std::abs(s1)))
      return false;
    for (unsigned e = 0; e < 3; ++e) {
      if (std::abs(first->GetDirection()[d][e] - second->GetDirection()[d][e]) > tolerance)
        return false;
    }
  }
  return true;
}

double hausdorff95(const MaskImage* first, const MaskImage* second) {
  return hausdorff95(surfaceOf(first), surfaceOf(second), first->GetSpacing());
}

double hausdorff95(const Surface& a, const Surface& b, const MaskImage::SpacingType& spacing) {
  if (a.points.empty() || b.points.empty())
    return std::numeric_limits<double>::quiet_NaN();
  Offset low, high;
  for (int d = 0; d < 3; ++d) {
    low[d] = std::min(a.low[d], b.low[d]);
    high[d] = std::max(a.high[d], b.high[d]);
  }
  std::vector<double> ab = directedDistances(a, b, low, high, spacing);
  std::vector<double> ba = directedDistances(b, a, low, high, spacing);
  return std::max(percentile95(ab), percentile95(ba));
}

}  // namespace hausdorff
