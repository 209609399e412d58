#pragma once
// Image files written by the saving tests, and helpers to compare a saved file with its source.
#include <array>
#include <ostream>
#include <string>

#include "ImageTypes.h"

namespace saving {

// Voxel code that tells every index apart, so a flipped or permuted axis shows.
inline int codeOf(long x, long y, long z) {
  return static_cast<int>(1 + x + 10 * y + 100 * z);
}

struct Geometry {
  std::string name;
  std::array<unsigned, 3> size{6, 5, 4};
  std::array<double, 3> spacing{1, 1, 1};
  std::array<double, 3> origin{0, 0, 0};
  std::array<double, 9> direction{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major
};

// Test names carry the geometry's name; the rest is not printed.
inline void PrintTo(const Geometry& geometry, std::ostream* out) {
  *out << geometry.name;
}

// The geometries every round trip runs on: identity, diag(-1,-1,1), permuted axes, oblique.
const Geometry& identityGeometry();
const Geometry& flippedGeometry();
const Geometry& permutedGeometry();
const Geometry& obliqueGeometry();

// An int16 image holding codeOf values (or 0 everywhere with `empty`).
itk::Image<short, 3>::Pointer makeShortImage(const Geometry& geometry, bool empty = false);
// An int16 NIfTI file with codeOf values.
std::string writeShortNifti(const std::string& fileName, const Geometry& geometry);
// A 4-D float NIfTI file: `timePoints` volumes with the geometry's spatial frame, volume t holding
// codeOf + 1000 * t.
std::string writeSeriesNifti(const std::string& fileName, const Geometry& geometry, unsigned timePoints);
// One int16 DICOM file per slice with the geometry; returns the folder.
std::string writeDicomSeries(const std::string& folder, const Geometry& geometry);

// Fails the current test with a description when the two images differ in size, spacing, origin,
// direction (within single-precision storage) or any voxel.
void expectSameImage(const ImageTypeFloat3D* actual, const ImageTypeFloat3D* expected, const std::string& what);

}  // namespace saving
