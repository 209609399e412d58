/*
 * Recognises DICOM files and loads a folder's series as an ITK image. ReadDicomImage looks at the
 * first file GDCM lists, chooses the raw pixel type from its header and passes on to
 * readRawAndCast, which calls ReadDicomSeries or ReadDicomFile and casts what comes back. Both of
 * those end in updateRawReader, where the length of the pixel data is checked before decoding and
 * ITK exceptions turn into a null image and a false flag. The templates are defined only here, so
 * the types callers need are instantiated at the end.
 */
#include "DicomReading.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <gdcmReader.h>
#include <itkCastImageFilter.h>
#include <itkGDCMImageIO.h>
#include <itkGDCMSeriesFileNames.h>
#include <itkImageFileReader.h>
#include <itkImageIOFactory.h>
#include <itkImageSeriesReader.h>

#include "FileUtils.h"
#include "NiftiHeader.h"
#include "PathUtils.h"

namespace {

// GDCM pads pixel data that a file lacks and reports success: refuse such files before they are decoded.
void requireCompletePixelData(const std::vector<std::string>& files) {
  const gdcm::Tag pixelData(0x7fe0, 0x0010);
  for (const std::string& file : files) {
    gdcm::Reader reader;
    reader.SetFileName(file.c_str());
    // Stops at the start of the pixel data's value, which it does not read.
    if (!reader.ReadUpToTag(pixelData, std::set<gdcm::Tag>{pixelData})) {
      continue;  // the decoder reports what it cannot read
    }
    const std::uint64_t valueStart = reader.GetStreamCurrentPosition();
    struct stat info;
    // With fewer than 12 bytes before the value, the unsigned subtraction below would wrap around.
    if (valueStart < 12 || stat(file.c_str(), &info) != 0) {
      continue;
    }
    // The element before the value: tag and length (implicit), or tag, VR, reserved bytes and length
    // (explicit). Only little-endian files with a defined length are measured here.
    unsigned char element[12];
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(valueStart - 12));
    if (!in.read(reinterpret_cast<char*>(element), 12)) {
      continue;
    }
    const unsigned char tag[4] = {0xe0, 0x7f, 0x10, 0x00};
    // In the explicit layout the tag is at byte 0 (tag 4, VR 2, reserved 2, length 4), in the
    // implicit one at byte 4 (tag 4, length 4). Anything else, such as big-endian data, is left to
    // the decoder.
    if (std::memcmp(element, tag, 4) != 0 && std::memcmp(element + 4, tag, 4) != 0) {
      continue;
    }
    // The length takes the last four bytes in both layouts. Bytes 00 00 08 00 give 0x00080000 =
    // 524288, a 512 x 512 slice of 16-bit pixels. The top byte is widened to unsigned first, since
    // shifting it as an int could overflow.
    const std::uint32_t length =
        element[8] | (element[9] << 8) | (element[10] << 16) | (static_cast<std::uint32_t>(element[11]) << 24);
    const std::uint64_t fileSize = static_cast<std::uint64_t>(info.st_size);
    // 0xffffffff is DICOM's mark for an undefined length, used by compressed data, and says
    // nothing about size. Otherwise, a value starting at 1000 with length 524288 in a file of
    // 400000 bytes is refused as "399000 of 524288 bytes present". The sum is made in 64 bits and
    // cannot wrap.
    if (length != 0xffffffffu && valueStart + length > fileSize) {
      // The type matters: updateRawReader catches itk::ExceptionObject only, so another exception
      // would pass through it to the caller.
      throw itk::ExceptionObject(__FILE__, __LINE__,
                                 "The pixel data of '" + file +
                                     "' is cut off: " + std::to_string(fileSize - valueStart) + " of " +
                                     std::to_string(length) + " bytes present",
                                 ITK_LOCATION);
    }
  }
}

// The dimension and pixel type appear only in the return type and cannot be deduced, so callers
// spell out all three arguments.
template <class TReader, unsigned int VDimension, class TPixel>
typename itk::Image<TPixel, VDimension>::Pointer updateRawReader(TReader* reader, const std::vector<std::string>& files,
                                                                 bool& success) {
  try {
    requireCompletePixelData(files);
    reader->Update();
  } catch (const itk::ExceptionObject& e) {
    success = false;
    std::cout << "unsupported dicom\n" << e << "\n";
    return nullptr;
  }
  success = true;
  // The raw pointer becomes a smart pointer on return, which keeps the image alive after the
  // caller's reader is destroyed.
  return reader->GetOutput();
}

// Reads the folder in the raw pixel type and casts it to the record's type.
template <class TPixel, class TOutputImage>
bool readRawAndCast(DicomReadRecord<TOutputImage>& record, bool wholeSeries) {
  // The raw image takes its dimension from the output type, because the cast changes only the
  // pixel type.
  constexpr unsigned int dimension = TOutputImage::ImageDimension;
  using RawImage = itk::Image<TPixel, dimension>;
  bool success = false;
  typename RawImage::Pointer raw = wholeSeries ? ReadDicomSeries<TPixel, dimension>(record.folderPath, success)
                                               : ReadDicomFile<TPixel, dimension>(record.folderPath, success);
  if (!success || !raw) {
    return false;
  }
  auto caster = itk::CastImageFilter<RawImage, TOutputImage>::New();
  caster->SetInput(raw);
  caster->Update();
  record.outputImage = caster->GetOutput();
  return true;
}

}  // namespace

// Rules candidates out step by step, so that GDCM's lenient test comes last and sees only files
// that no earlier check has turned away.
bool IsDicomFile(const std::string& fileName) {
  // A missing or unreadable path is simply not DICOM: the GUI asks this of whatever the user picked.
  if (!norvid::fileExists(fileName) || norvid::directoryExists(fileName)) {
    return false;
  }
  const std::string extension = norvid::getFilenameExtension(fileName, false);
  if (extension == ".hdr" || extension == ".img") {
    return false;
  }
  // GDCM's quick test takes a big-endian NIfTI header (it starts 00 00 01 5c) for a data element.
  norvid::NiftiHeader nifti;
  if (norvid::readNiftiHeader(fileName, nifti)) {
    return false;
  }
  gdcm::Reader reader;
  reader.SetFileName(fileName.c_str());
  return reader.CanRead();
}

template <class TImage>
bool ReadDicomImage(DicomReadRecord<TImage>& record) {
  // Cleared first, so every early return leaves a null image even when the record is used a second
  // time.
  record.outputImage = nullptr;
  auto lister = itk::GDCMSeriesFileNames::New();
  lister->SetInputDirectory(record.folderPath);
  const std::vector<std::string> files = lister->GetInputFileNames();
  if (files.empty()) {
    return false;
  }
  const std::string& first = files.front();
  if (!IsDicomFile(first)) {
    return false;
  }
  itk::ImageIOBase::Pointer io = itk::ImageIOFactory::CreateImageIO(first.c_str(), itk::ImageIOFactory::ReadMode);
  if (!io || !io->CanReadFile(first.c_str())) {
    return false;
  }
  io->SetFileName(first);
  io->ReadImageInformation();
  // Colour and other multi-component pixels stop here; the raw readers are instantiated for single
  // values only.
  if (io->GetPixelType() != itk::IOPixelEnum::SCALAR) {
    return false;
  }
  const unsigned int dimensions = io->GetNumberOfDimensions();
  if (dimensions != 2 && dimensions != 3) {
    return false;
  }
  // A header that reports three dimensions leads to the whole series, one that reports two to the
  // first file alone.
  const bool wholeSeries = dimensions == 3;
  // Each case needs a matching raw reader among the instantiations below, in 3-D and 4-D. Other
  // component types, such as 8-bit or floating point, are refused.
  switch (io->GetComponentType()) {
    case itk::IOComponentEnum::SHORT:
      return readRawAndCast<short>(record, wholeSeries);
    case itk::IOComponentEnum::INT:
      return readRawAndCast<int>(record, wholeSeries);
    case itk::IOComponentEnum::USHORT:
      return readRawAndCast<unsigned short>(record, wholeSeries);
    default:
      return false;
  }
}

template <class TPixel, unsigned int VDimension>
typename itk::Image<TPixel, VDimension>::Pointer ReadDicomSeries(const std::string& folderPath, bool& success) {
  // Set to false at the start and to true only by updateRawReader after a complete read.
  success = false;
  using RawImage = itk::Image<TPixel, VDimension>;
  auto reader = itk::ImageSeriesReader<RawImage>::New();
  auto io = itk::GDCMImageIO::New();
  auto lister = itk::GDCMSeriesFileNames::New();
  lister->SetInputDirectory(folderPath);
  reader->SetImageIO(io);
  const std::vector<std::string> files = lister->GetInputFileNames();
  // An empty list is not tested for here: the ITK reader throws on it, and updateRawReader turns
  // that into a null result.
  reader->SetFileNames(files);
  return updateRawReader<itk::ImageSeriesReader<RawImage>, VDimension, TPixel>(reader, files, success);
}

template <class TPixel, unsigned int VDimension>
typename itk::Image<TPixel, VDimension>::Pointer ReadDicomFile(const std::string& folderPath, bool& success) {
  success = false;
  using RawImage = itk::Image<TPixel, VDimension>;
  auto reader = itk::ImageFileReader<RawImage>::New();
  auto io = itk::GDCMImageIO::New();
  auto lister = itk::GDCMSeriesFileNames::New();
  lister->SetInputDirectory(folderPath);
  const std::vector<std::string> files = lister->GetInputFileNames();
  // front() on an empty vector is undefined, so the list is tested before its first entry is used.
  if (files.empty()) {
    return nullptr;
  }
  reader->SetImageIO(io);
  reader->SetFileName(files.front());
  return updateRawReader<itk::ImageFileReader<RawImage>, VDimension, TPixel>(reader, {files.front()}, success);
}

// A further output type needs a line here and its extern counterpart in the header.
template bool ReadDicomImage<ImageTypeFloat3D>(DicomReadRecord<ImageTypeFloat3D>&);
template bool ReadDicomImage<ImageTypeFloat4D>(DicomReadRecord<ImageTypeFloat4D>&);
template bool ReadDicomImage<ImageTypeUInt3D>(DicomReadRecord<ImageTypeUInt3D>&);

#define NORVID_DICOM_RAW_READERS(TPixel, VDimension)                                                               \
  template itk::Image<TPixel, VDimension>::Pointer ReadDicomSeries<TPixel, VDimension>(const std::string&, bool&); \
  template itk::Image<TPixel, VDimension>::Pointer ReadDicomFile<TPixel, VDimension>(const std::string&, bool&);
// Three raw types in two dimensions: the 3-D rows serve the float and unsigned int volumes, the
// 4-D rows the float series. Keep them in step with the extern rows in the header, as callers see
// only declarations there.
NORVID_DICOM_RAW_READERS(short, 3)
NORVID_DICOM_RAW_READERS(unsigned short, 3)
NORVID_DICOM_RAW_READERS(int, 3)
NORVID_DICOM_RAW_READERS(short, 4)
NORVID_DICOM_RAW_READERS(unsigned short, 4)
NORVID_DICOM_RAW_READERS(int, 4)
#undef NORVID_DICOM_RAW_READERS
