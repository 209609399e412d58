/*
 * Computes the cost and its analytic derivative by passing voxel pairs to small lambdas. Each
 * evaluation makes two passes: the first finds the mean of the corrected intensities, the second
 * sums the squared relative deviations from it, or their derivative. Both passes select the same
 * voxels, so the count from the first also serves the second. Corrected values are recomputed
 * rather than stored, which costs time but no memory that grows with the image.
 */
#pragma once

#include "itkN3BiasFieldScaleCostFunction.h"
#include "itkImageRegionConstIteratorWithIndex.h"

namespace itk {

template <typename TInputImage, typename TBiasFieldImage, typename TMaskImage, typename TConfidenceImage>
template <typename TFunction>
SizeValueType N3BiasFieldScaleCostFunction<TInputImage, TBiasFieldImage, TMaskImage,
                                           TConfidenceImage>::ForEachCountedVoxel(TFunction&& f) const {
  if (!m_InputImage || !m_BiasFieldImage) {
    itkExceptionMacro("Input image and bias field image must be set");
  }
  SizeValueType count = 0;
  const auto region = m_InputImage->GetBufferedRegion();
  // One running index may address all the buffers only if their regions agree in start and size;
  // otherwise the same i would name different positions in different images.
  const bool sameBuffers = m_BiasFieldImage->GetBufferedRegion() == region &&
                           (!m_MaskImage || m_MaskImage->GetBufferedRegion() == region) &&
                           (!m_ConfidenceImage || m_ConfidenceImage->GetBufferedRegion() == region);
  if (sameBuffers) {
    // Common case: every image covers the same voxels in the same raster order.
    const auto* input = m_InputImage->GetBufferPointer();
    const auto* bias = m_BiasFieldImage->GetBufferPointer();
    const auto* mask = m_MaskImage ? m_MaskImage->GetBufferPointer() : nullptr;
    const auto* confidence = m_ConfidenceImage ? m_ConfidenceImage->GetBufferPointer() : nullptr;
    const SizeValueType n = region.GetNumberOfPixels();
    for (SizeValueType i = 0; i < n; ++i) {
      // Written as a negated comparison so that a NaN confidence is rejected too; a test for <= 0
      // would let it through.
      if ((mask && mask[i] != m_MaskLabel) || (confidence && !(confidence[i] > 0))) {
        continue;
      }
      f(static_cast<double>(input[i]), static_cast<double>(bias[i]));
      ++count;
    }
    return count;
  }
  // GetPixel does not check bounds, so on this path the other images must cover the input's whole
  // buffered region.
  ImageRegionConstIteratorWithIndex<InputImageType> it(m_InputImage, region);
  for (; !it.IsAtEnd(); ++it) {
    const auto& index = it.GetIndex();
    if (m_MaskImage && m_MaskImage->GetPixel(index) != m_MaskLabel) {
      continue;
    }
    if (m_ConfidenceImage && !(m_ConfidenceImage->GetPixel(index) > 0)) {
      continue;
    }
    f(static_cast<double>(it.Get()), static_cast<double>(m_BiasFieldImage->GetPixel(index)));
    ++count;
  }
  return count;
}

// The cost is the squared coefficient of variation. Corrected values 90 and 110 have mean 100 and
// deviations -0.1 and 0.1, so the cost is 0.02 / 1 = 0.02. Dividing by the mean makes it
// independent of the overall intensity scale.
template <typename TInputImage, typename TBiasFieldImage, typename TMaskImage, typename TConfidenceImage>
auto N3BiasFieldScaleCostFunction<TInputImage, TBiasFieldImage, TMaskImage, TConfidenceImage>::GetValue(
    const ParametersType& parameters) const -> MeasureType {
  const double s = parameters[0];
  double sum = 0.0;
  const SizeValueType n = ForEachCountedVoxel([&](double I, double B) { sum += I / ((B - 1.0) * s + 1.0); });
  // The variance divides by n - 1, which is zero for a single voxel, and with none the mean itself
  // would be 0 / 0.
  if (n < 2) {
    itkExceptionMacro("Fewer than two voxels to measure the bias field scale on");
  }
  const double mu = sum / static_cast<double>(n);
  if (mu == 0.0) {
    itkExceptionMacro("Corrected mean intensity is zero");
  }
  double value = 0.0;
  ForEachCountedVoxel([&](double I, double B) {
    const double c = I / ((B - 1.0) * s + 1.0);
    value += (c / mu - 1.0) * (c / mu - 1.0);
  });
  return value / static_cast<double>(n - 1);
}

template <typename TInputImage, typename TBiasFieldImage, typename TMaskImage, typename TConfidenceImage>
void N3BiasFieldScaleCostFunction<TInputImage, TBiasFieldImage, TMaskImage, TConfidenceImage>::GetDerivative(
    const ParametersType& parameters, DerivativeType& derivative) const {
  const double s = parameters[0];
  // C = I / q with q = (B - 1) s + 1, so dC/ds = -(B - 1) C / q.
  double sumC = 0.0;
  double sumDC = 0.0;
  const SizeValueType n = ForEachCountedVoxel([&](double I, double B) {
    const double q = (B - 1.0) * s + 1.0;
    const double c = I / q;
    sumC += c;
    // For I = 120, B = 1.2 and s = 1, q is 1.2, c is 100 and the term is -0.2 * 100 / 1.2, about
    // -16.7: a larger scale darkens voxels where the field exceeds 1.
    sumDC += -(B - 1.0) * c / q;
  });
  if (n < 2) {
    itkExceptionMacro("Fewer than two voxels to measure the bias field scale on");
  }
  const double mu = sumC / static_cast<double>(n);
  const double dmu = sumDC / static_cast<double>(n);
  if (mu == 0.0) {
    itkExceptionMacro("Corrected mean intensity is zero");
  }
  double d = 0.0;
  ForEachCountedVoxel([&](double I, double B) {
    const double q = (B - 1.0) * s + 1.0;
    const double c = I / q;
    const double dc = -(B - 1.0) * c / q;
    // The mean moves with s as well, so the quotient rule for c / mu needs the dmu term. That is
    // why the first pass gathers both sums.
    d += (c / mu - 1.0) * (dc / mu - dmu * c / (mu * mu));
  });
  derivative.SetSize(1);
  // The 2 comes from differentiating the square; n - 1 matches the divisor in GetValue, so that
  // value and slope agree.
  derivative[0] = 2.0 / static_cast<double>(n - 1) * d;
}

}  // namespace itk
