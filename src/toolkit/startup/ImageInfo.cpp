#include "ImageInfo.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <fstream>
#include <sstream>

#include "DicomStructure.h"
#include "FileUtils.h"
#include "ImageFormats.h"
#include "NiftiHeader.h"
#include "PathUtils.h"
#include "StringUtils.h"
#include "itkImageIOFactory.h"

namespace norvid {
namespace {

// Thrown as ITK's exception macro would, with this file's fixed location name.
[[noreturn]] void throwImageInfoError(const std::string& text) {
  std::ostringstream message;
  message << "itk::ERROR: " << text;
  throw itk::ExceptionObject("norvidITKImageInfo", 0, message.str(), "unknown");
}

// A compressed file named like a plain one ("scan.nii" holding gzip data): the reader goes by the name.
bool holdsGzipUnderPlainName(const std::string& fileName) {
  if (getFilenameExtension(fileName, false) == ".nii.gz") {
    return false;
  }
  std::ifstream in(fileName, std::ios::binary);
  unsigned char magic[2] = {0, 0};
  return in.read(reinterpret_cast<char*>(magic), 2) && magic[0] == 0x1f && magic[1] == 0x8b;
}

// A new instance of the registered image format of that class name, or null.
itk::ImageIOBase::Pointer registeredImageIO(const char* className) {
  for (const itk::LightObject::Pointer& object : itk::ObjectFactoryBase::CreateAllInstance("itkImageIOBase")) {
    if (auto* io = dynamic_cast<itk::ImageIOBase*>(object.GetPointer());
        io && std::strcmp(io->GetNameOfClass(), className) == 0) {
      return io;
    }
  }
  return nullptr;
}

}  // namespace

bool isDicomFile(const std::string& fileName) {
  // A missing or unreadable path is simply not DICOM: the GUI asks this of whatever the user picked.
  if (!fileExists(fileName) || directoryExists(fileName)) {
    return false;
  }
  const std::string extension = getFilenameExtension(fileName, false);
  if (extension == ".hdr" || extension == ".img") {
    return false;
  }
  // GDCM's quick test takes a big-endian NIfTI header (it starts 00 00 01 5c) for a data element.
  NiftiHeader nifti;
  if (readNiftiHeader(fileName, nifti)) {
    return false;
  }
  return gdcmCanRead(fileName);
}

ImageInfo::ImageInfo(const std::string& inputFileName) {
  const std::string normalized = normalizePath(inputFileName);
  if (fileExists(inputFileName) && !directoryExists(normalized)) {
    m_fileName = normalized;
  } else if (directoryExists(normalized)) {
    const std::vector<std::string> entries = filesInDirectory(normalized, true);
    if (entries.empty()) {
      std::cerr << "Empty Directory passed.\n";
      return;
    }
    const std::string& first = entries.front();
    if (!isDicomFile(first)) {
      std::cerr << "Please pass a single file.\n";
      return;
    }
    m_fileName = first;
  }
  NiftiHeader nifti;
  readHeader(readNiftiHeader(m_fileName, nifti) ? &nifti : nullptr, nullptr);
}

ImageInfo::ImageInfo(const std::string& fileName, const NiftiHeader& header,
                     const itk::ImageIOBase::Pointer& niftiReader)
    : m_fileName(normalizePath(fileName)) {
  readHeader(&header, niftiReader);
}

void ImageInfo::readHeader(const NiftiHeader* niftiHeader, const itk::ImageIOBase::Pointer& niftiReader) {
  // A NIfTI header is checked before ITK sees it: ITK ends the program on a geometry that is not finite.
  const bool isNifti = niftiHeader != nullptr;
  const NiftiHeader nifti = isNifti ? *niftiHeader : NiftiHeader();
  if (isNifti) {
    const std::string problem = nifti.findNonFiniteGeometry();
    if (!problem.empty()) {
      throwImageInfoError("Cannot read '" + m_fileName + "': " + problem + "\n");
    }
  }
  // GDCM ends the program on some DICOM files it is asked to read: our own reader walks the file first.
  if (!isNifti && isDicomFile(m_fileName)) {
    if (const std::string problem = dicomImageProblem(m_fileName); !problem.empty()) {
      throwImageInfoError("Cannot read '" + m_fileName + "': " + problem + "\n");
    }
  }
  // A negative spacing is read from a copy with positive ones, as NIfTI readers read the file.
  const std::string spacingCopy = isNifti && hasNegativeSpacing(nifti) ? copyWithPositiveSpacing(m_fileName) : "";
  const std::unique_ptr<const std::string, void (*)(const std::string*)> removeCopy(&spacingCopy,
                                                                                    [](const std::string* copy) {
                                                                                      if (!copy->empty())
                                                                                        std::remove(copy->c_str());
                                                                                    });
  const std::string& ioFile = spacingCopy.empty() ? m_fileName : spacingCopy;
  // A NIfTI header goes straight to the NIfTI reader: asking every registered format opens the file once
  // for each of them.
  bool checked = false;
  if (isNifti) {
    m_itkImageIOBase = niftiReader ? niftiReader : registeredImageIO("NiftiImageIO");
    // The NIfTI reader reads a single-file NIfTI-1 header with its magic under a name ending in ".nii" or,
    // for gzip data, ".nii.gz"; asking it opens the file twice more.
    const bool namedAsStored = nifti.compressed ? endsWith(m_fileName, ".nii.gz") : endsWith(m_fileName, ".nii");
    checked = m_itkImageIOBase && ((niftiReader && nifti.version == 1 && nifti.singleFile && namedAsStored) ||
                                   m_itkImageIOBase->CanReadFile(m_fileName.c_str()));
    if (!checked) {
      m_itkImageIOBase = nullptr;
    }
  }
  if (!m_itkImageIOBase) {
    m_itkImageIOBase = itk::ImageIOFactory::CreateImageIO(m_fileName.c_str(), itk::ImageIOFactory::ReadMode);
  }
  if (!m_itkImageIOBase) {
    if (isNifti && nifti.version == 2) {
      throwImageInfoError("Cannot read '" + m_fileName +
                          "': it is a NIfTI-2 file, which this build's NIfTI reader does not read\n");
    }
    if (holdsGzipUnderPlainName(m_fileName)) {
      throwImageInfoError("Cannot read '" + m_fileName +
                          "': it holds gzip-compressed data under a name without .gz; rename it to end in .nii.gz\n");
    }
    throwImageInfoError("Could not read the input image information from '" + m_fileName + "'\n");
  }
  if (!checked && !m_itkImageIOBase->CanReadFile(m_fileName.c_str())) {
    throwImageInfoError("Cannot read '" + m_fileName + "'\n");
  }
  m_itkImageIOBase->SetFileName(ioFile);
  m_itkImageIOBase->ReadImageInformation();
  m_itkImageIOBase->SetFileName(m_fileName);

  m_IOComponentType = m_itkImageIOBase->GetComponentType();
  m_IOPixelType = m_itkImageIOBase->GetPixelType();
  m_componentType = itk::ImageIOBase::GetComponentTypeAsString(m_IOComponentType);
  m_pixelType = itk::ImageIOBase::GetPixelTypeAsString(m_IOPixelType);

  m_dimensions = m_itkImageIOBase->GetNumberOfDimensions();
  for (unsigned int i = 0; i < m_dimensions; ++i) {
    m_spacings.push_back(m_itkImageIOBase->GetSpacing(i));
    m_origins.push_back(m_itkImageIOBase->GetOrigin(i));
    m_size.push_back(m_itkImageIOBase->GetDimensions(i));
    m_directions.push_back(m_itkImageIOBase->GetDirection(i));
  }
}

ImageInfo::~ImageInfo() = default;

itk::ImageIOBase::Pointer ImageInfo::getImageIOBase() const {
  // The pointer is shared, not a copy of the reader. Changes a caller makes through it show in
  // getImageDimensions(), which asks the reader, but not in the stored vectors.
  return m_itkImageIOBase;
}

unsigned int ImageInfo::getImageDimensions() const {
  return m_itkImageIOBase ? m_itkImageIOBase->GetNumberOfDimensions() : 0;
}

std::vector<itk::SizeValueType> ImageInfo::getImageSize() const {
  return m_size;
}
std::vector<double> ImageInfo::getImageSpacings() const {
  return m_spacings;
}
std::vector<double> ImageInfo::getImageOrigins() const {
  return m_origins;
}
std::vector<std::vector<double>> ImageInfo::getImageDirections() const {
  return m_directions;
}
std::string ImageInfo::getComponentTypeAsString() const {
  return m_componentType;
}
itk::ImageIOBase::IOComponentType ImageInfo::getComponentType() const {
  return m_IOComponentType;
}
std::string ImageInfo::getPixelTypeAsString() const {
  return m_pixelType;
}
itk::ImageIOBase::IOPixelType ImageInfo::getPixelType() const {
  return m_IOPixelType;
}

}  // namespace norvid
