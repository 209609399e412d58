#pragma once
// Bringing every loaded image into the one display frame: re-oriented to RAI (axes permuted and flipped to
// the nearest of the file's axes) and then given the identity direction, as the NIfTI reader's orientation
// fix does. The label mask is drawn on that grid, so all images must share it.
#include "ImageTypes.h"

struct SourceFrame;

// The re-oriented image with the identity direction. The image is taken over: where re-orienting only
// reverses axes, it is re-oriented in place and returned (its voxels and geometry change together);
// otherwise a new image is returned and the input is left as it is.
ImageTypeFloat3D::Pointer orientForDisplay(ImageTypeFloat3D::Pointer image);
// Every volume of the series re-oriented the same way, with the series' spatial direction; the result has
// the identity spatial direction and keeps the time axis.
ImageTypeFloat4D::Pointer orientSeriesForDisplay(ImageTypeFloat4D::Pointer series);

// Records the spatial direction, origin and orientation code of an image as read from its file, and the
// grid it is shown on.
void recordSourceFrame(SourceFrame& frame, const ImageTypeFloat3D* image);
void recordSourceFrame(SourceFrame& frame, const ImageTypeFloat4D* series);

// The display grid (see DisplayGrid.h) recorded in the frame, or else the grid of the image as shown.
ImageTypeFloat3D::Pointer shownGridOf(const SourceFrame* frame, const ImageTypeFloat3D* shownImage);
