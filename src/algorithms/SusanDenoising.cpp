/*
 * Smooths a copy of the image in place. Run first tabulates the neighbour offsets and their
 * spatial exponents, then for each voxel gathers the neighbour values, turns them into weights and
 * stores the rounded weighted mean. The voxel's own value is left out of the mean and only steers
 * the weights. Since results go into the buffer that later voxels read, the scan order is part of
 * the result, and running the loops in parallel would change it.
 */
#include "SusanDenoising.h"

#include "itkImageDuplicator.h"
#include "itkMedianImageFunction.h"

#include "FastExp.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// exp(x) is exactly 0 in double below about -745.13.
constexpr double kExpUnderflow = -746.0;

// Computed once per neighbour, so the voxel loop repeats no distance arithmetic.
struct Neighbour {
  std::int64_t dx, dy, dz;
  std::ptrdiff_t offset;  // linear offset for voxels away from the border
  double spatial;         // -d^2 / (2 sigma^2)
};

}  // namespace

template <class TImageType>
typename TImageType::Pointer SusanDenoising::Run(typename TImageType::Pointer image) const {
  static_assert(TImageType::ImageDimension == 3, "SUSAN denoising works on 3-D images");
  using PixelType = typename TImageType::PixelType;

  auto duplicator = itk::ImageDuplicator<TImageType>::New();
  duplicator->SetInputImage(image);
  duplicator->Update();
  typename TImageType::Pointer work = duplicator->GetOutput();

  auto median = itk::MedianImageFunction<TImageType>::New();
  // Reads the working copy, so the fallback median also sees voxels that are already smoothed.
  median->SetInputImage(work);

  const auto region = work->GetBufferedRegion();
  const auto start = region.GetIndex();
  const std::int64_t nx = region.GetSize(0);
  const std::int64_t ny = region.GetSize(1);
  const std::int64_t nz = region.GetSize(2);
  PixelType* p = work->GetBufferPointer();

  const double sigmaD = sigma;
  const double tD = intensityVariationThreshold;
  const double t2 = tD * tD;
  const std::int64_t r = radius;
  std::vector<Neighbour> neighbours;
  for (std::int64_t dz = -r; dz <= r; ++dz) {
    for (std::int64_t dy = -r; dy <= r; ++dy) {
      for (std::int64_t dx = -r; dx <= r; ++dx) {
        if (dx == 0 && dy == 0 && dz == 0) {
          continue;
        }
        const double d2 = static_cast<double>(dx * dx + dy * dy + dz * dz);
        // In a 240x240 slice grid, dz = 1, dy = 0, dx = -1 gives the offset 57600 - 1 = 57599.
        // Radius 1 yields 26 entries.
        neighbours.push_back(
            {dx, dy, dz, static_cast<std::ptrdiff_t>((dz * ny + dy) * nx + dx), -d2 / (2.0 * sigmaD * sigmaD)});
      }
    }
  }

  // Per voxel: gather the neighbours, then the weights in a branch-free pass, then the sums in
  // neighbour order (the order fixes the rounding of the sums).
  const std::size_t count = neighbours.size();
  // Shared by all voxels to avoid allocating inside the loop. The values must be filled before
  // weigh is called.
  std::vector<double> values(count), args(count), weights(count);
  auto weigh = [&](float c, double& sumW, double& sumWV) {
    for (std::size_t k = 0; k < count; ++k) {
      const float diff = static_cast<float>(values[k]) - c;
      // With the default settings a face neighbour has the spatial exponent -1 / (2 * 0.25) = -2.
      // An intensity difference of 80 adds -1, for a weight of exp(-3), about 0.05.
      args[k] = neighbours[k].spatial - static_cast<double>(diff) * static_cast<double>(diff) / t2;
    }
    bool allCovered = true;
    for (std::size_t k = 0; k < count; ++k) {
      const double x = args[k];
      allCovered &= norvid::fastExpCovers(x);
      // Clamping keeps the argument in the fast routine's range without a branch. A clamped
      // argument gets a provisional weight here, which the pass below replaces.
      weights[k] = norvid::fastExpInRange(std::min(std::max(x, -700.0), 0.0));
    }
    if (!allCovered) {
      for (std::size_t k = 0; k < count; ++k) {
        if (!norvid::fastExpCovers(args[k])) {
          weights[k] = args[k] < kExpUnderflow ? 0.0 : std::exp(args[k]);
        }
      }
    }
    for (std::size_t k = 0; k < count; ++k) {
      sumW += weights[k];
      sumWV += values[k] * weights[k];
    }
  };

  for (std::int64_t z = 0; z < nz; ++z) {
    // Linear offsets are used only where the whole neighbourhood lies in the buffer: for radius 1
    // and 155 slices, slices 1 to 153. An image thinner than 2r + 1 takes the border path
    // throughout.
    const bool zInside = z >= r && z < nz - r;
    for (std::int64_t y = 0; y < ny; ++y) {
      const bool yzInside = zInside && y >= r && y < ny - r;
      PixelType* row = p + (z * ny + y) * nx;
      for (std::int64_t x = 0; x < nx; ++x) {
        PixelType* voxel = row + x;
        const float c = static_cast<float>(*voxel);
        double sumW = 0.0;
        double sumWV = 0.0;
        if (yzInside && x >= r && x < nx - r) {
          for (std::size_t k = 0; k < count; ++k) {
            values[k] = static_cast<double>(voxel[neighbours[k].offset]);
          }
        } else {
          // Zero-flux border: outside positions repeat the nearest voxel inside.
          for (std::size_t k = 0; k < count; ++k) {
            const Neighbour& n = neighbours[k];
            const std::int64_t xi = std::clamp<std::int64_t>(x + n.dx, 0, nx - 1);
            const std::int64_t yi = std::clamp<std::int64_t>(y + n.dy, 0, ny - 1);
            const std::int64_t zi = std::clamp<std::int64_t>(z + n.dz, 0, nz - 1);
            values[k] = static_cast<double>(p[(zi * ny + yi) * nx + xi]);
          }
        }
        weigh(c, sumW, sumWV);
        // The sum is zero when every weight underflows, as for a voxel 2200 away from all its
        // neighbours at threshold 80 (2200^2 / 6400 is about 756), or when radius 0 leaves no
        // neighbours. Dividing would then give NaN.
        if (sumW != 0.0) {
          *voxel = static_cast<PixelType>(std::round(sumWV / sumW));
        } else {
          // The loop counters start at the buffer's corner, but an ITK region may start at another
          // index, so its start is added.
          typename TImageType::IndexType index = {{start[0] + x, start[1] + y, start[2] + z}};
          *voxel = static_cast<PixelType>(median->EvaluateAtIndex(index));
        }
      }
    }
  }
  return work;
}

template itk::Image<float, 3>::Pointer SusanDenoising::Run<itk::Image<float, 3>>(itk::Image<float, 3>::Pointer) const;
