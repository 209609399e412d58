/*
 * Tests the N3 bias field filter directly, without the application class around it. Most tests
 * build a small phantom, hand the filter the image and a foreground mask, call Update and then
 * read back both the output and the state of the run: elapsed iterations, convergence measurement,
 * scaling and control point lattice. Together they pin down how the iteration loop ends, by
 * convergence or at the limit, and which inputs must raise an exception.
 */
#include "itkN3MRIBiasFieldCorrectionImageFilter.h"

#include "BiasPhantom.h"

#include "itkCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using FilterType =
    itk::N3MRIBiasFieldCorrectionImageFilter<phantom::FloatImage, phantom::LabelImage, phantom::FloatImage>;
using phantom::FloatImage;
using phantom::LabelImage;

// Merges both tissues into label 1 and leaves the background 0. The tests that use this mask keep
// the filter's default mask label.
LabelImage::Pointer foregroundMask(const LabelImage* tissue) {
  auto mask = LabelImage::New();
  mask->CopyInformation(tissue);
  mask->SetRegions(tissue->GetLargestPossibleRegion());
  mask->Allocate();
  const std::size_t n = tissue->GetLargestPossibleRegion().GetNumberOfPixels();
  for (std::size_t i = 0; i < n; ++i) {
    mask->GetBufferPointer()[i] = tissue->GetBufferPointer()[i] > 0 ? 1 : 0;
  }
  return mask;
}

struct PaddingCase {
  unsigned bins, size, offset;
};

TEST(N3FilterHistogram, PaddedSizeAndOffset) {
  // 128 and 2 bins pad one power further: logf rounds up past the exact multiple of ln 2.
  for (const PaddingCase& c : {PaddingCase{200, 512, 156}, PaddingCase{100, 256, 78}, PaddingCase{128, 512, 192},
                               PaddingCase{2, 8, 3}, PaddingCase{1000, 2048, 524}}) {
    // The bins are rounded up to a power of two and doubled, then centred: 200 goes to 256 and on
    // to 512, and the offset is (512 - 200) / 2 = 156.
    EXPECT_EQ(FilterType::PaddedHistogramSize(c.bins), c.size) << c.bins << " bins";
    EXPECT_EQ(FilterType::PaddedHistogramOffset(c.bins), c.offset) << c.bins << " bins";
  }
}

TEST(N3FilterParameters, PrintShowsParametersAndScalingOnlyWhenOn) {
  auto filter = FilterType::New();
  // The label is an unsigned char and prints as a character, so a letter gives readable text to
  // search for.
  filter->SetMaskLabel('A');
  std::ostringstream on;
  filter->Print(on);
  // Apart from the mask label nothing has been set, so the other lines also pin the filter's
  // defaults.
  for (const char* line :
       {"Mask label: A\n", "Number of histogram bins: 200\n", "Weiner filter noise: 0.01\n", "Bias field FWHM: 0.15\n",
        "Maximum number of iterations: 50\n", "Convergence threshold: 0.001\n", "Spline order: 3\n",
        "Number of fitting levels: [4, 4, 4]\n", "Number of control points: [4, 4, 4]\n",
        "Optimal bias field scaling: 1\n"}) {
    EXPECT_NE(on.str().find(line), std::string::npos) << line;
  }
  filter->UseOptimalBiasFieldScalingOff();
  std::ostringstream off;
  filter->Print(off);
  EXPECT_EQ(off.str().find("Optimal bias field scaling"), std::string::npos);
  EXPECT_STREQ(filter->GetNameOfClass(), "N3MRIBiasFieldCorrectionImageFilter");
}

TEST(N3FilterRun, ZeroIterationsReturnsTheInput) {
  auto p = phantom::makeBiasPhantom(24, 24, 16, 4.0);
  auto filter = FilterType::New();
  filter->SetInput(p.image);
  filter->SetMaskImage(foregroundMask(p.tissue));
  filter->SetMaximumNumberOfIterations(0);
  filter->Update();
  // The count ends one past the limit, so a limit of 0 reports 1 although no lattice was fitted.
  EXPECT_EQ(filter->GetElapsedIterations(), 1u);
  EXPECT_FALSE(filter->GetLogBiasFieldControlPointLattice());
  EXPECT_FLOAT_EQ(filter->GetOptimalBiasFieldScaling(), 1.0f);
  const std::size_t n = p.image->GetLargestPossibleRegion().GetNumberOfPixels();
  for (std::size_t i = 0; i < n; ++i) {
    // Compared exactly: with no field estimated, the voxels must come through unaltered.
    ASSERT_EQ(filter->GetOutput()->GetBufferPointer()[i], p.image->GetBufferPointer()[i]) << i;
  }
}

TEST(N3FilterRun, CorrectsAKnownSmoothField) {
  auto p = phantom::makeBiasPhantom(60, 60, 40, 4.0);
  auto filter = FilterType::New();
  filter->SetInput(p.image);
  filter->SetMaskImage(foregroundMask(p.tissue));
  filter->SetMaximumNumberOfIterations(100);
  unsigned events = 0;
  auto observer = itk::CStyleCommand::New();
  observer->SetClientData(&events);
  // A lambda without captures converts to the plain function pointer ITK expects, so the counter
  // travels through the client data.
  observer->SetCallback([](itk::Object*, const itk::EventObject&, void* data) { ++*static_cast<unsigned*>(data); });
  filter->AddObserver(itk::IterationEvent(), observer);
  filter->Update();

  const double floorOuter = p.noiseSigma / phantom::kOuterTissue;
  const double floorInner = p.noiseSigma / phantom::kInnerTissue;
  const double before1 = phantom::tissueCV(p.image, p.tissue, 1);
  const double after1 = phantom::tissueCV(filter->GetOutput(), p.tissue, 1);
  const double after2 = phantom::tissueCV(filter->GetOutput(), p.tissue, 2);
  // Guards the test itself: unless the input varies by more than 3 * 0.03 = 0.09, the bounds below
  // would prove little.
  EXPECT_GT(before1, 3 * floorOuter);
  EXPECT_LT(after1, 1.25 * floorOuter) << "before " << before1;
  EXPECT_LT(after2, 1.25 * floorInner);
  auto estimated = phantom::estimatedLogField(p.image, filter->GetOutput());
  // Correlation ignores a constant offset in the log field, so a correction that also rescales the
  // whole image still passes.
  EXPECT_GT(phantom::foregroundCorrelation(estimated, p.logField, p.tissue), 0.98);

  EXPECT_TRUE(filter->GetLogBiasFieldControlPointLattice());
  EXPECT_GE(filter->GetOptimalBiasFieldScaling(), 1.0f);
  // Falling below the default threshold shows that the loop converged and was not merely cut off
  // at 100 iterations.
  EXPECT_LT(filter->GetCurrentConvergenceMeasurement(), 0.001f);
  EXPECT_EQ(events, filter->GetElapsedIterations());
}

TEST(N3FilterRun, ThresholdAboveFirstMeasurementStopsAfterOnePass) {
  auto p = phantom::makeBiasPhantom(24, 24, 16, 4.0);
  auto filter = FilterType::New();
  filter->SetInput(p.image);
  filter->SetMaskImage(foregroundMask(p.tissue));
  // Far above any measurement expected here, so the first pass already counts as converged.
  filter->SetConvergenceThreshold(1e6f);
  filter->UseOptimalBiasFieldScalingOff();
  filter->Update();
  EXPECT_EQ(filter->GetElapsedIterations(), 1u);
  EXPECT_FLOAT_EQ(filter->GetOptimalBiasFieldScaling(), 1.0f);
  // Tells this run apart from one with a limit of 0, which also reports one iteration but leaves
  // no lattice.
  EXPECT_TRUE(filter->GetLogBiasFieldControlPointLattice());
}

TEST(N3FilterRun, IterationLimitEndsOnePastTheLimit) {
  auto p = phantom::makeBiasPhantom(24, 24, 16, 4.0);
  auto filter = FilterType::New();
  filter->SetInput(p.image);
  filter->SetMaskImage(foregroundMask(p.tissue));
  // A threshold of 0 keeps convergence from ending the loop, which leaves the iteration limit to
  // do it.
  filter->SetConvergenceThreshold(0.0f);
  filter->SetMaximumNumberOfIterations(3);
  filter->Update();
  EXPECT_EQ(filter->GetElapsedIterations(), 4u);
}

TEST(N3FilterRun, WithoutMaskEveryVoxelCounts) {
  auto p = phantom::makeBiasPhantom(24, 24, 16, 4.0);
  // Dark background below 1 maps to log 0; the fit still runs and the output stays finite.
  auto filter = FilterType::New();
  // No mask is set, so the background takes part in the fit. The test therefore asks only for
  // finite output, not for a good correction.
  filter->SetInput(p.image);
  filter->SetMaximumNumberOfIterations(5);
  filter->Update();
  const std::size_t n = p.image->GetLargestPossibleRegion().GetNumberOfPixels();
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_TRUE(std::isfinite(filter->GetOutput()->GetBufferPointer()[i])) << i;
  }
}

struct DegenerateCase {
  const char* name;
  unsigned nx, ny, nz;
  float constant;  // < 0: phantom image
  bool emptyMask;
};

TEST(N3FilterRun, DegenerateInputsRaiseInsteadOfDividingByZero) {
  for (const DegenerateCase& c :
       {DegenerateCase{"empty mask", 16, 16, 8, -1, true}, DegenerateCase{"constant image", 16, 16, 8, 50.0f, false},
        DegenerateCase{"all logs zero", 16, 16, 8, 0.5f, false},
        DegenerateCase{"one voxel thick", 16, 16, 1, -1, false}}) {
    auto p = phantom::makeBiasPhantom(c.nx, c.ny, c.nz, 4.0);
    auto mask = foregroundMask(p.tissue);
    if (c.constant >= 0) {
      p.image->FillBuffer(c.constant);
    }
    if (c.emptyMask) {
      mask->FillBuffer(0);
    } else if (c.nz == 1) {
      // With a single slice the phantom's Z is 0 / 0, and NaN fails both radius tests, so every
      // voxel gets label 0. Filling the mask keeps this case from repeating the empty-mask one.
      mask->FillBuffer(1);
    }
    auto filter = FilterType::New();
    filter->SetInput(p.image);
    filter->SetMaskImage(mask);
    EXPECT_THROW(filter->Update(), itk::ExceptionObject) << c.name;
    // A failed run must not leave a lattice behind that looks like a result.
    EXPECT_FALSE(filter->GetLogBiasFieldControlPointLattice()) << c.name;
  }
}

}  // namespace
