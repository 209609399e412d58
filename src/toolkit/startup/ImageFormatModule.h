#pragma once
// The entry points of the image-format module, which the programs load on first use (see ImageFormats.h).
#include "itkLightObject.h"

constexpr const char* kImageFormatModuleFile = "libnorvid_image_formats.so";

// Sets `*io` to a new IO of the format named as in ITK's class names ("Nifti" for itkNiftiImageIO);
// leaves it null for a name it does not know.
using CreateImageIOFunction = void (*)(const char* format, itk::LightObject::Pointer* io);
constexpr const char* kCreateImageIOEntry = "norvid_create_image_io";
extern "C" void norvid_create_image_io(const char* format, itk::LightObject::Pointer* io);

// GDCM's quick test of the start of a file (preamble and first elements).
using GdcmCanReadFunction = bool (*)(const char* fileName);
constexpr const char* kGdcmCanReadEntry = "norvid_gdcm_can_read";
extern "C" bool norvid_gdcm_can_read(const char* fileName);
