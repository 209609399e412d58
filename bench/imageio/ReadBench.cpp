// Reads a 240x240x155 int16 .nii.gz as a float image and compares the time with that of decompressing the same
// file (gzip -dc to /dev/null), turn about in one run, first with the whole process on one core, then on all
// cores. Prints the medians (with the viewer's load of the file and ITK's own NIfTI reader alone beside them),
// the ratios against their goals (one core: at most 0.7; all cores: at most 0.6), and how often one read and
// one load opened each file.
//
// Usage: imageio_read_bench [runs]   (the measuring children are this program with "--measure FILE RUNS")

#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <itkImageFileReader.h>
#include <itkImageRegionIteratorWithIndex.h>
#include <itkNiftiImageIO.h>

#include "ImageProbe.h"
#include "ImageReading.h"
#include "ImageWriting.h"
#include "BenchImages.h"
#include "ShellQuote.h"
#include "ThisProgram.h"

// Every file the process opens by name, counted under the name of what runs while `g_counting` names it. The
// definitions below take the place of the C library's for this program and the libraries it loads (the program exports
// its symbols).
namespace {

std::atomic<const char*> g_counting{nullptr};
std::mutex g_opensMutex;
std::map<std::string, int>& opens() {
  static std::map<std::string, int> counts;
  return counts;
}

void countOpen(const char* path) {
  const char* what = g_counting;
  if (what && path) {
    std::lock_guard<std::mutex> lock(g_opensMutex);
    ++opens()[std::string(what) + ": " + path];
  }
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  countOpen(path);
  static const auto real = next<int (*)(const char*, int, ...)>("open");
  return real(path, flags, mode);
}

// On this platform the 64-bit names are the same functions.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int openat(int dir, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  countOpen(path);
  static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
  return real(dir, path, flags, mode);
}

int __open_2(const char* path, int flags) {
  countOpen(path);
  static const auto real = next<int (*)(const char*, int)>("__open_2");
  return real(path, flags);
}

int __open64_2(const char* path, int flags) __attribute__((alias("__open_2")));

FILE* fopen(const char* path, const char* mode) {
  countOpen(path);
  static const auto real = next<FILE* (*)(const char*, const char*)>("fopen");
  return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode) __attribute__((alias("fopen")));

}  // extern "C"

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

// One measuring child: the read and gzip -dc in turns, on the processors this process was given.
int measure(const std::string& file, int runs) {
  const std::string decompress = "gzip -dc " + norvid::shellQuote(file) + " > /dev/null";
  std::vector<double> oriented, plain, loads, itkOnly, floors;
  // The ways of reading the file, timed in turns; each image is freed before the next read, and the order
  // turns by one every run, so that no way always comes first (the first read after gzip pays for fresh
  // memory). The opens of each way's first run are counted under its name.
  struct Way {
    const char* name;
    std::vector<double>* times;
    std::function<ImageTypeFloat3D::Pointer()> read;
  };
  const std::vector<Way> ways = {
      {"ReadImageWithOrientFix", &oriented, [&] { return ReadImageWithOrientFix<ImageTypeFloat3D>(file); }},
      // What the viewer's load does with one file: its probe, then its voxels.
      {"viewer load (probe, then read)", &loads,
       [&] {
         std::string whyNot;
         return ImageProbe::of(file)->readVolume(whyNot);
       }},
      {"ReadImage", &plain, [&] { return ReadImage<ImageTypeFloat3D>(file); }},
      // ITK's own NIfTI reader (zlib) on the same file, for comparison: no check, no re-orientation.
      {"ITK's NIfTI reader alone", &itkOnly,
       [&] {
         auto reader = itk::ImageFileReader<ImageTypeFloat3D>::New();
         reader->SetImageIO(itk::NiftiImageIO::New());
         reader->SetFileName(file);
         reader->Update();
         return ImageTypeFloat3D::Pointer(reader->GetOutput());
       }},
  };
  bool readable = true;
  for (int run = 0; run < runs; ++run) {
    for (std::size_t k = 0; k < ways.size(); ++k) {
      const Way& way = ways[(k + static_cast<std::size_t>(run)) % ways.size()];
      const auto start = std::chrono::steady_clock::now();
      g_counting = way.times->empty() ? way.name : nullptr;
      const ImageTypeFloat3D::Pointer image = way.read();
      g_counting = nullptr;
      way.times->push_back(seconds(start));
      readable = readable && image;
    }
    if (!readable) {
      std::cerr << "the volume could not be read\n";
      return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(decompress.c_str());
    floors.push_back(seconds(start));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::cerr << "gzip failed\n";
      return 1;
    }
  }
  using benchsupport::median;
  std::printf("%.3f %.3f %.3f %.3f %.3f\n", median(oriented) * 1000, median(plain) * 1000, median(loads) * 1000,
              median(itkOnly) * 1000, median(floors) * 1000);
  for (const auto& [path, count] : opens()) {
    std::printf("open %d %s\n", count, path.c_str());
  }
  return 0;
}

struct Measured {
  double oriented = 0, plain = 0, load = 0, itkOnly = 0, floor = 0;
  std::vector<std::string> opens;
};

// Runs this program as a measuring child on `cpus` (the child's processors are those of the thread that
// starts it).
bool measureOn(const cpu_set_t& cpus, const std::string& file, int runs, Measured& result) {
  cpu_set_t mine;
  sched_getaffinity(0, sizeof mine, &mine);
  sched_setaffinity(0, sizeof cpus, &cpus);
  std::string out;
  const bool ran = benchsupport::runThisProgram({"--measure", file, std::to_string(runs)}, out);
  sched_setaffinity(0, sizeof mine, &mine);
  if (!ran || std::sscanf(out.c_str(), "%lf %lf %lf %lf %lf", &result.oriented, &result.plain, &result.load,
                          &result.itkOnly, &result.floor) != 5) {
    return false;
  }
  std::size_t at = 0;
  while ((at = out.find("open ", at)) != std::string::npos) {
    const std::size_t end = out.find('\n', at);
    result.opens.push_back(out.substr(at + 5, end - at - 5));
    at = end;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--measure") {
    return measure(argv[2], std::max(1, std::atoi(argv[3])));
  }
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

  cpu_set_t all, one;
  sched_getaffinity(0, sizeof all, &all);
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  Measured onOne, onAll;
  const bool measured = measureOn(one, file, runs, onOne) && measureOn(all, file, runs, onAll);
  std::remove(file.c_str());
  std::remove(folder.c_str());
  if (!measured) {
    std::cerr << "a measuring run failed\n";
    return 1;
  }

  std::printf("volume: 240x240x155 int16 .nii.gz, %d runs each, medians in ms\n", runs);
  std::printf("%-10s %12s %12s %12s %12s %12s %10s %10s\n", "processors", "orient-fix", "plain read", "viewer load",
              "ITK alone", "gzip -dc", "ratio", "goal");
  const auto row = [](const char* name, const Measured& m, double goal) {
    const double ratio = m.oriented / m.floor;
    std::printf("%-10s %12.1f %12.1f %12.1f %12.1f %12.1f %10.2f %7.1f %s\n", name, m.oriented, m.plain, m.load,
                m.itkOnly, m.floor, ratio, goal, ratio <= goal ? "met" : "not met");
  };
  row("one", onOne, 0.7);
  row(("all (" + std::to_string(CPU_COUNT(&all)) + ")").c_str(), onAll, 0.6);
  std::printf("ratio: ReadImageWithOrientFix<ImageTypeFloat3D> against gzip -dc of the same file\n");
  std::printf("files opened (times, by what, path):\n");
  for (const std::string& line : onOne.opens) {
    std::printf("  %s\n", line.c_str());
  }
  return 0;
}
