#pragma once
// The file reader beneath ReadImage, for callers that want the reader itself.
// Instances: ImageTypeFloat3D, ImageTypeFloat4D, ImageTypeUInt3D.

#include <string>

#include <itkImageFileReader.h>

#include "ImageTypes.h"

// Never null. The reader has been updated only when the file's dimension count matches TImage and the read
// succeeded; otherwise its output holds no valid pixels and the reason is on standard error. Folders and DICOM
// files are refused (use ReadImage). An unreadable header throws (itk::ExceptionObject).
template <class TImage>
typename itk::ImageFileReader<TImage>::Pointer GetImageReader(const std::string& fileName,
                                                              const std::string& supportedExtensions = "",
                                                              const std::string& delimiter = ",");

extern template itk::ImageFileReader<ImageTypeFloat3D>::Pointer GetImageReader<ImageTypeFloat3D>(const std::string&,
                                                                                                 const std::string&,
                                                                                                 const std::string&);
extern template itk::ImageFileReader<ImageTypeFloat4D>::Pointer GetImageReader<ImageTypeFloat4D>(const std::string&,
                                                                                                 const std::string&,
                                                                                                 const std::string&);
extern template itk::ImageFileReader<ImageTypeUInt3D>::Pointer GetImageReader<ImageTypeUInt3D>(const std::string&,
                                                                                               const std::string&,
                                                                                               const std::string&);
