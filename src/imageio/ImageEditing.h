#pragma once
// Label-value change and direction reset.

#include <string>

#include "ImageTypes.h"

// Changes label values in place. `oldValues` and `newValues` are numbers separated by "x" (e.g. "1x2" and
// "2x1"); every voxel is mapped by its original value, the first matching old value giving the new one, so
// "1x2" -> "2x1" swaps two labels. Values are read as strtod reads them (an empty item is 0). Returns the same
// image, or null (image untouched, message on standard error) when the two lists differ in length.
ImageTypeFloat3D::Pointer ChangeImageValues(ImageTypeFloat3D::Pointer image, const std::string& oldValues,
                                            const std::string& newValues);

// A new image with the identity direction and the input's size, spacing, origin and voxels (the voxel buffer
// is shared, not copied). The input keeps its direction.
ImageTypeFloat3D::Pointer ChangeImageDirectionToIdentity(ImageTypeFloat3D::Pointer image);
ImageTypeUInt3D::Pointer ChangeImageDirectionToIdentity(ImageTypeUInt3D::Pointer image);
