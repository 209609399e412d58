#pragma once
// DICOM recognition and series reading. Stored pixels accepted: every scalar type the image layer holds (8-,
// 16- and 32-bit integers of either sign, float, double), with the rescale slope and intercept applied, so a
// slope of 0.5 gives values ending in .5, and an RT dose grid read into a float image in Gy (stored value
// times its Dose Grid Scaling); the series is converted to the output type. GDCM is given a file only after
// our own reader of its structure has walked it (norvid::dicomImageProblem).

#include <string>
#include <vector>

#include "ImageTypes.h"

// True when the file is taken for DICOM: never for ".hdr"/".img" (Analyze pairs) nor for a file that starts
// with a NIfTI-1 or NIfTI-2 header (either byte order, with its magic), otherwise GDCM's quick test on the
// start of the file. False for a folder and for a path that cannot be opened for reading.
bool IsDicomFile(const std::string& fileName);

template <class TImage>
struct DicomReadRecord {
  std::string folderPath;                // folder holding the series
  typename TImage::Pointer outputImage;  // null until a read succeeds
  // The file the user named: its own series is read (its Series Instance UID), not the folder's first.
  // A multi-frame file is a volume of its own and is read alone. Empty: the folder's first series.
  std::string namedFile;
  // The series' files in slice order when the caller has listed them already; empty: listed here.
  std::vector<std::string> files;
  // Why the read failed, naming the file: no series, not an image, a broken file, a pixel type the layer
  // cannot hold, a missing slice or a tilted series (which no grid of the image layer can show).
  std::string whyNot;
};

// Reads a series of `record.folderPath` into `record.outputImage`. False (image left null, `whyNot` set)
// when there is no series, the first file is not readable DICOM, its pixel type is not accepted, or its
// slices do not lie on one grid (a slice missing, uneven steps, a gantry tilt). An error while reading the
// first file's header throws (itk::ExceptionObject).
// Instances: ImageTypeFloat3D, ImageTypeFloat4D, ImageTypeUInt3D.
template <class TImage>
bool ReadDicomImage(DicomReadRecord<TImage>& record);

// The files of the series `namedFile` belongs to (empty: the folder's first series) in slice order, or the
// named file alone when it holds several frames. Empty when the folder holds no series of it.
std::vector<std::string> DicomSeriesFiles(const std::string& folderPath, const std::string& namedFile = "");

// Empty when every file of `files` can be given to GDCM as an image (see norvid::dicomImageProblem);
// otherwise "'<file>' is not a DICOM image that can be read: <reason>" for the first that cannot.
std::string DicomSeriesProblem(const std::vector<std::string>& files);

// Empty when the slices of `files` (in slice order) lie on one grid: one orientation, one step along its
// normal, each slice straight above the first. Otherwise where the grid breaks: "a slice is missing between
// 'IM0003' (at 10.6 mm) and 'IM0005' (at 14.6 mm): ...", or the angle of a gantry tilt.
std::string DicomSliceGridProblem(const std::vector<std::string>& files);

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
