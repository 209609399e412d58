// Region metrics over small label maps, with the real Hausdorff95 beside this test program, and the
// Hausdorff step from throw-away trees (no program, the second place, programs that misbehave).
#include <gtest/gtest.h>
#include <itkAddImageFilter.h>
#include <itkImageFileWriter.h>
#include <itkLabelOverlapMeasuresImageFilter.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "ImageReading.h"
#include "RegionMetrics.h"
#include "TestSupport.h"

using halvo::computeRegionMetrics;
using testsupport::InstallTree;
using testsupport::runProgram;

namespace {

using Rule = std::function<unsigned(unsigned, unsigned, unsigned)>;

// Expected where a filter's ratio would divide by zero: with label 4 in neither map, Jaccard is 0
// over a union of 0, and the largest double stands in for the result.
const double kMax = std::numeric_limits<double>::max();
const double kNan = std::numeric_limits<double>::quiet_NaN();
// A marker outside the range of the value it describes, recognised by expectValue. No real
// expectation in the table may be -1; the negative one used there is -2.
const double kBelowOne = -1.0;  // expectation: strictly between 0 and 1

// Builds a label map by asking the rule for the value at each voxel index. The default grid of
// 100x100x50 has a voxel diagonal of sqrt(10000 + 10000 + 2500) = 150, the distance the table
// expects when one side of a region is empty. The z spacing of 2 tells this from a diagonal in
// world units, which would be about 173.2.
ImageTypeUInt3D::Pointer makeMap(const Rule& rule, unsigned nx = 100, unsigned ny = 100, unsigned nz = 50) {
  auto image = ImageTypeUInt3D::New();
  ImageTypeUInt3D::RegionType region;
  region.SetSize({nx, ny, nz});
  image->SetRegions(region);
  const double spacing[3] = {1.0, 1.0, 2.0};
  image->SetSpacing(spacing);
  image->Allocate(true);
  for (unsigned z = 0; z < nz; ++z)
    for (unsigned y = 0; y < ny; ++y)
      for (unsigned x = 0; x < nx; ++x)
        image->SetPixel({x, y, z}, rule(x, y, z));
  return image;
}

// Both ends count, so 30 to 39 is ten voxels.
bool in(unsigned v, unsigned low, unsigned high) {
  return v >= low && v <= high;
}

// NET core beside an ET block, both inside an ED shell.
unsigned tumour(unsigned x, unsigned y, unsigned z) {
  // The order of the three tests matters: the last box covers the two cores as well, so testing it
  // first would leave only label 2. NET and ET get 10x10x10 = 1000 voxels each, and ED keeps 30000
  // - 2000 = 28000. On a grid that ends before index 20 the rule gives only background.
  if (in(y, 30, 39) && in(z, 15, 24) && in(x, 30, 39))
    return 1;
  if (in(y, 30, 39) && in(z, 15, 24) && in(x, 40, 49))
    return 4;
  if (in(x, 20, 59) && in(y, 20, 49) && in(z, 10, 34))
    return 2;
  return 0;
}

// Relabels the ET block as ED instead of clearing it, so WT keeps its 30000 voxels while ET
// becomes empty and TC shrinks to the NET core.
unsigned withoutEt(unsigned x, unsigned y, unsigned z) {
  const unsigned v = tumour(x, y, z);
  return v == 4 ? 2 : v;
}

// The stray block lies at x 70 to 79, clear of the tumour's box that ends at 59, so it replaces
// background only and leaves the voxels of labels 1, 2 and 4 as they were.
unsigned withStrayThree(unsigned x, unsigned y, unsigned z) {
  return in(x, 70, 79) && in(y, 70, 79) && in(z, 5, 9) ? 3 : tumour(x, y, z);
}

// NaN is tested first because it compares unequal to everything, itself included, and the -1
// marker comes before the numeric comparison because it is no number to match. The tolerance is
// relative above 1 (1.5e-10 for an expected 150) and absolute below.
void expectValue(const std::string& what, double actual, double expected) {
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(actual)) << what << " = " << actual;
  else if (expected == kBelowOne)
    EXPECT_TRUE(actual > 0.0 && actual < 1.0) << what << " = " << actual;
  else
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::abs(expected))) << what;
}

// Also the order in which CroppedMasksKeepTheirPlaceInTheWorld pairs regions with the numbered
// mask files, so reordering the list would match files with the wrong region.
const char* const kAllRegions[] = {"ED", "ET", "NET", "TC", "WT"};

}  // namespace

// Each case checks all five regions for a full set of measures, then compares values only in the
// regions it names. A measure left out of a case's expected map is not compared, such as Accuracy
// where label 4 is missing.
TEST(RegionMetrics, TableOfLabelMaps) {
  // Holds only for a region with voxels in both maps. An empty region takes other values even when
  // the maps are identical, as the third case shows.
  const std::map<std::string, double> perfect = {{"Overlap", 1},
                                                 {"Jaccard", 1},
                                                 {"Dice", 1},
                                                 {"VolumeSimilarity", 0},
                                                 {"FalseNegativeError", 0},
                                                 {"FalsePositiveError", 0},
                                                 {"Sensitivity", 1},
                                                 {"Specificity", 1},
                                                 {"Accuracy", 1},
                                                 {"Precision", 1},
                                                 {"Hausdorff95", 0}};
  // With ET only in the prediction, 1000 of 500000 voxels are false positives: Specificity is
  // 499000 / 500000 = 0.998, and VolumeSimilarity is 2 * (0 - 1000) / (0 + 1000) = -2. With ET
  // only in the truth the sign turns to +2, and Precision is 0 / 0, hence NaN.
  const struct {
    const char* name;
    Rule truth;
    Rule prediction;
    std::vector<std::string> regions;
    std::map<std::string, double> expected;
  } cases[] = {
      {"identical maps", tumour, tumour, {"ED", "ET", "NET", "TC", "WT"}, perfect},
      {"a value of 3 lies in no region", withStrayThree, tumour, {"ED", "ET", "NET", "TC", "WT"}, perfect},
      {"label 4 absent in both",
       withoutEt,
       withoutEt,
       {"ET"},
       {{"Dice", 1.0},
        {"Sensitivity", 1.0},
        {"Specificity", 1.0},
        {"Hausdorff95", 0.0},
        {"Overlap", kMax},
        {"Jaccard", kMax},
        {"VolumeSimilarity", kMax},
        {"FalseNegativeError", kMax},
        {"FalsePositiveError", kMax},
        {"Precision", kNan}}},
      {"label 4 only in the prediction",
       withoutEt,
       tumour,
       {"ET"},
       {{"Sensitivity", 0.0},
        {"Specificity", kBelowOne},
        {"Dice", 0.0},
        {"Jaccard", 0.0},
        {"Overlap", 0.0},
        {"VolumeSimilarity", -2.0},
        {"FalseNegativeError", 1.0},
        {"FalsePositiveError", kMax},
        {"Hausdorff95", 150.0}}},
      {"label 4 only in the truth",
       tumour,
       withoutEt,
       {"ET"},
       {{"Sensitivity", 0.0},
        {"Specificity", 1.0},
        {"Precision", kNan},
        {"Dice", 0.0},
        {"Jaccard", 0.0},
        {"VolumeSimilarity", 2.0},
        {"FalsePositiveError", 1.0},
        {"Overlap", kMax},
        {"FalseNegativeError", kMax},
        {"Hausdorff95", 150.0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const halvo::RegionMetrics result = computeRegionMetrics(makeMap(c.truth), makeMap(c.prediction));
    for (const char* region : kAllRegions) {
      ASSERT_EQ(result.count(region), 1u) << region;
      // Six overlap measures, four from the voxel agreement counts, and Hausdorff95. The last is
      // present only when its step gave a distance, so this also shows that the program was found
      // and ran.
      EXPECT_EQ(result.at(region).size(), 11u) << region;
    }
    for (const std::string& region : c.regions) {
      for (const auto& [metric, value] : c.expected) {
        ASSERT_EQ(result.at(region).count(metric), 1u) << region << " " << metric;
        expectValue(region + " " + metric, result.at(region).at(metric), value);
      }
    }
  }
}

TEST(RegionMetrics, WholeTumourOfAShiftedPredictionKeepsFullNumbers) {
  // WT is the 40x30x25 ED box; the prediction is the same box shifted by 4 voxels along x.
  const auto truth = makeMap(tumour);
  const auto prediction = makeMap([](unsigned x, unsigned y, unsigned z) { return x >= 4 ? tumour(x - 4, y, z) : 0; });
  const halvo::MetricValues wt = computeRegionMetrics(truth, prediction).at("WT");
  // The shift leaves 36 of 40 columns in common: 27000 shared voxels out of 30000 on each side.
  // Jaccard is then 27000 / 33000 and Dice 54000 / 60000 = 0.9.
  const double tp = 36.0 * 30 * 25, all = 40.0 * 30 * 25;
  EXPECT_DOUBLE_EQ(wt.at("Jaccard"), tp / (2 * all - tp));
  EXPECT_DOUBLE_EQ(wt.at("Dice"), 2 * tp / (2 * all));
  // This ratio is taken in float and widened afterwards. 0.9f is about 0.89999998 as a double, too
  // far from the double 0.9 for EXPECT_DOUBLE_EQ, so the expectation has to go through float too.
  EXPECT_DOUBLE_EQ(wt.at("Sensitivity"), static_cast<double>(static_cast<float>(tp) / static_cast<float>(all)));
  EXPECT_DOUBLE_EQ(wt.at("Hausdorff95"), 4.0);  // far faces four voxels apart, spacing 1 along x
}

TEST(RegionMetrics, HelpersOfTheMasks) {
  // Along x the values run 7, 7, 0, 0, 2, 2, so the order of first appearance differs from the
  // sorted order and the two modes of getDistinctValues can be told apart.
  const auto map = makeMap([](unsigned x, unsigned, unsigned) { return x < 2 ? 7u : x < 4 ? 0u : 2u; }, 6, 2, 1);
  EXPECT_EQ(halvo::getDistinctValues(map, false), (std::vector<unsigned>{7, 0, 2}));
  EXPECT_EQ(halvo::getDistinctValues(map, true), (std::vector<unsigned>{0, 2, 7}));

  const auto all = halvo::getUniqueLabelValues(map);
  ASSERT_EQ(all.size(), 3u);
  // Each mask holds 1 where the map has its value and 0 elsewhere, and that goes for the value 0
  // as well: background gets a mask of its own unless a list of wanted values leaves it out.
  EXPECT_EQ(all.at(7)->GetPixel({1, 1, 0}), 1u);
  EXPECT_EQ(all.at(7)->GetPixel({2, 1, 0}), 0u);
  EXPECT_EQ(all.at(0)->GetPixel({2, 0, 0}), 1u);
  // Of the wanted values only 2 occurs in the map. Absent values get no entry rather than an empty
  // mask, which is why referenceMetrics has to supply one itself.
  EXPECT_EQ(halvo::getUniqueLabelValues(map, {1, 2, 4}).size(), 1u);

  const auto like = halvo::createImageLike(map);
  EXPECT_EQ(like->GetLargestPossibleRegion(), map->GetLargestPossibleRegion());
  EXPECT_EQ(like->GetSpacing(), map->GetSpacing());
  EXPECT_EQ(like->GetPixel({5, 1, 0}), 0u);

  const auto other = makeMap([](unsigned, unsigned, unsigned) { return 1u; }, 5, 2, 1);
  EXPECT_THROW(halvo::computeBinaryAgreement(all.at(2), other), itk::ExceptionObject);
  EXPECT_THROW(computeRegionMetrics(map, other), itk::ExceptionObject);
  // The masks of 2 and 7 share no voxel, so there are no true positives and Sensitivity is 0 over
  // a non-empty mask, a plain zero rather than 0 / 0.
  const auto agreement = halvo::computeBinaryAgreement(all.at(2), all.at(7));
  EXPECT_EQ(agreement.size(), 4u);
  EXPECT_EQ(agreement.at("Sensitivity"), 0.0f);
}

// The measures taken the long way, as masks through ITK's filters and computeBinaryAgreement.
halvo::MetricValues referenceMetrics(const ImageTypeUInt3D::Pointer& truth, const ImageTypeUInt3D::Pointer& prediction,
                                     const std::string& region) {
  auto masksOf = [](const ImageTypeUInt3D::Pointer& map) {
    auto byValue = halvo::getUniqueLabelValues(map, {1, 2, 4});
    std::map<std::string, ImageTypeUInt3D::Pointer> masks;
    for (const auto& [value, name] : std::map<unsigned, std::string>{{1, "NET"}, {2, "ED"}, {4, "ET"}})
      masks[name] = byValue.count(value) ? byValue[value] : halvo::createImageLike(map);
    // Adding works as a union here because a voxel has one label: the masks do not overlap and the
    // sum stays 0 or 1. An overlap would give a 2, which the overlap filter would count as a
    // separate label.
    auto add = [](const ImageTypeUInt3D::Pointer& a, const ImageTypeUInt3D::Pointer& b) {
      auto filter = itk::AddImageFilter<ImageTypeUInt3D>::New();
      filter->SetInput1(a);
      filter->SetInput2(b);
      filter->Update();
      // The smart pointer takes a share in the output before the local filter goes away. Returning
      // the bare GetOutput() pointer would leave the caller with a freed image.
      return ImageTypeUInt3D::Pointer(filter->GetOutput());
    };
    // TC must be made before WT, which is built from it.
    masks["TC"] = add(masks["NET"], masks["ET"]);
    masks["WT"] = add(masks["ED"], masks["TC"]);
    return masks;
  };
  const auto t = masksOf(truth).at(region), p = masksOf(prediction).at(region);
  auto overlap = itk::LabelOverlapMeasuresImageFilter<ImageTypeUInt3D>::New();
  // Source and target are not interchangeable. With the truth as source, VolumeSimilarity is
  // positive when the truth is larger, and swapping the two would flip its sign.
  overlap->SetSourceImage(t);
  overlap->SetTargetImage(p);
  overlap->Update();
  halvo::MetricValues m = {{"Overlap", overlap->GetTotalOverlap()},
                           {"Jaccard", overlap->GetUnionOverlap()},
                           {"Dice", overlap->GetMeanOverlap()},
                           {"VolumeSimilarity", overlap->GetVolumeSimilarity()},
                           {"FalseNegativeError", overlap->GetFalseNegativeError()},
                           {"FalsePositiveError", overlap->GetFalsePositiveError()}};
  // These four values are floats and widen to double without change, so the exact comparison in
  // OnePassCountsAgreeWithTheFiltersOnMasks still holds for them.
  for (const auto& [name, value] : halvo::computeBinaryAgreement(t, p))
    m[name] = value;
  return m;
}

TEST(RegionMetrics, OnePassCountsAgreeWithTheFiltersOnMasks) {
  // Overlapping, shifted and partly missing regions with stray values 3 and 9.
  const auto truth = makeMap([](unsigned x, unsigned y, unsigned z) { return x == 90 ? 3u : tumour(x, y, z); });
  // The shift by 3 gives partial overlap, and turning label 1 into 4 above y = 35 moves voxels
  // between NET and ET while TC stays the same. All five regions keep voxels in both maps, so no
  // NaN arises, which EXPECT_EQ could not match even against another NaN.
  const auto prediction = makeMap([](unsigned x, unsigned y, unsigned z) {
    if (z == 12 && x < 10)
      return 9u;
    const unsigned v = x >= 3 ? tumour(x - 3, y, z) : 0;
    return v == 1 && y > 35 ? 4u : v;
  });
  // The false leaves out the Hausdorff step, for which referenceMetrics has no counterpart.
  const halvo::RegionMetrics fast = computeRegionMetrics(truth, prediction, false);
  for (const char* region : kAllRegions) {
    SCOPED_TRACE(region);
    const halvo::MetricValues reference = referenceMetrics(truth, prediction, region);
    for (const auto& [metric, value] : reference) {
      // For a region empty in both maps Jaccard is the largest double, and Dice computed from it
      // as 2J / (1 + J) overflows to infinity, whereas computeRegionMetrics reports 1.
      if (metric == "Dice" && std::isinf(value))
        continue;
      EXPECT_EQ(fast.at(region).at(metric), value) << metric;  // bit for bit
    }
  }
}

// On grids this small the tumour rule gives only zeros, so the voxels agree and the refusal can
// come from the geometry alone: one more slice in the first check, an origin half a voxel off
// along y in the second.
TEST(RegionMetrics, MapsOnOtherGridsAreRefused) {
  const auto truth = makeMap(tumour, 10, 10, 5);
  auto shifted = makeMap(tumour, 10, 10, 5);
  double origin[3] = {0.0, 0.5, 0.0};
  shifted->SetOrigin(origin);
  EXPECT_THROW(computeRegionMetrics(truth, makeMap(tumour, 10, 10, 6)), itk::ExceptionObject);
  EXPECT_THROW(computeRegionMetrics(truth, shifted), itk::ExceptionObject);
}

unsigned shiftedTumour(unsigned x, unsigned y, unsigned z) {
  // The guard keeps the unsigned subtractions from wrapping round for voxels nearer the border
  // than the shift.
  return x >= 5 && y >= 2 ? tumour(x - 5, y - 2, z) : 0u;
}

// Anisotropic spacing, a rotation about z with z flipped, an origin far from 0.
void placeOnObliqueGrid(const ImageTypeUInt3D::Pointer& map) {
  const double spacing[3] = {0.7, 1.3, 3.1}, origin[3] = {-120.25, 33.5, 7.75};
  ImageTypeUInt3D::DirectionType direction;
  // Five of the nine entries are set below; the other four must be zero for the matrix to be a
  // rotation about z with a flip.
  direction.Fill(0.0);
  direction[0][0] = direction[1][1] = std::cos(0.4);
  direction[0][1] = -std::sin(0.4);
  direction[1][0] = std::sin(0.4);
  direction[2][2] = -1.0;
  map->SetSpacing(spacing);
  map->SetOrigin(origin);
  map->SetDirection(direction);
}

ImageTypeUInt3D::Pointer obliqueMap(const Rule& rule) {
  const auto map = makeMap(rule);
  placeOnObliqueGrid(map);
  return map;
}

// A label may belong to several regions: 1 counts for NET, TC and WT. Values such as 3 or 9 appear
// in no set and so count as outside.
const std::map<std::string, std::set<unsigned>> kRegionLabels = {
    {"ED", {2}}, {"ET", {4}}, {"NET", {1}}, {"TC", {1, 4}}, {"WT", {1, 2, 4}}};

// One region's Hausdorff step the long way: both masks on the whole grid, written as NIfTI files and
// measured by the real Hausdorff95; its "nan" for an empty mask stands for 0 when both masks are empty
// and for the grid's voxel diagonal otherwise.
double fullGridHausdorff(const ImageTypeUInt3D::Pointer& truth, const ImageTypeUInt3D::Pointer& prediction,
                         const std::set<unsigned>& labels, const testsupport::TempDir& dir) {
  // Tracks for each map whether a voxel of the region was seen, because the program's "nan" alone
  // does not say which side was empty or whether both were.
  bool empty[2] = {true, true};
  const ImageTypeUInt3D::Pointer maps[2] = {truth, prediction};
  // Both names are reused by each call with the same directory, so calls must follow one another
  // and not overlap.
  const std::string files[2] = {dir / "full_truth.nii", dir / "full_prediction.nii"};
  for (int m = 0; m < 2; ++m) {
    auto mask = halvo::createImageLike(maps[m]);
    const std::size_t n = maps[m]->GetBufferedRegion().GetNumberOfPixels();
    for (std::size_t i = 0; i < n; ++i) {
      const bool inside = labels.count(maps[m]->GetBufferPointer()[i]) > 0;
      mask->GetBufferPointer()[i] = inside;
      empty[m] = empty[m] && !inside;
    }
    auto writer = itk::ImageFileWriter<ImageTypeUInt3D>::New();
    writer->SetInput(mask);
    writer->SetFileName(files[m]);
    writer->Update();
  }
  const auto run = runProgram("Hausdorff95", {"-gt", files[0], "-m", files[1]});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const double distance = std::strtod(run.out.c_str(), nullptr);
  if (!std::isnan(distance))
    return distance;
  // NaN is acceptable only when a mask has no voxel. For two non-empty masks it is a failure, not
  // a reason to fall back on the diagonal.
  EXPECT_TRUE(empty[0] || empty[1]) << run.out;
  const auto size = truth->GetLargestPossibleRegion().GetSize();
  // Sizes are squared and added as integers, then rooted once, and spacing plays no part: the
  // default grid gives sqrt(22500) = 150 on the oblique grid too.
  return empty[0] && empty[1]
             ? 0.0
             : std::sqrt(static_cast<double>(size[0] * size[0] + size[1] * size[1] + size[2] * size[2]));
}

// The Hausdorff step writes each region's masks cropped to the region's box in both maps: the distances
// must be the full grid's, bit for bit, wherever the crop could change them (a region on the image
// border, a region that fills a whole axis, one side empty, both empty, anisotropic spacing with an
// oblique direction and a far origin).
TEST(RegionMetrics, CroppedHausdorffStepsGiveTheFullGridDistances) {
  const Rule atCorner = [](unsigned x, unsigned y, unsigned z) {
    return x <= 9 && y <= 7 && z <= 4 ? 1u : x <= 25 && y <= 20 && z <= 12 ? 2u : 0u;
  };
  // Set against atCorner, this leaves NET only in the truth and ET only in the prediction, while
  // ED lies at both ends of the image, so the box around its two masks spans the whole grid.
  const Rule atFarCorner = [](unsigned x, unsigned y, unsigned z) {
    return x >= 88 && y >= 90 && z >= 44 ? 4u : x >= 70 && y >= 75 && z >= 38 ? 2u : 0u;
  };
  const Rule acrossX = [](unsigned x, unsigned y, unsigned z) {
    (void)x;
    return in(y, 40, 55) && in(z, 10, 20) ? 2u : in(y, 56, 60) && in(z, 10, 20) ? 4u : 0u;
  };
  const struct {
    const char* name;
    Rule truth;
    // Reading atCorner at x + 2 and z + 1 moves its regions towards index 0 and cuts them off at
    // the border: label 1 shrinks from 10x8x5 to 8x8x4 voxels.
    Rule prediction;
    bool oblique;
  } cases[] = {
      {"regions on the image border", atCorner,
       [=](unsigned x, unsigned y, unsigned z) { return atCorner(x + 2, y, z + 1); }, false},
      {"opposite corners of the image", atCorner, atFarCorner, false},
      {"a region across the whole x axis", acrossX,
       [=](unsigned x, unsigned y, unsigned z) { return acrossX(x, y + 3, z); }, false},
      {"ET only in the prediction", withoutEt, shiftedTumour, false},
      {"ET only in the truth", shiftedTumour, withoutEt, false},
      {"ET in neither", withoutEt, withoutEt, false},
      {"anisotropic oblique grid", tumour, shiftedTumour, true},
  };
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageTypeUInt3D::Pointer truth = makeMap(c.truth), prediction = makeMap(c.prediction);
    if (c.oblique) {
      placeOnObliqueGrid(truth);
      placeOnObliqueGrid(prediction);
    }
    const halvo::RegionMetrics result = computeRegionMetrics(truth, prediction);
    for (const auto& [region, labels] : kRegionLabels) {
      SCOPED_TRACE(region);
      ASSERT_EQ(result.at(region).count("Hausdorff95"), 1u);
      // Exact equality is intended: the crop may save work but must not change even the last digit
      // of a distance.
      EXPECT_EQ(result.at(region).at("Hausdorff95"), fullGridHausdorff(truth, prediction, labels, dir));
    }
  }
}

// Runs only as the child of HausdorffStepFromOtherTrees, from a copy of this program in a throw-away tree.
TEST(RegionMetricsChild, HausdorffStepOfThisTree) {
  // Without the variable the test skips, so an ordinary run of the whole suite passes over it. A
  // skip also exits with 0, which is why the parent searches the output for "SKIPPED".
  const char* expected = std::getenv("QUILLON_EXPECT_HAUSDORFF95");
  if (!expected)
    GTEST_SKIP() << "runs from a throw-away tree only";
  const auto truth = makeMap(tumour);
  // The maps are identical and none of the five regions is empty. The real program therefore gives
  // 0, and any other distance must have come from the script placed in the tree.
  const halvo::RegionMetrics result = computeRegionMetrics(truth, makeMap(tumour));
  for (const char* region : kAllRegions) {
    SCOPED_TRACE(region);
    if (std::string(expected) == "absent") {
      EXPECT_EQ(result.at(region).count("Hausdorff95"), 0u);
      EXPECT_EQ(result.at(region).size(), 10u);
    } else {
      ASSERT_EQ(result.at(region).count("Hausdorff95"), 1u);
      EXPECT_DOUBLE_EQ(result.at(region).at("Hausdorff95"), std::stod(expected));
    }
  }
}

// Runs only as the child of CroppedMasksKeepTheirPlaceInTheWorld, whose Hausdorff95 keeps the mask files.
TEST(RegionMetricsChild, HausdorffStepsOnAnObliqueGrid) {
  if (!std::getenv("QUILLON_KEEP_MASKS"))
    GTEST_SKIP() << "runs from a throw-away tree only";
  const halvo::RegionMetrics result = computeRegionMetrics(obliqueMap(tumour), obliqueMap(shiftedTumour));
  // The script prints 1 whatever the masks hold, so a 1 for each region shows that it ran in place
  // of the real program.
  for (const char* region : kAllRegions)
    EXPECT_EQ(result.at(region).at("Hausdorff95"), 1.0) << region;
}

// The cropped mask files the Hausdorff step writes keep the label map's spacing and direction, and each
// voxel lies at the world position of the label-map voxel it was taken from; each crop holds its whole
// region in both maps.
TEST(RegionMetrics, CroppedMasksKeepTheirPlaceInTheWorld) {
  InstallTree tree;
  tree.copyFromBuild("bin/region_metrics_tests");
  testsupport::TempDir kept;
  // The second and fourth arguments are the truth and prediction masks. The number is the count of
  // files already kept, which grows by two per call: the steps save 0-0 and 0-1, then 2-0 and 2-1,
  // up to 8-0 and 8-1. This relies on the steps running one after another.
  testsupport::writeFile(tree.bin() + "Hausdorff95",
                         "#!/bin/sh\n"
                         "n=$(ls \"$QUILLON_KEEP_MASKS\" | wc -l)\n"
                         "cp \"$2\" \"$QUILLON_KEEP_MASKS/$n-0.nii\" && cp \"$4\" \"$QUILLON_KEEP_MASKS/$n-1.nii\"\n"
                         "echo 1\n");
  testsupport::sh("chmod +x " + tree.bin() + "Hausdorff95");
  const auto result = runProgram(tree.bin() + "region_metrics_tests",
                                 {"--gtest_filter=RegionMetricsChild.HausdorffStepsOnAnObliqueGrid"},
                                 {{"QUILLON_KEEP_MASKS", kept.path()}});
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  ASSERT_EQ(result.out.find("SKIPPED"), std::string::npos) << result.out;

  // Built by the same calls as in the child process, so the kept masks can be compared with these
  // maps voxel by voxel.
  const ImageTypeUInt3D::Pointer maps[2] = {obliqueMap(tumour), obliqueMap(shiftedTumour)};
  int step = 0;
  for (const char* region : kAllRegions) {  // the order of the Hausdorff steps
    SCOPED_TRACE(region);
    const std::set<unsigned>& labels = kRegionLabels.at(region);
    for (int m = 0; m < 2; ++m) {
      // Step 3, for TC, reads 6-0.nii and 6-1.nii, following the script's count of kept files.
      const std::string file = kept / (std::to_string(2 * step) + "-" + std::to_string(m) + ".nii");
      const auto mask = ReadImage<ImageTypeUInt3D>(file);
      ASSERT_TRUE(mask) << file;
      const ImageTypeUInt3D* map = maps[m];
      for (unsigned d = 0; d < 3; ++d) {
        // NIfTI headers store these numbers as 32-bit floats, so 0.7 comes back slightly changed
        // and exact equality would fail.
        EXPECT_NEAR(mask->GetSpacing()[d], map->GetSpacing()[d], 1e-6);
        for (unsigned e = 0; e < 3; ++e)
          EXPECT_NEAR(mask->GetDirection()[d][e], map->GetDirection()[d][e], 1e-6);
      }
      std::size_t ones = 0, mismatches = 0;
      const auto size = mask->GetLargestPossibleRegion().GetSize();
      for (unsigned z = 0; z < size[2]; ++z) {
        for (unsigned y = 0; y < size[1]; ++y) {
          for (unsigned x = 0; x < size[0]; ++x) {
            ImageTypeUInt3D::PointType world;
            mask->TransformIndexToPhysicalPoint({x, y, z}, world);
            ImageTypeUInt3D::IndexType source;
            // Goes from the crop's index to a world point by the mask's own header, then back to
            // an index in the label map. The result is rounded to the nearest voxel, so float
            // error in the header does no harm, but a crop with an origin one voxel off would land
            // on neighbours. A point outside the map fails the assertion.
            ASSERT_TRUE(map->TransformPhysicalPointToIndex(world, source));
            const unsigned value = mask->GetPixel({x, y, z});
            ones += value;
            mismatches += value != (labels.count(map->GetPixel(source)) ? 1u : 0u);
          }
        }
      }
      EXPECT_EQ(mismatches, 0u) << file;
      std::size_t inRegion = 0;
      for (std::size_t i = 0; i < map->GetBufferedRegion().GetNumberOfPixels(); ++i)
        inRegion += labels.count(map->GetBufferPointer()[i]);
      // The mismatch count looks only at voxels inside the crop and would stay 0 if the box had
      // cut part of the region off. Comparing totals catches that: ET, for example, must show all
      // its 1000 voxels in each map.
      EXPECT_EQ(ones, inRegion) << file;
    }
    ++step;
  }
}

TEST(RegionMetrics, HausdorffStepFromOtherTrees) {
  const std::string notFound = "Could not find Hausdorff95 executable, so not computing this metric.\n";
  // The child compares identical non-empty maps, so each row's outcome depends on the program
  // alone. "absent" means that the measure is left out while the other ten remain, and the
  // not-found message is expected once per region, hence 5. In the "exit 3" row the program prints
  // a usable 0, yet its status decides.
  const struct {
    const char* name;
    const char* program;  // shell script body placed as bin/Hausdorff95; "real-second-place" or "" for none
    const char* expected;
    int notFoundMessages;
    const char* noDistance;  // the reason each region's message gives when the step gave no distance
  } cases[] = {
      {"no program in either place", "", "absent", 5, ""},
      {"the real program in the second place", "real-second-place", "0", 0, ""},
      {"a line end after the number keeps every digit", "printf '4.25\\n'", "4.25", 0, ""},
      {"output shorter than two bytes", "printf '4'", "4", 0, ""},
      // No distance is made up for a step that did not measure one: neither 0 nor the diagonal.
      {"text that is no number gives no distance", "echo oops", "absent", 0,
       "the program printed no distance ('oops')"},
      {"a failed run gives no distance", "echo 0; exit 3", "absent", 0, "the program ended with status 3"},
      {"nan for two non-empty masks gives no distance", "echo nan", "absent", 0,
       "the program printed no distance ('nan')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh tree for each case keeps a program placed by one row from being found by the next.
    InstallTree tree;
    tree.copyFromBuild("bin/region_metrics_tests");
    const std::string program = c.program;
    // The second place is a hausdorff95 folder next to bin. Nothing is put in bin here, so a
    // distance in the child shows that the search went on to this folder.
    if (program == "real-second-place") {
      tree.mkdir("hausdorff95");
      testsupport::sh("cp " + testsupport::binPath("Hausdorff95") + " " + tree.root() + "/hausdorff95/Hausdorff95");
    } else if (!program.empty()) {
      testsupport::writeFile(tree.bin() + "Hausdorff95", "#!/bin/sh\n" + program + "\n");
      testsupport::sh("chmod +x " + tree.bin() + "Hausdorff95");
    }
    const auto result =
        runProgram(tree.bin() + "region_metrics_tests", {"--gtest_filter=RegionMetricsChild.HausdorffStepOfThisTree"},
                   {{"QUILLON_EXPECT_HAUSDORFF95", c.expected}});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("SKIPPED"), std::string::npos) << result.out;  // the child did its checks
    int messages = 0;
    // Counts the occurrences in the child's error output, since a message printed once for the
    // whole run and one printed for each region would both satisfy a plain search.
    for (auto pos = result.err.find(notFound); pos != std::string::npos; pos = result.err.find(notFound, pos + 1))
      ++messages;
    EXPECT_EQ(messages, c.notFoundMessages) << result.err;
    for (const char* region : kAllRegions) {
      // Rows without a reason expect no such message and leave the loop at once. Otherwise each
      // region must be named together with the full reason up to the line end.
      if (!*c.noDistance)
        break;
      EXPECT_TRUE(result.err.find(std::string("Hausdorff95 gave no distance for region '") + region +
                                  "': " + c.noDistance + ".\n") != std::string::npos)
          << result.err;
    }
  }
}
