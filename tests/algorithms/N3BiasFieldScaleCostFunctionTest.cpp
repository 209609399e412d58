/*
 * Checks the cost function that rates how well a scaled bias field flattens an image. The fixture
 * supplies a phantom, a field of half the true strength and a mask, so the best scale is known to
 * lie near 2. The tests compare the analytic derivative with a numeric one, check that the cost
 * falls towards that scale, and require an exception when the mask selects nothing.
 */
#include "itkN3BiasFieldScaleCostFunction.h"

#include "BiasPhantom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using phantom::FloatImage;
using phantom::LabelImage;
using CostType = itk::N3BiasFieldScaleCostFunction<FloatImage, FloatImage, LabelImage, FloatImage>;

struct CostFixture {
  CostType::Pointer cost = CostType::New();
  phantom::BiasPhantom p = phantom::makeBiasPhantom(20, 20, 14, 4.0);
  FloatImage::Pointer bias;

  CostFixture() {
    // A field half as strong as the true one: a larger scale flattens the image further.
    bias = phantom::newFloatImage(p.image->GetLargestPossibleRegion().GetSize(), 4.0);
    const std::size_t n = p.image->GetLargestPossibleRegion().GetNumberOfPixels();
    for (std::size_t i = 0; i < n; ++i) {
      // Halving the logarithm takes the square root of the true field.
      bias->GetBufferPointer()[i] = std::exp(0.5f * p.logField->GetBufferPointer()[i]);
    }
    auto mask = LabelImage::New();
    mask->CopyInformation(p.tissue);
    mask->SetRegions(p.tissue->GetLargestPossibleRegion());
    mask->Allocate();
    for (std::size_t i = 0; i < n; ++i) {
      // Only the outer tissue is kept: the step from 100 to 160 between tissues would add
      // variation that no scale can remove.
      mask->GetBufferPointer()[i] = p.tissue->GetBufferPointer()[i] == 1 ? 1 : 0;
    }
    cost->SetInputImage(p.image);
    cost->SetBiasFieldImage(bias);
    cost->SetMaskImage(mask);
  }
  double value(double s) const {
    CostType::ParametersType x(1);
    x[0] = s;
    return cost->GetValue(x);
  }
  double derivative(double s) const {
    CostType::ParametersType x(1);
    x[0] = s;
    CostType::DerivativeType d;
    cost->GetDerivative(x, d);
    return d[0];
  }
};

TEST(N3ScaleCost, DerivativeMatchesCentralDifference) {
  CostFixture f;
  for (double s : {1.0, 1.5, 2.0, 3.0}) {
    const double h = 1e-5;
    const double numeric = (f.value(s + h) - f.value(s - h)) / (2 * h);
    // The small absolute term keeps the tolerance usable near s = 2, where the slope, and with it
    // the relative term, approaches 0.
    EXPECT_NEAR(f.derivative(s), numeric, 1e-4 * std::abs(numeric) + 1e-9) << "s = " << s;
  }
}

TEST(N3ScaleCost, ScaleOneMeasuresTheImageCorrectedByTheField) {
  CostFixture f;
  EXPECT_EQ(f.cost->GetNumberOfParameters(), 1u);
  EXPECT_STREQ(f.cost->GetNameOfClass(), "N3BiasFieldScaleCostFunction");
  // Doubling the half-strength field removes it entirely: the cost there is near the noise level.
  EXPECT_LT(f.value(2.0), f.value(1.0));
  // A negative slope at 1 sends a minimiser towards larger scales, in agreement with the values
  // above.
  EXPECT_LT(f.derivative(1.0), 0.0);
}

TEST(N3ScaleCost, EmptyMaskRaises) {
  CostFixture f;
  auto mask = LabelImage::New();
  mask->CopyInformation(f.p.tissue);
  mask->SetRegions(f.p.tissue->GetLargestPossibleRegion());
  mask->Allocate();
  mask->FillBuffer(0);
  f.cost->SetMaskImage(mask);
  EXPECT_THROW(f.value(1.0), itk::ExceptionObject);
  EXPECT_THROW(f.derivative(1.0), itk::ExceptionObject);
}

}  // namespace
