#include "DicomReading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <type_traits>
#include <vector>

#include <itkCastImageFilter.h>
#include <itkImageFileReader.h>
#include <itkImageIOFactory.h>
#include <itkImageSeriesReader.h>

#include "ImageFormats.h"
#include "DicomStructure.h"
#include "FileUtils.h"
#include "ImageInfo.h"
#include "NiftiHeader.h"
#include "PathUtils.h"
#include "StringUtils.h"

namespace {

// GDCM ends the program on some broken files and pads pixel data that a file lacks: every file is walked
// by our own reader before GDCM reads it as an image (by the caller, when `filesChecked`).
void requireReadableFiles(const std::vector<std::string>& files) {
  if (const std::string problem = DicomSeriesProblem(files); !problem.empty()) {
    throw itk::ExceptionObject(__FILE__, __LINE__, problem, ITK_LOCATION);
  }
}

template <class TReader, unsigned int VDimension, class TPixel>
typename itk::Image<TPixel, VDimension>::Pointer updateRawReader(TReader* reader, const std::vector<std::string>& files,
                                                                 bool& success, std::string* reason = nullptr,
                                                                 bool filesChecked = false) {
  try {
    if (!filesChecked) {
      requireReadableFiles(files);
    }
    reader->Update();
  } catch (const itk::ExceptionObject& e) {
    success = false;
    std::cout << "unsupported dicom\n" << e << "\n";
    if (reason) {
      std::string text = e.GetDescription();
      while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
      }
      *reason = "the series could not be decoded: " + text;
    }
    return nullptr;
  }
  success = true;
  return reader->GetOutput();
}

template <class TPixel, unsigned int VDimension>
typename itk::Image<TPixel, VDimension>::Pointer readSeriesFiles(const std::vector<std::string>& files, bool& success,
                                                                 std::string* reason = nullptr,
                                                                 bool filesChecked = false) {
  success = false;
  using RawImage = itk::Image<TPixel, VDimension>;
  auto reader = itk::ImageSeriesReader<RawImage>::New();
  reader->SetImageIO(norvid::newImageIO("GDCM"));
  reader->SetFileNames(files);
  return updateRawReader<itk::ImageSeriesReader<RawImage>, VDimension, TPixel>(reader, files, success, reason,
                                                                               filesChecked);
}

// Reads the files, which DicomSeriesProblem has passed, in the raw pixel type and casts it to the record's type.
template <class TPixel, class TOutputImage>
bool readRawAndCast(DicomReadRecord<TOutputImage>& record, const std::vector<std::string>& files) {
  constexpr unsigned int dimension = TOutputImage::ImageDimension;
  using RawImage = itk::Image<TPixel, dimension>;
  bool success = false;
  typename RawImage::Pointer raw = readSeriesFiles<TPixel, dimension>(files, success, &record.whyNot, true);
  if (!success || !raw) {
    return false;
  }
  auto caster = itk::CastImageFilter<RawImage, TOutputImage>::New();
  caster->SetInput(raw);
  caster->Update();
  record.outputImage = caster->GetOutput();
  return true;
}

// The few tags the series checks need, read without the pixel data.
struct SliceTags {
  std::string modality;
  std::string seriesUid;
  long instance = 0;
  bool hasFrames = false;
  long frames = 1;
  std::vector<double> position;     // Image Position (Patient)
  std::vector<double> orientation;  // Image Orientation (Patient): row, then column direction
  std::string problem;              // why GDCM must not read the file as an image; empty when it may
};

// A decimal-string value "a\\b\\c"; empty when any part is not a number.
std::vector<double> numbersOf(const std::string& text) {
  std::vector<double> numbers;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\\', start), text.size());
    const std::string part = text.substr(start, end - start);
    char* stop = nullptr;
    const double value = norvid::parseDecimal(part.c_str(), &stop);
    if (stop == part.c_str() || !std::isfinite(value)) {
      return {};
    }
    numbers.push_back(value);
    start = end + 1;
  }
  return numbers;
}

SliceTags readSliceTags(const std::string& file) {
  SliceTags tags;
  const norvid::DicomStructure structure = norvid::readDicomStructure(file);
  tags.problem = norvid::dicomImageProblem(structure);
  if (!structure.whyNot.empty()) {
    return tags;
  }
  tags.modality = structure.text(0x0008, 0x0060);
  tags.seriesUid = structure.text(0x0020, 0x000e);
  const std::vector<double> number = numbersOf(structure.text(0x0020, 0x0013));
  tags.instance = number.size() == 1 ? static_cast<long>(number[0]) : 0;
  const std::vector<double> count = numbersOf(structure.text(0x0028, 0x0008));
  tags.hasFrames = count.size() == 1;
  tags.frames = tags.hasFrames ? static_cast<long>(count[0]) : 1;
  tags.position = numbersOf(structure.text(0x0020, 0x0032));
  tags.orientation = numbersOf(structure.text(0x0020, 0x0037));
  return tags;
}

std::string fileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

std::string millimetres(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g mm", value);
  return text;
}

double dot(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Empty when the slices of `files` (in slice order) lie on one grid: one orientation, their positions
// along its normal at one step, and each slice straight above the first (no gantry tilt). Otherwise the
// reason, naming where the grid breaks. Files without position or orientation are left to the reader.
std::string findSliceGridProblem(const std::vector<std::string>& files) {
  if (files.size() < 2) {
    return "";
  }
  std::vector<SliceTags> slices;
  for (const std::string& file : files) {
    slices.push_back(readSliceTags(file));
    if (slices.back().position.size() != 3 || slices.back().orientation.size() != 6) {
      return "";
    }
  }
  const std::vector<double>& o = slices.front().orientation;
  const double normal[3] = {o[1] * o[5] - o[2] * o[4], o[2] * o[3] - o[0] * o[5], o[0] * o[4] - o[1] * o[3]};
  for (size_t i = 1; i < slices.size(); ++i) {
    for (size_t k = 0; k < 6; ++k) {
      if (std::fabs(slices[i].orientation[k] - o[k]) > 1e-4) {
        return "its slices do not share one orientation ('" + fileNameOf(files[i]) + "' differs from '" +
               fileNameOf(files[0]) + "')";
      }
    }
  }
  std::vector<double> along;
  for (const SliceTags& slice : slices) {
    along.push_back(dot(slice.position.data(), normal));
  }
  std::vector<double> steps;
  for (size_t i = 1; i < along.size(); ++i) {
    steps.push_back(along[i] - along[i - 1]);
  }
  std::vector<double> sizes;
  for (double step : steps) {
    sizes.push_back(std::fabs(step));
  }
  std::sort(sizes.begin(), sizes.end());
  const double usual = sizes[sizes.size() / 2];  // the step most slices keep
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string between = "between '" + fileNameOf(files[i]) + "' (at " + millimetres(along[i]) + ") and '" +
                                fileNameOf(files[i + 1]) + "' (at " + millimetres(along[i + 1]) + ")";
    if (std::fabs(steps[i]) < 1e-3) {
      return "two of its slices lie at one position, " + between;
    }
    if (std::fabs(std::fabs(steps[i]) - usual) > 0.01 * usual + 1e-3) {
      const double missing = std::fabs(steps[i]) / usual - 1;
      const bool whole = missing > 0.5 && std::fabs(missing - std::round(missing)) < 0.05;
      return std::string(whole ? (std::lround(missing) == 1 ? "a slice is missing" : "slices are missing")
                               : "its slices are unevenly spaced") +
             " " + between + ": " + millimetres(std::fabs(steps[i])) + " apart where the others are " +
             millimetres(usual);
    }
  }
  // The offset of the last slice from the first, off the normal: a gantry tilt shears the stack.
  const std::vector<double>& first = slices.front().position;
  const std::vector<double>& last = slices.back().position;
  const double offset[3] = {last[0] - first[0], last[1] - first[1], last[2] - first[2]};
  const double normalPart = dot(offset, normal);
  const double inPlane[3] = {offset[0] - normalPart * normal[0], offset[1] - normalPart * normal[1],
                             offset[2] - normalPart * normal[2]};
  const double angle = std::atan2(std::sqrt(dot(inPlane, inPlane)), std::fabs(normalPart)) * 180.0 / M_PI;
  if (angle > 0.01) {
    char degrees[32];
    std::snprintf(degrees, sizeof degrees, "%.3g", angle);
    return std::string("its slices are tilted by ") + degrees +
           " degrees against their planes (gantry tilt); no image grid holds them";
  }
  return "";
}

// Reads the files, which DicomSeriesProblem has passed, straight into the output type: the image IO converts
// each value (rescaled first).
template <class TOutputImage>
bool readAsOutput(DicomReadRecord<TOutputImage>& record, const std::vector<std::string>& files) {
  auto reader = itk::ImageSeriesReader<TOutputImage>::New();
  reader->SetImageIO(norvid::newImageIO("GDCM"));
  reader->SetFileNames(files);
  bool success = false;
  auto image = updateRawReader<itk::ImageSeriesReader<TOutputImage>, TOutputImage::ImageDimension,
                               typename TOutputImage::PixelType>(reader, files, success, &record.whyNot, true);
  if (!success || !image) {
    return false;
  }
  record.outputImage = image;
  return true;
}

}  // namespace

bool IsDicomFile(const std::string& fileName) {
  return norvid::isDicomFile(fileName);
}

std::string DicomSliceGridProblem(const std::vector<std::string>& files) {
  return findSliceGridProblem(files);
}

std::string DicomSeriesProblem(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    if (const std::string problem = norvid::dicomImageProblem(file); !problem.empty()) {
      return "'" + file + "' is not a DICOM image that can be read: " + problem;
    }
  }
  return "";
}

std::vector<std::string> DicomSeriesFiles(const std::string& folderPath, const std::string& namedFile) {
  const SliceTags named = namedFile.empty() ? SliceTags() : readSliceTags(namedFile);
  // A file GDCM must not read is its own series: its read gives the reason.
  if (!namedFile.empty() && (named.frames > 1 || !named.problem.empty())) {
    return {namedFile};
  }
  // Listed from the tags our own reader reads rather than by GDCM, whose series helper parses every file of
  // the folder as an image and whose tag reader ends the program on some files (a deflated data set, a
  // broken meta group); files GDCM must not read as images are left out of the folder's series.
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folderPath, error)) {
    if (entry.is_regular_file(error)) {
      names.push_back(entry.path().string());
    }
  }
  std::sort(names.begin(), names.end());
  std::string wanted;
  if (!namedFile.empty()) {
    if (!IsDicomFile(namedFile)) {
      return {};
    }
    wanted = named.seriesUid;
  }
  struct Slice {
    std::string file;
    SliceTags tags;
  };
  std::vector<Slice> slices;
  for (const std::string& name : names) {
    if (!IsDicomFile(name)) {
      continue;
    }
    SliceTags tags = readSliceTags(name);
    if (tags.seriesUid.empty() || tags.frames > 1 || !tags.problem.empty()) {
      continue;  // not part of a stack of slices, or not an image GDCM can be given
    }
    if (wanted.empty() && namedFile.empty()) {
      wanted = tags.seriesUid;  // a folder alone: its first series by file name
    }
    if (tags.seriesUid == wanted) {
      slices.push_back({name, std::move(tags)});
    }
  }
  if (!namedFile.empty() && wanted.empty()) {
    // A file without a series identifier is a series of its own.
    return {namedFile};
  }
  // In slice order: along the normal of the first slice when every slice has its place, else by instance.
  const bool placed = !slices.empty() && std::all_of(slices.begin(), slices.end(), [](const Slice& slice) {
    return slice.tags.position.size() == 3 && slice.tags.orientation.size() == 6;
  });
  if (placed) {
    const std::vector<double>& o = slices.front().tags.orientation;
    const double normal[3] = {o[1] * o[5] - o[2] * o[4], o[2] * o[3] - o[0] * o[5], o[0] * o[4] - o[1] * o[3]};
    std::stable_sort(slices.begin(), slices.end(), [&](const Slice& a, const Slice& b) {
      return dot(a.tags.position.data(), normal) < dot(b.tags.position.data(), normal);
    });
  } else {
    std::stable_sort(slices.begin(), slices.end(),
                     [](const Slice& a, const Slice& b) { return a.tags.instance < b.tags.instance; });
  }
  std::vector<std::string> files;
  for (const Slice& slice : slices) {
    files.push_back(slice.file);
  }
  return files;
}

template <class TImage>
bool ReadDicomImage(DicomReadRecord<TImage>& record) {
  record.outputImage = nullptr;
  record.whyNot.clear();
  const std::vector<std::string> files =
      record.files.empty() ? DicomSeriesFiles(record.folderPath, record.namedFile) : record.files;
  if (files.empty()) {
    record.whyNot = record.namedFile.empty()
                        ? "no DICOM series was found in '" + record.folderPath + "'"
                        : "no DICOM image series holding '" + record.namedFile + "' was found in its folder";
    return false;
  }
  const std::string& first = files.front();
  const std::string cannotRead = "'" + first + "' is not a DICOM image that can be read";
  if (!IsDicomFile(first)) {
    record.whyNot = cannotRead;
    return false;
  }
  // GDCM ends the program on some files it is given: each is checked by our own reader first.
  if (const std::string problem = DicomSeriesProblem(files); !problem.empty()) {
    std::cout << "unsupported dicom\n" << problem << "\n";
    record.whyNot = problem;
    return false;
  }
  itk::ImageIOBase::Pointer io = itk::ImageIOFactory::CreateImageIO(first.c_str(), itk::ImageIOFactory::ReadMode);
  if (!io || !io->CanReadFile(first.c_str())) {
    record.whyNot = cannotRead + " (it holds no pixel data, or data GDCM cannot decode)";
    return false;
  }
  io->SetFileName(first);
  io->ReadImageInformation();
  if (io->GetPixelType() != itk::IOPixelEnum::SCALAR) {
    record.whyNot = "'" + first + "' stores " + itk::ImageIOBase::GetPixelTypeAsString(io->GetPixelType()) +
                    " pixels; only single-valued (grey) DICOM images can be loaded";
    return false;
  }
  const unsigned int dimensions = io->GetNumberOfDimensions();
  if (dimensions != 2 && dimensions != 3) {
    record.whyNot = "'" + first + "' has " + std::to_string(dimensions) + " dimensions";
    return false;
  }
  if (TImage::ImageDimension == 3) {
    // Shown on a regular grid, the slices beside a gap or of a tilted stack would be shown where they
    // do not lie.
    const std::string problem = findSliceGridProblem(files);
    if (!problem.empty()) {
      record.whyNot = "the DICOM series of '" + (record.namedFile.empty() ? first : record.namedFile) +
                      "' cannot be shown on one grid: " + problem;
      return false;
    }
  }
  // A dose grid stores integers; its real values are those times its Dose Grid Scaling (in Gy).
  double doseScaling = 1;
  if (std::is_floating_point<typename TImage::PixelType>::value) {
    const norvid::DicomStructure structure = norvid::readDicomStructure(first);
    const bool dose =
        structure.text(0x0008, 0x0060) == "RTDOSE" || structure.text(0x0008, 0x0016) == "1.2.840.10008.5.1.4.1.1.481.2";
    if (dose && structure.has(0x3004, 0x000e)) {
      const std::vector<double> scaling = numbersOf(structure.text(0x3004, 0x000e));
      if (scaling.size() != 1) {
        record.whyNot = "'" + first + "' is an RT dose grid whose Dose Grid Scaling '" +
                        structure.text(0x3004, 0x000e) + "' is not one number";
        return false;
      }
      doseScaling = scaling[0];
    }
  }
  const std::vector<std::string> read = dimensions == 3 ? files : std::vector<std::string>{first};
  bool done = false;
  switch (io->GetComponentType()) {
    case itk::IOComponentEnum::SHORT:
      done = readRawAndCast<short>(record, read);
      break;
    case itk::IOComponentEnum::INT:
      done = readRawAndCast<int>(record, read);
      break;
    case itk::IOComponentEnum::USHORT:
      done = readRawAndCast<unsigned short>(record, read);
      break;
    case itk::IOComponentEnum::UCHAR:
    case itk::IOComponentEnum::CHAR:
    case itk::IOComponentEnum::UINT:
    case itk::IOComponentEnum::FLOAT:
    case itk::IOComponentEnum::DOUBLE:
      done = readAsOutput(record, read);
      break;
    default:
      record.whyNot = "'" + first + "' stores " + itk::ImageIOBase::GetComponentTypeAsString(io->GetComponentType()) +
                      " values, which the image layer cannot hold";
      return false;
  }
  if (done && doseScaling != 1) {
    using Pixel = typename TImage::PixelType;
    Pixel* voxel = record.outputImage->GetBufferPointer();
    const size_t count = record.outputImage->GetLargestPossibleRegion().GetNumberOfPixels();
    for (size_t i = 0; i < count; ++i) {
      voxel[i] = static_cast<Pixel>(static_cast<double>(voxel[i]) * doseScaling);
    }
  }
  return done;
}

template <class TPixel, unsigned int VDimension>
typename itk::Image<TPixel, VDimension>::Pointer ReadDicomSeries(const std::string& folderPath, bool& success) {
  return readSeriesFiles<TPixel, VDimension>(DicomSeriesFiles(folderPath), success);
}

template <class TPixel, unsigned int VDimension>
typename itk::Image<TPixel, VDimension>::Pointer ReadDicomFile(const std::string& folderPath, bool& success) {
  success = false;
  using RawImage = itk::Image<TPixel, VDimension>;
  auto reader = itk::ImageFileReader<RawImage>::New();
  auto io = norvid::newImageIO("GDCM");
  const std::vector<std::string> files = DicomSeriesFiles(folderPath);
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
