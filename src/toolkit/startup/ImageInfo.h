#pragma once
// What an image file holds, read from its header only (no voxel data).
#include <string>
#include <vector>

#include "itkImageIOBase.h"

namespace norvid {

struct NiftiHeader;

class ImageInfo {
 public:
  // Reads the header at once. A folder is described by its first entry in byte order, which must be
  // a DICOM file; an empty folder, an Analyze pair or a non-DICOM first entry leave the object empty
  // after a message on standard error. Throws itk::ExceptionObject when no registered format reads
  // the file or when a NIfTI header's geometry holds a number that is not finite (the reason is in
  // the description); errors of the reader on a damaged header pass through.
  explicit ImageInfo(const std::string& inputFileName);
  // A file (not a folder) that the caller found to start with `header`, described by `niftiReader`, a new
  // NIfTI ImageIO the caller may then read the voxels with: the header is not read again here, and a
  // single-file NIfTI-1 stored as its name says (compressed or not) goes to that reader without asking it
  // first whether it can read the file. Errors as above.
  ImageInfo(const std::string& fileName, const NiftiHeader& header, const itk::ImageIOBase::Pointer& niftiReader);
  virtual ~ImageInfo();

  itk::ImageIOBase::Pointer getImageIOBase() const;  // null when no header was read
  unsigned int getImageDimensions() const;           // 0 when no header was read
  std::vector<itk::SizeValueType> getImageSize() const;
  std::vector<double> getImageSpacings() const;
  std::vector<double> getImageOrigins() const;
  // For each axis, its direction cosines as the reader reports them.
  std::vector<std::vector<double>> getImageDirections() const;
  std::string getComponentTypeAsString() const;
  itk::ImageIOBase::IOComponentType getComponentType() const;
  std::string getPixelTypeAsString() const;
  itk::ImageIOBase::IOPixelType getPixelType() const;

 private:
  // Reads the header of m_fileName; `nifti` is its NIfTI header or null, `niftiReader` the ImageIO to use
  // for it (null: the registered NIfTI reader).
  void readHeader(const NiftiHeader* nifti, const itk::ImageIOBase::Pointer& niftiReader);

  std::string m_fileName;
  itk::ImageIOBase::Pointer m_itkImageIOBase;
  std::vector<double> m_spacings;
  std::vector<double> m_origins;
  std::vector<std::vector<double>> m_directions;
  std::vector<itk::SizeValueType> m_size;
  unsigned int m_dimensions = 0;
  std::string m_pixelType;
  std::string m_componentType;
  itk::ImageIOBase::IOComponentType m_IOComponentType = itk::ImageIOBase::IOComponentType::UNKNOWNCOMPONENTTYPE;
  itk::ImageIOBase::IOPixelType m_IOPixelType = itk::ImageIOBase::IOPixelType::UNKNOWNPIXELTYPE;
};

// The one test whether a file is DICOM: never for a missing path, a folder or ".hdr"/".img" (Analyze
// pairs), nor for a file that starts with a NIfTI-1 or NIfTI-2 header (either byte order, with its magic);
// otherwise GDCM's quick test on the start of the file.
bool isDicomFile(const std::string& fileName);

}  // namespace norvid
