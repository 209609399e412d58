// Reads uncompressed single-file NIfTI volumes as float images, the image layer's read beside ITK's own NIfTI
// reader (what the image layer used for such files before it read them itself), turn about in one run. For
// each file and each reader it prints the median read time and the median peak memory a read added (the
// process's high-water mark, reset before each read, minus the resident memory then; each reader in a process
// of its own), as a multiple of the image's float voxels, against the goal of at most 1.5.
//
// Usage: imageio_plain_read_bench [runs] [file.nii...]   (without files: a 240x240x155 int16 and a 512x512x400
// float volume written here; the measuring children are this program with "--measure WAY FILE RUNS")

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <itkImageFileReader.h>
#include <itkImageRegionIterator.h>
#include <itkNiftiImageIO.h>

#include "BenchImages.h"
#include "ImageReading.h"
#include "ImageWriting.h"
#include "ThisProgram.h"

namespace {

// The process's peak resident memory since the last resetHighWater, in KiB.
void resetHighWater() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

long highWaterKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::atol(line.c_str() + 6);
    }
  }
  return -1;
}

ImageTypeFloat3D::Pointer readBy(const std::string& way, const std::string& file) {
  if (way == "itk") {
    auto reader = itk::ImageFileReader<ImageTypeFloat3D>::New();
    reader->SetImageIO(itk::NiftiImageIO::New());
    reader->SetFileName(file);
    reader->Update();
    return reader->GetOutput();
  }
  return ReadImage<ImageTypeFloat3D>(file);
}

// One measuring child: prints the median time in ms, the median memory a read added in KiB and the voxels.
int measure(const std::string& way, const std::string& file, int runs) {
  std::vector<double> times, added;
  std::size_t voxels = 0;
  for (int run = 0; run < runs; ++run) {
    resetHighWater();
    const long before = highWaterKiB();
    const auto start = std::chrono::steady_clock::now();
    const ImageTypeFloat3D::Pointer image = readBy(way, file);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!image) {
      std::cerr << "'" << file << "' could not be read\n";
      return 1;
    }
    added.push_back(static_cast<double>(highWaterKiB() - before));
    voxels = image->GetLargestPossibleRegion().GetNumberOfPixels();
  }
  std::printf("%.3f %.0f %zu\n", benchsupport::median(times) * 1000, benchsupport::median(added), voxels);
  return 0;
}

struct Measured {
  double ms = 0;
  double addedKiB = 0;
  std::size_t voxels = 0;
};

bool measureIn(const std::string& way, const std::string& file, int runs, Measured& result) {
  std::string out;
  return benchsupport::runThisProgram({"--measure", way, file, std::to_string(runs)}, out) &&
         std::sscanf(out.c_str(), "%lf %lf %zu", &result.ms, &result.addedKiB, &result.voxels) == 3;
}

// A volume of smooth values with noise, written as an uncompressed NIfTI file of the pixel type.
template <class TPixel>
bool writeVolume(const std::string& file, unsigned int x, unsigned int y, unsigned int z) {
  using Image = itk::Image<TPixel, 3>;
  auto image = Image::New();
  image->SetRegions(typename Image::SizeType{{x, y, z}});
  image->Allocate();
  unsigned int seed = 12345;
  std::size_t i = 0;
  for (itk::ImageRegionIterator<Image> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it, ++i) {
    seed = seed * 1103515245u + 12345u;
    it.Set(static_cast<TPixel>(static_cast<double>(i % 997) + (seed >> 16) % 40));
  }
  return WriteImage(image, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--measure") {
    return measure(argv[2], argv[3], std::max(1, std::atoi(argv[4])));
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<std::string> files(argv + std::min(argc, 2), argv + argc);
  std::string folder;
  if (files.empty()) {
    char folderTemplate[] = "/tmp/imageio_plain_read_bench.XXXXXX";
    if (!mkdtemp(folderTemplate)) {
      std::cerr << "cannot create a temporary folder\n";
      return 1;
    }
    folder = folderTemplate;
    files = {folder + "/brain-int16.nii", folder + "/ct-float.nii"};
    if (!writeVolume<short>(files[0], 240, 240, 155) || !writeVolume<float>(files[1], 512, 512, 400)) {
      return 1;
    }
  }
  std::printf(
      "%d runs each, median read time in ms; memory a read added, in MB and as a multiple of the float "
      "voxels (goal: at most 1.5)\n",
      runs);
  std::printf("%-36s %10s %10s %8s %10s %10s %8s %8s\n", "file", "ITK ms", "ours ms", "ratio", "ITK MB", "ours MB",
              "ITK x", "ours x");
  bool failed = false;
  for (const std::string& file : files) {
    Measured itk, ours;
    if (!measureIn("itk", file, runs, itk) || !measureIn("ours", file, runs, ours)) {
      std::cerr << "a measuring run failed for '" << file << "'\n";
      failed = true;
      continue;
    }
    const double floatMB = static_cast<double>(ours.voxels) * sizeof(float) / (1024.0 * 1024.0);
    const double itkMB = itk.addedKiB / 1024.0, oursMB = ours.addedKiB / 1024.0;
    const std::string name = file.substr(file.find_last_of('/') + 1);
    std::printf("%-36s %10.1f %10.1f %8.2f %10.1f %10.1f %8.2f %8.2f %s\n", name.c_str(), itk.ms, ours.ms,
                ours.ms / itk.ms, itkMB, oursMB, itkMB / floatMB, oursMB / floatMB,
                oursMB / floatMB <= 1.5 ? "met" : "not met");
  }
  if (!folder.empty()) {
    for (const std::string& file : files) {
      std::remove(file.c_str());
    }
    std::remove(folder.c_str());
  }
  return failed ? 1 : 0;
}
