/*
 * Decides whether two images lie on the same voxel grid, either from two file headers or from two
 * images in memory. Both checks look for exact equality first and turn to the percent difference
 * only for values that differ, stopping at the first mismatch. They differ in strictness and
 * order: the file check goes axis by axis with one fixed tolerance and exact origins, while the
 * in-memory check takes the whole direction matrix first and uses the caller's tolerances.
 * Tolerated differences are mostly reported on standard output, so a passing check may still
 * print.
 */
#include "ImageSanityCheck.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

#include "ImageInfo.h"

namespace {

// See the header: differences are taken in single precision, as the header formats store them.
float percentDifference(double first, double second) {
  // Rounding to float first makes two doubles that differ only beyond single precision count as
  // equal.
  const float a = static_cast<float>(first);
  const float b = static_cast<float>(second);
  const float d = std::fabs(a - b);
  if (a != 0.0f && b != 0.0f) {
    // The difference is not divided by either value: 200 against 201 gives 100, and so does 1
    // against 2.
    return 100.0f * d;
  }
  // At least one value is zero from here on. This absolute limit absorbs rounding noise, such as a
  // direction cosine of 0 against 0.00005.
  if (d < 0.0001f) {
    return 0.0f;
  }
  if (a == 0.0f) {
    // Infinity exceeds every finite tolerance, so a zero in the first image against a clear
    // non-zero in the second fails.
    return std::numeric_limits<float>::infinity();
  }
  // Only the second value is zero here, so swapping the arguments can change the result from 100
  // to infinity.
  return 100.0f;
}

// Compared with 100 * |a - b|, so for non-zero values it allows a difference of about 0.000001:
// 0.7 against 0.7000005 passes, 0.7 against 0.70001 does not.
constexpr float kFileTolerance = 0.0001f;

void printMatrix(const ImageTypeFloat3D::DirectionType& m) {
  for (unsigned int r = 0; r < 3; ++r) {
    std::cout << m[r][0] << " " << m[r][1] << " " << m[r][2] << "\n";
  }
}

void printPoint(const ImageTypeFloat3D::PointType& p) {
  std::cout << "[" << p[0] << ", " << p[1] << ", " << p[2] << "]";
}

}  // namespace

bool ImageSanityCheck(const std::string& fileName1, const std::string& fileName2, bool forceThreeDimensions) {
  const norvid::ImageInfo info1(fileName1);
  const norvid::ImageInfo info2(fileName2);

  const unsigned int dims1 = info1.getImageDimensions();
  const unsigned int dims2 = info2.getImageDimensions();
  unsigned int axes = dims1;
  // A header of fewer than three axes cannot be compared on three: report it as a dimension mismatch.
  if (forceThreeDimensions ? (dims1 < 3 || dims2 < 3) : dims1 != dims2) {
    std::cout << "The dimensions of the image_1 (" << fileName1 << ") and image_2 (" << fileName2
              << ") doesn't match.\n";
    return false;
  }
  if (forceThreeDimensions) {
    // Both headers are known to have at least three axes by now, so indexing up to 2 below is
    // within range.
    axes = 3;
  }

  const auto sizes1 = info1.getImageSize(), sizes2 = info2.getImageSize();
  const auto spacings1 = info1.getImageSpacings(), spacings2 = info2.getImageSpacings();
  const auto origins1 = info1.getImageOrigins(), origins2 = info2.getImageOrigins();
  const auto directions1 = info1.getImageDirections(), directions2 = info2.getImageDirections();

  for (unsigned int i = 0; i < axes; ++i) {
    // Sizes are whole numbers and get no tolerance.
    if (sizes1[i] != sizes2[i]) {
      std::cout << "The size in dimension[" << i << "] of the image_1 (" << fileName1 << ") and image_2 (" << fileName2
                << ") doesn't match.\n";
      return false;
    }
    // Equal spacings skip the block and print nothing. Doubles that become equal as floats do
    // enter it, and are reported as a difference of 0%.
    if (spacings1[i] != spacings2[i]) {
      const float p = percentDifference(spacings1[i], spacings2[i]);
      if (p > kFileTolerance) {
        std::cerr << "Spacing mismatch at dimension '" << i << "'\n";
        return false;
      }
      std::cout << "Ignoring spacing difference of '" << static_cast<double>(p) << "%' in dimension '" << i << "'\n";
    }
    // Compared as doubles with no tolerance, so a difference in the last digit is enough to fail.
    if (origins1[i] != origins2[i]) {
      std::cout << "The origin in dimension[" << i << "] of the image_1 (" << fileName1 << ") and image_2 ("
                << fileName2 << ") doesn't match.\n";
      return false;
    }
    // A 4-D axis has four direction cosines; with three axes forced, only the first three count.
    const std::vector<double>& d1 = directions1[i];
    const std::vector<double>& d2 = directions2[i];
    size_t entries = d1.size();
    if (forceThreeDimensions) {
      // Without forcing, the lengths must agree before the loop below, which indexes both vectors
      // by the length of the first.
      entries = 3;
    } else if (d1.size() != d2.size()) {
      std::cout << "The direction in dimension[" << i << "] of the image_1 (" << fileName1 << ") and image_2 ("
                << fileName2 << ") doesn't match.\n";
      return false;
    }
    for (size_t k = 0; k < entries; ++k) {
      if (d1[k] == d2[k]) {
        continue;
      }
      const float p = percentDifference(d1[k], d2[k]);
      if (p > kFileTolerance) {
        std::cerr << "Direction mismatch at dimension '" << i << "'\n";
        return false;
      }
      // A P of exactly 0 stays silent, which keeps noise around zero cosines out of the output.
      if (p != 0.0f) {
        std::cout << "Ignoring direction difference of '" << static_cast<double>(p) << "%' in dimension '" << i
                  << "'\n";
      }
    }
  }
  return true;
}

bool ImageSanityCheck(const ImageTypeFloat3D::Pointer& image1, const ImageTypeFloat3D::Pointer& image2,
                      float directionTolerance, float originTolerance, float spacingTolerance) {
  // Sizes come from the largest possible region, the full grid, even if less of it is buffered.
  const auto size1 = image1->GetLargestPossibleRegion().GetSize();
  const auto size2 = image2->GetLargestPossibleRegion().GetSize();
  const auto origin1 = image1->GetOrigin(), origin2 = image2->GetOrigin();
  const auto spacing1 = image1->GetSpacing(), spacing2 = image2->GetSpacing();
  const auto direction1 = image1->GetDirection(), direction2 = image2->GetDirection();

  for (unsigned int r = 0; r < 3; ++r) {
    for (unsigned int c = 0; c < 3; ++c) {
      // The test is made entry by entry, so a single cosine beyond the tolerance fails the whole
      // matrix.
      if (direction1[r][c] == direction2[r][c]) {
        continue;
      }
      const float p = percentDifference(direction1[r][c], direction2[r][c]);
      if (p > directionTolerance) {
        std::cerr << "Direction mismatch > " << directionTolerance << "% at location '[" << r << "," << c
                  << "]' of direction matrix.\n";
        std::cout << "Direction matrix for input 1:\n";
        // Both matrices are printed in full before returning, since one entry says little about
        // how the orientations differ.
        printMatrix(direction1);
        std::cout << "\nDirection matrix for input 2:\n";
        printMatrix(direction2);
        std::cout << "\n";
        return false;
      }
      if (p != 0.0f) {
        std::cout << "Ignoring direction difference of '" << static_cast<double>(p) << "%' in location '[" << r << ","
                  << c << "]' of direction matrix.\n";
      }
    }
  }

  for (unsigned int i = 0; i < 3; ++i) {
    // Sizes are reached only after the direction matrices agreed, so images that differ in both
    // are reported as a direction mismatch.
    if (size1[i] != size2[i]) {
      std::cerr << "Size mismatch at dimension '" << i << "'\n";
      return false;
    }
    if (origin1[i] != origin2[i]) {
      const float p = percentDifference(origin1[i], origin2[i]);
      // P is 100 times the distance along the axis, so for non-zero origins a tolerance of 1
      // accepts a shift of up to 0.01. An origin of 0 against 0.5 gives infinity and fails.
      if (p > originTolerance) {
        std::cerr << "Origin mismatch > " << static_cast<double>(p) << "%' in axis '" << i << "'.\n";
        std::cout << "Origin for input 1:\n";
        printPoint(origin1);
        std::cout << "\nOrigin for input 2:\n";
        printPoint(origin2);
        std::cout << "\n";
        return false;
      }
      std::cout << "Ignoring origin difference of '" << static_cast<double>(p) << "%' in axis '" << i << "'.\n";
    }
    if (spacing1[i] != spacing2[i]) {
      const float p = percentDifference(spacing1[i], spacing2[i]);
      // The same measure applies to spacing: 1.0 against 1.25 gives 25, which passes only with a
      // tolerance of 25 or more.
      if (p > spacingTolerance) {
        std::cerr << "Spacing mismatch at dimension '" << i << "'\n";
        return false;
      }
      std::cout << "Ignoring spacing difference of '" << static_cast<double>(p) << "%' in dimension '" << i << "'\n";
    }
  }
  return true;
}
