// Hausdorff95 -gt <truth mask> -m <predicted mask>
// Prints the symmetric 95th-percentile Hausdorff distance in millimetres and a line end ("nan" when either
// mask is empty) and exits 0; exits 1 with a message on standard error when a file is missing or
// unreadable or the two masks do not share one voxel grid.
#include <itkImageFileReader.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <iostream>
#include <string>

#include "HausdorffDistance.h"

namespace {

const char* const usage = "Usage: Hausdorff95 -gt <ground-truth mask> -m <mask>\n";

hausdorff::MaskImage::Pointer readMask(const std::string& path) {
  if (access(path.c_str(), F_OK) != 0) {
    std::cerr << "Hausdorff95: the file '" << path << "' does not exist.\n";
    return nullptr;
  }
  auto reader = itk::ImageFileReader<hausdorff::MaskImage>::New();
  reader->SetFileName(path);
  try {
    reader->Update();
  } catch (const itk::ExceptionObject& error) {
    std::cerr << "Hausdorff95: the file '" << path << "' cannot be read: " << error.GetDescription() << "\n";
    return nullptr;
  }
  return reader->GetOutput();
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
  const auto truth = readMask(truthPath);
  if (!truth)
    return 1;
  const auto mask = readMask(maskPath);
  if (!mask)
    return 1;
  if (!hausdorff::sameGrid(truth, mask)) {
    std::cerr << "Hausdorff95: '" << truthPath << "' and '" << maskPath
              << "' do not share one voxel grid (size, spacing, origin and direction).\n";
    return 1;
  }
  std::cout << numberText(hausdorff::hausdorff95(truth, mask)) << "\n";
  return 0;
}
