#pragma once
// A synthetic brain phantom of one subject: four structural MR contrasts and the tumour ground truth.

#include <itkImage.h>

#include <array>
#include <cstdint>

class SamplePhantom {
 public:
  using IntensityImage = itk::Image<short, 3>;
  using LabelImage = itk::Image<unsigned char, 3>;
  using Size = std::array<unsigned int, 3>;

  enum Modality { T1 = 0, T1GD = 1, T2 = 2, FLAIR = 3 };

  // The same seed and subject index always give the same phantom. Voxels are 1 mm cubes.
  SamplePhantom(std::uint64_t seed, unsigned int subjectIndex, const Size& size);

  // Builds every image; called once before the accessors are used.
  void generate();

  IntensityImage::Pointer image(Modality modality) const { return m_images[modality]; }
  // 0 background, 1 necrotic core, 2 oedema, 4 enhancing rim.
  LabelImage::Pointer labels() const { return m_labels; }

 private:
  enum Tissue { Background, Scalp, Skull, Csf, GreyMatter, WhiteMatter, Necrosis, Oedema, Enhancing, TissueCount };

  class Random {
   public:
    explicit Random(std::uint64_t seed);
    double uniform(double low, double high);
    double normal();

   private:
    std::uint64_t next();
    std::uint64_t m_state;
  };

  Tissue tissueAt(double x, double y, double z) const;

  Size m_size;
  Random m_random;
  // Head semi-axes as fractions of the grid's half extents.
  std::array<double, 3> m_head{};
  // Tumour centre (fractions of the half extents) and radii (fractions of the x half extent).
  std::array<double, 3> m_tumourCentre{};
  double m_necrosisRadius = 0, m_enhancingRadius = 0, m_oedemaRadius = 0;
  std::array<double, 3> m_oedemaShape{};
  std::array<double, 4> m_gain{};
  std::array<IntensityImage::Pointer, 4> m_images;
  LabelImage::Pointer m_labels;
};
