/*
 * Turns an image on the display grid back into its file's axis order and then stamps the file's
 * geometry on it. The kept direction is used twice: reduced to an orientation code it drives the
 * permutation and flips, and at the end it is set unrounded on the result. The array overload only
 * repacks its arguments and calls the matrix one.
 */
#include "SourceFrameWriteBack.h"

#include <itkOrientImageFilter.h>
#include <itkSpatialOrientation.h>
#include <itkSpatialOrientationAdapter.h>

// An identity direction gives the code RAI, so nothing is re-ordered. If the file's axes run along
// y, z and x, a display grid of 200 x 256 x 180 comes back as 256 x 180 x 200, with the spacing
// permuted alike.
template <class TImage>
typename TImage::Pointer toSourceFrame(const TImage* displayImage, const SourceDirection& direction,
                                       const SourceOrigin& origin) {
  if (!displayImage)
    return nullptr;
  // Loading chose the permutation and flips from the file's direction; the same code undoes them here.
  const auto code = itk::SpatialOrientationAdapter().FromDirectionCosines(direction);

  // A view of the voxels with the display grid and the identity direction, whatever the input carries.
  auto view = TImage::New();
  view->SetRegions(displayImage->GetLargestPossibleRegion());
  view->SetSpacing(displayImage->GetSpacing());
  view->SetOrigin(displayImage->GetOrigin());
  typename TImage::DirectionType identity;
  identity.SetIdentity();
  view->SetDirection(identity);
  // The voxels are shared, not copied; the cast is needed only to reach the container, and the
  // input's own geometry stays untouched.
  view->SetPixelContainer(const_cast<TImage*>(displayImage)->GetPixelContainer());

  using Orienter = itk::OrientImageFilter<TImage, TImage>;
  auto orienter = Orienter::New();
  // The filter must take the orientation given on the next line instead of deducing one from the
  // view's direction.
  orienter->UseImageDirectionOff();
  orienter->SetGivenCoordinateOrientation(itk::SpatialOrientation::ITK_COORDINATE_ORIENTATION_RAI);
  orienter->SetDesiredCoordinateOrientation(code);
  orienter->SetInput(view);
  orienter->Update();
  typename TImage::Pointer result = orienter->GetOutput();
  // Detaches the result so that it outlives the filter and its geometry can be set without the
  // pipeline interfering.
  result->DisconnectPipeline();

  // The file's own geometry, exactly as read (recomputing it from the display grid would round).
  typename TImage::RegionType region = result->GetLargestPossibleRegion();
  // Flipping can move the start index, so the display image's index is put back. The size stays as
  // permuted, which keeps the region in step with the voxel buffer.
  region.SetIndex(displayImage->GetLargestPossibleRegion().GetIndex());
  result->SetRegions(region);
  result->SetDirection(direction);
  result->SetOrigin(origin);
  return result;
}

template <class TImage>
typename TImage::Pointer toSourceFrame(const TImage* displayImage, const double direction[3][3],
                                       const double origin[3]) {
  SourceDirection matrix;
  SourceOrigin point;
  for (unsigned int i = 0; i < 3; ++i) {
    for (unsigned int j = 0; j < 3; ++j)
      matrix[i][j] = direction[i][j];
    point[i] = origin[i];
  }
  return toSourceFrame<TImage>(displayImage, matrix, point);
}

// The templates are defined only in this source, so this list must match the extern declarations
// in the header; a pixel type in neither list fails to link.
#define QUILLON_WRITE_BACK(TPixel)                                                                           \
  template itk::Image<TPixel, 3>::Pointer toSourceFrame<itk::Image<TPixel, 3>>(                              \
      const itk::Image<TPixel, 3>*, const SourceDirection&, const SourceOrigin&);                            \
  template itk::Image<TPixel, 3>::Pointer toSourceFrame<itk::Image<TPixel, 3>>(const itk::Image<TPixel, 3>*, \
                                                                               const double[3][3], const double[3]);
QUILLON_WRITE_BACK(float)
QUILLON_WRITE_BACK(short)
QUILLON_WRITE_BACK(unsigned short)
QUILLON_WRITE_BACK(unsigned int)
QUILLON_WRITE_BACK(unsigned char)
#undef QUILLON_WRITE_BACK
