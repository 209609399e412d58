#pragma once
// The log bias field of a B-spline control-point lattice (fitted on a shrunk grid), evaluated on the
// full-resolution grid of an image.

#include <cstddef>

#include "itkBSplineControlPointImageFilter.h"
#include "itkImage.h"

template <class TLattice, class TImage>
typename itk::Image<float, TImage::ImageDimension>::Pointer evaluateLogBiasField(const TLattice* lattice,
                                                                                 unsigned int splineOrder,
                                                                                 const TImage* image) {
  auto evaluator = itk::BSplineControlPointImageFilter<TLattice, TLattice>::New();
  evaluator->SetInput(lattice);
  evaluator->SetSplineOrder(splineOrder);
  evaluator->SetSize(image->GetLargestPossibleRegion().GetSize());
  evaluator->SetOrigin(image->GetOrigin());
  evaluator->SetSpacing(image->GetSpacing());
  evaluator->SetDirection(image->GetDirection());
  evaluator->Update();

  // The lattice output holds one one-component vector per voxel in the same raster order.
  auto logField = itk::Image<float, TImage::ImageDimension>::New();
  logField->CopyInformation(image);
  logField->SetRegions(image->GetLargestPossibleRegion());
  logField->Allocate();
  const auto* in = evaluator->GetOutput()->GetBufferPointer();
  float* out = logField->GetBufferPointer();
  const std::size_t n = logField->GetLargestPossibleRegion().GetNumberOfPixels();
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = in[i][0];
  }
  return logField;
}
