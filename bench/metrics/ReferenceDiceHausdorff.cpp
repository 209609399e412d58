// quillon_metrics_reference <truth label map> <predicted label map>
//
// Stands in for one "plastimatch dice --hausdorff" run where plastimatch is not installed: a program of
// its own, started like plastimatch, doing the least work such a run does on the two files. It reads both
// label maps (NIfTI, the one format it registers), takes their non-zero voxels as masks, counts the Dice
// overlap, computes the full-grid distance map of each mask (ITK's threads, as plastimatch uses them) and
// reads the Hausdorff distances (maximum, mean, 95th percentile) of both directions from them. Prints
// the numbers and exits 0; exits 1 on a file it cannot read.
#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkNiftiImageIOFactory.h>
#include <itkSignedMaurerDistanceMapImageFilter.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <vector>

namespace {

using LabelImage = itk::Image<unsigned int, 3>;
using MaskImage = itk::Image<unsigned char, 3>;
using DistanceImage = itk::Image<float, 3>;

MaskImage::Pointer readMask(const char* path) {
  auto reader = itk::ImageFileReader<LabelImage>::New();
  reader->SetFileName(path);
  reader->Update();
  const LabelImage* labels = reader->GetOutput();
  auto mask = MaskImage::New();
  mask->CopyInformation(labels);
  mask->SetRegions(labels->GetLargestPossibleRegion());
  mask->Allocate();
  const unsigned int* in = labels->GetBufferPointer();
  unsigned char* out = mask->GetBufferPointer();
  for (std::size_t i = 0, n = labels->GetBufferedRegion().GetNumberOfPixels(); i < n; ++i)
    out[i] = in[i] != 0;
  return mask;
}

DistanceImage::Pointer distanceMap(const MaskImage* mask) {
  auto filter = itk::SignedMaurerDistanceMapImageFilter<MaskImage, DistanceImage>::New();
  filter->SetInput(mask);
  filter->SetUseImageSpacing(true);
  filter->SetSquaredDistance(false);
  filter->SetInsideIsPositive(false);
  filter->Update();
  return filter->GetOutput();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Usage: quillon_metrics_reference <truth label map> <predicted label map>\n";
    return 1;
  }
  itk::NiftiImageIOFactory::RegisterOneFactory();
  MaskImage::Pointer masks[2];
  try {
    for (int m = 0; m < 2; ++m)
      masks[m] = readMask(argv[1 + m]);
  } catch (const itk::ExceptionObject& error) {
    std::cerr << "quillon_metrics_reference: " << error.GetDescription() << "\n";
    return 1;
  }
  const std::size_t n = masks[0]->GetBufferedRegion().GetNumberOfPixels();
  if (masks[1]->GetBufferedRegion().GetNumberOfPixels() != n) {
    std::cerr << "quillon_metrics_reference: the two label maps differ in size\n";
    return 1;
  }
  std::size_t both = 0, sizes[2] = {0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char a = masks[0]->GetBufferPointer()[i], b = masks[1]->GetBufferPointer()[i];
    both += a & b;
    sizes[0] += a;
    sizes[1] += b;
  }
  std::printf("DICE: %f\n", 2.0 * static_cast<double>(both) / static_cast<double>(sizes[0] + sizes[1]));
  const DistanceImage::Pointer maps[2] = {distanceMap(masks[0]), distanceMap(masks[1])};
  for (int m = 0; m < 2; ++m) {
    // Distances of this mask's voxels to the other mask.
    const unsigned char* mask = masks[m]->GetBufferPointer();
    const float* distance = maps[1 - m]->GetBufferPointer();
    std::vector<float> distances;
    distances.reserve(sizes[m]);
    double sum = 0.0, maximum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (!mask[i])
        continue;
      const float d = std::max(0.0f, distance[i]);
      distances.push_back(d);
      sum += d;
      maximum = std::max(maximum, static_cast<double>(d));
    }
    if (distances.empty())
      continue;
    auto nth = distances.begin() + static_cast<std::ptrdiff_t>((distances.size() * 95) / 100);
    if (nth == distances.end())
      --nth;
    std::nth_element(distances.begin(), nth, distances.end());
    std::printf("%s: MAX %f AVG %f 95%% %f\n", m == 0 ? "TRUTH TO PREDICTION" : "PREDICTION TO TRUTH", maximum,
                sum / static_cast<double>(distances.size()), static_cast<double>(*nth));
  }
  return 0;
}
