#include "RegionMetrics.h"

#include <itkAddImageFilter.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionConstIterator.h>
#include <itkLabelOverlapMeasuresImageFilter.h>
#include <itkStatisticsImageFilter.h>

#include <sys/wait.h>

#include <algorithm>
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

namespace halvo {

namespace {

using Mask = ImageTypeUInt3D;

const std::vector<std::pair<unsigned int, std::string>> kLabels = {{1, "NET"}, {2, "ED"}, {4, "ET"}};

double notANumber() {
  return std::numeric_limits<double>::quiet_NaN();
}

Mask::Pointer sum(const Mask::Pointer& first, const Mask::Pointer& second) {
  auto add = itk::AddImageFilter<Mask, Mask, Mask>::New();
  add->SetInput1(first);
  add->SetInput2(second);
  add->Update();
  Mask::Pointer result = add->GetOutput();
  result->DisconnectPipeline();
  return result;
}

// The five region masks of one label map. Masks are made only for the labels that enter a region, so an
// intensity image passed by mistake costs three masks, not one per distinct value.
std::map<std::string, Mask::Pointer> regionMasks(const Mask::Pointer& labelMap) {
  std::vector<unsigned int> wanted;
  for (const auto& label : kLabels)
    wanted.push_back(label.first);
  std::map<unsigned int, Mask::Pointer> byValue = getUniqueLabelValues(labelMap, wanted);
  std::map<std::string, Mask::Pointer> masks;
  for (const auto& [value, name] : kLabels) {
    const auto found = byValue.find(value);
    masks[name] = found != byValue.end() ? found->second : createImageLike(labelMap);
  }
  masks["TC"] = sum(masks["NET"], masks["ET"]);
  masks["WT"] = sum(masks["ED"], masks["TC"]);
  return masks;
}

bool isEmpty(const Mask::Pointer& mask) {
  auto statistics = itk::StatisticsImageFilter<Mask>::New();
  statistics->SetInput(mask);
  statistics->Update();
  return statistics->GetMaximum() == 0;
}

void writeMask(const Mask::Pointer& mask, const std::string& path) {
  auto writer = itk::ImageFileWriter<Mask>::New();
  writer->SetInput(mask);
  writer->SetFileName(path);
  writer->SetUseCompression(true);
  writer->SetCompressionLevel(1);  // thrown away right after the run: speed over size
  try {
    writer->Update();
  } catch (const itk::ExceptionObject& error) {
    std::cerr << "Error occurred while trying to write the image '" << path << "': " << error.GetDescription() << "\n";
  }
}

// Runs Hausdorff95 on the two masks. Anything but a number printed by a run that ended with status 0 is
// not a number: an error must never read as a perfect distance of 0.
double runHausdorff(const std::string& program, const Mask::Pointer& truthMask, const Mask::Pointer& predictionMask,
                    const std::string& region) {
  const std::string folder = norvid::createTemporaryDirectory();
  const std::string truthFile = folder + "mask_1.nii.gz";
  const std::string predictionFile = folder + "mask_2.nii.gz";
  writeMask(truthMask, truthFile);
  writeMask(predictionMask, predictionFile);

  const std::string command = norvid::shellQuote(program) + " -gt " + norvid::shellQuote(truthFile) + " -m " +
                              norvid::shellQuote(predictionFile);
  double value = notANumber();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    std::cerr << "Couldn't start command.\n";
  } else {
    std::string output;
    char buffer[128];
    std::size_t count;
    while ((count = std::fread(buffer, 1, 127, pipe)) > 0)
      output.append(buffer, count);
    const int status = pclose(pipe);
    const bool succeeded = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    char* end = nullptr;
    const double parsed = std::strtod(output.c_str(), &end);
    if (succeeded && end != output.c_str())
      value = parsed;
    else
      std::cerr << "Hausdorff95 gave no distance for region '" << region << "'.\n";
  }
  if (norvid::directoryExists(folder))
    norvid::deleteDir(folder);
  return value;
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
                                   bool withHausdorff) {
  std::map<std::string, Mask::Pointer> truthMasks = regionMasks(truth);
  std::map<std::string, Mask::Pointer> predictionMasks = regionMasks(prediction);
  const auto size = truth->GetLargestPossibleRegion().GetSize();
  const double diagonal = std::sqrt(static_cast<double>(size[0]) * size[0] + static_cast<double>(size[1]) * size[1] +
                                    static_cast<double>(size[2]) * size[2]);

  RegionMetrics result;
  for (const char* region : {"ED", "ET", "NET", "TC", "WT"}) {
    Mask::Pointer truthMask = truthMasks[region];
    Mask::Pointer predictionMask = predictionMasks[region];
    const bool truthEmpty = isEmpty(truthMask);
    const bool predictionEmpty = isEmpty(predictionMask);
    MetricValues& metrics = result[region];

    auto overlap = itk::LabelOverlapMeasuresImageFilter<Mask>::New();
    overlap->SetSourceImage(truthMask);
    overlap->SetTargetImage(predictionMask);
    overlap->Update();
    metrics["Overlap"] = overlap->GetTotalOverlap();
    metrics["Jaccard"] = overlap->GetUnionOverlap();
    const double dice = overlap->GetMeanOverlap();
    metrics["Dice"] = std::isinf(dice) ? 1.0 : dice;
    metrics["VolumeSimilarity"] = overlap->GetVolumeSimilarity();
    metrics["FalseNegativeError"] = overlap->GetFalseNegativeError();
    metrics["FalsePositiveError"] = overlap->GetFalsePositiveError();

    for (const auto& [name, value] : computeBinaryAgreement(truthMask, predictionMask))
      metrics[name] = static_cast<double>(value);
    if (truthEmpty && predictionEmpty) {
      metrics["Sensitivity"] = 1.0;
      metrics["Specificity"] = 1.0;
    }
    if (std::isnan(metrics["Sensitivity"]))
      metrics["Sensitivity"] = 0.0;

    if (withHausdorff) {
      const std::string program = findHausdorffProgram();
      if (program.empty()) {
        std::cerr << "Could not find Hausdorff95 executable, so not computing this metric.\n";
      } else {
        double distance = notANumber();
        if (!truthEmpty && !predictionEmpty)
          distance = runHausdorff(program, truthMask, predictionMask, region);
        if (!std::isfinite(distance))
          distance = truthEmpty && predictionEmpty ? 0.0 : diagonal;
        metrics["Hausdorff95"] = distance;
      }
    }
    // The masks of a region are released with its iteration.
    truthMasks.erase(region);
    predictionMasks.erase(region);
  }
  return result;
}

}  // namespace halvo
