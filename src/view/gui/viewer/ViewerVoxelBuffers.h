#pragma once
// Voxel storage of the views that costs no more memory than it must: the shown image uses the imaging
// library's own float buffer, and a label mask takes memory only where labels are written.
#include "ImageTypes.h"

class vtkImageData;

namespace viewervoxels {

// Gives `data` (whose extent matches the image's buffered region) float scalars that are the image's own
// voxels, not a copy. The scalars hold a reference to the image's pixel container, so the voxels stay valid
// for as long as either the image or the visualisation data uses them, whichever goes last.
void shareImageVoxels(vtkImageData* data, ImageTypeFloat3D* image);

// Float scalars of one component, all 0, for `data`'s extent. Large arrays come straight from the system's
// zero pages: a voxel takes memory when it is first written, so an empty mask costs next to nothing.
void allocateZeroFloatScalars(vtkImageData* data);

}  // namespace viewervoxels
