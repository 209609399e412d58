#pragma once
// The voxel grid an image is shown on: the grid of the file re-oriented to RAI as ReadImageWithOrientFix does
// it (axes permuted and flipped to the nearest of the file's axes), before the direction is reset to the
// identity. Two images fit one label mask when these grids agree, however their files order the axes.
// A grid is an ImageTypeFloat3D whose region, spacing, origin and direction are set and that holds no
// voxels.

#include <string>
#include <vector>

#include "ImageTypes.h"

namespace norvid {
class ImageInfo;
}

// The display grid of a file (not DICOM) from the header the caller has read into `info`, without opening
// the file: a 3-D file, the first three axes of a 4-D file, or a 2-D file as a one-slice volume (spacing 1
// and origin 0 across the slice). Null, with the reason in `whyNot`, when it cannot be shown.
ImageTypeFloat3D::Pointer DisplayGridOf(const norvid::ImageInfo& info, std::string& whyNot);

// The grid of a DICOM series whose files (slice order) were listed already; `path` names it in reasons.
ImageTypeFloat3D::Pointer ReadDicomSeriesGrid(const std::string& path, const std::vector<std::string>& files,
                                              std::string& whyNot);

// The display grid of an image as read (its own direction), or of the spatial part of a series.
ImageTypeFloat3D::Pointer DisplayGridOf(const ImageTypeFloat3D* image);
ImageTypeFloat3D::Pointer DisplayGridOf(const ImageTypeFloat4D* series);

// True when the two grids are the same physical grid: equal sizes, and spacing, origin and direction equal
// within what a NIfTI header's single precision keeps (about a micrometre for the origin). Findings are
// written as ImageSanityCheck writes them.
bool SameDisplayGrid(const ImageTypeFloat3D* grid1, const ImageTypeFloat3D* grid2);
