/*
 * Builds a float image on a chosen grid and fills it from a callback. Geometry is copied into
 * ITK's types first, then the buffer is allocated for that region, and last the iterator visits
 * each index and stores what the callback returns for it.
 */
#include "FloatVolume.h"

#include <itkImageRegionIteratorWithIndex.h>

namespace guitest {

ImageTypeFloat3D::Pointer makeFloatVolume(const std::array<unsigned, 3>& size, const std::array<double, 3>& spacing,
                                          const std::array<double, 3>& origin, const std::array<double, 9>& direction,
                                          const std::function<float(long x, long y, long z)>& value) {
  auto image = ImageTypeFloat3D::New();
  ImageTypeFloat3D::RegionType region;
  ImageTypeFloat3D::SizeType imageSize;
  ImageTypeFloat3D::SpacingType imageSpacing;
  ImageTypeFloat3D::PointType imageOrigin;
  ImageTypeFloat3D::DirectionType imageDirection;
  for (unsigned a = 0; a < 3; ++a) {
    imageSize[a] = size[a];
    imageSpacing[a] = spacing[a];
    imageOrigin[a] = origin[a];
    // Row a, column b: entry [1][2] comes from direction[5].
    for (unsigned b = 0; b < 3; ++b)
      imageDirection[a][b] = direction[3 * a + b];
  }
  region.SetSize(imageSize);
  image->SetRegions(region);
  image->SetSpacing(imageSpacing);
  image->SetOrigin(imageOrigin);
  image->SetDirection(imageDirection);
  // Leaves voxels uninitialised; the loop below sets them all.
  image->Allocate();
  itk::ImageRegionIteratorWithIndex<ImageTypeFloat3D> it(image, region);
  for (; !it.IsAtEnd(); ++it) {
    const auto i = it.GetIndex();
    it.Set(value(i[0], i[1], i[2]));
  }
  return image;
}

}  // namespace guitest
