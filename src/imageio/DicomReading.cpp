#include "DicomReading.h"

#include <iostream>
#include <vector>

#include <gdcmReader.h>
#include <itkCastImageFilter.h>
#include <itkGDCMImageIO.h>
#include <itkGDCMSeriesFileNames.h>
#include <itkImageFileReader.h>
#include <itkImageIOFactory.h>
#include <itkImageSeriesReader.h>

#include "FileUtils.h"
#include "PathUtils.h"

namespace {

template <class TReader, unsigned int VDimension, class TPixel>
typename itk::Image<TPixel, VDimension>::Pointer updateRawReader(TReader* reader, bool& success) {
  try {
    reader->Update();
  } catch (const itk::ExceptionObject& e) {
    success = false;
    std::cout << "unsupported dicom\n" << e << "\n";
    return nullptr;
  }
  success = true;
  return reader->GetOutput();
}

// Reads the folder in the raw pixel type and casts it to the record's type.
template <class TPixel, class TOutputImage>
bool readRawAndCast(DicomReadRecord<TOutputImage>& record, bool wholeSeries) {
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

bool IsDicomFile(const std::string& fileName) {
  // A missing or unreadable path is simply not DICOM: the GUI asks this of whatever the user picked.
  if (!norvid::fileExists(fileName) || norvid::directoryExists(fileName)) {
    return false;
  }
  const std::string extension = norvid::getFilenameExtension(fileName, false);
  if (extension == ".hdr" || extension == ".img") {
    return false;
  }
  gdcm::Reader reader;
  reader.SetFileName(fileName.c_str());
  return reader.CanRead();
}

template <class TImage>
bool ReadDicomImage(DicomReadRecord<TImage>& record) {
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
  if (io->GetPixelType() != itk::IOPixelEnum::SCALAR) {
    return false;
  }
  const unsigned int dimensions = io->GetNumberOfDimensions();
  if (dimensions != 2 && dimensions != 3) {
    return false;
  }
  const bool wholeSeries = dimensions == 3;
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
  success = false;
  using RawImage = itk::Image<TPixel, VDimension>;
  auto reader = itk::ImageSeriesReader<RawImage>::New();
  auto io = itk::GDCMImageIO::New();
  auto lister = itk::GDCMSeriesFileNames::New();
  lister->SetInputDirectory(folderPath);
  reader->SetImageIO(io);
  reader->SetFileNames(lister->GetInputFileNames());
  return updateRawReader<itk::ImageSeriesReader<RawImage>, VDimension, TPixel>(reader, success);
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
  if (files.empty()) {
    return nullptr;
  }
  reader->SetImageIO(io);
  reader->SetFileName(files.front());
  return updateRawReader<itk::ImageFileReader<RawImage>, VDimension, TPixel>(reader, success);
}

template bool ReadDicomImage<ImageTypeFloat3D>(DicomReadRecord<ImageTypeFloat3D>&);
template bool ReadDicomImage<ImageTypeFloat4D>(DicomReadRecord<ImageTypeFloat4D>&);
template bool ReadDicomImage<ImageTypeUInt3D>(DicomReadRecord<ImageTypeUInt3D>&);

#define NORVID_DICOM_RAW_READERS(TPixel, VDimension)                                                               \
  template itk::Image<TPixel, VDimension>::Pointer ReadDicomSeries<TPixel, VDimension>(const std::string&, bool&); \
  template itk::Image<TPixel, VDimension>::Pointer ReadDicomFile<TPixel, VDimension>(const std::string&, bool&);
NORVID_DICOM_RAW_READERS(short, 3)
NORVID_DICOM_RAW_READERS(unsigned short, 3)
NORVID_DICOM_RAW_READERS(int, 3)
NORVID_DICOM_RAW_READERS(short, 4)
NORVID_DICOM_RAW_READERS(unsigned short, 4)
NORVID_DICOM_RAW_READERS(int, 4)
#undef NORVID_DICOM_RAW_READERS
