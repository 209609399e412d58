/*
 * Drives the correction from GenerateData, which marks the voxels that count, takes logs, loops,
 * and divides the input by the resulting field. Each pass hands the log image minus the current
 * field to SharpenImage, and FitBiasFieldEstimate turns what sharpening left over into the next
 * field. ComputeConvergenceMeasure compares the two fields, and ComputeOptimalScaling runs once,
 * after the loop. The helpers share m_Counted, m_InMask and m_Weights, indexed by raster position
 * in the input's buffered region, so GenerateData must fill them before calling any helper, and
 * every working image must keep that same voxel order.
 */
#pragma once

#include "itkN3MRIBiasFieldCorrectionImageFilter.h"
#include "itkN3BiasFieldScaleCostFunction.h"

#include "itkBSplineScatteredDataPointSetToImageFilter.h"
#include "itkImageRegionConstIterator.h"
#include "itkImageRegionConstIteratorWithIndex.h"
#include "itkImageRegionIterator.h"
#include "itkLBFGSBOptimizer.h"
#include "itkLogImageFilter.h"
#include "itkPointSet.h"
#include "itkVectorContainer.h"
#include "vnl/algo/vnl_fft_1d.h"

#include <cmath>
#include <limits>

namespace itk {

template <typename TInputImage, typename TMaskImage, typename TOutputImage>
N3MRIBiasFieldCorrectionImageFilter<TInputImage, TMaskImage, TOutputImage>::N3MRIBiasFieldCorrectionImageFilter() {
  // The mask and the confidence image stay optional, so the code tests both for null before using
  // them.
  this->SetNumberOfRequiredInputs(1);
  // Four control points are the fewest that cubic splines allow, giving one span per dimension.
  // Each further level doubles the spans, so four levels fit 1, 2, 4 and then 8 spans, ending with
  // 8 + 3 = 11 control points.
  m_NumberOfFittingLevels.Fill(4);
  m_NumberOfControlPoints.Fill(4);
}

// Gives a power of two at least twice the bin count, which leaves room for the blur in
// SharpenImage and suits the FFT. For 200 bins the base-2 log is about 7.64, rounded up to 8, plus
// 1 is 9, so the length is 512.
template <typename TInputImage, typename TMaskImage, typename TOutputImage>
unsigned int N3MRIBiasFieldCorrectionImageFilter<TInputImage, TMaskImage, TOutputImage>::PaddedHistogramSize(
    unsigned int numberOfBins) {
  // The single-precision log matters: logf(128) rounds up, so 128 bins pad to 512, not 256.
  const float logBins = std::log(static_cast<float>(numberOfBins));
  const double exponent = 1.0 + std::ceil(logBins / std::log(2.0));
  // Adding 0.5 before the cast rounds to nearest, so a power that comes out a hair below the whole
  // number is not truncated to one less.
  return static_cast<unsigned int>(std::pow(2.0, exponent) + 0.5);
}

// Centres the histogram in the padding: for 200 bins, (512 - 200) / 2 = 156, so the bins fill
// slots 156 to 355 with 156 zeros on either side.
template <typename TInputImage, typename TMaskImage, typename TOutputImage>
unsigned int N3MRIBiasFieldCorrectionImageFilter<TInputImage, TMaskImage, TOutputImage>::PaddedHistogramOffset(
    unsigned int numberOfBins) {
  return static_cast<unsigned int>((PaddedHistogramSize(numberOfBins) - numberOfBins) * 0.5);
}

// Makes a zeroed image over the input's buffered region with the input's geometry. The buffer
// layout matches the input voxel for voxel, which lets the loops elsewhere use plain offsets
// instead of iterators.
template <typename TInputImage, typename TMaskImage, typename TOutputImage>
auto N3MRIBiasFieldCorrectionImageFilter<TInputImage, TMaskImage, TOutputImage>::NewRealImage() const
    -> RealImagePointer {
  const InputImageType* input = this->GetInput();
  RealImagePointer image = RealImageType::New();
  image->SetRegions(input->GetBufferedRegion());
  image->SetLargestPossibleRegion(input->GetLargestPossibleRegion());
  image->SetOrigin(input->GetOrigin());
  image->SetSpacing(input->GetSpacing());
  image->SetDirection(input->GetDirection());
  image->Allocate();
  image->FillBuffer(0);
  return image;
}

// Runs the whole correction and leaves the lattice, the scaling, the iteration count and the last
// convergence value in members for the getters.
template <typename TInputImage, typename TMaskImage, typename TOutputImage>
void N3MRIBiasFieldCorrectionImageFilter<TInputImage, TMaskImage, TOutputImage>::GenerateData() {
  const InputImageType* input = this->GetInput();
  const MaskImageType* mask = this->GetMaskImage();
  const ConfidenceImageType* confidence = this->GetConfidenceImage();
  const auto region = input->GetBufferedRegion();
  const SizeValueType numberOfVoxels = region.GetNumberOfPixels();

  // Results of an earlier run are cleared first, so a run that throws, or one with an iteration
  // limit of 0, does not report an old lattice or scaling.
  m_LogBiasFieldControlPointLattice = nullptr;
  m_OptimalBiasFieldScaling = 1.0f;
  m_CurrentConvergenceMeasurement = 0.0f;
  m_ElapsedIterations = 0;

  for (unsigned int d = 0; d < ImageDimension; ++d) {
    if (region.GetSize(d) < 2) {
      itkExceptionMacro("Image dimension " << d << " has " << region.GetSize(d)
                                           << " voxel(s); a bias field needs at least two per dimension");
    }
  }
  // SharpenImage divides the intensity range by bins - 1 and interpolates between neighbouring
  // bins, so one bin would divide by zero.
  if (m_NumberOfHistogramBins < 2) {
    itkExceptionMacro("At least two histogram bins are needed");
  }

  // Counted voxels and their fitting weights, in raster order of the input's buffered region.
  m_Counted.assign(numberOfVoxels, 0);
  m_InMask.assign(numberOfVoxels, 0);
  m_Weights.assign(numberOfVoxels, 1.0f);
  SizeValueType numberCounted = 0;
  {
    ImageRegionConstIteratorWithIndex<InputImageType> it(input, region);
    // The counter i advances with the iterator and gives the offset used in all three vectors. The
    // mask and confidence images are read at the input's index, not at a physical position, so
    // they must hold pixels at those same indices.
    for (SizeValueType i = 0; !it.IsAtEnd(); ++it, ++i) {
      const auto& index = it.GetIndex();
      bool counted = !mask || mask->GetPixel(index) == m_MaskLabel;
      // Recorded before the confidence is looked at: a masked voxel with zero confidence is left
      // out of the histogram and the fit but still enters the convergence measure.
      m_InMask[i] = counted ? 1 : 0;
      if (counted && confidence) {
        const RealType c = confidence->GetPixel(index);
        counted = c > 0;
        m_Weights[i] = c;
      }
      m_Counted[i] = counted ? 1 : 0;
      numberCounted += counted ? 1 : 0;
    }
  }
  // Without a counted voxel the range search in SharpenImage would keep its starting extremes and
  // the fit would have no points.
  if (numberCounted == 0) {
    itkExceptionMacro("No voxel lies inside the mask");
  }

  // 1. Log image; invalid or negative logs of counted voxels become 0.
  using LogFilterType = LogImageFilter<InputImageType, RealImageType>;
  auto logFilter = LogFilterType::New();
  logFilter->SetInput(input);
  logFilter->SetNumberOfWorkUnits(this->GetNumberOfWorkUnits());
  logFilter->Update();
  RealImagePointer logImage = logFilter->GetOutput();
  // Detached from the log filter because the values are edited in place below and the image is
  // used long after that step.
  logImage->DisconnectPipeline();
  {
    RealType* p = logImage->GetBufferPointer();
    for (SizeValueType i = 0; i < numberOfVoxels; ++i) {
      // An intensity below 1 has a negative log, so a counted voxel of 0.5 (log about -0.69)
      // enters as 0, and so does one of 0, whose log is minus infinity. Voxels that do not count
      // keep their raw log, since neither the histogram nor the fit reads them.
      if (m_Counted[i] && (std::isnan(p[i]) || std::isinf(p[i]) || p[i] < 0)) {
        p[i] = 0;
      }
    }
  }

  // 2. The log bias field starts flat.
  RealImagePointer logBiasField = NewRealImage();

  // 3. Iterate sharpening and fitting until the field settles.
  RealImagePointer uncorrected = NewRealImage();
  RealImagePointer residual = NewRealImage();
  unsigned int n = 0;
  while (true) {
    // Set before the limit test, so observers see 1 during the first pass. When the loop ends at
    // the limit the value is one above the number of fits: a limit of 50 leaves 51.
    m_ElapsedIterations = n + 1;
    if (n >= m_MaximumNumberOfIterations) {
      break;
    }
    const RealType* logP = logImage->GetBufferPointer();
    {
      const RealType* fieldP = logBiasField->GetBufferPointer();
      RealType* u = uncorrected->GetBufferPointer();
      for (SizeValueType i = 0; i < numberOfVoxels; ++i) {
        // The field found so far is taken off the original log image, not off the previous result,
        // so errors do not pile up from pass to pass.
        u[i] = logP[i] - fieldP[i];
      }
    }
    RealImagePointer sharpened = SharpenImage(uncorrected);
    {
      const RealType* s = sharpened->GetBufferPointer();
      RealType* r = residual->GetBufferPointer();
      for (SizeValueType i = 0; i < numberOfVoxels; ++i) {
        // The sharpened image is also subtracted from the original log image. The residual
        // therefore holds the whole bias estimate, and its fit replaces the previous field instead
        // of being added to it.
        r[i] = logP[i] - s[i];
      }
    }
    RealImagePointer newLogBiasField = FitBiasFieldEstimate(residual);
    // Must run before the old field is replaced, as it compares the two. Observers of the event
    // below then find both the count and the measure up to date.
    m_CurrentConvergenceMeasurement = ComputeConvergenceMeasure(logBiasField, newLogBiasField);
    logBiasField = newLogBiasField;
    this->InvokeEvent(IterationEvent());
    // The comparison is strict, so a threshold of 0 never ends the loop early and the iteration
    // limit decides.
    if (m_ConvergenceThreshold > m_CurrentConvergenceMeasurement) {
      break;
    }
    n = m_ElapsedIterations;
  }

  // 4.-5. Bias field, optionally rescaled to flatten the corrected intensities further.
  RealImagePointer biasField = NewRealImage();
  {
    const RealType* l = logBiasField->GetBufferPointer();
    RealType* b = biasField->GetBufferPointer();
    for (SizeValueType i = 0; i < numberOfVoxels; ++i) {
      b[i] = std::exp(l[i]);
    }
  }
  if (m_UseOptimalBiasFieldScaling) {
    m_OptimalBiasFieldScaling = ComputeOptimalScaling(biasField);
    const double s = m_OptimalBiasFieldScaling;
    RealType* b = biasField->GetBufferPointer();
    for (SizeValueType i = 0; i < numberOfVoxels; ++i) {
      // Stretches the field's distance from 1 and leaves a neutral bias of 1 unchanged: with a
      // scale of 1.5, a bias of 1.2 becomes 0.2 * 1.5 + 1 = 1.3.
      b[i] = static_cast<RealType>((static_cast<double>(b[i]) - 1.0) * s + 1.0);
    }
  }

  // 6. Output = input / bias field, on the input's grid.
  typename OutputImageType::Pointer output = OutputImageType::New();
  output->CopyInformation(input);
  output->SetRegions(region);
  output->SetLargestPossibleRegion(input->GetLargestPossibleRegion());
  output->Allocate();
  {
    ImageRegionConstIterator<InputImageType> in(input, region);
    ImageRegionIterator<OutputImageType> out(output, region);
    const RealType* b = biasField->GetBufferPointer();
    for (SizeValueType i = 0; !in.IsAtEnd(); ++in, ++out, ++i) {
      // Every voxel of the region is divided, including those outside the mask, because the spline
      // field is defined there too. An integer output type drops the fraction in the cast.
      out.Set(static_cast<typename OutputImageType::PixelType>(in.Get() / b[i]));
    }
  }
  // Grafting hands the buffer and regions to the filter's existing output object, so downstream
  // filters connected to it stay connected.
  this->GraftOutput(output);
  m_Counted.clear();
  m_Counted.shrink_to_fit();
  m_InMask.clear();
  m_InMask.shrink_to_fit();
  m_Weights.clear();
  m_Weights.shrink_to_fit();
}

// Estimates what each counted log intensity would be without the blur that the bias causes. It
// builds a histogram, deconvolves it, derives a table of expected true intensity per bin, and
// looks every counted voxel up in that table. Voxels that do not count are returned as 0.
template <typename TInputImage, typename TMaskImage, typename TOutputImage>
auto N3MRIBiasFieldCorrectionImageFilter<TInputImage, TMaskImage, TOutputImage>::SharpenImage(
    const RealImageType* unsharpened) const -> RealImagePointer {
  using ComplexType = std::complex<RealType>;
  const RealType* u = unsharpened->GetBufferPointer();
  const SizeValueType numberOfVoxels = unsharpened->GetBufferedRegion().GetNumberOfPixels();
  const unsigned int bins = m_NumberOfHistogramBins;

  // Range of the counted voxels.
  RealType binMinimum = NumericTraits<RealType>::max();
  RealType binMaximum = NumericTraits<RealType>::NonpositiveMin();
  for (SizeValueType i = 0; i < numberOfVoxels; ++i) {
    if (m_Counted[i]) {
      binMinimum = std::min(binMinimum, u[i]);
      binMaximum = std::max(binMaximum, u[i]);
    }
  }
  // Dividing by bins - 1 puts the minimum on bin 0 and the maximum on the last bin. A range of
  // 1.99 over 200 bins gives a bin width of 0.01. The range is taken afresh on every pass, so the
  // width changes with the field.
  const RealType slope = (binMaximum - binMinimum) / static_cast<RealType>(bins - 1);
  // Written as a negated test so that a NaN slope is rejected along with zero.
  if (!(slope > 0) || !std::isfinite(slope)) {
    itkExceptionMacro("The log intensities inside the mask span no range (min " << binMinimum << ", max " << binMaximum
                                                                                << ")");
  }

  // Parzen histogram with linear interpolation between neighbouring bins.
  std::vector<RealType> H(bins, 0);
  for (SizeValueType i = 0; i < numberOfVoxels; ++i) {
    if (!m_Counted[i]) {
      continue;
    }
    const RealType x = (u[i] - binMinimum) / slope;
    const auto idx = static_cast<long>(std::floor(x));
    const RealType f = x - static_cast<RealType>(idx);
    // A voxel exactly on a bin gives it the full count. This case is kept apart because the last
    // bin has no right neighbour to share with. Otherwise the count is split by distance: x = 3.25
    // adds 0.75 to bin 3 and 0.25 to bin 4.
    if (f == 0) {
      if (idx >= 0 && idx < static_cast<long>(bins)) {
        H[idx] += 1;
      }
    } else if (idx >= 0 && idx < static_cast<long>(bins) - 1) {
      H[idx] += 1 - f;
      H[idx + 1] += f;
    }
  }

  // Zero-padded histogram and its transform.
  const unsigned int P = PaddedHistogramSize(bins);
  const unsigned int O = PaddedHistogramOffset(bins);
  // Multiplying transforms convolves in a circle, so without the zeros around the histogram the
  // blur at one end would spill into the other.
  vnl_fft_1d<RealType> fft(P);
  std::vector<ComplexType> V(P, ComplexType(0, 0));
  for (unsigned int k = 0; k < bins; ++k) {
    V[O + k] = ComplexType(H[k], 0);
  }
  std::vector<ComplexType> Vf(V);
  fft.fwd_transform(Vf);

  // Gaussian of the field's FWHM, in bin units, wrapped around index 0.
  const RealType scaledFWHM = m_BiasFieldFWHM / slope;
  const RealType expFactor = 4.0 * std::log(2.0) / (scaledFWHM * scaledFWHM);
  const RealType scaleFactor = 2.0 * std::sqrt(std::log(2.0) / vnl_math::pi) / scaledFWHM;
  std::vector<ComplexType> F(P, ComplexType(0, 0));
  F[0] = ComplexType(scaleFactor, 0);
  const unsigned int half = P / 2;
  for (unsigned int k = 1; k <= half; ++k) {
    const RealType value = scaleFactor * std::exp(-static_cast<RealType>(k * k) * expFactor);
    F[k] = ComplexType(value, 0);
    // Mirroring the values around index 0 keeps the kernel symmetric, so its transform is real up
    // to rounding and the blur does not shift the histogram.
    F[P - k] = ComplexType(value, 0);
  }
  if (P % 2 == 0) {
    // The middle slot is its own mirror image. The formula is the one used in the loop, as 0.25 *
    // P * P equals half * half.
    F[half] =
        ComplexType(static_cast<RealType>(scaleFactor * std::exp(-0.25 * static_cast<double>(P) * P * expFactor)), 0);
  }
  std::vector<ComplexType> Ff(F);
  fft.fwd_transform(Ff);

  // Wiener deconvolution of the histogram.
  std::vector<ComplexType> Uf(P);
  for (unsigned int k = 0; k < P; ++k) {
    const ComplexType c = std::conj(Ff[k]);
    // The noise term limits the gain where the Gaussian's transform is almost zero. With noise
    // 0.01, a value of 0.01 gives 0.01 / (0.0001 + 0.01), about 0.99, where a plain inverse would
    // multiply by 100.
    const ComplexType Gf = c / (Ff[k] * c + m_WeinerFilterNoise);
    Uf[k] = Vf[k] * Gf.real();
  }
  std::vector<ComplexType> U(Uf);
  fft.bwd_transform(U);
  for (unsigned int k = 0; k < P; ++k) {
    // Deconvolution can swing below zero, which a histogram cannot hold, so negative values are
    // cut to 0 before they serve as weights.
    U[k] = ComplexType(std::max(U[k].real(), static_cast<RealType>(0)), 0);
  }

  // Conditional mean of the intensity given the blurred bin: (Gauss * (x U)) / (Gauss * U).
  std::vector<ComplexType> numerator(P);
  for (unsigned int k = 0; k < P; ++k) {
    // The casts to int matter: slots left of the offset need a negative position, and unsigned
    // subtraction would wrap. Slot 155 with offset 156 stands one bin width below the minimum.
    numerator[k] = ComplexType(
        (static_cast<RealType>(static_cast<int>(k) - static_cast<int>(O)) * slope + binMinimum) * U[k].real(), 0);
  }
  fft.fwd_transform(numerator);
  for (unsigned int k = 0; k < P; ++k) {
    numerator[k] *= Ff[k];
  }
  fft.bwd_transform(numerator);

  std::vector<ComplexType> denominator(U);
  fft.fwd_transform(denominator);
  for (unsigned int k = 0; k < P; ++k) {
    denominator[k] *= Ff[k];
  }
  fft.bwd_transform(denominator);

  std::vector<RealType> E(bins);
  for (unsigned int k = 0; k < bins; ++k) {
    // Numerator and denominator go through the same transforms, so any constant factor these bring
    // in cancels here. Slots where both are zero give NaN, which becomes 0.
    RealType e = numerator[O + k].real() / denominator[O + k].real();
    if (std::isnan(e) || std::isinf(e)) {
      e = 0;
    }
    E[k] = e;
  }

  // Map every counted voxel through the table, interpolating between bins.
  RealImagePointer sharpened = RealImageType::New();
  sharpened->SetRegions(unsharpened->GetBufferedRegion());
  sharpened->SetLargestPossibleRegion(unsharpened->GetLargestPossibleRegion());
  sharpened->SetRequestedRegion(unsharpened->GetRequestedRegion());
  sharpened->SetOrigin(unsharpened->GetOrigin());
  sharpened->SetSpacing(unsharpened->GetSpacing());
  sharpened->SetDirection(unsharpened->GetDirection());
  sharpened->Allocate();
  sharpened->FillBuffer(0);
  RealType* s = sharpened->GetBufferPointer();
  for (SizeValueType i = 0; i < numberOfVoxels; ++i) {
    if (!m_Counted[i]) {
      continue;
    }
    const RealType x = (u[i] - binMinimum) / slope;
    const auto idx = static_cast<long>(std::floor(x));
    if (idx >= 0 && idx < static_cast<long>(bins) - 1) {
      s[i] = E[idx] + (x - static_cast<RealType>(idx)) * (E[idx + 1] - E[idx]);
    } else {
      // Reached by the maximum, which falls on the last bin and has no right neighbour to
      // interpolate with.
      s[i] = E[bins - 1];
    }
  }
  return sharpened;
}

// Fits a smooth B-spline surface to the residual at the counted voxels and samples it over the
// full region, so voxels left out of the fit get a field value as well. As a side effect it
// replaces the stored control-point lattice.
template <typename TInputImage, typename TMaskImage, typename TOutputImage>
auto N3MRIBiasFieldCorrectionImageFilter<TInputImage, TMaskImage, TOutputImage>::FitBiasFieldEstimate(
    const RealImageType* residual) -> RealImagePointer {
  using PointSetType = PointSet<ScalarType, ImageDimension>;
  using FitterType = BSplineScatteredDataPointSetToImageFilter<PointSetType, BiasFieldControlPointLatticeType>;
  using WeightsType = typename FitterType::WeightsContainerType;

  // Points at origin + index * spacing: the fit works in an axis-aligned frame.
  auto points = PointSetType::New();
  auto weights = WeightsType::New();
  const auto region = residual->GetBufferedRegion();
  const auto origin = residual->GetOrigin();
  const auto spacing = residual->GetSpacing();
  const RealType* r = residual->GetBufferPointer();
  const SizeValueType numberOfVoxels = region.GetNumberOfPixels();
  SizeValueType numberCounted = 0;
  // Entries are 0 or 1, so the sum is the number of points. It is needed up front to size the
  // three containers.
  for (SizeValueType i = 0; i < numberOfVoxels; ++i) {
    numberCounted += m_Counted[i];
  }
  points->GetPoints()->Reserve(numberCounted);
  points->GetPointData()->Reserve(numberCounted);
  weights->Reserve(numberCounted);
  {
    ImageRegionConstIteratorWithIndex<RealImageType> it(residual, region);
    unsigned int id = 0;
    for (SizeValueType i = 0; !it.IsAtEnd(); ++it, ++i) {
      if (!m_Counted[i]) {
        continue;
      }
      const auto& index = it.GetIndex();
      typename PointSetType::PointType point;
      for (unsigned int d = 0; d < ImageDimension; ++d) {
        point[d] =
            static_cast<RealType>(origin[d]) + static_cast<RealType>(index[d]) * static_cast<RealType>(spacing[d]);
      }
      ScalarType value;
      value[0] = r[i];
      points->SetPoint(id, point);
      points->SetPointData(id, value);
      // Point, value and weight share one id, which grows only for counted voxels. Separate
      // numbering would pair weights with the wrong points.
      weights->SetElement(id, m_Weights[i]);
      ++id;
    }
  }

  auto fitter = FitterType::New();
  fitter->SetInput(points);
  fitter->SetOrigin(origin);
  fitter->SetSpacing(spacing);
  fitter->SetSize(residual->GetLargestPossibleRegion().GetSize());
  fitter->SetDirection(residual->GetDirection());
  // The field is read from the fitter's sampled output below, so the lattice alone would not be
  // enough.
  fitter->SetGenerateOutputImage(true);
  typename FitterType::ArrayType levels;
  typename FitterType::ArrayType controlPoints;
  for (unsigned int d = 0; d < ImageDimension; ++d) {
    levels[d] = m_NumberOfFittingLevels[d];
    controlPoints[d] = m_NumberOfControlPoints[d];
  }
  fitter->SetNumberOfLevels(levels);
  fitter->SetSplineOrder(m_SplineOrder);
  fitter->SetNumberOfControlPoints(controlPoints);
  fitter->SetPointWeights(weights);
  fitter->SetNumberOfWorkUnits(this->GetNumberOfWorkUnits());
  fitter->Update();

  // Each pass overwrites the lattice, so after the run it matches the last fit. It describes the
  // log field before the optimal scaling, which is applied later to the exponentiated field and is
  // not written back.
  m_LogBiasFieldControlPointLattice = fitter->GetPhiLattice();
  m_LogBiasFieldControlPointLattice->DisconnectPipeline();

  RealImagePointer field = RealImageType::New();
  // The residual comes from NewRealImage, whose requested region equals its buffered region, so
  // the field keeps the voxel order that GenerateData relies on.
  field->SetRegions(residual->GetRequestedRegion());
  field->SetOrigin(origin);
  field->SetSpacing(spacing);
  field->SetDirection(residual->GetDirection());
  field->Allocate();
  ImageRegionConstIterator<BiasFieldControlPointLatticeType> fit(fitter->GetOutput(), field->GetBufferedRegion());
  ImageRegionIterator<RealImageType> out(field, field->GetBufferedRegion());
  for (; !out.IsAtEnd(); ++out, ++fit) {
    out.Set(fit.Get()[0]);
  }
  return field;
}

// Returns the standard deviation, over the mask, of the difference between two log fields. A
// uniform shift counts as no change. Because these are logs, 0.001 means the bias ratio varies by
// about 0.1 percent.
template <typename TInputImage, typename TMaskImage, typename TOutputImage>
auto N3MRIBiasFieldCorrectionImageFilter<TInputImage, TMaskImage, TOutputImage>::ComputeConvergenceMeasure(
    const RealImageType* a, const RealImageType* b) const -> RealType {
  const RealType* pa = a->GetBufferPointer();
  const RealType* pb = b->GetBufferPointer();
  const SizeValueType numberOfVoxels = a->GetBufferedRegion().GetNumberOfPixels();
  RealType mu = 0;
  RealType sigma = 0;
  RealType N = 0;
  for (SizeValueType i = 0; i < numberOfVoxels; ++i) {
    if (!m_InMask[i]) {
      continue;
    }
    const RealType x = pa[i] - pb[i];
    N += 1;
    if (N > 1) {
      // Running update that needs the mean from before this voxel, so it must precede the line
      // that updates mu. Differences 0.1 and 0.3 give sigma = 0.04 * 1 / 2 = 0.02 and a result of
      // sqrt(0.02 / 1), about 0.141.
      sigma += (x - mu) * (x - mu) * (N - 1) / N;
    }
    mu = mu * (1 - 1 / N) + x / N;
  }
  if (N < 2) {
    itkExceptionMacro("Fewer than two voxels to measure convergence on");
  }
  return std::sqrt(sigma / (N - 1));
}

// Searches for the one number by which GenerateData stretches the bias field around 1, minimising
// the cost function over the input, the field and the optional mask and confidence image.
template <typename TInputImage, typename TMaskImage, typename TOutputImage>
auto N3MRIBiasFieldCorrectionImageFilter<TInputImage, TMaskImage, TOutputImage>::ComputeOptimalScaling(
    const RealImageType* biasField) const -> RealType {
  using CostFunctionType = N3BiasFieldScaleCostFunction<InputImageType, RealImageType, MaskImageType, RealImageType>;
  auto cost = CostFunctionType::New();
  cost->SetInputImage(const_cast<InputImageType*>(this->GetInput()));
  cost->SetBiasFieldImage(const_cast<RealImageType*>(biasField));
  if (const MaskImageType* mask = this->GetMaskImage()) {
    cost->SetMaskImage(const_cast<MaskImageType*>(mask));
  }
  if (const ConfidenceImageType* confidence = this->GetConfidenceImage()) {
    cost->SetConfidenceImage(const_cast<ConfidenceImageType*>(confidence));
  }
  // Same voxels as the estimate itself.
  cost->SetMaskLabel(m_MaskLabel);

  auto optimizer = LBFGSBOptimizer::New();
  optimizer->SetCostFunction(cost);
  optimizer->MinimizeOn();
  LBFGSBOptimizer::ParametersType initial(1);
  // The search starts on its lower bound, where a scale of 1 leaves the field as fitted. The
  // result can strengthen the correction but not weaken it.
  initial[0] = 1.0;
  optimizer->SetInitialPosition(initial);
  LBFGSBOptimizer::BoundSelectionType boundSelection(1);
  boundSelection[0] = 1;  // lower bound only
  LBFGSBOptimizer::BoundValueType lower(1);
  lower[0] = 1.0;
  LBFGSBOptimizer::BoundValueType upper(1);
  // Bound selection 1 ignores this value; it fills the slot for the single parameter.
  upper[0] = std::numeric_limits<double>::max();
  optimizer->SetBoundSelection(boundSelection);
  optimizer->SetLowerBound(lower);
  optimizer->SetUpperBound(upper);
  // This factor multiplies machine precision, so the cost test ends the search only once the cost
  // has practically stopped falling.
  optimizer->SetCostFunctionConvergenceFactor(10);
  optimizer->SetProjectedGradientTolerance(1e-10);
  optimizer->StartOptimization();
  return static_cast<RealType>(optimizer->GetCurrentPosition()[0]);
}

template <typename TInputImage, typename TMaskImage, typename TOutputImage>
void N3MRIBiasFieldCorrectionImageFilter<TInputImage, TMaskImage, TOutputImage>::PrintSelf(std::ostream& os,
                                                                                           Indent indent) const {
  Superclass::PrintSelf(os, indent);
  os << indent << "Mask label: " << m_MaskLabel << std::endl;
  os << indent << "Number of histogram bins: " << m_NumberOfHistogramBins << std::endl;
  os << indent << "Weiner filter noise: " << m_WeinerFilterNoise << std::endl;
  os << indent << "Bias field FWHM: " << m_BiasFieldFWHM << std::endl;
  os << indent << "Maximum number of iterations: " << m_MaximumNumberOfIterations << std::endl;
  os << indent << "Convergence threshold: " << m_ConvergenceThreshold << std::endl;
  os << indent << "Spline order: " << m_SplineOrder << std::endl;
  os << indent << "Number of fitting levels: " << m_NumberOfFittingLevels << std::endl;
  os << indent << "Number of control points: " << m_NumberOfControlPoints << std::endl;
  // Printed only when scaling is switched on; it reads 1 until a run has computed it.
  if (m_UseOptimalBiasFieldScaling) {
    os << indent << "Optimal bias field scaling: " << m_OptimalBiasFieldScaling << std::endl;
  }
}

}  // namespace itk
