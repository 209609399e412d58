#pragma once
// The image types passed around by every program.

#include <itkImage.h>

using ImageTypeFloat3D = itk::Image<float, 3>;        // the GUI's working image
using ImageTypeFloat4D = itk::Image<float, 4>;        // a time series
using ImageTypeShort3D = itk::Image<short, 3>;        // mask listing and DICOM saving; a raw DICOM type
using ImageTypeUInt3D = itk::Image<unsigned int, 3>;  // label maps
