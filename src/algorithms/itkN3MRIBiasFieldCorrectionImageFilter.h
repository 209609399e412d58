#pragma once
// N3 bias-field correction: models the bias as a smooth multiplicative field, estimated in the log
// domain by alternating histogram sharpening (Wiener deconvolution of a Gaussian blur) with a B-spline
// fit of the residual, until the field stops changing.
//
// Inputs: 0 the image, 1 an optional mask (voxels equal to MaskLabel count), 2 an optional confidence
// image (voxels with confidence > 0 count, the confidence weighs the fit). Degenerate data (no counted
// voxel, a single intensity, an image dimension of one voxel) raise an itk::ExceptionObject.

#include "itkImageToImageFilter.h"
#include "itkImage.h"
#include "itkVector.h"
#include "itkFixedArray.h"

#include <complex>
#include <vector>

namespace itk {

template <typename TInputImage, typename TMaskImage = Image<unsigned char, TInputImage::ImageDimension>,
          typename TOutputImage = TInputImage>
class ITK_TEMPLATE_EXPORT N3MRIBiasFieldCorrectionImageFilter : public ImageToImageFilter<TInputImage, TOutputImage> {
 public:
  ITK_DISALLOW_COPY_AND_MOVE(N3MRIBiasFieldCorrectionImageFilter);

  using Self = N3MRIBiasFieldCorrectionImageFilter;
  using Superclass = ImageToImageFilter<TInputImage, TOutputImage>;
  using Pointer = SmartPointer<Self>;
  using ConstPointer = SmartPointer<const Self>;

  itkNewMacro(Self);
  itkTypeMacro(N3MRIBiasFieldCorrectionImageFilter, ImageToImageFilter);

  static constexpr unsigned int ImageDimension = TInputImage::ImageDimension;

  using InputImageType = TInputImage;
  using OutputImageType = TOutputImage;
  using MaskImageType = TMaskImage;
  using MaskPixelType = typename MaskImageType::PixelType;

  using RealType = float;
  using RealImageType = Image<RealType, ImageDimension>;
  using RealImagePointer = typename RealImageType::Pointer;
  using ConfidenceImageType = RealImageType;
  using ScalarType = Vector<RealType, 1>;
  using BiasFieldControlPointLatticeType = Image<ScalarType, ImageDimension>;
  using ArrayType = FixedArray<unsigned int, ImageDimension>;

  void SetMaskImage(const MaskImageType* mask) { this->SetNthInput(1, const_cast<MaskImageType*>(mask)); }
  const MaskImageType* GetMaskImage() const {
    return dynamic_cast<const MaskImageType*>(this->ProcessObject::GetInput(1));
  }
  void SetConfidenceImage(const ConfidenceImageType* image) {
    this->SetNthInput(2, const_cast<ConfidenceImageType*>(image));
  }
  const ConfidenceImageType* GetConfidenceImage() const {
    return dynamic_cast<const ConfidenceImageType*>(this->ProcessObject::GetInput(2));
  }

  itkSetMacro(MaskLabel, MaskPixelType);
  itkGetConstMacro(MaskLabel, MaskPixelType);
  itkSetMacro(NumberOfHistogramBins, unsigned int);
  itkGetConstMacro(NumberOfHistogramBins, unsigned int);
  itkSetMacro(WeinerFilterNoise, RealType);
  itkGetConstMacro(WeinerFilterNoise, RealType);
  itkSetMacro(BiasFieldFWHM, RealType);
  itkGetConstMacro(BiasFieldFWHM, RealType);
  itkSetMacro(MaximumNumberOfIterations, unsigned int);
  itkGetConstMacro(MaximumNumberOfIterations, unsigned int);
  itkSetMacro(ConvergenceThreshold, RealType);
  itkGetConstMacro(ConvergenceThreshold, RealType);
  itkSetMacro(SplineOrder, unsigned int);
  itkGetConstMacro(SplineOrder, unsigned int);
  itkSetMacro(NumberOfFittingLevels, ArrayType);
  itkGetConstMacro(NumberOfFittingLevels, ArrayType);
  itkSetMacro(NumberOfControlPoints, ArrayType);
  itkGetConstMacro(NumberOfControlPoints, ArrayType);
  itkGetModifiableObjectMacro(LogBiasFieldControlPointLattice, BiasFieldControlPointLatticeType);
  itkSetMacro(UseOptimalBiasFieldScaling, bool);
  itkGetConstMacro(UseOptimalBiasFieldScaling, bool);
  itkBooleanMacro(UseOptimalBiasFieldScaling);
  itkGetConstMacro(OptimalBiasFieldScaling, RealType);
  itkGetConstMacro(ElapsedIterations, unsigned int);
  itkGetConstMacro(CurrentConvergenceMeasurement, RealType);

  // Length of the zero-padded histogram and the offset of the first bin in it.
  static unsigned int PaddedHistogramSize(unsigned int numberOfBins);
  static unsigned int PaddedHistogramOffset(unsigned int numberOfBins);

 protected:
  N3MRIBiasFieldCorrectionImageFilter();
  ~N3MRIBiasFieldCorrectionImageFilter() override = default;

  void GenerateData() override;
  void PrintSelf(std::ostream& os, Indent indent) const override;

 private:
  RealImagePointer NewRealImage() const;
  RealImagePointer SharpenImage(const RealImageType* unsharpened) const;
  RealImagePointer FitBiasFieldEstimate(const RealImageType* residual);
  RealType ComputeConvergenceMeasure(const RealImageType* a, const RealImageType* b) const;
  RealType ComputeOptimalScaling(const RealImageType* biasField) const;

  MaskPixelType m_MaskLabel{1};
  unsigned int m_NumberOfHistogramBins{200};
  RealType m_WeinerFilterNoise{0.01f};
  RealType m_BiasFieldFWHM{0.15f};
  unsigned int m_MaximumNumberOfIterations{50};
  RealType m_ConvergenceThreshold{0.001f};
  unsigned int m_SplineOrder{3};
  ArrayType m_NumberOfFittingLevels;
  ArrayType m_NumberOfControlPoints;
  typename BiasFieldControlPointLatticeType::Pointer m_LogBiasFieldControlPointLattice;
  bool m_UseOptimalBiasFieldScaling{true};
  RealType m_OptimalBiasFieldScaling{1.0f};
  unsigned int m_ElapsedIterations{0};
  RealType m_CurrentConvergenceMeasurement{0.0f};

  // Per run: which voxels of the input's buffered region (raster order) take part, and their weights.
  std::vector<unsigned char> m_Counted;
  std::vector<unsigned char> m_InMask;  // mask only, confidence not consulted
  std::vector<RealType> m_Weights;
};

}  // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#include "itkN3MRIBiasFieldCorrectionImageFilter.hxx"
#endif
