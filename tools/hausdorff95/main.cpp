// Hausdorff95 -gt <truth mask> -m <predicted mask>      (NIfTI files, .nii or .nii.gz)
// Prints the symmetric 95th-percentile Hausdorff distance in millimetres and a line end ("nan" when either
// mask is empty) and exits 0; exits 1 with a message on standard error when a file is missing or
// unreadable or damaged (a file cut short or with corrupted data never gives a distance), or the two masks
// do not share one voxel grid.
#include <itkImageFileReader.h>
#include <itkMultiThreaderBase.h>
#include <itkNiftiImageIOFactory.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "HausdorffDistance.h"
#include "ImageReading.h"
#include "NiftiHeader.h"

namespace {

const char* const usage = "Usage: Hausdorff95 -gt <ground-truth mask> -m <mask>\n";

struct MaskRead {
  hausdorff::MaskImage::Pointer image;
  hausdorff::Surface surface;
  std::string error;  // the message when image is null
};

MaskRead readMask(const std::string& path) {
  MaskRead read;
  if (access(path.c_str(), F_OK) != 0) {
    read.error = "Hausdorff95: the file '" + path + "' does not exist.\n";
    return read;
  }
  // The image layer's reader refuses files that end early or whose data is damaged, with its reason on
  // standard error.
  read.image = ReadImage<hausdorff::MaskImage>(path);
  if (read.image)
    read.surface = hausdorff::surfaceOf(read.image);
  else
    read.error = "Hausdorff95: the file '" + path + "' cannot be read.\n";
  return read;
}

// ITK creates its global settings (threader defaults, thread pool, the image formats' own, the pipeline's
// release-data flag) unlocked at their first use, and two threads making that first use at once corrupt
// its table of globals (a run without a distance, or one that never ends). So every first use a read
// makes happens here, on one thread, before the two reads run side by side: a header read takes the
// reader's paths, and the flag is the one global a whole update adds. Errors are left to the reads.
// ITK's header read ends the program on a NIfTI geometry that is not finite, so such a file is never
// used here; false when neither file can be used, and the reads must then run one after the other.
bool prepareImageReading(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    norvid::NiftiHeader header;
    if (norvid::readNiftiHeader(path, header) && !header.findNonFiniteGeometry().empty())
      continue;
    auto reader = itk::ImageFileReader<hausdorff::MaskImage>::New();
    reader->SetFileName(path);
    try {
      reader->UpdateOutputInformation();
    } catch (const itk::ExceptionObject&) {
    }
    itk::DataObject::GetGlobalReleaseDataFlag();
    return true;
  }
  return false;
}

// Shortest text that reads back as the same double.
std::string numberText(double value) {
  if (std::isnan(value))
    return "nan";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

int main(int argc, char** argv) {
  // The one format it reads; registering all of ITK's would double the start-up time.
  itk::NiftiImageIOFactory::RegisterOneFactory();
  // Threads only where a filter asks for them: a pool of one thread per processor, started at every run of
  // this short program, costs more than the small distance maps it would serve.
  itk::MultiThreaderBase::SetGlobalDefaultThreader(itk::MultiThreaderBase::ThreaderEnum::Platform);
  std::string truthPath, maskPath;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if ((word == "-gt" || word == "-m") && i + 1 < argc) {
      (word == "-gt" ? truthPath : maskPath) = argv[++i];
    } else if (word == "-h" || word == "--help") {
      std::cout << usage;
      return 0;
    } else {
      std::cerr << "Hausdorff95: unexpected argument '" << word << "'.\n" << usage;
      return 1;
    }
  }
  if (truthPath.empty() || maskPath.empty()) {
    std::cerr << "Hausdorff95: both -gt and -m need a file.\n" << usage;
    return 1;
  }
  // Decompressing the two files is most of the run: read them (and find their surfaces) side by side.
  MaskRead truthRead, maskRead;
  if (prepareImageReading({truthPath, maskPath})) {
    std::thread truthReader([&] { truthRead = readMask(truthPath); });
    maskRead = readMask(maskPath);
    truthReader.join();
  } else {
    truthRead = readMask(truthPath);
    maskRead = readMask(maskPath);
  }
  for (const MaskRead* read : {&truthRead, &maskRead}) {
    if (!read->image) {
      std::cerr << read->error;
      return 1;
    }
  }
  const hausdorff::MaskImage* truth = truthRead.image;
  const hausdorff::MaskImage* mask = maskRead.image;
  if (!hausdorff::sameGrid(truth, mask)) {
    std::cerr << "Hausdorff95: '" << truthPath << "' and '" << maskPath
              << "' do not share one voxel grid (size, spacing, origin and direction).\n";
    return 1;
  }
  std::cout << numberText(hausdorff::hausdorff95(truthRead.surface, maskRead.surface, truth->GetSpacing())) << "\n";
  return 0;
}
