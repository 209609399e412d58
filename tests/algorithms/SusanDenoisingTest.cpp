/*
 * Compares SusanDenoising with a slow but plain reference and with cases small enough to work out
 * by hand. Both sides smooth in place in raster order, so a voxel sees neighbours that are already
 * denoised; changing the order changes the result. The reference takes a weighted mean of the
 * neighbours, rounded to a whole number, and falls back to a median when every weight is 0. The
 * remaining tests cover constant images, a lone spike, radius 0 and geometry.
 */
#include "SusanDenoising.h"

#include "BiasPhantom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using phantom::FloatImage;

FloatImage::Pointer makeImage(unsigned nx, unsigned ny, unsigned nz, float fill = 0) {
  return phantom::newFloatImage(FloatImage::SizeType{{nx, ny, nz}}, 1.0, fill);
}

FloatImage::Pointer randomImage(unsigned nx, unsigned ny, unsigned nz, unsigned seed) {
  auto image = makeImage(nx, ny, nz);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> value(0.0f, 200.0f);
  const std::size_t n = image->GetLargestPossibleRegion().GetNumberOfPixels();
  for (std::size_t i = 0; i < n; ++i) {
    image->GetBufferPointer()[i] = value(rng);
  }
  return image;
}

// Straightforward reference: same formula, same in-place raster order, clamped neighbours everywhere,
// and a sorted 3x3x3 block for the median.
std::vector<float> referenceSusan(const FloatImage* input, double sigma, double t, long r) {
  const auto size = input->GetLargestPossibleRegion().GetSize();
  const long nx = size[0], ny = size[1], nz = size[2];
  // Works on a copy, so the input stays intact while later voxels read the values already written
  // here.
  std::vector<float> v(input->GetBufferPointer(), input->GetBufferPointer() + nx * ny * nz);
  // Clamping repeats the border voxel: x = -1 reads x = 0. It returns a reference, so the same
  // helper also writes results.
  auto at = [&](long x, long y, long z) -> float& {
    x = std::min(std::max(x, 0L), nx - 1);
    y = std::min(std::max(y, 0L), ny - 1);
    z = std::min(std::max(z, 0L), nz - 1);
    return v[(z * ny + y) * nx + x];
  };
  for (long z = 0; z < nz; ++z) {
    for (long y = 0; y < ny; ++y) {
      for (long x = 0; x < nx; ++x) {
        const float c = at(x, y, z);
        double sumW = 0, sumWV = 0;
        for (long dz = -r; dz <= r; ++dz) {
          for (long dy = -r; dy <= r; ++dy) {
            for (long dx = -r; dx <= r; ++dx) {
              if (dx == 0 && dy == 0 && dz == 0) {
                // The centre would have weight 1, so the sum could not reach 0 and the median
                // branch would be dead.
                continue;
              }
              const float n = at(x + dx, y + dy, z + dz);
              const float diff = n - c;
              const double d2 = double(dx * dx + dy * dy + dz * dz);
              // With sigma 0.5 and t 80, a face neighbour that differs by 80 gets exp(-2 - 1) =
              // 0.05, against exp(-2) = 0.14 for an equal one.
              const double w = std::exp(-d2 / (2.0 * sigma * sigma) - double(diff) * double(diff) / (t * t));
              sumW += w;
              sumWV += double(n) * w;
            }
          }
        }
        // The sum is 0 when there are no neighbours, as with radius 0, or when every weight
        // underflows.
        if (sumW != 0) {
          at(x, y, z) = static_cast<float>(std::round(sumWV / sumW));
        } else {
          std::vector<float> block;
          for (long dz = -1; dz <= 1; ++dz) {
            for (long dy = -1; dy <= 1; ++dy) {
              for (long dx = -1; dx <= 1; ++dx) {
                block.push_back(at(x + dx, y + dy, z + dz));
              }
            }
          }
          std::sort(block.begin(), block.end());
          // Clamping always yields 27 values, centre included, so index 13 is the true middle even
          // at a corner.
          at(x, y, z) = block[block.size() / 2];
        }
      }
    }
  }
  return v;
}

std::vector<float> values(const FloatImage* image) {
  const std::size_t n = image->GetLargestPossibleRegion().GetNumberOfPixels();
  return std::vector<float>(image->GetBufferPointer(), image->GetBufferPointer() + n);
}

SusanDenoising slotSettings() {
  SusanDenoising s;
  s.sigma = 0.5f;
  s.intensityVariationThreshold = 80.0f;
  s.radius = 1;
  return s;
}

struct ConstantCase {
  float value, expected;
};

TEST(SusanDenoising, ConstantImagesKeepTheirRoundedValue) {
  // Later voxels average original and already rounded neighbours. For 2.5 the mean lies between
  // 2.5 and 3 and rounds to 3, as std::round takes halves away from zero.
  for (const ConstantCase& c :
       {ConstantCase{37.0f, 37.0f}, ConstantCase{0.3f, 0.0f}, ConstantCase{-12.0f, -12.0f}, ConstantCase{2.5f, 3.0f}}) {
    auto image = makeImage(6, 5, 4, c.value);
    auto out = slotSettings().Run<FloatImage>(image);
    for (float v : values(out)) {
      ASSERT_EQ(v, c.expected) << "constant " << c.value;
    }
  }
}

TEST(SusanDenoising, LoneSpikeTakesTheMedianOfItsBlock) {
  auto image = makeImage(7, 7, 7, 0.0f);
  FloatImage::IndexType centre = {{3, 3, 3}};
  // A difference of 10000 gives an exponent of -(10000 * 10000) / 6400 = -15625, which underflows
  // to 0. The spike thus adds nothing to its neighbours, and its own block holds 26 zeros and one
  // 10000, so its median is 0.
  image->SetPixel(centre, 10000.0f);
  auto out = slotSettings().Run<FloatImage>(image);
  EXPECT_EQ(out->GetPixel(centre), 0.0f);
  for (float v : values(out)) {
    ASSERT_EQ(v, 0.0f);
  }
  EXPECT_EQ(image->GetPixel(centre), 10000.0f) << "the input is not changed";
}

TEST(SusanDenoising, RadiusZeroGivesTheInPlaceMedian) {
  auto image = randomImage(6, 5, 4, 3);
  SusanDenoising s = slotSettings();
  // Without neighbours the weight sum is 0 at each voxel, so the median branch handles the whole
  // image.
  s.radius = 0;
  EXPECT_EQ(values(s.Run<FloatImage>(image)), referenceSusan(image, 0.5, 80.0, 0));
}

struct ReferenceCase {
  float sigma, threshold;
  long radius;
  unsigned nx, ny, nz;
};

TEST(SusanDenoising, MatchesBruteForceReferenceExactly) {
  // The 3 x 1 x 2 image is thinner than the window, so a step in y alone is clamped back to the
  // centre voxel. The last case has a window of 7 over only 5 voxels a side.
  for (const ReferenceCase& c : {ReferenceCase{0.5f, 80.0f, 1, 9, 8, 7}, ReferenceCase{1.0f, 30.0f, 2, 7, 6, 5},
                                 ReferenceCase{0.7f, 5.0f, 1, 3, 1, 2}, ReferenceCase{2.0f, 200.0f, 3, 5, 5, 5}}) {
    auto image = randomImage(c.nx, c.ny, c.nz, c.nx * 31 + c.radius);
    SusanDenoising s;
    s.sigma = c.sigma;
    s.intensityVariationThreshold = c.threshold;
    s.radius = c.radius;
    // Exact equality is practical because rounding the mean to a whole number absorbs tiny
    // differences in the weights.
    EXPECT_EQ(values(s.Run<FloatImage>(image)), referenceSusan(image, c.sigma, c.threshold, c.radius))
        << "sigma " << c.sigma << " t " << c.threshold << " radius " << c.radius;
  }
}

TEST(SusanDenoising, KeepsGeometry) {
  auto image = randomImage(5, 4, 3, 9);
  FloatImage::SpacingType spacing;
  spacing[0] = 0.9;
  spacing[1] = 1.1;
  spacing[2] = 3.0;
  image->SetSpacing(spacing);
  FloatImage::PointType origin;
  origin[0] = -10;
  origin[1] = 4;
  origin[2] = 7.5;
  image->SetOrigin(origin);
  FloatImage::DirectionType direction;
  direction.Fill(0);
  // Swaps x and y and flips z, so the matrix is a proper rotation and differs from the identity on
  // each axis.
  direction[0][1] = 1;
  direction[1][0] = 1;
  direction[2][2] = -1;
  image->SetDirection(direction);
  auto out = slotSettings().Run<FloatImage>(image);
  EXPECT_EQ(out->GetLargestPossibleRegion(), image->GetLargestPossibleRegion());
  EXPECT_EQ(out->GetSpacing(), spacing);
  EXPECT_EQ(out->GetOrigin(), origin);
  EXPECT_EQ(out->GetDirection(), direction);
  // The result must be a separate image, not the input handed back.
  EXPECT_NE(out.GetPointer(), image.GetPointer());
}

}  // namespace
