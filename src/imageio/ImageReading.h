#pragma once
// Turning a path into an image. Instances: ImageTypeFloat3D, ImageTypeFloat4D, ImageTypeUInt3D for ReadImage;
// ImageTypeFloat3D and ImageTypeUInt3D for ReadImageWithOrientFix.
//
// Every failure gives a null image with its reason on standard error (DICOM decoding errors on standard
// output); no exception leaves these functions.
//
// `supportedExtensions` and `delimiter` are accepted for callers that name the extensions they offer; the
// registered image formats decide what can be read.

#include <exception>
#include <string>

#include <itkImageIOBase.h>

#include "ImageTypes.h"

namespace norvid {
class ImageInfo;
}

// A file with the geometry stored in it, or the DICOM series of a folder (or of a DICOM file's folder).
// A caller that shows the reason of a failure itself passes `whyNot`, which then holds it (e.g. "the file
// ends inside its compressed data").
template <class TImage>
typename TImage::Pointer ReadImage(const std::string& fileName, const std::string& supportedExtensions = "",
                                   const std::string& delimiter = ",", std::string* whyNot = nullptr);

// A file (not DICOM) whose header the caller has read into `info`: it is not read again.
// Instances: ImageTypeFloat3D, ImageTypeFloat4D.
template <class TImage>
typename TImage::Pointer ReadImageFile(const std::string& fileName, const norvid::ImageInfo& info,
                                       std::string* whyNot = nullptr);

// A non-DICOM file re-oriented to RAI using the file's own direction (axes permuted and flipped, origin and
// direction moved so that the image keeps its place in physical space).
template <class TImage>
typename TImage::Pointer ReadImageWithOrientFix(const std::string& fileName,
                                                const std::string& supportedExtensions = "");

// The reason in an exception of a read, for a sentence that names the file: an ITK exception's description
// without its "itk::ERROR: " prefix and its line end, or what() of any other exception.
std::string ReadErrorReason(const std::exception& error);

// What a user must be told when a file with several values per voxel is read as one value per voxel (colour
// shown as grey, a vector image as one value); empty for single-valued pixels.
std::string ReducedPixelNote(const std::string& fileName, const itk::ImageIOBase& io);

extern template ImageTypeFloat3D::Pointer ReadImage<ImageTypeFloat3D>(const std::string&, const std::string&,
                                                                      const std::string&, std::string*);
extern template ImageTypeFloat4D::Pointer ReadImage<ImageTypeFloat4D>(const std::string&, const std::string&,
                                                                      const std::string&, std::string*);
extern template ImageTypeUInt3D::Pointer ReadImage<ImageTypeUInt3D>(const std::string&, const std::string&,
                                                                    const std::string&, std::string*);
extern template ImageTypeFloat3D::Pointer ReadImageFile<ImageTypeFloat3D>(const std::string&, const norvid::ImageInfo&,
                                                                          std::string*);
extern template ImageTypeFloat4D::Pointer ReadImageFile<ImageTypeFloat4D>(const std::string&, const norvid::ImageInfo&,
                                                                          std::string*);
extern template ImageTypeFloat3D::Pointer ReadImageWithOrientFix<ImageTypeFloat3D>(const std::string&,
                                                                                   const std::string&);
extern template ImageTypeUInt3D::Pointer ReadImageWithOrientFix<ImageTypeUInt3D>(const std::string&,
                                                                                 const std::string&);
