#pragma once
// The one entry point of the image-format module, which the programs load on first use (see
// ImageIORegistration.h): it makes the ITK image IO of one format.
#include "itkLightObject.h"

// The type of the entry point, looked up by `kImageFormatModuleEntry`.
using CreateImageIOFunction = void (*)(const char* format, itk::LightObject::Pointer* io);

constexpr const char* kImageFormatModuleFile = "libnorvid_image_formats.so";
constexpr const char* kImageFormatModuleEntry = "norvid_create_image_io";

// Sets `*io` to a new IO of the format named as in ITK's class names ("Nifti" for itkNiftiImageIO);
// leaves it null for a name it does not know.
extern "C" void norvid_create_image_io(const char* format, itk::LightObject::Pointer* io);
