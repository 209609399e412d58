#pragma once
// The image-file formats' code, reached through the image-format module (lib/libnorvid_image_formats.so),
// which is loaded the first time anything here is asked: the programs link none of the formats' libraries
// (GDCM and its dictionaries, HDF5, MINC, TIFF and what they pull in), so a start that reads only NIfTI
// never maps them.
#include <string>

#include "itkImageIOBase.h"

namespace norvid {

// A new ITK image IO of the format named as in ITK's class names ("GDCM" for itk::GDCMImageIO); null when
// the module cannot be loaded (the reason went to standard error once) or the name is unknown.
itk::LightObject::Pointer newImageIOObject(const char* format);
itk::ImageIOBase::Pointer newImageIO(const char* format);
// GDCM's quick test whether a file is DICOM; false when the module cannot be loaded.
bool gdcmCanRead(const std::string& fileName);

}  // namespace norvid
