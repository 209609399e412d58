#pragma once
// The one re-orientation to the axes the views show, RAI: the first index axis runs from right to left,
// the second from anterior to posterior, the third from inferior to superior. Axes are permuted and
// flipped to the nearest of the image's own axes; origin and direction move with them, so the image keeps
// its place in space. Images, voxel-less grids and the volumes of a series all go through here.

#include "ImageTypes.h"

// A new image re-oriented to RAI (its direction is then the nearest RAI one, not reset). Instances:
// ImageTypeFloat3D, ImageTypeUInt3D. Exceptions of the imaging library reach the caller.
template <class TImage>
typename TImage::Pointer OrientToDisplayAxes(const TImage* image);

// The same for a grid without voxels: only region, spacing, origin and direction are worked out.
ImageTypeFloat3D::Pointer OrientGridToDisplayAxes(const ImageTypeFloat3D* grid);

// Volume t of a series as a 3-D image with the series' spatial origin and spacing. Its direction is the
// series' spatial (3 x 3) block, so the volume lies where the series' voxels lie however the series is
// oriented (an identity direction would move the volume of an oblique file). `identityDirection` is for
// a series already in the display frame, shown in voxel order whatever direction it carries.
ImageTypeFloat3D::Pointer ExtractVolume(const ImageTypeFloat4D* series, unsigned int t, bool identityDirection = false);

extern template ImageTypeFloat3D::Pointer OrientToDisplayAxes<ImageTypeFloat3D>(const ImageTypeFloat3D*);
extern template ImageTypeUInt3D::Pointer OrientToDisplayAxes<ImageTypeUInt3D>(const ImageTypeUInt3D*);
