/*
 * Gives an optimizer a one-number objective over an image and its bias field. The caller sets both
 * images, and optionally a mask and a confidence image, before asking for the value or derivative
 * at a trial scale. Both answers run through the same voxel selection, so they describe the same
 * set of voxels, and nothing is cached between calls.
 */
#pragma once
// One-parameter cost of a bias-field scale s: the coefficient-of-variation-like spread of the image
// corrected by the field (B - 1) * s + 1. Smaller is flatter.

#include "itkSingleValuedCostFunction.h"
#include "itkImage.h"

namespace itk {

// At s = 0 the divisor is 1 and the image is measured uncorrected; at s = 1 it is divided by B
// itself. For B = 1.2, s = 0.5 divides by 1.1.
template <typename TInputImage, typename TBiasFieldImage, typename TMaskImage, typename TConfidenceImage>
class ITK_TEMPLATE_EXPORT N3BiasFieldScaleCostFunction : public SingleValuedCostFunction {
 public:
  ITK_DISALLOW_COPY_AND_MOVE(N3BiasFieldScaleCostFunction);

  using Self = N3BiasFieldScaleCostFunction;
  using Superclass = SingleValuedCostFunction;
  using Pointer = SmartPointer<Self>;
  using ConstPointer = SmartPointer<const Self>;

  itkNewMacro(Self);
  itkTypeMacro(N3BiasFieldScaleCostFunction, SingleValuedCostFunction);

  using InputImageType = TInputImage;
  using BiasFieldImageType = TBiasFieldImage;
  using MaskImageType = TMaskImage;
  using ConfidenceImageType = TConfidenceImage;
  using MaskPixelType = typename MaskImageType::PixelType;

  using MeasureType = typename Superclass::MeasureType;
  using DerivativeType = typename Superclass::DerivativeType;
  using ParametersType = typename Superclass::ParametersType;

  itkSetObjectMacro(InputImage, InputImageType);
  itkSetObjectMacro(BiasFieldImage, BiasFieldImageType);
  itkSetObjectMacro(MaskImage, MaskImageType);
  itkSetObjectMacro(ConfidenceImage, ConfidenceImageType);
  itkSetMacro(MaskLabel, MaskPixelType);
  itkGetConstMacro(MaskLabel, MaskPixelType);

  unsigned int GetNumberOfParameters() const override { return 1; }

  MeasureType GetValue(const ParametersType& parameters) const override;

  void GetDerivative(const ParametersType& parameters, DerivativeType& derivative) const override;

 protected:
  N3BiasFieldScaleCostFunction() = default;
  ~N3BiasFieldScaleCostFunction() override = default;

 private:
  // Calls f(I, B) for every voxel inside the mask label with positive confidence; returns the count.
  template <typename TFunction>
  SizeValueType ForEachCountedVoxel(TFunction&& f) const;

  // The smart pointers share pixels with the caller, so editing an image between evaluations
  // changes the cost.
  typename InputImageType::Pointer m_InputImage;
  typename BiasFieldImageType::Pointer m_BiasFieldImage;
  // This image and the next may stay null, which drops the matching test.
  typename MaskImageType::Pointer m_MaskImage;
  typename ConfidenceImageType::Pointer m_ConfidenceImage;
  MaskPixelType m_MaskLabel{1};
};

}  // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#include "itkN3BiasFieldScaleCostFunction.hxx"
#endif
