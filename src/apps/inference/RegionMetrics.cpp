#include "RegionMetrics.h"

#include <itkImageFileWriter.h>
#include <itkNiftiImageIO.h>
#include <itkImageRegionConstIterator.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <set>
#include <unordered_set>

#include "ClassificationStatistics.h"
#include "FileUtils.h"
#include "PathUtils.h"
#include "ShellQuote.h"
#include "SystemUtils.h"

namespace halvo {

namespace {

using Mask = ImageTypeUInt3D;

// Regions in the order of the result map; a label value's bit set names the regions it lies in.
const char* const kRegionNames[] = {"ED", "ET", "NET", "TC", "WT"};
enum RegionBit : unsigned { kED = 1, kET = 2, kNET = 4, kTC = 8, kWT = 16 };
constexpr unsigned kRegionBits[] = {kED, kET, kNET, kTC, kWT};

// 1 is NET, 2 is ED, 4 is ET; every other value lies in no region and counts like background.
unsigned regionsOf(unsigned int value) {
  switch (value) {
    case 1:
      return kNET | kTC | kWT;
    case 2:
      return kED | kWT;
    case 4:
      return kET | kTC | kWT;
    default:
      return 0;
  }
}

struct RegionCounts {
  std::uint64_t truePositive = 0;   // in both masks
  std::uint64_t falseNegative = 0;  // in the truth mask only
  std::uint64_t falsePositive = 0;  // in the prediction mask only
  // Buffer coordinates of the box around the region's voxels in either map (low > high when it is empty).
  std::array<std::int64_t, 3> low{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                                  std::numeric_limits<std::int64_t>::max()};
  std::array<std::int64_t, 3> high{-1, -1, -1};
};

// The overlap counts and boxes of all five regions in one pass over the two label maps, instead of ten
// masks and a filter run per region: the same numbers at a fraction of the time and memory.
std::array<RegionCounts, 5> countRegions(const ImageTypeUInt3D* truth, const ImageTypeUInt3D* prediction) {
  std::array<RegionCounts, 5> counts;
  const unsigned int* t = truth->GetBufferPointer();
  const unsigned int* p = prediction->GetBufferPointer();
  const auto size = truth->GetBufferedRegion().GetSize();
  const std::int64_t nx = size[0], ny = size[1], nz = size[2];
  std::size_t i = 0;
  for (std::int64_t z = 0; z < nz; ++z) {
    for (std::int64_t y = 0; y < ny; ++y) {
      for (std::int64_t x = 0; x < nx; ++x, ++i) {
        if ((t[i] | p[i]) == 0)
          continue;
        const unsigned inTruth = regionsOf(t[i]), inPrediction = regionsOf(p[i]);
        for (std::size_t r = 0; r < counts.size(); ++r) {
          const bool a = inTruth & kRegionBits[r], b = inPrediction & kRegionBits[r];
          RegionCounts& c = counts[r];
          c.truePositive += a && b;
          c.falseNegative += a && !b;
          c.falsePositive += !a && b;
          if (a || b) {
            const std::int64_t at[3] = {x, y, z};
            for (int d = 0; d < 3; ++d) {
              c.low[d] = std::min(c.low[d], at[d]);
              c.high[d] = std::max(c.high[d], at[d]);
            }
          }
        }
      }
    }
  }
  return counts;
}

// The checks ITK's two-input filters make: one size, and origin, spacing and direction within ITK's
// default tolerances.
void requireSameGrid(const ImageTypeUInt3D* truth, const ImageTypeUInt3D* prediction) {
  const char* problem = nullptr;
  if (truth->GetBufferedRegion().GetSize() != prediction->GetBufferedRegion().GetSize())
    problem = "The truth and prediction label maps differ in size.";
  const double tolerance = 1e-6;
  for (unsigned d = 0; d < 3 && !problem; ++d) {
    const double spacing = truth->GetSpacing()[d];
    if (std::abs(spacing - prediction->GetSpacing()[d]) > tolerance * spacing ||
        std::abs(truth->GetOrigin()[d] - prediction->GetOrigin()[d]) > tolerance * spacing)
      problem = "The truth and prediction label maps differ in spacing or origin.";
    for (unsigned e = 0; e < 3 && !problem; ++e) {
      if (std::abs(truth->GetDirection()[d][e] - prediction->GetDirection()[d][e]) > tolerance)
        problem = "The truth and prediction label maps differ in direction.";
    }
  }
  if (problem) {
    itk::ExceptionObject error(__FILE__, __LINE__, problem, ITK_LOCATION);
    throw error;
  }
}

// The label-overlap measures as ITK's LabelOverlapMeasuresImageFilter gives them for two masks, the
// truth as source: a zero denominator gives the largest double.
void overlapMeasures(const RegionCounts& c, MetricValues& metrics) {
  const double max = std::numeric_limits<double>::max();
  const double tp = static_cast<double>(c.truePositive);
  const double source = static_cast<double>(c.truePositive + c.falseNegative);
  const double target = static_cast<double>(c.truePositive + c.falsePositive);
  const double united = static_cast<double>(c.truePositive + c.falseNegative + c.falsePositive);
  metrics["Overlap"] = target == 0.0 ? max : tp / target;
  const double jaccard = united == 0.0 ? max : tp / united;
  metrics["Jaccard"] = jaccard;
  const double dice = 2.0 * jaccard / (1.0 + jaccard);  // infinite for two empty masks
  metrics["Dice"] = std::isinf(dice) ? 1.0 : dice;
  metrics["VolumeSimilarity"] = source + target == 0.0 ? max : 2.0 * (source - target) / (source + target);
  metrics["FalseNegativeError"] = target == 0.0 ? max : static_cast<double>(c.falsePositive) / target;
  metrics["FalsePositiveError"] = source == 0.0 ? max : static_cast<double>(c.falseNegative) / source;
}

// The four ratios of the toolkit's classificationMetrics, in its single precision and operation order.
void binaryAgreement(const RegionCounts& c, std::uint64_t voxels, MetricValues& metrics) {
  const float tp = static_cast<float>(c.truePositive), fn = static_cast<float>(c.falseNegative),
              fp = static_cast<float>(c.falsePositive);
  const float tn = static_cast<float>(voxels - c.truePositive - c.falseNegative - c.falsePositive);
  metrics["Accuracy"] = static_cast<double>((tp + tn) / (tp + tn + fp + fn));
  metrics["Precision"] = static_cast<double>(tp / (tp + fp));
  metrics["Sensitivity"] = static_cast<double>(tp / (tp + fn));
  metrics["Specificity"] = static_cast<double>(tn / (tn + fp));
}

// The part of the grid a region's masks are written on, in buffer coordinates: the box around the region
// in both maps with one voxel of background around it, clamped to the image. A surface voxel is a region
// voxel with a background face neighbour or on the image border; in the crop every region voxel keeps
// each neighbour it has in the image, so the same voxels are surface, and the distances (spacing times
// voxel steps) are the same on any grid holding both masks.
Mask::RegionType regionCrop(const RegionCounts& c, const Mask::SizeType& size) {
  Mask::RegionType crop;
  for (unsigned d = 0; d < 3; ++d) {
    const std::int64_t last = static_cast<std::int64_t>(size[d]) - 1;
    const std::int64_t low = std::max<std::int64_t>(0, c.low[d] - 1), high = std::min(last, c.high[d] + 1);
    crop.SetIndex(d, low);
    crop.SetSize(d, static_cast<itk::SizeValueType>(high - low + 1));
  }
  return crop;
}

// A mask of the region (1 where the voxel's label lies in it, 0 elsewhere) on the crop of the label map's
// grid: the label map's spacing and direction, the world position of the crop's first voxel as origin.
Mask::Pointer cropRegionMask(const ImageTypeUInt3D* labels, const Mask::RegionType& crop, unsigned regionBit) {
  const auto buffered = labels->GetBufferedRegion();
  auto mask = Mask::New();
  Mask::RegionType own;
  own.SetSize(crop.GetSize());
  mask->SetRegions(own);
  mask->SetSpacing(labels->GetSpacing());
  mask->SetDirection(labels->GetDirection());
  Mask::IndexType first;
  for (unsigned d = 0; d < 3; ++d)
    first[d] = buffered.GetIndex()[d] + crop.GetIndex()[d];
  Mask::PointType origin;
  labels->TransformIndexToPhysicalPoint(first, origin);
  mask->SetOrigin(origin);
  mask->Allocate();
  const std::size_t sy = buffered.GetSize()[0], sz = sy * buffered.GetSize()[1];
  const std::size_t x0 = static_cast<std::size_t>(crop.GetIndex()[0]),
                    y0 = static_cast<std::size_t>(crop.GetIndex()[1]),
                    z0 = static_cast<std::size_t>(crop.GetIndex()[2]);
  const std::size_t nx = crop.GetSize()[0], ny = crop.GetSize()[1], nz = crop.GetSize()[2];
  unsigned int* out = mask->GetBufferPointer();
  for (std::size_t z = 0; z < nz; ++z) {
    for (std::size_t y = 0; y < ny; ++y) {
      const unsigned int* row = labels->GetBufferPointer() + (z0 + z) * sz + (y0 + y) * sy + x0;
      for (std::size_t x = 0; x < nx; ++x)
        *out++ = (regionsOf(row[x]) & regionBit) ? 1 : 0;
    }
  }
  return mask;
}

// Empty when the mask was written, else the library's reason.
std::string writeMask(const Mask::Pointer& mask, const std::string& path) {
  auto writer = itk::ImageFileWriter<Mask>::New();
  writer->SetInput(mask);
  writer->SetFileName(path);
  writer->SetImageIO(itk::NiftiImageIO::New());  // no factory lookup
  // Thrown away right after the run: no compression at all, the fastest to write and to read back (most of
  // a step's time was deflating and inflating 36 MB per mask).
  writer->SetUseCompression(false);
  try {
    writer->Update();
  } catch (const itk::ExceptionObject& error) {
    return "the mask '" + path + "' could not be written: " + error.GetDescription();
  }
  return "";
}

std::string describeFailedRun(int status) {
  if (status == -1)
    return "the program could not be started";
  if (WIFSIGNALED(status))
    return "the program was ended by signal " + std::to_string(WTERMSIG(status));
  return "the program ended with status " + std::to_string(WEXITSTATUS(status));
}

struct HausdorffRun {
  double distance = 0.0;
  std::string error;  // why no distance was measured; empty when one was
};

// Runs Hausdorff95 on the two masks. Only a finite number printed by a run that ended with status 0 is a
// distance; anything else is an error with its reason, never a distance.
HausdorffRun runHausdorff(const std::string& program, const Mask::Pointer& truthMask,
                          const Mask::Pointer& predictionMask) {
  HausdorffRun run;
  const std::string folder = norvid::createTemporaryDirectory();
  if (!norvid::directoryExists(folder)) {
    run.error = "no temporary folder could be made at '" + folder + "'";
    return run;
  }
  const std::string truthFile = folder + "mask_1.nii";
  const std::string predictionFile = folder + "mask_2.nii";
  // One after the other: uncompressed writes take milliseconds, and two writers started at once could
  // make ITK's unlocked first-use set-up on two threads.
  run.error = writeMask(truthMask, truthFile);
  if (run.error.empty())
    run.error = writeMask(predictionMask, predictionFile);

  if (run.error.empty()) {
    const std::string command = norvid::shellQuote(program) + " -gt " + norvid::shellQuote(truthFile) + " -m " +
                                norvid::shellQuote(predictionFile);
    std::string output;
    const int status = norvid::runCommandForOutput(command, output);
    // An interrupt ends the program here: the masks go first.
    if (norvid::receivedInterrupt() != 0 || norvid::interruptOfStatus(status) != 0)
      norvid::deleteDir(folder);
    norvid::stopIfInterrupted(status);
    char* end = nullptr;
    const double parsed = std::strtod(output.c_str(), &end);
    if (status != 0)
      run.error = describeFailedRun(status);
    else if (end == output.c_str() || !std::isfinite(parsed))
      run.error = "the program printed no distance ('" + output.substr(0, output.find('\n')) + "')";
    else
      run.distance = parsed;
  }
  norvid::deleteDir(folder);
  return run;
}

}  // namespace

std::string findHausdorffProgram() {
  const std::string folder = norvid::getExecutablePath();
  for (const std::string& candidate : {folder + "/Hausdorff95", folder + "../hausdorff95/Hausdorff95"}) {
    if (norvid::fileExists(candidate))
      return candidate;
  }
  return "";
}

std::vector<unsigned int> getDistinctValues(const ImageTypeUInt3D::Pointer& image, bool ascending) {
  std::vector<unsigned int> values;
  std::unordered_set<unsigned int> seen;
  const auto region = image->GetBufferedRegion();
  const unsigned int* data = image->GetBufferPointer();
  const std::size_t n = region.GetNumberOfPixels();
  bool havePrevious = false;
  unsigned int previous = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned int v = data[i];
    if (havePrevious && v == previous)  // label maps come in long runs of one value
      continue;
    havePrevious = true;
    previous = v;
    if (seen.insert(v).second)
      values.push_back(v);
  }
  if (ascending)
    std::sort(values.begin(), values.end());
  return values;
}

ImageTypeUInt3D::Pointer createImageLike(const ImageTypeUInt3D::Pointer& reference) {
  auto image = ImageTypeUInt3D::New();
  image->SetLargestPossibleRegion(reference->GetLargestPossibleRegion());
  image->SetRequestedRegion(reference->GetRequestedRegion());
  image->SetBufferedRegion(reference->GetBufferedRegion());
  image->SetSpacing(reference->GetSpacing());
  image->SetOrigin(reference->GetOrigin());
  image->SetDirection(reference->GetDirection());
  image->Allocate(true);
  return image;
}

std::map<unsigned int, ImageTypeUInt3D::Pointer> getUniqueLabelValues(const ImageTypeUInt3D::Pointer& labelMap,
                                                                      const std::vector<unsigned int>& values) {
  const std::set<unsigned int> wanted(values.begin(), values.end());
  std::map<unsigned int, ImageTypeUInt3D::Pointer> masks;
  const unsigned int* data = labelMap->GetBufferPointer();
  const std::size_t n = labelMap->GetBufferedRegion().GetNumberOfPixels();
  unsigned int previous = 0;
  unsigned int* target = nullptr;  // mask buffer of `previous`, or null when it gets no mask
  bool havePrevious = false;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned int v = data[i];
    if (!havePrevious || v != previous) {
      havePrevious = true;
      previous = v;
      target = nullptr;
      if (wanted.empty() || wanted.count(v)) {
        auto found = masks.find(v);
        if (found == masks.end())
          found = masks.emplace(v, createImageLike(labelMap)).first;
        target = found->second->GetBufferPointer();
      }
    }
    if (target)
      target[i] = 1;
  }
  return masks;
}

std::map<std::string, float> computeBinaryAgreement(const ImageTypeUInt3D::Pointer& truthMask,
                                                    const ImageTypeUInt3D::Pointer& predictionMask) {
  if (truthMask->GetLargestPossibleRegion().GetSize() != predictionMask->GetLargestPossibleRegion().GetSize()) {
    itk::ExceptionObject error(__FILE__, __LINE__, "The truth and prediction masks differ in size.", ITK_LOCATION);
    throw error;
  }
  std::vector<float> real, predicted;
  const auto region = truthMask->GetBufferedRegion();
  real.reserve(region.GetNumberOfPixels());
  predicted.reserve(region.GetNumberOfPixels());
  itk::ImageRegionConstIterator<ImageTypeUInt3D> t(truthMask, region);
  itk::ImageRegionConstIterator<ImageTypeUInt3D> p(predictionMask, region);
  for (; !t.IsAtEnd(); ++t, ++p) {
    real.push_back(static_cast<float>(t.Get()));
    predicted.push_back(static_cast<float>(p.Get()));
  }
  std::map<std::string, float> all = norvid::classificationMetrics(real, predicted);
  std::map<std::string, float> result;
  for (const char* key : {"Sensitivity", "Specificity", "Accuracy", "Precision"})
    result[key] = all[key];
  return result;
}

RegionMetrics computeRegionMetrics(const ImageTypeUInt3D::Pointer& truth, const ImageTypeUInt3D::Pointer& prediction) {
  return computeRegionMetrics(truth, prediction, true);
}

RegionMetrics computeRegionMetrics(const ImageTypeUInt3D::Pointer& truth, const ImageTypeUInt3D::Pointer& prediction,
                                   bool withHausdorff, RegionErrors* hausdorffErrors) {
  requireSameGrid(truth, prediction);
  const std::array<RegionCounts, 5> counts = countRegions(truth, prediction);
  const auto size = truth->GetLargestPossibleRegion().GetSize();
  const std::uint64_t voxels = truth->GetBufferedRegion().GetNumberOfPixels();
  const double diagonal = std::sqrt(static_cast<double>(size[0]) * size[0] + static_cast<double>(size[1]) * size[1] +
                                    static_cast<double>(size[2]) * size[2]);

  RegionMetrics result;
  for (std::size_t r = 0; r < counts.size(); ++r) {
    const char* region = kRegionNames[r];
    const RegionCounts& c = counts[r];
    const bool truthEmpty = c.truePositive + c.falseNegative == 0;
    const bool predictionEmpty = c.truePositive + c.falsePositive == 0;
    MetricValues& metrics = result[region];
    overlapMeasures(c, metrics);
    binaryAgreement(c, voxels, metrics);
    if (truthEmpty && predictionEmpty) {
      metrics["Sensitivity"] = 1.0;
      metrics["Specificity"] = 1.0;
    }
    if (std::isnan(metrics["Sensitivity"]))
      metrics["Sensitivity"] = 0.0;

    if (!withHausdorff)
      continue;
    const std::string program = findHausdorffProgram();
    if (program.empty()) {
      std::cerr << "Could not find Hausdorff95 executable, so not computing this metric.\n";
      continue;
    }
    // The diagonal stands for "no surface to measure against" when exactly one side is empty.
    if (truthEmpty || predictionEmpty) {
      metrics["Hausdorff95"] = truthEmpty && predictionEmpty ? 0.0 : diagonal;
      continue;
    }
    const Mask::RegionType crop = regionCrop(c, truth->GetBufferedRegion().GetSize());
    const HausdorffRun run = runHausdorff(program, cropRegionMask(truth, crop, kRegionBits[r]),
                                          cropRegionMask(prediction, crop, kRegionBits[r]));
    if (run.error.empty()) {
      metrics["Hausdorff95"] = run.distance;
    } else if (hausdorffErrors) {
      (*hausdorffErrors)[region] = run.error;
    } else {
      std::cerr << "Hausdorff95 gave no distance for region '" << region << "': " << run.error << ".\n";
    }
  }
  return result;
}

}  // namespace halvo
