/*
 * Removes slow brightness drift from an image by dividing it by an estimated field. The costly fit
 * sees only a coarse copy and its mask; what returns to full resolution is the control-point
 * lattice, not a coarse image, so the divisor stays smooth between voxels. Progress signals are
 * emitted between the stages, and a run that ends without a lattice stops at 25.
 */
#include "N3BiasCorrection.h"

#include "itkN3MRIBiasFieldCorrectionImageFilter.h"

#include "itkDivideImageFilter.h"
#include "itkExpImageFilter.h"
#include "itkOtsuThresholdImageFilter.h"
#include "itkShrinkImageFilter.h"

#include "BiasFieldEvaluation.h"
#include "Logging.h"
#include "StartupGlobals.h"

namespace {

// Applies to each axis, so a 3-D fit handles about 1/64 of the voxels: 240x240x155 becomes
// 60x60x38.
constexpr unsigned int kShrinkFactor = 4;
constexpr unsigned int kOtsuBins = 200;
constexpr unsigned int kMaximumIterations = 100;

void logRunError(const std::string& message) {
  norvid::Logging record(norvid::userLogFile, "Error caught: " + message);
}

}  // namespace

N3BiasCorrection::~N3BiasCorrection() = default;

template <class TImageType>
typename TImageType::Pointer N3BiasCorrection::Run(typename TImageType::Pointer image) {
  constexpr unsigned int Dimension = TImageType::ImageDimension;
  using MaskImageType = itk::Image<unsigned char, Dimension>;
  using RealImageType = itk::Image<float, Dimension>;
  using N3FilterType = itk::N3MRIBiasFieldCorrectionImageFilter<TImageType, MaskImageType, TImageType>;
  using LatticeType = typename N3FilterType::BiasFieldControlPointLatticeType;

  emit signalMessage("N4 Bias Correction");
  emit signalProgress(0);

  auto shrinker = itk::ShrinkImageFilter<TImageType, TImageType>::New();
  shrinker->SetInput(image);
  shrinker->SetShrinkFactors(kShrinkFactor);

  // Foreground: voxels above the Otsu threshold.
  auto otsu = itk::OtsuThresholdImageFilter<TImageType, MaskImageType>::New();
  otsu->SetInput(image);
  otsu->SetNumberOfHistogramBins(kOtsuBins);
  // ITK counts values up to the threshold as inside, so these two settings give the brighter
  // voxels 1 and the rest 0.
  otsu->SetInsideValue(0);
  otsu->SetOutsideValue(1);
  otsu->Update();
  emit signalProgress(25);

  // The mask is shrunk by the same factor as the image so that both lie on the same coarse grid.
  auto maskShrinker = itk::ShrinkImageFilter<MaskImageType, MaskImageType>::New();
  maskShrinker->SetInput(otsu->GetOutput());
  maskShrinker->SetShrinkFactors(kShrinkFactor);
  shrinker->Update();
  maskShrinker->Update();

  auto n3 = N3FilterType::New();
  n3->SetInput(shrinker->GetOutput());
  n3->SetMaskImage(maskShrinker->GetOutput());
  n3->SetMaximumNumberOfIterations(kMaximumIterations);
  try {
    n3->Update();
  } catch (const itk::ExceptionObject& e) {
    // The exception goes no further than the log. The lattice check below decides whether the run
    // can continue.
    logRunError(e.GetDescription());
  }
  typename LatticeType::Pointer lattice = n3->GetLogBiasFieldControlPointLattice();
  if (!lattice) {
    return nullptr;
  }
  emit signalProgress(50);

  // Evaluate the lattice fitted on the shrunk grid on the full-resolution grid.
  auto logField = evaluateLogBiasField(lattice.GetPointer(), n3->GetSplineOrder(), image.GetPointer());
  emit signalProgress(75);

  // The field is a logarithm: 0 becomes a divisor of 1 and leaves the voxel alone, while 0.1
  // becomes about 1.105, turning 110.5 into 100.
  auto exp = itk::ExpImageFilter<RealImageType, RealImageType>::New();
  exp->SetInput(logField);
  auto divide = itk::DivideImageFilter<TImageType, RealImageType, TImageType>::New();
  divide->SetInput1(image);
  divide->SetInput2(exp->GetOutput());
  divide->Update();

  // The quotient is a fresh image on the input's grid; detach it from the pipeline and hand it out.
  typename TImageType::Pointer result = divide->GetOutput();
  result->DisconnectPipeline();
  result->SetSpacing(image->GetSpacing());
  result->SetOrigin(image->GetOrigin());
  result->SetDirection(image->GetDirection());
  emit signalProgress(100);
  return result;
}

// The template body is visible only in this source file, so another image type needs its own
// instantiation here or its callers fail to link.
template itk::Image<float, 3>::Pointer N3BiasCorrection::Run<itk::Image<float, 3>>(itk::Image<float, 3>::Pointer);
