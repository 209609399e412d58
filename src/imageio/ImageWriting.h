#pragma once
// Writing one image to one file; the extension chooses the format (".nii.gz", ".nii", ...).
// Instances: 3-D images of float, short, unsigned short, int, unsigned int, char, unsigned char and double.

#include <string>

#include "ImageTypes.h"

// Creates the file's folder when it is missing (one level), writes a copy of the image and returns true when
// the file was written. On a failed write "Error occurred while trying to write the image '<name>': <reason>"
// goes to standard error, the reason (the imaging library's text or the system's error) goes to `reason`
// when given, and the result is false. The caller's image is not changed.
template <class TImage>
bool WriteImage(itk::SmartPointer<TImage> image, const std::string& fileName, std::string* reason = nullptr);

// What the viewer shows for a failed write: "Couldn't write to file: <name>", then the reason when known.
std::string WriteFailureMessage(const std::string& fileName, const std::string& reason);

#define NORVID_WRITE_IMAGE(TPixel)                                                                                     \
  extern template bool WriteImage<itk::Image<TPixel, 3>>(itk::SmartPointer<itk::Image<TPixel, 3>>, const std::string&, \
                                                         std::string*);
NORVID_WRITE_IMAGE(float)
NORVID_WRITE_IMAGE(short)
NORVID_WRITE_IMAGE(unsigned short)
NORVID_WRITE_IMAGE(int)
NORVID_WRITE_IMAGE(unsigned int)
NORVID_WRITE_IMAGE(char)
NORVID_WRITE_IMAGE(unsigned char)
NORVID_WRITE_IMAGE(double)
#undef NORVID_WRITE_IMAGE
