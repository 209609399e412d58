#pragma once
// Synthetic head phantoms for the bias-correction tests and benchmarks: two tissues inside an
// ellipsoid on a dark background, a known smooth multiplicative field, additive Gaussian noise.

#include "itkImage.h"
#include "itkImageRegionConstIterator.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace phantom {

using FloatImage = itk::Image<float, 3>;
using LabelImage = itk::Image<unsigned char, 3>;

constexpr float kOuterTissue = 100.0f;
constexpr float kInnerTissue = 160.0f;

struct BiasPhantom {
  FloatImage::Pointer clean;     // tissue intensities without field or noise
  FloatImage::Pointer image;     // clean * field + noise
  FloatImage::Pointer logField;  // true log bias field
  LabelImage::Pointer tissue;    // 0 background, 1 outer tissue, 2 inner tissue
  float noiseSigma = 0;
};

inline FloatImage::Pointer newFloatImage(const FloatImage::SizeType& size, double spacing, float fill = 0) {
  auto image = FloatImage::New();
  FloatImage::RegionType region;
  region.SetSize(size);
  image->SetRegions(region);
  FloatImage::SpacingType s;
  s.Fill(spacing);
  image->SetSpacing(s);
  image->Allocate();
  image->FillBuffer(fill);
  return image;
}

// True log field over normalised coordinates in [-1, 1]: a tilt, a bowl and a gentle wave.
inline double trueLogField(double X, double Y, double Z, double strength) {
  return strength * (0.5 * X + 0.3 * (Y * Y - 0.35) + 0.2 * Z + 0.15 * std::sin(1.6 * X + 0.7 * Z));
}

inline BiasPhantom makeBiasPhantom(unsigned nx, unsigned ny, unsigned nz, double spacing = 1.0,
                                   double fieldStrength = 0.4, float noiseSigma = 3.0f, unsigned seed = 7) {
  BiasPhantom p;
  p.noiseSigma = noiseSigma;
  FloatImage::SizeType size = {{nx, ny, nz}};
  p.clean = newFloatImage(size, spacing);
  p.image = newFloatImage(size, spacing);
  p.logField = newFloatImage(size, spacing);
  p.tissue = LabelImage::New();
  p.tissue->CopyInformation(p.clean);
  p.tissue->SetRegions(p.clean->GetLargestPossibleRegion());
  p.tissue->Allocate();
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0.0f, noiseSigma);
  float* clean = p.clean->GetBufferPointer();
  float* img = p.image->GetBufferPointer();
  float* field = p.logField->GetBufferPointer();
  unsigned char* tissue = p.tissue->GetBufferPointer();
  std::size_t i = 0;
  for (unsigned z = 0; z < nz; ++z) {
    for (unsigned y = 0; y < ny; ++y) {
      for (unsigned x = 0; x < nx; ++x, ++i) {
        const double X = 2.0 * x / (nx - 1) - 1.0;
        const double Y = 2.0 * y / (ny - 1) - 1.0;
        const double Z = 2.0 * z / (nz - 1) - 1.0;
        const double r = std::sqrt(X * X / 0.72 + Y * Y / 0.8 + Z * Z / 0.7);
        unsigned char label = r < 0.5 ? 2 : (r < 0.95 ? 1 : 0);
        const float value = label == 2 ? kInnerTissue : (label == 1 ? kOuterTissue : 0.0f);
        const double l = trueLogField(X, Y, Z, fieldStrength);
        tissue[i] = label;
        clean[i] = value;
        field[i] = static_cast<float>(l);
        img[i] = static_cast<float>(value * std::exp(l)) + noise(rng);
        if (label == 0) {
          img[i] = std::abs(img[i]);  // magnitude images have no negative background
        }
      }
    }
  }
  return p;
}

// Coefficient of variation of `image` over the voxels of one tissue label.
inline double tissueCV(const FloatImage* image, const LabelImage* tissue, unsigned char label) {
  const float* v = image->GetBufferPointer();
  const unsigned char* t = tissue->GetBufferPointer();
  const std::size_t n = image->GetLargestPossibleRegion().GetNumberOfPixels();
  double sum = 0, sum2 = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (t[i] == label) {
      sum += v[i];
      sum2 += double(v[i]) * v[i];
      ++count;
    }
  }
  const double mean = sum / count;
  const double var = sum2 / count - mean * mean;
  return std::sqrt(std::max(var, 0.0)) / mean;
}

// Pearson correlation of two images over the voxels with a non-zero tissue label.
inline double foregroundCorrelation(const FloatImage* a, const FloatImage* b, const LabelImage* tissue) {
  const float* pa = a->GetBufferPointer();
  const float* pb = b->GetBufferPointer();
  const unsigned char* t = tissue->GetBufferPointer();
  const std::size_t n = a->GetLargestPossibleRegion().GetNumberOfPixels();
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (t[i] == 0) {
      continue;
    }
    sa += pa[i];
    sb += pb[i];
    saa += double(pa[i]) * pa[i];
    sbb += double(pb[i]) * pb[i];
    sab += double(pa[i]) * pb[i];
    ++count;
  }
  const double ma = sa / count, mb = sb / count;
  const double cov = sab / count - ma * mb;
  return cov / std::sqrt((saa / count - ma * ma) * (sbb / count - mb * mb));
}

// log(original / corrected): the log field a correction removed.
inline FloatImage::Pointer estimatedLogField(const FloatImage* original, const FloatImage* corrected) {
  auto out = newFloatImage(original->GetLargestPossibleRegion().GetSize(), original->GetSpacing()[0]);
  const std::size_t n = original->GetLargestPossibleRegion().GetNumberOfPixels();
  const float* o = original->GetBufferPointer();
  const float* c = corrected->GetBufferPointer();
  float* e = out->GetBufferPointer();
  for (std::size_t i = 0; i < n; ++i) {
    e[i] = (o[i] > 0 && c[i] > 0) ? std::log(o[i] / c[i]) : 0.0f;
  }
  return out;
}

}  // namespace phantom
