/*
 * Builds a tumour label map from intensities: FLAIR decides which voxels are tumour, and T1-Gd
 * splits those into three labels. The images are read first, and the first readable one becomes
 * the reference that gives the output its grid. Both modalities are then flattened into value
 * lists, from which the thresholds are derived before each voxel is labelled. One list index has
 * to mean the same voxel in both lists and in the output, so an image of another size is replaced
 * by the reference. Unreadable images and failed writes are turned into return values, with the
 * final reason in `error`.
 */
#include "StandinLabelMap.h"

#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionConstIterator.h>
#include <itkImageRegionIterator.h>
#include <itkNiftiImageIOFactory.h>

#include <algorithm>
#include <cmath>

#include "StandinSupport.h"

namespace standin {

namespace {

using FloatImage = itk::Image<float, 3>;
using LabelImage = itk::Image<unsigned char, 3>;

// Null stands for both a missing file and one that ITK cannot decode; the caller treats either as
// an absent modality.
FloatImage::Pointer readFloat(const std::string& path) {
  if (!isReadableFile(path))
    return nullptr;
  auto reader = itk::ImageFileReader<FloatImage>::New();
  reader->SetFileName(path);
  try {
    reader->Update();
  } catch (const itk::ExceptionObject&) {
    return nullptr;
  }
  return reader->GetOutput();
}

// Value below which `fraction` of the values lie (nearest rank).
float percentile(std::vector<float> values, double fraction) {
  if (values.empty())
    return 0.0f;
  // The rank is cut down to a whole index: ten values and 0.85 give 0.85 * 9 = 7.65, so index 7,
  // the eighth smallest. nth_element reorders the list, which is why the function works on its own
  // copy.
  const auto rank = static_cast<std::size_t>(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank), values.end());
  return values[rank];
}

std::vector<float> valuesOf(const FloatImage* image) {
  std::vector<float> values;
  values.reserve(image->GetBufferedRegion().GetNumberOfPixels());
  itk::ImageRegionConstIterator<FloatImage> it(image, image->GetBufferedRegion());
  for (; !it.IsAtEnd(); ++it)
    values.push_back(it.Get());
  return values;
}

}  // namespace

void registerNiftiFormat() {
  // The initialiser of a local static runs once, so repeated calls do not register the factory
  // again.
  static const bool registered = [] {
    itk::NiftiImageIOFactory::RegisterOneFactory();
    return true;
  }();
  (void)registered;
}

bool writeTumourLabelMap(const std::vector<std::string>& images, const std::string& output, double tumourSigmas,
                         std::string& error) {
  registerNiftiFormat();
  // Each listed path is checked before any is read, so a bad T1 or T2 also ends the call although
  // only FLAIR and T1-Gd shape the labels.
  for (const std::string& path : images) {
    error = nonFiniteGeometryError(path);
    if (!error.empty())
      return false;
  }
  std::vector<FloatImage::Pointer> loaded;
  FloatImage::Pointer reference;
  for (const std::string& path : images) {
    // A failed read is stored as null to keep the positions: index 1 stays T1-Gd even when T1 is
    // unreadable.
    loaded.push_back(readFloat(path));
    if (!reference && loaded.back())
      reference = loaded.back();
  }
  if (!reference) {
    error = "none of the input images could be read";
    return false;
  }
  // The count is tested first, so `loaded[index]` is not touched when the list is short. Only the
  // sizes are compared, not spacing or origin.
  const auto pick = [&](std::size_t index) -> FloatImage::Pointer {
    if (images.size() < 4 || !loaded[index])
      return reference;
    if (loaded[index]->GetBufferedRegion().GetSize() != reference->GetBufferedRegion().GetSize())
      return reference;
    return loaded[index];
  };
  const FloatImage::Pointer t1gd = pick(1);
  const FloatImage::Pointer flair = pick(3);

  const std::vector<float> flairValues = valuesOf(flair);
  const std::vector<float> t1gdValues = valuesOf(t1gd);
  std::vector<float> brain;
  for (float v : flairValues) {
    if (v > 0.0f)
      brain.push_back(v);
  }
  // An image without positive values would otherwise leave nothing to average and divide by zero.
  if (brain.empty())
    brain = flairValues;
  double sum = 0.0, sumOfSquares = 0.0;
  for (float v : brain) {
    sum += v;
    sumOfSquares += static_cast<double>(v) * v;
  }
  const double mean = sum / static_cast<double>(brain.size());
  // Rounding can push the variance of a nearly uniform image slightly below zero, and its square
  // root would be NaN.
  const double deviation = std::sqrt(std::max(0.0, sumOfSquares / static_cast<double>(brain.size()) - mean * mean));
  float tumourThreshold = static_cast<float>(mean + tumourSigmas * deviation);
  // With FLAIR values 1 to 10 and 2 sigmas the threshold is 5.5 + 2 * 2.87 = 11.24, which no voxel
  // reaches. The percentile then gives 8, and the voxels with 9 and 10 become the tumour.
  if (std::none_of(brain.begin(), brain.end(), [&](float v) { return v > tumourThreshold; })) {
    tumourThreshold = percentile(brain, 0.85);
  }

  std::vector<float> tumourT1gd;
  for (std::size_t i = 0; i < flairValues.size(); ++i) {
    if (flairValues[i] > tumourThreshold)
      tumourT1gd.push_back(t1gdValues[i]);
  }
  // For tumour T1-Gd values 1 to 10 the thresholds are 3 and 7: 1 to 3 get label 1, 4 to 7 label 2
  // and 8 to 10 label 4. When all values are equal nothing is above the bright threshold, and the
  // whole tumour gets label 1.
  const float darkThreshold = percentile(tumourT1gd, 0.3);
  const float brightThreshold = percentile(tumourT1gd, 0.7);

  auto labels = LabelImage::New();
  labels->SetRegions(reference->GetLargestPossibleRegion());
  labels->SetSpacing(reference->GetSpacing());
  labels->SetOrigin(reference->GetOrigin());
  labels->SetDirection(reference->GetDirection());
  labels->Allocate();
  itk::ImageRegionIterator<LabelImage> out(labels, labels->GetLargestPossibleRegion());
  for (std::size_t i = 0; !out.IsAtEnd(); ++out, ++i) {
    unsigned char label = 0;
    if (flairValues[i] > tumourThreshold) {
      if (t1gdValues[i] > brightThreshold)
        label = 4;
      else if (t1gdValues[i] <= darkThreshold)
        label = 1;
      else
        label = 2;
    }
    out.Set(label);
  }

  if (!makeParentFolders(output)) {
    error = "cannot create the folder of '" + output + "'";
    return false;
  }
  auto writer = itk::ImageFileWriter<LabelImage>::New();
  writer->SetFileName(output);
  writer->SetInput(labels);
  writer->UseCompressionOn();
  try {
    writer->Update();
  } catch (const itk::ExceptionObject& e) {
    error = e.GetDescription();
    return false;
  }
  return true;
}

}  // namespace standin
