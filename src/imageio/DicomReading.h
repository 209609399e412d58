#pragma once
// DICOM recognition and series reading. Stored pixels accepted: scalar signed 16-bit, unsigned 16-bit and
// signed 32-bit; the series is read in that type and cast to the output type.

#include <string>

#include "ImageTypes.h"

// True when the file is taken for DICOM: never for ".hdr"/".img" (Analyze pairs) nor for a file that starts
// with a NIfTI-1 or NIfTI-2 header (either byte order, with its magic), otherwise GDCM's quick test on the
// start of the file. False for a folder and for a path that cannot be opened for reading.
bool IsDicomFile(const std::string& fileName);

template <class TImage>
struct DicomReadRecord {
  std::string folderPath;                // folder holding the series
  typename TImage::Pointer outputImage;  // null until a read succeeds
};

// Reads the first series GDCM lists in `record.folderPath` into `record.outputImage`. False (image left null)
// when there is no series, the first file is not readable DICOM, or its pixel type is not accepted. An error
// while reading the first file's header throws (itk::ExceptionObject).
// Instances: ImageTypeFloat3D, ImageTypeFloat4D, ImageTypeUInt3D.
template <class TImage>
bool ReadDicomImage(DicomReadRecord<TImage>& record);

// The whole series of a folder in its raw pixel type (a 4-D image stacks the files along the fourth axis), or
// only its first file. On a decoding error "unsupported dicom" and the exception go to standard output, the
// result is null and `success` false. Instances: short, unsigned short and int, each in 3-D and 4-D.
template <class TPixel, unsigned int VDimension>
typename itk::Image<TPixel, VDimension>::Pointer ReadDicomSeries(const std::string& folderPath, bool& success);

template <class TPixel, unsigned int VDimension>
typename itk::Image<TPixel, VDimension>::Pointer ReadDicomFile(const std::string& folderPath, bool& success);

extern template bool ReadDicomImage<ImageTypeFloat3D>(DicomReadRecord<ImageTypeFloat3D>&);
extern template bool ReadDicomImage<ImageTypeFloat4D>(DicomReadRecord<ImageTypeFloat4D>&);
extern template bool ReadDicomImage<ImageTypeUInt3D>(DicomReadRecord<ImageTypeUInt3D>&);

#define NORVID_DICOM_RAW_READERS(TPixel, VDimension)                                                              \
  extern template itk::Image<TPixel, VDimension>::Pointer ReadDicomSeries<TPixel, VDimension>(const std::string&, \
                                                                                              bool&);             \
  extern template itk::Image<TPixel, VDimension>::Pointer ReadDicomFile<TPixel, VDimension>(const std::string&, bool&);
NORVID_DICOM_RAW_READERS(short, 3)
NORVID_DICOM_RAW_READERS(unsigned short, 3)
NORVID_DICOM_RAW_READERS(int, 3)
NORVID_DICOM_RAW_READERS(short, 4)
NORVID_DICOM_RAW_READERS(unsigned short, 4)
NORVID_DICOM_RAW_READERS(int, 4)
#undef NORVID_DICOM_RAW_READERS
