#include "SamplePhantom.h"

#include <itkImageRegionIterator.h>
#include <itkImageRegionIteratorWithIndex.h>

#include <algorithm>
#include <cmath>

namespace {

// Mean intensity of each tissue in T1, T1-Gd, T2 and FLAIR (arbitrary units, white matter of T1 = 1000).
// T1: fat and white matter bright, fluid dark. T1-Gd: the enhancing rim lights up. T2: fluid and oedema
// bright. FLAIR: like T2 with the fluid suppressed.
const double kContrast[9][4] = {
    {0, 0, 0, 0},            // background
    {900, 900, 600, 700},    // scalp
    {120, 120, 100, 90},     // skull
    {300, 310, 1800, 180},   // cerebrospinal fluid
    {650, 660, 950, 900},    // grey matter
    {1000, 1010, 600, 650},  // white matter
    {380, 400, 1600, 700},   // necrotic core
    {600, 620, 1400, 1600},  // oedema
    {800, 1700, 1100, 1200}  // enhancing rim
};

const double kPi = 3.14159265358979323846;

}  // namespace

SamplePhantom::Random::Random(std::uint64_t seed) : m_state(seed) {}

// splitmix64: small, fast and identical on every platform, so a seed means the same phantom everywhere.
std::uint64_t SamplePhantom::Random::next() {
  std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

double SamplePhantom::Random::uniform(double low, double high) {
  const double unit = static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);  // [0, 1)
  return low + (high - low) * unit;
}

// Box-Muller; the second value is thrown away to keep the sequence simple.
double SamplePhantom::Random::normal() {
  const double u1 = 1.0 - uniform(0.0, 1.0);  // (0, 1]
  const double u2 = uniform(0.0, 1.0);
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
}

SamplePhantom::SamplePhantom(std::uint64_t seed, unsigned int subjectIndex, const Size& size)
    : m_size(size), m_random(seed * 0x100000001B3ULL + subjectIndex + 1) {
  m_head = {m_random.uniform(0.74, 0.80), m_random.uniform(0.84, 0.90), m_random.uniform(0.80, 0.86)};
  const double side = m_random.uniform(0.0, 1.0) < 0.5 ? -1.0 : 1.0;
  m_tumourCentre = {side * m_random.uniform(0.20, 0.32), m_random.uniform(-0.30, 0.30), m_random.uniform(-0.15, 0.30)};
  m_necrosisRadius = m_random.uniform(0.04, 0.08);
  m_enhancingRadius = m_necrosisRadius + m_random.uniform(0.025, 0.04);
  m_oedemaRadius = m_enhancingRadius + m_random.uniform(0.07, 0.13);
  m_oedemaShape = {m_random.uniform(0.10, 0.25), m_random.uniform(2.0, 4.0), m_random.uniform(0.0, 2.0 * kPi)};
  for (double& gain : m_gain) {
    gain = m_random.uniform(0.9, 1.1);
  }
}

SamplePhantom::Tissue SamplePhantom::tissueAt(double x, double y, double z) const {
  const double hx = x / m_head[0], hy = y / m_head[1], hz = z / m_head[2];
  const double r = std::sqrt(hx * hx + hy * hy + hz * hz);
  if (r > 1.0) {
    return Background;
  }
  if (r > 0.93) {
    return Scalp;
  }
  if (r > 0.86) {
    return Skull;
  }
  if (r > 0.82) {
    return Csf;
  }

  // Tumour distances are measured in units of the x half extent, so it is round on an isotropic grid.
  const double dx = x - m_tumourCentre[0];
  const double dy = (y - m_tumourCentre[1]) * m_size[1] / m_size[0];
  const double dz = (z - m_tumourCentre[2]) * m_size[2] / m_size[0];
  const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (d <= m_necrosisRadius) {
    return Necrosis;
  }
  if (d <= m_enhancingRadius) {
    return Enhancing;
  }
  const double azimuth = std::atan2(dy, dx), elevation = std::atan2(dz, std::hypot(dx, dy));
  const double lobes =
      1.0 + m_oedemaShape[0] * std::sin(m_oedemaShape[1] * azimuth + m_oedemaShape[2]) * std::cos(2.0 * elevation);
  if (d <= m_oedemaRadius * lobes) {
    return Oedema;
  }

  // Two lateral ventricles near the centre.
  for (double side : {-1.0, 1.0}) {
    const double vx = (x - side * 0.10) / 0.06, vy = (y - 0.05) / 0.22, vz = (z - 0.08) / 0.14;
    if (vx * vx + vy * vy + vz * vz <= 1.0) {
      return Csf;
    }
  }
  // A folded grey/white boundary.
  const double folds = 0.04 * std::sin(14.0 * std::atan2(y, x)) * std::sin(9.0 * z + 1.0);
  return r > 0.68 + folds ? GreyMatter : WhiteMatter;
}

void SamplePhantom::generate() {
  IntensityImage::RegionType region;
  region.SetSize({m_size[0], m_size[1], m_size[2]});
  const IntensityImage::SpacingType spacing(1.0);
  IntensityImage::PointType origin;
  for (unsigned int d = 0; d < 3; ++d) {
    origin[d] = -0.5 * (m_size[d] - 1.0);  // centred on the scanner origin
  }

  for (auto& image : m_images) {
    image = IntensityImage::New();
    image->SetRegions(region);
    image->SetSpacing(spacing);
    image->SetOrigin(origin);
    image->Allocate();
  }
  m_labels = LabelImage::New();
  m_labels->SetRegions(region);
  m_labels->SetSpacing(spacing);
  m_labels->SetOrigin(origin);
  m_labels->Allocate();

  std::array<itk::ImageRegionIterator<IntensityImage>, 4> out = {
      itk::ImageRegionIterator<IntensityImage>(m_images[0], region),
      itk::ImageRegionIterator<IntensityImage>(m_images[1], region),
      itk::ImageRegionIterator<IntensityImage>(m_images[2], region),
      itk::ImageRegionIterator<IntensityImage>(m_images[3], region)};
  itk::ImageRegionIteratorWithIndex<LabelImage> label(m_labels, region);
  for (; !label.IsAtEnd(); ++label) {
    const auto index = label.GetIndex();
    const double x = (index[0] + 0.5) / (0.5 * m_size[0]) - 1.0;
    const double y = (index[1] + 0.5) / (0.5 * m_size[1]) - 1.0;
    const double z = (index[2] + 0.5) / (0.5 * m_size[2]) - 1.0;
    const Tissue tissue = tissueAt(x, y, z);
    label.Set(tissue == Necrosis ? 1 : tissue == Oedema ? 2 : tissue == Enhancing ? 4 : 0);
    // A gentle bias field across the head, as coils leave it.
    const double bias = 1.0 + 0.06 * x - 0.04 * z;
    for (unsigned int m = 0; m < 4; ++m) {
      double value = 0.0;
      if (tissue != Background) {
        value = kContrast[tissue][m] * m_gain[m] * bias + 15.0 * m_random.normal();
      }
      out[m].Set(static_cast<short>(std::lround(std::clamp(value, 0.0, 32000.0))));
      ++out[m];
    }
  }
}
