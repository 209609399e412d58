#pragma once
// Do two images share one voxel grid (size, spacing, origin, direction)? Each finding is written as a line;
// the first mismatch ends the check with false.
//
// Floating-point facts are compared through a "percent difference" P of two values a and b, computed in
// single precision: 100 * |a - b| when neither is zero; 0 when one is zero and |a - b| < 0.0001; otherwise
// infinite when a is zero and 100 when b is zero.

#include <string>

#include "ImageTypes.h"

// Compares the two files' headers (nothing is read). Differences of spacing and direction up to P = 0.0001
// are ignored, origins must be equal. With `forceThreeDimensions` the dimension counts are not compared and
// only the first three axes (and the first three entries of each direction vector) are looked at; a header
// with fewer than three axes then fails. An unreadable header throws (itk::ExceptionObject).
bool ImageSanityCheck(const std::string& fileName1, const std::string& fileName2, bool forceThreeDimensions = false);

// Compares two images in memory with tolerances in percent, in the order direction, origin, spacing.
bool ImageSanityCheck(const ImageTypeFloat3D::Pointer& image1, const ImageTypeFloat3D::Pointer& image2,
                      float directionTolerance, float originTolerance, float spacingTolerance);
