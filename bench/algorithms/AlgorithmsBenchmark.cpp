// Side-by-side timing and quality of the in-process algorithms against ITK's nearest filters on a
// 240x240x155 phantom with a known bias field:
//   N3BiasCorrection::Run                vs  N4BiasFieldCorrectionImageFilter (matched settings)
//   SusanDenoising::Run (one thread)     vs  BilateralImageFilter (one thread, matching kernel)
// Usage: quillon_algorithms_bench [repetitions, default 5] [threads, default all]

#include "BiasFieldEvaluation.h"
#include "N3BiasCorrection.h"
#include "SusanDenoising.h"

#include "BiasPhantom.h"

#include "itkBilateralImageFilter.h"
#include "itkDivideImageFilter.h"
#include "itkExpImageFilter.h"
#include "itkMultiThreaderBase.h"
#include "itkN4BiasFieldCorrectionImageFilter.h"
#include "itkOtsuThresholdImageFilter.h"
#include "itkShrinkImageFilter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using phantom::FloatImage;
using phantom::LabelImage;

// Times one call on the steady clock, which a change of system time can't shift. The work hands
// its result back through captured variables, so storing it is part of the measured time.
double seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's run order alone. Needs at least one value, which
// main ensures by running at least once. An even count averages the middle two: 1, 2, 3, 10 gives
// 2.5.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// N4 on the same shrunk image and Otsu mask as the N3 run, its lattice rebuilt on the full grid.
FloatImage::Pointer runN4(FloatImage::Pointer image) {
  auto shrinker = itk::ShrinkImageFilter<FloatImage, FloatImage>::New();
  shrinker->SetInput(image);
  // A factor of 4 per axis turns 240x240x155 into 60x60x38, the remainder of 155 / 4 being
  // dropped.
  shrinker->SetShrinkFactors(4);
  auto otsu = itk::OtsuThresholdImageFilter<FloatImage, LabelImage>::New();
  otsu->SetInput(image);
  otsu->SetNumberOfHistogramBins(200);
  // ITK gives the inside value to voxels at or below the threshold, so dark background becomes 0
  // and bright tissue 1, the label N4 is told to use below.
  otsu->SetInsideValue(0);
  otsu->SetOutsideValue(1);
  otsu->Update();
  auto maskShrinker = itk::ShrinkImageFilter<LabelImage, LabelImage>::New();
  maskShrinker->SetInput(otsu->GetOutput());
  // Must equal the image's shrink factor, or mask and image would no longer share a grid.
  // Shrinking picks voxels without averaging, so labels stay 0 or 1.
  maskShrinker->SetShrinkFactors(4);
  shrinker->Update();
  maskShrinker->Update();

  using N4Type = itk::N4BiasFieldCorrectionImageFilter<FloatImage, LabelImage, FloatImage>;
  auto n4 = N4Type::New();
  n4->SetInput(shrinker->GetOutput());
  n4->SetMaskImage(maskShrinker->GetOutput());
  n4->SetMaskLabel(1);
  n4->SetNumberOfHistogramBins(200);
  n4->SetBiasFieldFullWidthAtHalfMaximum(0.15);
  n4->SetWienerFilterNoise(0.01);
  n4->SetSplineOrder(3);
  N4Type::ArrayType controlPoints;
  // With cubic splines, 4 control points span a single mesh element per axis. Each further level
  // doubles the mesh, so the four levels use 1, 2, 4 and 8 elements.
  controlPoints.Fill(4);
  n4->SetNumberOfControlPoints(controlPoints);
  N4Type::ArrayType levels;
  levels.Fill(4);
  n4->SetNumberOfFittingLevels(levels);
  // Needs one entry per fitting level, so its length has to follow the level count above. A level
  // stops before its 25 iterations once the convergence threshold is reached.
  N4Type::VariableSizeArrayType iterations(4);
  iterations.Fill(25);
  n4->SetMaximumNumberOfIterations(iterations);
  n4->SetConvergenceThreshold(0.001);
  n4->Update();

  auto logField = evaluateLogBiasField(n4->GetLogBiasFieldControlPointLattice(), n4->GetSplineOrder(),
                                       image.GetPointer());
  // The field is a logarithm, so it becomes a gain before the division: a log value of 0.2 is a
  // gain of about 1.221, which brings a voxel of 122.1 back to 100.
  auto exp = itk::ExpImageFilter<FloatImage, FloatImage>::New();
  exp->SetInput(logField);
  auto divide = itk::DivideImageFilter<FloatImage, FloatImage, FloatImage>::New();
  divide->SetInput1(image);
  divide->SetInput2(exp->GetOutput());
  divide->Update();
  FloatImage::Pointer result = divide->GetOutput();
  // Detaches the image from the local filter that made it, so the caller holds a standalone
  // result.
  result->DisconnectPipeline();
  return result;
}

FloatImage::Pointer runBilateral(FloatImage::Pointer image) {
  auto bilateral = itk::BilateralImageFilter<FloatImage, FloatImage>::New();
  bilateral->SetInput(image);
  bilateral->SetDomainSigma(0.5);
  // ITK's range weight is exp(-d^2 / (2 sigma^2)). Dividing 80 by the root of 2 makes that
  // exp(-d^2 / 6400), so a difference of 80 weighs about 0.37. Keep it in step with the SUSAN
  // threshold in main.
  bilateral->SetRangeSigma(80.0 / std::sqrt(2.0));
  // Without this ITK would derive the kernel size from the domain sigma and ignore the radius of
  // 1, which gives a 3x3x3 kernel.
  bilateral->SetAutomaticKernelSize(false);
  bilateral->SetRadius(1);
  bilateral->SetNumberOfWorkUnits(1);
  bilateral->Update();
  FloatImage::Pointer result = bilateral->GetOutput();
  result->DisconnectPipeline();
  return result;
}

// Lower is better for the two variation figures, higher for the correlation with the known field.
struct Quality {
  double cvOuter, cvInner, correlation;
};

// Derives the field from the input and the corrected image alone, so N3 and N4 are judged the same
// way whatever field they hold internally.
Quality biasQuality(const phantom::BiasPhantom& p, const FloatImage* corrected) {
  auto estimated = phantom::estimatedLogField(p.image, corrected);
  return {phantom::tissueCV(corrected, p.tissue, 1), phantom::tissueCV(corrected, p.tissue, 2),
          phantom::foregroundCorrelation(estimated, p.logField, p.tissue)};
}

// RMSE to the noise-free image over the head, and the residual spread where the 3x3x3 block is one tissue.
void denoiseQuality(const FloatImage* result, const FloatImage* truth, const LabelImage* tissue, double& rmse,
                    double& flatNoise) {
  // The truth's size indexes all three buffers, so result and tissue must have the same
  // dimensions.
  const auto size = truth->GetLargestPossibleRegion().GetSize();
  const long nx = size[0], ny = size[1], nz = size[2];
  const float* r = result->GetBufferPointer();
  const float* t = truth->GetBufferPointer();
  const unsigned char* l = tissue->GetBufferPointer();
  double se = 0, flatSum = 0, flatSum2 = 0;
  std::size_t count = 0, flatCount = 0;
  for (long z = 0; z < nz; ++z) {
    for (long y = 0; y < ny; ++y) {
      for (long x = 0; x < nx; ++x) {
        const long i = (z * ny + y) * nx + x;
        if (l[i] == 0) {
          continue;
        }
        const double e = double(r[i]) - t[i];
        se += e * e;
        ++count;
        // Voxels on the image border lack a full block and can't be flat, which also keeps the
        // neighbour reads below inside the buffer. They still count towards the RMSE.
        bool flat = x > 0 && y > 0 && z > 0 && x < nx - 1 && y < ny - 1 && z < nz - 1;
        for (long dz = -1; flat && dz <= 1; ++dz) {
          for (long dy = -1; flat && dy <= 1; ++dy) {
            for (long dx = -1; flat && dx <= 1; ++dx) {
              flat = l[i + (dz * ny + dy) * nx + dx] == l[i];
            }
          }
        }
        if (flat) {
          flatSum += e;
          flatSum2 += e * e;
          ++flatCount;
        }
      }
    }
  }
  rmse = std::sqrt(se / count);
  const double mean = flatSum / flatCount;
  // Subtracting the squared mean removes a constant offset: errors 1 and 3 give 5 - 4 = 1. The
  // clamp stops rounding from passing a tiny negative to the root.
  flatNoise = std::sqrt(std::max(flatSum2 / flatCount - mean * mean, 0.0));
}

}  // namespace

// Goals are printed, not enforced: a missed one still returns 0.
int main(int argc, char** argv) {
  // Text that isn't a number reads as 0 and is raised to 1.
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (argc > 2) {
    // Has to come before any filter is created, since filters take up the default when
    // constructed.
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(std::max(1, std::atoi(argv[2])));
  }
  const unsigned threads = itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads();
  std::printf("phantom 240x240x155, %d repetitions, %u threads for bias correction\n\n", repetitions, threads);

  // Bias correction.
  {
    const phantom::BiasPhantom p = phantom::makeBiasPhantom(240, 240, 155, 1.0);
    std::vector<double> tN3, tN4;
    FloatImage::Pointer n3Result, n4Result;
    // The two methods alternate, so a change in machine load touches both. Quality is judged on
    // the last repetition's images.
    for (int r = 0; r < repetitions; ++r) {
      tN3.push_back(seconds([&] {
        N3BiasCorrection run;
        n3Result = run.Run<FloatImage>(p.image);
      }));
      tN4.push_back(seconds([&] { n4Result = runN4(p.image); }));
    }
    if (!n3Result) {
      std::printf("N3 run gave no result\n");
      return 1;
    }
    const Quality q3 = biasQuality(p, n3Result);
    const Quality q4 = biasQuality(p, n4Result);
    const double cvOuter0 = phantom::tissueCV(p.image, p.tissue, 1);
    const double cvInner0 = phantom::tissueCV(p.image, p.tissue, 2);
    // The noise floor is noise sigma over tissue intensity, the variation that would remain with
    // the bias field perfectly removed.
    std::printf("Bias correction (noise floor CV %.4f outer, %.4f inner; uncorrected %.4f, %.4f)\n",
                p.noiseSigma / phantom::kOuterTissue, p.noiseSigma / phantom::kInnerTissue, cvOuter0, cvInner0);
    std::printf("  %-6s CV outer %.4f  CV inner %.4f  field correlation %.4f  median %.3f s\n", "N3", q3.cvOuter,
                q3.cvInner, q3.correlation, median(tN3));
    std::printf("  %-6s CV outer %.4f  CV inner %.4f  field correlation %.4f  median %.3f s\n", "N4", q4.cvOuter,
                q4.cvInner, q4.correlation, median(tN4));
    // The worse tissue decides, so a gain in one can't hide a loss in the other: ratios of 1.05
    // and 1.12 give 1.12.
    const double qualityRatio = std::max(q3.cvOuter / q4.cvOuter, q3.cvInner / q4.cvInner);
    const double timeRatio = median(tN3) / median(tN4);
    std::printf("  quality ratio N3/N4 (worst tissue CV) %.3f (goal <= 1.10), correlation ratio %.3f\n", qualityRatio,
                q3.correlation / q4.correlation);
    std::printf("  time ratio N3/N4 %.3f (goal <= 1.00)\n\n", timeRatio);
  }

  // Denoising, one thread each.
  {
    const phantom::BiasPhantom p = phantom::makeBiasPhantom(240, 240, 155, 1.0, 0.4, 10.0f, 11);
    auto truth = phantom::newFloatImage(p.image->GetLargestPossibleRegion().GetSize(), 1.0);
    const std::size_t n = truth->GetLargestPossibleRegion().GetNumberOfPixels();
    for (std::size_t i = 0; i < n; ++i) {
      // The bias field is put on the clean image because neither denoiser is meant to remove it;
      // otherwise it would be counted as denoising error.
      truth->GetBufferPointer()[i] = p.clean->GetBufferPointer()[i] * std::exp(p.logField->GetBufferPointer()[i]);
    }
    SusanDenoising susan;
    // These three settings mirror those in runBilateral; changing one side alone makes the
    // comparison uneven.
    susan.sigma = 0.5f;
    susan.intensityVariationThreshold = 80.0f;
    susan.radius = 1;
    std::vector<double> tSusan, tBilateral;
    FloatImage::Pointer susanResult, bilateralResult;
    for (int r = 0; r < repetitions; ++r) {
      tSusan.push_back(seconds([&] { susanResult = susan.Run<FloatImage>(p.image); }));
      tBilateral.push_back(seconds([&] { bilateralResult = runBilateral(p.image); }));
    }
    double rmse0, flat0, rmseS, flatS, rmseB, flatB;
    // The untouched noisy image is scored first as the baseline for both filters.
    denoiseQuality(p.image, truth, p.tissue, rmse0, flat0);
    denoiseQuality(susanResult, truth, p.tissue, rmseS, flatS);
    denoiseQuality(bilateralResult, truth, p.tissue, rmseB, flatB);
    std::printf("Denoising, one thread (noise sigma %.1f; noisy RMSE %.3f, flat-region noise %.3f)\n", p.noiseSigma,
                rmse0, flat0);
    std::printf("  %-10s RMSE %.3f  flat-region noise %.3f  median %.3f s\n", "SUSAN", rmseS, flatS, median(tSusan));
    std::printf("  %-10s RMSE %.3f  flat-region noise %.3f  median %.3f s\n", "bilateral", rmseB, flatB,
                median(tBilateral));
    std::printf("  time ratio SUSAN/bilateral %.3f (goal <= 1.00)\n", median(tSusan) / median(tBilateral));
  }
  return 0;
}
