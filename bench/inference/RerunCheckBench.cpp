// What an idle rerun of Halvo_CLI pays to take existing label maps as done: the whole-image check (header
// and gzip trailer) beside a full read of the same maps through the image layer, on brain-sized maps.
// Prints medians and their ratio; checks nothing.
//
// The goal: checking every map of a cohort costs a small fraction (below 0.05) of reading them once.
//
//   quillon_rerun_check_bench [maps] [repetitions]   (defaults 20 and 5)
#include <itkImageFileWriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FileUtils.h"
#include "ImageReading.h"
#include "ImageTypes.h"
#include "WholeImageFile.h"

namespace {

using Clock = std::chrono::steady_clock;
using LabelMap = itk::Image<unsigned char, 3>;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// A 240 x 240 x 155 tumour-like label map (an ED box with NET and ET cores), shifted per map.
void writeMap(const std::string& path, unsigned shift) {
  auto map = LabelMap::New();
  LabelMap::RegionType region;
  region.SetSize({240, 240, 155});
  map->SetRegions(region);
  map->Allocate(true);
  for (unsigned z = 50; z < 110; ++z) {
    for (unsigned y = 70 + shift; y < 150 + shift; ++y) {
      for (unsigned x = 60; x < 170; ++x) {
        const bool core = z > 70 && z < 90 && y > 95 + shift && y < 125 + shift;
        map->SetPixel({x, y, z}, core ? (x < 115 ? 1 : 4) : 2);
      }
    }
  }
  auto writer = itk::ImageFileWriter<LabelMap>::New();
  writer->SetInput(map);
  writer->SetFileName(path);
  writer->UseCompressionOn();
  writer->Update();
}

template <typename Step>
double secondsFor(const std::vector<std::string>& maps, Step step) {
  const auto start = Clock::now();
  for (const std::string& map : maps)
    step(map);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string folder = norvid::createTemporaryDirectory();
  std::vector<std::string> maps;
  for (int n = 0; n < count; ++n) {
    maps.push_back(folder + "s" + std::to_string(n) + "_nnunet_seg.nii.gz");
    writeMap(maps.back(), static_cast<unsigned>(n % 10));
  }
  std::vector<double> checks, reads;
  bool allWhole = true;
  for (int r = 0; r < repetitions; ++r) {
    checks.push_back(secondsFor(maps, [&](const std::string& map) { allWhole &= norvid::isWholeImageFile(map); }));
    reads.push_back(
        secondsFor(maps, [&](const std::string& map) { allWhole &= bool(ReadImage<ImageTypeUInt3D>(map)); }));
  }
  const double check = median(checks), read = median(reads);
  std::printf("%d maps of 240x240x155, %d repetitions%s\n", count, repetitions, allWhole ? "" : " (a map failed!)");
  std::printf("whole-image check  %10.6f s  (%8.1f us per map)\n", check, 1e6 * check / count);
  std::printf("full read          %10.6f s  (%8.1f us per map)\n", read, 1e6 * read / count);
  std::printf("ratio check/read   %10.5f  (goal below 0.05)\n", check / read);
  norvid::deleteDir(folder);
  return 0;
}
