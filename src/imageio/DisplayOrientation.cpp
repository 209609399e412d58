/*
 * Re-orients images and voxel-less grids to RAI through one shared filter setup, and cuts single
 * volumes out of a 4-D series. Images run the whole filter, while grids stop at its output
 * information.
 */
#include "DisplayOrientation.h"

#include <itkExtractImageFilter.h>
#include <itkOrientImageFilter.h>
#include <itkSpatialOrientation.h>

namespace {

template <class TImage>
typename itk::OrientImageFilter<TImage, TImage>::Pointer orienterFor(const TImage* image) {
  auto orienter = itk::OrientImageFilter<TImage, TImage>::New();
  // Makes the filter take the present orientation from the image's direction matrix instead of a
  // preset one.
  orienter->UseImageDirectionOn();
  orienter->SetDesiredCoordinateOrientation(itk::SpatialOrientation::ITK_COORDINATE_ORIENTATION_RAI);
  orienter->SetInput(image);
  return orienter;
}

}  // namespace

template <class TImage>
typename TImage::Pointer OrientToDisplayAxes(const TImage* image) {
  auto orienter = orienterFor(image);
  orienter->Update();
  typename TImage::Pointer oriented = orienter->GetOutput();
  // Detaches the result from the filter, which ends with this function, so later updates cannot
  // reach back into it.
  oriented->DisconnectPipeline();
  return oriented;
}

ImageTypeFloat3D::Pointer OrientGridToDisplayAxes(const ImageTypeFloat3D* grid) {
  auto orienter = orienterFor(grid);
  orienter->UpdateOutputInformation();
  auto result = ImageTypeFloat3D::New();
  result->CopyInformation(orienter->GetOutput());
  result->SetRegions(orienter->GetOutput()->GetLargestPossibleRegion());
  return result;
}

ImageTypeFloat3D::Pointer ExtractVolume(const ImageTypeFloat4D* series, unsigned int t, bool identityDirection) {
  using Extract = itk::ExtractImageFilter<ImageTypeFloat4D, ImageTypeFloat3D>;
  auto region = series->GetLargestPossibleRegion();
  auto size = region.GetSize();
  auto index = region.GetIndex();
  // A size of 0 tells the extract filter to drop this axis.
  size[3] = 0;
  // `t` counts from the region's start: with a start of 0, t = 2 picks the third volume.
  index[3] += t;
  region.SetSize(size);
  region.SetIndex(index);
  auto extract = Extract::New();
  extract->SetInput(series);
  extract->SetExtractionRegion(region);
  // ITK needs a collapse rule when the dimension drops, and Update() throws without one.
  if (identityDirection)
    extract->SetDirectionCollapseToIdentity();
  else
    extract->SetDirectionCollapseToSubmatrix();
  extract->Update();
  ImageTypeFloat3D::Pointer volume = extract->GetOutput();
  volume->DisconnectPipeline();
  return volume;
}

template ImageTypeFloat3D::Pointer OrientToDisplayAxes<ImageTypeFloat3D>(const ImageTypeFloat3D*);
template ImageTypeUInt3D::Pointer OrientToDisplayAxes<ImageTypeUInt3D>(const ImageTypeUInt3D*);
