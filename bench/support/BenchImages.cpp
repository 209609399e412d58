/*
 * Fills the benchmark volume by a fixed arithmetic rule, so repeated runs time the same data, and
 * takes medians from a sorted copy.
 */
#include "BenchImages.h"

#include <algorithm>

namespace benchsupport {

ImageTypeFloat3D::Pointer brainSizedImage() {
  auto image = ImageTypeFloat3D::New();
  ImageTypeFloat3D::RegionType region;
  region.SetSize({{240, 240, 155}});
  image->SetRegions(region);
  image->Allocate();
  float* p = image->GetBufferPointer();
  const size_t n = region.GetNumberOfPixels();
  for (size_t i = 0; i < n; ++i)
    p[i] = static_cast<float>((i * 2654435761u) % 1000);
  return image;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // Four values give index 2, the third smallest.
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace benchsupport
