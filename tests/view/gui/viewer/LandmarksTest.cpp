// Point sets: capacity by type, rewriting, clearing and the order of the visual data.
#include <gtest/gtest.h>

#include <vtkPointData.h>

#include "Landmarks.h"

namespace {

// One row of the capacity table. The number tried must exceed the accepted count, or the refusal
// would not be reached.
struct CapacityCase {
  int type;
  int accepted;  // points accepted before the first refusal (-1: none refused within `tried`)
  int tried;
};

// GoogleTest finds this overload by argument lookup and prints the type in failure messages
// instead of raw bytes.
void PrintTo(const CapacityCase& c, std::ostream* out) {
  *out << "type " << c.type;
}

class LandmarksCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(LandmarksCapacity, RefusesBeyondItsCapacityAndStaysUnchanged) {
  const CapacityCase c = GetParam();
  Landmarks set(c.type);
  int accepted = 0;
  for (int i = 0; i < c.tried; ++i) {
    // The arguments are label, x, y, z, radius and a last value that these tests do not read back.
    // Stopping at the first refusal makes the count the capacity itself.
    if (set.AddLandmark(i, i, 2.0f * i, 3.0f * i, 1.5f, 7.0))
      ++accepted;
    else
      break;
  }
  // For an unlimited type the expected count is the number tried: type 5 with -1 and 400 must hold
  // 400 points.
  const int expected = c.accepted < 0 ? c.tried : c.accepted;
  EXPECT_EQ(accepted, expected);
  EXPECT_EQ(static_cast<int>(set.GetNumberOfPoints()), expected);
  EXPECT_EQ(set.GetLabelPolyData()->GetNumberOfPoints(), expected);
  if (c.accepted >= 0) {
    // A further refused add must leave the count as it was, so a caller can ignore the refusal
    // without damaging the set.
    EXPECT_FALSE(set.AddLandmark(99, 1, 1, 1, 1, 1));
    EXPECT_EQ(static_cast<int>(set.GetNumberOfPoints()), expected);
  }
}

// Types 0 and 1 stop at 20 points and type 2 at 300, with ten more attempts than that in each
// case.
INSTANTIATE_TEST_SUITE_P(ByType, LandmarksCapacity,
                         ::testing::Values(CapacityCase{0, 20, 30}, CapacityCase{1, 20, 30}, CapacityCase{2, 300, 310},
                                           CapacityCase{5, -1, 400}),
                         [](const ::testing::TestParamInfo<CapacityCase>& info) {
                           // GoogleTest needs unique suffixes of letters, digits and underscores;
                           // the type number gives these, as in Type5.
                           return "Type" + std::to_string(info.param.type);
                         });

TEST(Landmarks, SetLandmarkOnlyForSeedAndTissueSetsWithinTheRecords) {
  Landmarks landmarks(0);
  landmarks.AddLandmark(0, 1, 1, 1, 1, 0);
  // Record 0 exists here, so the refusal comes from the type of the set and not from the index.
  EXPECT_FALSE(landmarks.SetLandmark(0, 5, 2, 2, 2, 1, 0));

  Landmarks seeds(1);
  seeds.AddLandmark(0, 1, 1, 1, 1, 0);
  seeds.AddLandmark(1, 2, 2, 2, 1, 0);
  // Two records make 0 and 1 the valid indices; -1 and 2 test both sides of that range.
  EXPECT_FALSE(seeds.SetLandmark(-1, 5, 0, 0, 0, 1, 0));
  EXPECT_FALSE(seeds.SetLandmark(2, 5, 0, 0, 0, 1, 0));
  // The index comes first, then the label and the position. Record 1 therefore gets label 7 at (9,
  // 8, 7) with radius 4.5, and both poly data sets must show the change.
  ASSERT_TRUE(seeds.SetLandmark(1, 7, 9, 8, 7, 4.5f, 3));
  double p[3];
  seeds.GetLabelPolyData()->GetPoint(1, p);
  EXPECT_DOUBLE_EQ(p[0], 9);
  EXPECT_DOUBLE_EQ(p[2], 7);
  EXPECT_FLOAT_EQ(seeds.GetLabelPolyData()->GetPointData()->GetScalars()->GetTuple1(1), 7.0f);
  EXPECT_FLOAT_EQ(seeds.GetRadiusPolyData()->GetPointData()->GetScalars()->GetTuple1(1), 4.5f);
}

TEST(Landmarks, PointsLabelsAndRadiiStayInInsertionOrder) {
  Landmarks set(2);
  // Each point has its own values: point 3 has x 3, label 13 and radius 1.5. A shifted or
  // reordered record would therefore show up.
  for (int i = 0; i < 5; ++i)
    set.AddLandmark(10 + i, i, 0, 0, 0.5f * i, 0);
  vtkPolyData* labels = set.GetLabelPolyData();
  vtkPolyData* radii = set.GetRadiusPolyData();
  ASSERT_EQ(labels->GetNumberOfPoints(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(labels->GetPoint(i)[0], i);
    EXPECT_DOUBLE_EQ(radii->GetPoint(i)[0], i);
    EXPECT_DOUBLE_EQ(labels->GetPointData()->GetScalars()->GetTuple1(i), 10 + i);
    EXPECT_DOUBLE_EQ(radii->GetPointData()->GetScalars()->GetTuple1(i), 0.5 * i);
  }
}

TEST(Landmarks, ClearEmptiesEverythingAndTheNextPointStandsAlone) {
  Landmarks set(1);
  set.AddLandmark(0, 1, 2, 3, 1, 0);
  set.AddLandmark(1, 4, 5, 6, 1, 0);
  set.Clear();
  EXPECT_EQ(set.GetNumberOfPoints(), 0u);
  EXPECT_EQ(set.GetLabelPolyData()->GetNumberOfPoints(), 0);
  EXPECT_EQ(set.GetRadiusPolyData()->GetNumberOfPoints(), 0);
  // The new point must land at index 0; leftovers from the two earlier points would give a count
  // above one or another x.
  ASSERT_TRUE(set.AddLandmark(0, 7, 8, 9, 1, 0));
  ASSERT_EQ(set.GetLabelPolyData()->GetNumberOfPoints(), 1);
  EXPECT_DOUBLE_EQ(set.GetLabelPolyData()->GetPoint(0)[0], 7);
}

}  // namespace
