// Reads a 240x240x155 int16 .nii.gz as a float image re-oriented to RAI and compares the time with that of
// decompressing the same file (gzip -dc to /dev/null), the floor of any reader. Prints both medians and the
// ratio; the goal is a ratio of at most 1.5.

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <itkImageRegionIteratorWithIndex.h>

#include "FileUtils.h"
#include "ImageReading.h"
#include "ImageWriting.h"
#include "ShellQuote.h"

namespace {

using ShortImage = itk::Image<short, 3>;

// A head-like phantom: an ellipsoid of tissue with a brighter core and scanner-like noise.
ShortImage::Pointer phantom() {
  auto image = ShortImage::New();
  ShortImage::SizeType size = {{240, 240, 155}};
  image->SetRegions(size);
  image->Allocate();
  unsigned int seed = 12345;
  itk::ImageRegionIteratorWithIndex<ShortImage> it(image, image->GetLargestPossibleRegion());
  for (it.GoToBegin(); !it.IsAtEnd(); ++it) {
    const auto i = it.GetIndex();
    const double x = (i[0] - 120.0) / 80, y = (i[1] - 120.0) / 100, z = (i[2] - 77.0) / 65;
    const double r = std::sqrt(x * x + y * y + z * z);
    seed = seed * 1103515245u + 12345u;
    const int noise = static_cast<int>((seed >> 16) % 40);
    it.Set(static_cast<short>(r < 1 ? 600 + 400 * (1 - r) + noise : noise / 4));
  }
  return image;
}

double seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  char folderTemplate[] = "/tmp/imageio_read_bench.XXXXXX";
  if (!mkdtemp(folderTemplate)) {
    std::cerr << "cannot create a temporary folder\n";
    return 1;
  }
  const std::string folder = folderTemplate;
  const std::string file = folder + "/volume.nii.gz";
  if (!WriteImage(phantom(), file)) {
    return 1;
  }
  const std::string decompress = "gzip -dc " + norvid::shellQuote(file) + " > /dev/null";

  std::vector<double> reads, floors;
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    auto image = ReadImageWithOrientFix<ImageTypeFloat3D>(file);
    reads.push_back(seconds(start));
    if (!image) {
      std::cerr << "the volume could not be read\n";
      return 1;
    }
    start = std::chrono::steady_clock::now();
    const int status = std::system(decompress.c_str());
    floors.push_back(seconds(start));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::cerr << "gzip failed\n";
      return 1;
    }
  }
  std::remove(file.c_str());
  std::remove(folder.c_str());

  const double read = median(reads), floor = median(floors);
  const double ratio = read / floor;
  std::printf("volume: 240x240x155 int16 .nii.gz, %d runs\n", runs);
  std::printf("ReadImageWithOrientFix<ImageTypeFloat3D> median: %.1f ms\n", read * 1000);
  std::printf("gzip -dc > /dev/null median:                   %.1f ms\n", floor * 1000);
  std::printf("ratio: %.2f (goal <= 1.5: %s)\n", ratio, ratio <= 1.5 ? "met" : "not met");
  return 0;
}
