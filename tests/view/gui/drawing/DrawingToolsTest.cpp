// The drawing tools on small masks made by the tests; no display needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <vtkImageData.h>
#include <vtkSmartPointer.h>

#include "DrawingMode.h"
#include "DrawingTools.h"
#include "MaskLabelVisibility.h"

namespace {

using Voxel = std::tuple<int, int, int>;
using Pixels = std::vector<std::pair<int, int>>;

// VTK extents include both ends, so a size of nx becomes the range 0 to nx - 1. AllocateScalars
// leaves the memory uninitialised, and the fill gives the tests the zero background they count on.
// The scalar type has to stay VTK_FLOAT with one component, because the fill and values() read the
// buffer through a float pointer.
vtkSmartPointer<vtkImageData> makeMask(int nx, int ny, int nz) {
  auto mask = vtkSmartPointer<vtkImageData>::New();
  mask->SetExtent(0, nx - 1, 0, ny - 1, 0, nz - 1);
  mask->AllocateScalars(VTK_FLOAT, 1);
  auto* p = static_cast<float*>(mask->GetScalarPointer());
  std::fill(p, p + mask->GetNumberOfPoints(), 0.0f);
  return mask;
}

float at(vtkImageData* mask, int x, int y, int z) {
  return mask->GetScalarComponentAsFloat(x, y, z, 0);
}
void put(vtkImageData* mask, int x, int y, int z, float v) {
  mask->SetScalarComponentFromFloat(x, y, z, 0, v);
}

// Copies the buffer, so a snapshot taken before a stroke stays unchanged while the mask is
// painted. Values come in VTK point order with x running fastest: voxel (x, y, z) is at index x +
// nx * (y + ny * z).
std::vector<float> values(vtkImageData* mask) {
  auto* p = static_cast<float*>(mask->GetScalarPointer());
  return std::vector<float>(p, p + mask->GetNumberOfPoints());
}

// Voxels holding a value other than 0.
std::set<Voxel> labelled(vtkImageData* mask) {
  std::set<Voxel> out;
  int d[3];
  mask->GetDimensions(d);
  for (int z = 0; z < d[2]; ++z)
    for (int y = 0; y < d[1]; ++y)
      for (int x = 0; x < d[0]; ++x)
        if (at(mask, x, y, z) != 0)
          out.insert({x, y, z});
  return out;
}

// Both bounds of each range are included, so block(0, 1, 0, 1, 1, 1) is four voxels and equal
// bounds pick a single layer. The result compares directly with labelled().
std::set<Voxel> block(int x0, int x1, int y0, int y1, int z0, int z1) {
  std::set<Voxel> out;
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      for (int z = z0; z <= z1; ++z)
        out.insert({x, y, z});
  return out;
}

// Holds what one mouse drag carries from pick to pick. Use one Stroke per drag: its records,
// preview and anchor carry over to the next pick, and a fresh object starts without them.
struct Stroke {
  std::vector<PointVal> stroke;
  std::vector<PointVal> preview;
  PointVal anchor;
  // A new state is built for each pick, yet the tests read stroke and preview afterwards, so what
  // drawAtVoxel records has to land in these members and not in copies of them.
  drawing::StrokeState state() { return {stroke, preview, anchor}; }
  void pick(int x, int y, int z, int mode, int label, int size, vtkImageData* mask, int orientation,
            MaskLabelVisibility* visibility = nullptr) {
    const int voxel[3] = {x, y, z};
    // The slice is the voxel's own coordinate across the view: z for orientation 2, y for 1 and x
    // for 0. A pick can therefore never disagree with its slice.
    const int slice = orientation == 2 ? z : orientation == 1 ? y : x;
    drawing::drawAtVoxel(state(), voxel, mode, label, size, mask, orientation, slice, visibility);
  }
};

}  // namespace

// Googletest finds this through argument-dependent lookup when an expectation on a PointVal fails.
// That is why it stands outside the unnamed namespace, where the lookup would miss it.
void PrintTo(const PointVal& p, std::ostream* os) {
  *os << "{" << p.x << ", " << p.y << ", " << p.z << ", " << p.value << "}";
}

TEST(Brush, SquareAtCornerRecordsCellsOutsideTheMask) {
  auto mask = makeMask(5, 5, 3);
  const int centre[3] = {0, 0, 1};
  // The arguments after the centre are label 3, the mask, orientation 2, slice 1 and size 1. Size
  // is a reach on each side of the centre, so the square is 2 * 1 + 1 = 3 cells wide and gives 9
  // records.
  const auto records = drawing::paintBrush(centre, 3, mask, 2, 1, 1);
  ASSERT_EQ(records.size(), 9u);
  const auto outside = std::count(records.begin(), records.end(), PointVal(-1, -1, -1, -1));
  // Around (0, 0) the cells with x = -1 or y = -1 fall outside: three in the row y = -1, and one
  // each in the rows y = 0 and y = 1. They are recorded as all -1 and not dropped, so the record
  // count does not depend on the position.
  EXPECT_EQ(outside, 5);
  EXPECT_EQ(labelled(mask), block(0, 1, 0, 1, 1, 1));
  // The mask holds the new label while the records hold the value each voxel had before, which is
  // 0 here.
  EXPECT_EQ(at(mask, 1, 1, 1), 3.0f);
  // Row order: the row above the centre first, all outside; the centre's row starts outside too.
  EXPECT_EQ(records[4], PointVal(0, 0, 1, 0));
  EXPECT_EQ(records[5], PointVal(1, 0, 1, 0));
}

TEST(Brush, PaintsInThePlaneOfEachOrientation) {
  struct Case {
    int orientation;
    std::set<Voxel> expected;
  };
  const std::vector<Case> cases = {
      {2, block(1, 3, 1, 3, 2, 2)},  // XY on slice z = 2
      {1, block(1, 3, 2, 2, 1, 3)},  // XZ on slice y = 2
      {0, block(2, 2, 1, 3, 1, 3)},  // YZ on slice x = 2
  };
  for (const auto& c : cases) {
    // A new mask for each case, as paint left by the previous orientation would show up in
    // labelled().
    auto mask = makeMask(5, 5, 5);
    const int centre[3] = {2, 2, 2};
    const auto records = drawing::paintBrush(centre, 1, mask, c.orientation, 2, 1);
    EXPECT_EQ(records.size(), 9u) << c.orientation;
    EXPECT_EQ(labelled(mask), c.expected) << c.orientation;
  }
}

TEST(Brush, EraserRecordsOldLabelsAndReplayRestoresThem) {
  auto mask = makeMask(6, 6, 1);
  put(mask, 2, 2, 0, 4);
  put(mask, 3, 2, 0, 1);
  const auto before = values(mask);
  const int centre[3] = {2, 2, 0};
  // Label 0 is the eraser. The 3x3 footprint spans x and y from 1 to 3, so it takes in both
  // labelled voxels, and their old values 4 and 1 survive only in the records.
  const auto records = drawing::paintBrush(centre, 0, mask, 2, 0, 1);
  EXPECT_TRUE(labelled(mask).empty());
  EXPECT_NE(std::find(records.begin(), records.end(), PointVal(2, 2, 0, 4)), records.end());
  drawing::restoreRecords(records, mask);
  EXPECT_EQ(values(mask), before);
}

TEST(Brush, EraserLeavesHiddenLabelsAlone) {
  auto mask = makeMask(6, 6, 1);
  put(mask, 2, 2, 0, 1);
  put(mask, 3, 2, 0, 2);
  MaskLabelVisibility visibility;
  // KeepOnly(1) hides label 2. Both voxels lie under the footprint, so visibility alone decides
  // that the first is erased and the second kept.
  visibility.KeepOnly(1);
  const int centre[3] = {2, 2, 0};
  drawing::paintBrush(centre, 0, mask, 2, 0, 1, &visibility);
  EXPECT_EQ(at(mask, 2, 2, 0), 0.0f);
  EXPECT_EQ(at(mask, 3, 2, 0), 2.0f);
}

// The expected pixels are ordered lists, so the direction of the walk is checked too: the line
// from (2, 0) to (0, 0) must come out from right to left. Widths 0 and 1 both give a single row.
// Width 2 adds one pixel beside each step, at y - 1 on a horizontal line and x - 1 on a vertical
// one. When both ends coincide the width has no effect.
TEST(ThickLine, VisitsThePixelsOfTheWalk) {
  struct Case {
    int x0, y0, x1, y1;
    float width;
    Pixels expected;
  };
  const std::vector<Case> cases = {
      {3, 3, 3, 3, 0, {{3, 3}}},
      {3, 3, 3, 3, 4, {{3, 3}}},
      {0, 0, 3, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {0, 0, 3, 0, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {0, 0, 3, 0, 2, {{0, 0}, {0, -1}, {1, 0}, {1, -1}, {2, 0}, {2, -1}, {3, 0}, {3, -1}}},
      {2, 0, 0, 0, 0, {{2, 0}, {1, 0}, {0, 0}}},
      {0, 0, 0, 2, 0, {{0, 0}, {0, 1}, {0, 2}}},
      {0, 0, 0, 2, 2, {{0, 0}, {-1, 0}, {0, 1}, {-1, 1}, {0, 2}, {-1, 2}}},
      {0, 0, 2, 2, 0, {{0, 0}, {1, 1}, {2, 2}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(drawing::rasterizeThickLine(c.x0, c.y0, c.x1, c.y1, c.width), c.expected)
        << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1 << " width " << c.width;
  }
}

TEST(ThickLine, StartsAtTheFirstEndAndReachesTheSecond) {
  for (float width : {0.0f, 1.0f, 3.0f, 5.0f}) {
    const auto pixels = drawing::rasterizeThickLine(1, 7, 12, 2, width);
    // Only the first pixel has a fixed place. The second end is merely searched for, because a
    // widening pixel can follow it: at width 2 the line from (0, 0) to (3, 0) ends with (3, -1).
    EXPECT_EQ(pixels.front(), std::make_pair(1, 7));
    EXPECT_NE(std::find(pixels.begin(), pixels.end(), std::make_pair(12, 2)), pixels.end());
  }
}

TEST(SetMaskVoxel, ReplacesTheAcrossCoordinateAndRefusesOutside) {
  auto mask = makeMask(4, 4, 4);
  put(mask, 1, 3, 2, 5);
  // Orientation 1 with slice 3 replaces y, so the given y = 0 becomes 3 and the write goes to (1,
  // 3, 2). The returned record has the corrected position and the old value 5, ready for undo.
  EXPECT_EQ(drawing::setMaskVoxel(PointVal(1, 0, 2, 7), mask, 1, 3), PointVal(1, 3, 2, 5));
  EXPECT_EQ(at(mask, 1, 3, 2), 7.0f);
  // Valid indices run from 0 to 3. Slice 4 is refused although the point itself is inside, and the
  // next call is refused for its in-plane x = -1. Both return the all -1 record.
  EXPECT_EQ(drawing::setMaskVoxel(PointVal(1, 1, 1, 7), mask, 2, 4), PointVal(-1, -1, -1, -1));
  EXPECT_EQ(drawing::setMaskVoxel(PointVal(-1, 1, 1, 7), mask, 2, 0), PointVal(-1, -1, -1, -1));
  // Still one labelled voxel, so the two refused calls wrote nothing.
  EXPECT_EQ(labelled(mask), block(1, 1, 3, 3, 2, 2));
}

TEST(Shapes, RectangleIsFilledBetweenItsCorners) {
  auto mask = makeMask(8, 8, 1);
  const auto records = drawing::drawRectangle(PointVal(2, 2, 0, 3), PointVal(5, 4, 0, 3), mask, 2, 0, 0);
  // The 4 x 3 rectangle has 12 voxels but yields 20 records, because the interior pass visits some
  // edge pixels again. Code that uses the records must accept repeated voxels.
  EXPECT_EQ(labelled(mask), block(2, 5, 2, 4, 0, 0));
  // Four edges (4 + 3 + 4 + 3 pixels), then the interior u = 2..4, v = 2..3.
  EXPECT_EQ(records.size(), 20u);
  // (4, 3) is the last interior pixel and lies on none of the edges, so it is written once and its
  // record holds the background value 0.
  EXPECT_EQ(records.back(), PointVal(4, 3, 0, 0));
}

TEST(Shapes, LineInASagittalViewUsesTheAnchorsLabel) {
  auto mask = makeMask(3, 6, 6);
  // Both points have x = 0, but orientation 0 with slice 1 puts the line at x = 1. The label is
  // the anchor's 2, not the 5 of the moving end.
  const auto records = drawing::drawLine(PointVal(0, 1, 1, 2), PointVal(0, 1, 4, 5), mask, 0, 1, 0);
  EXPECT_EQ(records.size(), 4u);
  EXPECT_EQ(labelled(mask), block(1, 1, 1, 1, 1, 4));
  EXPECT_EQ(at(mask, 1, 1, 4), 2.0f);
}

TEST(Shapes, LinePartlyOutsideTheMaskRecordsOnlyVoxelsInside) {
  auto mask = makeMask(4, 4, 1);
  const auto records = drawing::drawLine(PointVal(1, 1, 0, 1), PointVal(8, 1, 0, 1), mask, 2, 0, 0);
  // Of x = 1 to 8 only 1, 2 and 3 lie in the mask. Unlike the brush, a line leaves no all -1
  // records for the part outside.
  EXPECT_EQ(records.size(), 3u);
  EXPECT_EQ(labelled(mask), block(1, 3, 1, 1, 0, 0));
}

TEST(Shapes, CircleOfTwoNearPointsIsTheThreeByThreeAroundItsCentre) {
  auto mask = makeMask(11, 11, 1);
  drawing::drawCircle(PointVal(5, 5, 0, 1), PointVal(6, 5, 0, 1), mask, 2, 0, 0);
  // The midpoint of x = 5 and x = 6 is 5.5, and the expected block shows the centre landing on 5.
  // Points this close still give a 3x3 patch.
  EXPECT_EQ(labelled(mask), block(4, 6, 4, 6, 0, 0));
}

TEST(Shapes, CircleFillsItsDisc) {
  auto mask = makeMask(41, 41, 1);
  // The two points are opposite ends of a diameter: x = 10 and x = 30 give centre 20 and radius
  // 10.
  const auto records = drawing::drawCircle(PointVal(10, 20, 0, 2), PointVal(30, 20, 0, 2), mask, 2, 0, 0);
  EXPECT_FALSE(records.empty());
  for (int x = 0; x < 41; ++x)
    for (int y = 0; y < 41; ++y) {
      const double r = std::hypot(x - 20, y - 20);
      // The outline is rounded to whole pixels, so the check leaves a band around radius 10 open.
      // Up to 9 a pixel must be filled, beyond 11.5 it must be empty, and in between either is
      // accepted.
      if (r <= 9) {
        EXPECT_EQ(at(mask, x, y, 0), 2.0f) << x << "," << y;
      }
      if (r > 11.5) {
        EXPECT_EQ(at(mask, x, y, 0), 0.0f) << x << "," << y;
      }
    }
}

TEST(Shapes, SphereOfSizeZeroHasFourHundredSamplesAndItsCentre) {
  auto mask = makeMask(11, 11, 11);
  const auto records = drawing::drawSphere(PointVal(5, 5, 5, 4), mask, 0);
  // The count is of samples and not of distinct voxels. The checks below confine the sphere to a
  // 3x3x3 cube, so 401 records describe at most 27 voxels.
  EXPECT_EQ(records.size(), 401u);
  const auto written = labelled(mask);
  EXPECT_TRUE(written.count({5, 5, 5}));
  for (const auto& n : {Voxel{4, 5, 5}, Voxel{6, 5, 5}, Voxel{5, 4, 5}, Voxel{5, 6, 5}, Voxel{5, 5, 4}, Voxel{5, 5, 6}})
    EXPECT_TRUE(written.count(n));
  for (const auto& v : written) {
    EXPECT_LE(std::abs(std::get<0>(v) - 5), 1);
    EXPECT_LE(std::abs(std::get<1>(v) - 5), 1);
    EXPECT_LE(std::abs(std::get<2>(v) - 5), 1);
  }
}

TEST(Shapes, SphereAtTheCornerStaysInsideTheMask) {
  auto mask = makeMask(6, 6, 6);
  const auto records = drawing::drawSphere(PointVal(0, 0, 0, 1), mask, 1);
  EXPECT_FALSE(records.empty());
  for (const auto& r : records) {
    EXPECT_GE(std::min({r.x, r.y, r.z}), 0);
    EXPECT_LT(std::max({r.x, r.y, r.z}), 6);
  }
  // Samples beyond the corner leave no record, and the remaining ones are enough to bring the mask
  // back to its empty start.
  drawing::restoreRecords(records, mask);
  EXPECT_TRUE(labelled(mask).empty());
}

TEST(Fill, EmptySliceIsFilledWhole) {
  auto mask = makeMask(6, 5, 3);
  const auto records = drawing::fillRegion(PointVal(2, 2, 1, 4), 4, mask, 2, 1);
  // The slice has 6 * 5 = 30 pixels, each recorded once with its old value 0. The other two slices
  // stay empty, as the block comparison shows.
  EXPECT_EQ(records.size(), 30u);
  EXPECT_EQ(labelled(mask), block(0, 5, 0, 4, 1, 1));
  EXPECT_EQ(at(mask, 0, 0, 1), 4.0f);
  for (const auto& r : records)
    EXPECT_EQ(r.value, 0);
}

TEST(Fill, StaysInsideARing) {
  auto mask = makeMask(7, 7, 1);
  // One loop draws the four sides of a square from 1 to 5. That leaves a 3x3 hole, hence the 9
  // records expected below.
  for (int i = 1; i <= 5; ++i) {
    put(mask, i, 1, 0, 1);
    put(mask, i, 5, 0, 1);
    put(mask, 1, i, 0, 1);
    put(mask, 5, i, 0, 1);
  }
  const auto records = drawing::fillRegion(PointVal(3, 3, 0, 2), 2, mask, 2, 0);
  EXPECT_EQ(records.size(), 9u);
  for (int x = 2; x <= 4; ++x)
    for (int y = 2; y <= 4; ++y)
      EXPECT_EQ(at(mask, x, y, 0), 2.0f);
  EXPECT_EQ(at(mask, 0, 0, 0), 0.0f);
  EXPECT_EQ(at(mask, 1, 1, 0), 1.0f);
}

TEST(Fill, StopsAtHiddenLabels) {
  // A wall of label 2 at x = 3. Seeded beside it, the region's spread reaches the wall's value, so a fill
  // with every label shown floods the whole slice; with label 2 hidden the wall holds.
  auto makeWalled = [] {
    auto mask = makeMask(7, 7, 1);
    for (int y = 0; y < 7; ++y)
      put(mask, 3, y, 0, 2);
    return mask;
  };
  auto open = makeWalled();
  // 49 is the full 7 x 7 slice, wall included.
  EXPECT_EQ(drawing::fillRegion(PointVal(2, 3, 0, 1), 1, open, 2, 0).size(), 49u);

  auto walled = makeWalled();
  MaskLabelVisibility visibility;
  visibility.KeepOnly(1);
  const auto records = drawing::fillRegion(PointVal(2, 3, 0, 1), 1, walled, 2, 0, &visibility);
  // The three columns x = 0 to 2 times seven rows make 21. The column at x = 5 stays 0, so the
  // fill did not leak past the wall.
  EXPECT_EQ(records.size(), 21u);
  for (int y = 0; y < 7; ++y) {
    EXPECT_EQ(at(walled, 0, y, 0), 1.0f);
    EXPECT_EQ(at(walled, 3, y, 0), 2.0f);
    EXPECT_EQ(at(walled, 5, y, 0), 0.0f);
  }
}

TEST(Fill, SeedOnAHiddenLabelFillsNothing) {
  auto mask = makeMask(5, 5, 1);
  put(mask, 2, 2, 0, 3);
  MaskLabelVisibility visibility;
  visibility.KeepOnly(1);
  EXPECT_TRUE(drawing::fillRegion(PointVal(2, 2, 0, 1), 1, mask, 2, 0, &visibility).empty());
  EXPECT_EQ(at(mask, 2, 2, 0), 3.0f);
}

TEST(NoMask, BrushRecordsOnlyOutsideCellsAndShapesNothing) {
  auto empty = vtkSmartPointer<vtkImageData>::New();
  // Two ways of having no mask: an image object without scalars, and a null pointer. The brush
  // still reports its nine cells as outside, whereas the shapes and the fill return no records.
  for (vtkImageData* mask : {static_cast<vtkImageData*>(empty), static_cast<vtkImageData*>(nullptr)}) {
    const int centre[3] = {0, 0, 0};
    const auto brush = drawing::paintBrush(centre, 1, mask, 2, 0, 1);
    EXPECT_EQ(brush.size(), 9u);
    EXPECT_EQ(std::count(brush.begin(), brush.end(), PointVal(-1, -1, -1, -1)), 9);
    const PointVal a(0, 0, 0, 1), c(3, 3, 0, 1);
    EXPECT_TRUE(drawing::drawLine(a, c, mask, 2, 0, 1).empty());
    EXPECT_TRUE(drawing::drawRectangle(a, c, mask, 2, 0, 1).empty());
    EXPECT_TRUE(drawing::drawCircle(a, c, mask, 2, 0, 1).empty());
    EXPECT_TRUE(drawing::fillRegion(a, 1, mask, 2, 0).empty());
    EXPECT_TRUE(drawing::drawSphere(a, mask, 1).empty());
  }
}

TEST(Stroke, ShapeDraggedBackToItsStartLeavesOnlyTheStartVoxel) {
  // A wide brush changes nothing at the start: a shape whose two points coincide is one voxel.
  for (int mode : {DRAW_LINE, DRAW_RECTANGLE}) {
    auto mask = makeMask(10, 10, 1);
    put(mask, 5, 5, 0, 3);
    const auto before = values(mask);
    Stroke s;
    s.pick(2, 2, 0, mode, 1, 2, mask, 2);
    s.pick(6, 4, 0, mode, 1, 2, mask, 2);
    // Both shapes from (2, 2) to (7, 7) cover (5, 5), the line along its diagonal and the
    // rectangle through its filled area. Label 3 there must therefore come back once the shape
    // shrinks.
    s.pick(7, 7, 0, mode, 1, 2, mask, 2);
    EXPECT_EQ(at(mask, 5, 5, 0), 1.0f) << mode;  // the preview covers the earlier label
    s.pick(2, 2, 0, mode, 1, 2, mask, 2);
    auto expected = before;
    // Index 2 + 10 * 2 is voxel (2, 2, 0) in a mask ten wide, the one place where the result may
    // differ from the mask before the drag.
    expected[2 + 10 * 2] = 1;
    EXPECT_EQ(values(mask), expected) << mode;
    // The stroke holds every preview: undone, the mask is as before the drag.
    drawing::restoreRecords(s.stroke, mask);
    EXPECT_EQ(values(mask), before) << mode;
  }
}

TEST(Stroke, FreeHandReplayedInReverseRestoresTheMask) {
  auto mask = makeMask(12, 12, 2);
  for (int x = 0; x < 12; ++x)
    put(mask, x, 6, 1, 2);
  put(mask, 4, 4, 1, 7);
  const auto before = values(mask);
  Stroke s;
  // Overlapping picks touch the same voxels more than once.
  for (const auto& p : {std::make_pair(3, 4), std::make_pair(4, 4), std::make_pair(5, 5), std::make_pair(4, 6),
                        std::make_pair(11, 11), std::make_pair(3, 4)})
    s.pick(p.first, p.second, 1, DRAW_FREE_HAND, 5, 2, mask, 2);
  EXPECT_TRUE(s.preview.empty());
  EXPECT_EQ(at(mask, 4, 4, 1), 5.0f);
  drawing::restoreRecords(s.stroke, mask);
  EXPECT_EQ(values(mask), before);
}

TEST(Stroke, DrawingShowsItsLabel) {
  for (int mode : {DRAW_FREE_HAND, DRAW_LINE, DRAW_FILL, DRAW_SPHERE}) {
    auto mask = makeMask(6, 6, 6);
    MaskLabelVisibility visibility;
    // Only label 1 is shown at the start, so label 4 can become visible only through the drawing.
    // Label 3 is the control: showing the drawn label must not show the others.
    visibility.KeepOnly(1);
    Stroke s;
    s.pick(2, 2, 2, mode, 4, 0, mask, 2, &visibility);
    EXPECT_TRUE(visibility.IsShown(4)) << mode;
    EXPECT_TRUE(visibility.IsShown(1)) << mode;
    EXPECT_FALSE(visibility.IsShown(3)) << mode;
  }
}

TEST(Stroke, FillPreviewIsTakenBackAtTheNextMove) {
  auto mask = makeMask(6, 6, 1);
  for (int y = 0; y < 6; ++y)
    put(mask, 3, y, 0, 2);
  Stroke s;
  // The seed stands two pixels from the wall. One pixel away, as in StopsAtHiddenLabels, the fill
  // would run over it.
  s.pick(1, 1, 0, DRAW_FILL, 1, 0, mask, 2);
  EXPECT_EQ(at(mask, 0, 0, 0), 1.0f);
  s.pick(5, 1, 0, DRAW_FILL, 1, 0, mask, 2);
  // The first preview is gone and the second covers the other side, so moving the pointer never
  // adds up fills.
  EXPECT_EQ(at(mask, 0, 0, 0), 0.0f);
  EXPECT_EQ(at(mask, 5, 5, 0), 1.0f);
  EXPECT_EQ(at(mask, 3, 3, 0), 2.0f);
}

namespace {

// In-plane coordinates of a voxel in a view of the given orientation.
std::pair<int, int> inPlane(const Voxel& v, int orientation) {
  const auto [x, y, z] = v;
  return orientation == 2 ? std::make_pair(x, y) : orientation == 1 ? std::make_pair(x, z) : std::make_pair(y, z);
}

// The in-plane pixels of `voxels`, when all lie on slice `slice`; an empty set otherwise.
std::set<std::pair<int, int>> onSlice(const std::set<Voxel>& voxels, int orientation, int slice) {
  std::set<std::pair<int, int>> pixels;
  for (const auto& v : voxels) {
    const auto [x, y, z] = v;
    if ((orientation == 2 ? z : orientation == 1 ? y : x) != slice)
      return {};
    pixels.insert(inPlane(v, orientation));
  }
  return pixels;
}

// Whether the pixels form one piece, neighbours being the 8 (or only the 4 edge) adjacent pixels.
bool connected(const std::set<std::pair<int, int>>& pixels, bool diagonals) {
  if (pixels.empty())
    return false;
  std::set<std::pair<int, int>> reached{*pixels.begin()};
  std::vector<std::pair<int, int>> open{*pixels.begin()};
  while (!open.empty()) {
    const auto [u, v] = open.back();
    open.pop_back();
    for (int du = -1; du <= 1; ++du)
      for (int dv = -1; dv <= 1; ++dv) {
        if ((du == 0 && dv == 0) || (!diagonals && du != 0 && dv != 0))
          continue;
        const std::pair<int, int> next{u + du, v + dv};
        // The insert succeeds only the first time a pixel is met, so each one is queued once and
        // the loop ends.
        if (pixels.count(next) && reached.insert(next).second)
          open.push_back(next);
      }
  }
  return reached.size() == pixels.size();
}

// Distance from pixel p to the segment from a to b.
double distanceToSegment(std::pair<int, int> p, std::pair<int, int> a, std::pair<int, int> b) {
  const double dx = b.first - a.first, dy = b.second - a.second;
  const double length2 = dx * dx + dy * dy;
  double t = length2 == 0 ? 0 : ((p.first - a.first) * dx + (p.second - a.second) * dy) / length2;
  // Clamping t keeps the nearest point between the ends. For a = (0, 0), b = (4, 0) and p = (6,
  // 0), t is 1.5, becomes 1, and the distance is 2. When a and b coincide, t was set to 0 to avoid
  // dividing by zero.
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(p.first - (a.first + t * dx), p.second - (a.second + t * dy));
}

}  // namespace

// Two picks far apart, as a fast drag reports them: the brush covers the line between them with its
// footprint, on the view's slice only, and the stroke undoes to the mask before it.
TEST(Stroke, FastBrushDragPaintsItsFootprintAlongTheLineBetweenPicks) {
  struct Case {
    int orientation, size;
    std::pair<int, int> from, to;  // in-plane voxels
  };
  const std::vector<Case> cases = {
      {2, 0, {1, 2}, {17, 9}},   {2, 0, {15, 1}, {2, 16}}, {1, 0, {3, 3}, {3, 15}},
      {0, 0, {2, 14}, {16, 14}}, {2, 1, {1, 1}, {16, 12}}, {0, 2, {4, 16}, {14, 3}},
  };
  const int slice = 4;
  for (const Case& c : cases) {
    auto mask = makeMask(20, 20, 20);
    const auto before = values(mask);
    Stroke s;
    // The inverse of inPlane: it puts the fixed slice back as the coordinate across the view.
    auto voxelOf = [&](std::pair<int, int> p) {
      return c.orientation == 2   ? Voxel{p.first, p.second, slice}
             : c.orientation == 1 ? Voxel{p.first, slice, p.second}
                                  : Voxel{slice, p.first, p.second};
    };
    for (const auto& p : {c.from, c.to}) {
      const auto [x, y, z] = voxelOf(p);
      s.pick(x, y, z, DRAW_FREE_HAND, 2, c.size, mask, c.orientation);
    }
    const auto pixels = onSlice(labelled(mask), c.orientation, slice);
    const std::string what = "orientation " + std::to_string(c.orientation) + ", size " + std::to_string(c.size);
    ASSERT_FALSE(pixels.empty()) << what << ": painted off the view's slice";
    // A 1x1 brush leaves the line tool's thin line (pieces may touch by a corner); wider ones a band.
    EXPECT_TRUE(connected(pixels, c.size == 0)) << what;
    // Both ends carry the whole footprint; nothing lies farther from the line than the footprint reaches.
    for (const auto& end : {c.from, c.to})
      for (int du = -c.size; du <= c.size; ++du)
        for (int dv = -c.size; dv <= c.size; ++dv)
          EXPECT_TRUE(pixels.count({end.first + du, end.second + dv})) << what;
    for (const auto& p : pixels)
      EXPECT_LE(distanceToSegment(p, c.from, c.to), c.size * std::sqrt(2.0) + 1.0) << what;
    drawing::restoreRecords(s.stroke, mask);
    EXPECT_EQ(values(mask), before) << what;
  }
}

TEST(Stroke, BrushDragKeepsTheLabelRulesAlongTheLine) {
  // The eraser drawn across a row erases shown labels between the picks and leaves the hidden one.
  auto mask = makeMask(12, 6, 1);
  for (int x = 0; x < 12; ++x)
    put(mask, x, 2, 0, x == 6 ? 1 : 2);
  MaskLabelVisibility visibility;
  visibility.KeepOnly(2);
  Stroke s;
  // Label 1 is passed along, but erasing must not make it visible as drawing would. If it did, the
  // second pick would also erase the hidden voxel at x = 6.
  s.pick(1, 2, 0, DRAW_ERASER, 1, 0, mask, 2, &visibility);
  s.pick(10, 2, 0, DRAW_ERASER, 1, 0, mask, 2, &visibility);
  EXPECT_EQ(labelled(mask), (std::set<Voxel>{{0, 2, 0}, {6, 2, 0}, {11, 2, 0}}));
  EXPECT_EQ(at(mask, 6, 2, 0), 1.0f);
}

TEST(Stroke, PicksOnAnotherSliceAreNotJoined) {
  // A slice step during a drag: each slice gets its own footprint, nothing is painted in between.
  auto mask = makeMask(10, 10, 6);
  Stroke s;
  s.pick(1, 1, 1, DRAW_FREE_HAND, 1, 0, mask, 2);
  s.pick(8, 8, 4, DRAW_FREE_HAND, 1, 0, mask, 2);
  EXPECT_EQ(labelled(mask), (std::set<Voxel>{{1, 1, 1}, {8, 8, 4}}));
  // A new stroke starts afresh, wherever the last one ended.
  Stroke next;
  // This pick shares slice and row with the first one. An anchor left over from there would also
  // paint x = 2 to 4, and the count would exceed three.
  next.pick(5, 1, 1, DRAW_FREE_HAND, 1, 0, mask, 2);
  EXPECT_EQ(labelled(mask).size(), 3u);
}
