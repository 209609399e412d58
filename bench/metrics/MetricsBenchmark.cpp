// Region metrics and Hausdorff95 beside plastimatch on a generated 240x240x155 label map pair.
// Prints medians and ratios; checks nothing. plastimatch (Debian package) is used where it is installed.
// Without it, one "plastimatch dice --hausdorff" run is stood in for by quillon_metrics_reference, built
// beside this program: a program started like plastimatch that does the least work such a run does on the
// same two files (see its source).
//
// The goal of the training round's metric step: the whole computeRegionMetrics with its five Hausdorff
// steps at most 1.0 times one plastimatch dice --hausdorff run over the same label maps.
//
//   quillon_metrics_bench [repetitions]   (default 5)
#include <itkImageFileWriter.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "FileUtils.h"
#include "ImageReading.h"
#include "PathUtils.h"
#include "RegionMetrics.h"
#include "ShellQuote.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Wall-clock seconds since an arbitrary start.
double wallSeconds() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Processor time of this process and of its waited-for children, user and system, in seconds. On a
// machine busy with other work the wall-clock times mostly measure waiting for a processor; this is the
// work itself (for threaded work the sum over its threads).
double processorSeconds() {
  double total = 0.0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    for (const timeval& t : {usage.ru_utime, usage.ru_stime})
      total += static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  }
  return total;
}

double seconds(const std::function<void()>& work, double (*clock)()) {
  const double start = clock();
  work();
  return clock() - start;
}

// Medians of two pieces of work timed in turns on `clock`, so that a change of machine load hits both alike.
std::pair<double, double> medianSecondsInTurns(int repetitions, const std::function<void()>& first,
                                               const std::function<void()>& second, double (*clock)() = wallSeconds) {
  std::vector<double> a, b;
  for (int i = 0; i < repetitions; ++i) {
    a.push_back(seconds(first, clock));
    b.push_back(seconds(second, clock));
  }
  return {median(a), median(b)};
}

double medianSeconds(int repetitions, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i)
    times.push_back(seconds(work, wallSeconds));
  return median(times);
}

// A tumour of ellipsoid shells: NET core, ET ring, ED around both; `shift` moves it and `scale` swells it.
ImageTypeUInt3D::Pointer makeLabelMap(double shift, double scale) {
  auto image = ImageTypeUInt3D::New();
  ImageTypeUInt3D::RegionType region;
  region.SetSize({240, 240, 155});
  image->SetRegions(region);
  image->Allocate(true);
  unsigned int* data = image->GetBufferPointer();
  std::size_t i = 0;
  for (int z = 0; z < 155; ++z) {
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 240; ++x, ++i) {
        const double dx = (x - 110 - shift) / (30.0 * scale), dy = (y - 125) / (24.0 * scale),
                     dz = (z - 70) / (20.0 * scale);
        const double r = std::sqrt(dx * dx + dy * dy + dz * dz) + 0.05 * std::sin(x * 0.3) * std::cos(y * 0.2);
        data[i] = r < 0.35 ? 1 : r < 0.6 ? 4 : r < 1.0 ? 2 : 0;
      }
    }
  }
  return image;
}

ImageTypeUInt3D::Pointer wholeTumour(const ImageTypeUInt3D::Pointer& labels) {
  auto mask = halvo::createImageLike(labels);
  const unsigned int* in = labels->GetBufferPointer();
  unsigned int* out = mask->GetBufferPointer();
  const std::size_t n = labels->GetBufferedRegion().GetNumberOfPixels();
  for (std::size_t i = 0; i < n; ++i)
    out[i] = in[i] == 1 || in[i] == 2 || in[i] == 4 ? 1 : 0;
  return mask;
}

void write(const ImageTypeUInt3D::Pointer& image, const std::string& path) {
  auto writer = itk::ImageFileWriter<ImageTypeUInt3D>::New();
  writer->SetInput(image);
  writer->SetFileName(path);
  writer->SetUseCompression(true);
  writer->Update();
}

// Runs the command with its output discarded; true when it ended with status 0.
bool runQuietly(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Timings on a busy machine say little: print the load beside them.
std::string readLoad() {
  std::ifstream in("/proc/loadavg");
  std::string line;
  std::getline(in, line);
  return line + "\n";
}

void printLine(const std::string& what, double seconds) {
  std::printf("  %-58s %8.3f s\n", what.c_str(), seconds);
}

void printRatio(const std::string& what, double ours, double theirs, double goal) {
  std::printf("  %-58s %8.3f   (goal <= %.2f: %s)\n", what.c_str(), ours / theirs, goal,
              ours / theirs <= goal ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string folder = norvid::createTemporaryDirectory();
  const std::string truthFile = folder + "truth.nii.gz", predictionFile = folder + "prediction.nii.gz";
  const std::string truthMaskFile = folder + "wt_truth.nii.gz", predictionMaskFile = folder + "wt_prediction.nii.gz";

  const auto truth = makeLabelMap(0.0, 1.0);
  const auto prediction = makeLabelMap(3.0, 1.08);
  write(truth, truthFile);
  write(prediction, predictionFile);
  write(wholeTumour(truth), truthMaskFile);
  write(wholeTumour(prediction), predictionMaskFile);

  const std::string hausdorff = halvo::findHausdorffProgram();
  const bool havePlastimatch = runQuietly("command -v plastimatch");
  using norvid::shellQuote;
  std::printf("Region metrics on 240x240x155 label maps, median of %d runs\n", repetitions);

  const std::string hausdorffCommand =
      shellQuote(hausdorff) + " -gt " + shellQuote(truthMaskFile) + " -m " + shellQuote(predictionMaskFile);
  const auto metricsOnly = [&] { halvo::computeRegionMetrics(truth, prediction, false); };
  const auto readAndMetrics = [&] {
    halvo::computeRegionMetrics(ReadImage<ImageTypeUInt3D>(truthFile), ReadImage<ImageTypeUInt3D>(predictionFile),
                                false);
  };
  const auto hausdorffProgram = [&] { runQuietly(hausdorffCommand); };
  const auto full = [&] { halvo::computeRegionMetrics(truth, prediction, true); };
  const auto dice = [&] { runQuietly("plastimatch dice " + shellQuote(truthFile) + " " + shellQuote(predictionFile)); };
  const auto diceHausdorff = [&] {
    runQuietly("plastimatch dice --hausdorff " + shellQuote(truthMaskFile) + " " + shellQuote(predictionMaskFile));
  };
  if (hausdorff.empty())
    std::printf("  Hausdorff95 not found beside this program: no Hausdorff lines\n");
  if (!havePlastimatch) {
    std::printf("  plastimatch not installed: its dice --hausdorff run is stood in for by quillon_metrics_reference\n");
    printLine("computeRegionMetrics, no Hausdorff step (images in memory)", medianSeconds(repetitions, metricsOnly));
    printLine("the same with reading both files", medianSeconds(repetitions, readAndMetrics));
    if (!hausdorff.empty()) {
      const std::string referenceCommand = shellQuote(norvid::getExecutablePath() + "quillon_metrics_reference") + " " +
                                           shellQuote(truthFile) + " " + shellQuote(predictionFile);
      if (!runQuietly(referenceCommand))
        std::printf("  quillon_metrics_reference did not run: the stand-in lines below mean nothing\n");
      const auto reference = [&] { runQuietly(referenceCommand); };
      printLine("Hausdorff95 on the WT mask files", medianSeconds(repetitions, hausdorffProgram));
      const auto [oursFull, theirsFull] = medianSecondsInTurns(repetitions, full, reference);
      printLine("computeRegionMetrics with its Hausdorff steps", oursFull);
      printLine("stand-in for plastimatch dice --hausdorff on the label maps", theirsFull);
      const auto [oursCpu, theirsCpu] = medianSecondsInTurns(repetitions, full, reference, processorSeconds);
      printLine("  processor time of computeRegionMetrics with its children", oursCpu);
      printLine("  processor time of the stand-in program (all its threads)", theirsCpu);
      std::printf("Ratio (ours / stand-in, timed in turns)\n");
      printRatio("whole computeRegionMetrics / plastimatch dice --hausdorff", oursFull, theirsFull, 1.0);
      std::printf("  %-58s %8.3f   (reported only)\n", "  the same in processor time", oursCpu / theirsCpu);
    }
  } else {
    const auto [ours, theirs] = medianSecondsInTurns(repetitions, metricsOnly, dice);
    const auto [oursRead, theirsRead] = medianSecondsInTurns(repetitions, readAndMetrics, dice);
    printLine("computeRegionMetrics, no Hausdorff step (images in memory)", ours);
    printLine("the same with reading both files", oursRead);
    printLine("plastimatch dice on the label-map files", theirs);
    double oursH = 0, theirsH = 0, oursFull = 0, theirsFull = 0;
    const auto diceHausdorffLabels = [&] {
      runQuietly("plastimatch dice --hausdorff " + shellQuote(truthFile) + " " + shellQuote(predictionFile));
    };
    if (!hausdorff.empty()) {
      std::tie(oursH, theirsH) = medianSecondsInTurns(repetitions, hausdorffProgram, diceHausdorff);
      std::tie(oursFull, theirsFull) = medianSecondsInTurns(repetitions, full, diceHausdorffLabels);
      printLine("Hausdorff95 on the WT mask files", oursH);
      printLine("plastimatch dice --hausdorff on the WT mask files", theirsH);
      printLine("computeRegionMetrics with its Hausdorff steps", oursFull);
      printLine("plastimatch dice --hausdorff on the label-map files", theirsFull);
    }
    std::printf("Ratios (ours / plastimatch, each pair timed in turns)\n");
    printRatio("computeRegionMetrics without Hausdorff / plastimatch dice", ours, theirs, 0.5);
    std::printf("  %-58s %8.3f   (reported only: two reads of .nii.gz)\n",
                "  with reading both files / plastimatch dice", oursRead / theirsRead);
    if (!hausdorff.empty()) {
      printRatio("Hausdorff95 / plastimatch dice --hausdorff", oursH, theirsH, 0.5);
      printRatio("whole computeRegionMetrics / plastimatch dice --hausdorff", oursFull, theirsFull, 1.0);
    }
  }
  std::printf("load average at the end: %s", readLoad().c_str());
  if (!std::getenv("QUILLON_BENCH_KEEP"))
    norvid::deleteDir(folder);
  else
    std::printf("files kept in %s\n", folder.c_str());
  return 0;
}
