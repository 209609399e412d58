// One slice view: orientation and slice rules, cameras, the mask colour table and label isolation,
// voxel lookup, layers on the image's slice planes and point sets per slice.
#include <gtest/gtest.h>

#include <cmath>

#include <vtkCamera.h>
#include <vtkImageMapToColors.h>
#include <vtkImageMapper3D.h>
#include <vtkProperty2D.h>
#include <vtkOutputWindow.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>

#include "Landmarks.h"
#include "MaskLabelVisibility.h"
#include "Slicer.h"
#include "ViewerTestSupport.h"

using namespace viewertest;

namespace {

// Builds a float image from the origin with a pattern of 0 to 96, so the view has a real range of
// values. Only the z spacing can differ from 1.
vtkSmartPointer<vtkImageData> vtkImage(int nx, int ny, int nz, double sz = 1.0) {
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetExtent(0, nx - 1, 0, ny - 1, 0, nz - 1);
  image->SetSpacing(1, 1, sz);
  image->AllocateScalars(VTK_FLOAT, 1);
  auto* p = static_cast<float*>(image->GetScalarPointer());
  for (vtkIdType i = 0; i < image->GetNumberOfPoints(); ++i)
    p[i] = static_cast<float>(i % 97);
  return image;
}

// The view gets an identity transform and no render window, which is enough for tests of slices,
// cameras and colours.
vtkSmartPointer<Slicer> viewOf(vtkImageData* image) {
  auto view = vtkSmartPointer<Slicer>::New();
  auto transform = vtkSmartPointer<vtkTransform>::New();
  view->SetImage(image, transform);
  return view;
}

// RGBA the mask colour map gives the mask voxel (i, j, k) in the displayed slab.
std::vector<double> maskColour(Slicer* view, int i, int j, int k) {
  // The mask must be set on the view first, since the colour map is found through the mask actor's
  // mapper.
  auto* map = vtkImageMapToColors::SafeDownCast(view->GetMaskActor()->GetMapper()->GetInputAlgorithm());
  // Only the displayed slab is computed, so the voxel asked for must lie on the slice now shown.
  map->UpdateExtent(view->GetMaskActor()->GetDisplayExtent());
  vtkImageData* out = map->GetOutput();
  std::vector<double> rgba;
  for (int c = 0; c < 4; ++c)
    rgba.push_back(out->GetScalarComponentAsDouble(i, j, k, c) / 255.0);
  return rgba;
}

// The warning switch is global to VTK, so it is turned on again after each test and cannot silence
// later ones.
class SilentVtk : public ::testing::Test {
 protected:
  void SetUp() override { vtkObject::GlobalWarningDisplayOff(); }
  void TearDown() override { vtkObject::GlobalWarningDisplayOn(); }
};

}  // namespace

TEST(SlicerOrientation, ViewIndexGivesAxialCoronalSagittalAndThinVolumesStayAxial) {
  ViewWindows windows(3, 120);
  struct Case {
    int nz;
    int view;
    int orientation;
  } cases[] = {{20, 0, 2}, {20, 1, 1}, {20, 2, 0}, {3, 1, 2}, {3, 2, 2}, {4, 2, 0}};
  // From four slices on, view v gets orientation 2 - v; with three slices it stays at 2 for views
  // 1 and 2 as well. The rows with 3 and 4 slices mark that limit.
  for (const auto& c : cases) {
    auto image = vtkImage(10, 12, c.nz);
    auto view = viewOf(image);
    view->SetRenderWindow(c.view, windows.window(c.view));
    EXPECT_EQ(view->GetSliceOrientation(), c.orientation) << "nz " << c.nz << " view " << c.view;
    // The windows outlive each view in this loop, so the view is detached before it goes out of
    // scope.
    view->SetRenderWindow(0, nullptr);
  }
}

TEST_F(SilentVtk, InvalidOrientationLeavesTheViewUnchanged) {
  auto view = viewOf(vtkImage(10, 12, 20));
  // A valid orientation other than the 2 used elsewhere comes first, so a fallback to a default
  // would be noticed.
  view->SetSliceOrientation(1);
  view->SetSliceOrientation(7);
  EXPECT_EQ(view->GetSliceOrientation(), 1);
}

TEST(SlicerSlices, SliceClampsToTheRangeAndNewImageMovesALastSliceToTheMiddle) {
  auto view = viewOf(vtkImage(10, 12, 20));
  view->SetSliceOrientation(2);
  view->SetSlice(100);
  EXPECT_EQ(view->GetSlice(), 19);
  const auto before = view->GetMTime();
  view->SetSlice(19);
  // Setting the slice already shown must not mark the view as modified.
  EXPECT_EQ(view->GetMTime(), before);
  view->SetSlice(-4);
  EXPECT_EQ(view->GetSlice(), 0);

  view->SetSlice(9);
  auto smaller = vtkImage(10, 12, 10);
  // The old slice 9 is still valid in a range of 0 to 9, but as its last index it is moved to the
  // middle, 9 / 2 = 4 in whole numbers.
  view->SetImage(smaller, view->GetTransform());  // slice 9 is the last index of the new extent
  EXPECT_EQ(view->GetSlice(), 4);
  int extent[6];
  view->GetInputWholeExtent(extent);
  EXPECT_EQ(extent[5], 9);
  // The image actor has to follow the corrected slice: first and last z are both 4, a slab one
  // slice thick.
  EXPECT_EQ(view->GetImageActor()->GetDisplayExtent()[4], 4);
  EXPECT_EQ(view->GetImageActor()->GetDisplayExtent()[5], 4);
}

TEST(SlicerCamera, EachOrientationLooksAlongItsAxisWithItsViewUp) {
  struct Case {
    int orientation;
    double direction[3];
    double up[3];
    const char* name;
  } cases[] = {{0, {-1, 0, 0}, {0, 0, 1}, "Sagittal"},
               {1, {0, 1, 0}, {0, 0, 1}, "Coronal"},
               {2, {0, 0, 1}, {0, -1, 0}, "Axial"}};
  for (const auto& c : cases) {
    auto view = viewOf(vtkImage(10, 12, 20));
    view->SetSliceOrientation(c.orientation);
    vtkCamera* camera = view->GetRenderer()->GetActiveCamera();
    double dop[3], up[3];
    camera->GetDirectionOfProjection(dop);
    camera->GetViewUp(up);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(dop[a], c.direction[a], 1e-9) << c.name;
      EXPECT_NEAR(up[a], c.up[a], 1e-9) << c.name;
    }
    EXPECT_STREQ(view->GetAnnotation()->GetText(0), c.name);
    EXPECT_TRUE(camera->GetParallelProjection());
  }
}

TEST(SlicerMask, TableHidesZeroClampsHighLabelsAndUsesTheOpacityOfEachSetMask) {
  auto image = vtkImage(8, 8, 8);
  auto view = viewOf(image);
  view->SetSliceOrientation(2);
  view->SetSlice(3);
  auto mask = makeMask(image);
  // The three labels lie side by side on slice 3, the one shown. Label 12 is above the highest
  // colour, so it must look exactly like label 9.
  mask->SetScalarComponentFromDouble(1, 1, 3, 0, 12);
  mask->SetScalarComponentFromDouble(2, 1, 3, 0, 1);
  mask->SetScalarComponentFromDouble(3, 1, 3, 0, 9);
  EXPECT_DOUBLE_EQ(view->GetImageActor()->GetOpacity(), 1.0);
  // Set before the mask, because SetMask is what writes the opacity into the colour table.
  view->SetMaskOpacity(0.4);
  view->SetMask(mask);
  // Attaching a mask also lowers the opacity of the image itself from 1 to 0.75.
  EXPECT_DOUBLE_EQ(view->GetImageActor()->GetOpacity(), 0.75);

  const auto background = maskColour(view, 0, 0, 3);
  EXPECT_NEAR(background[3], 0.0, 1e-9);
  const auto twelve = maskColour(view, 1, 1, 3);
  const auto nine = maskColour(view, 3, 1, 3);
  for (int c = 0; c < 4; ++c)
    EXPECT_NEAR(twelve[c], nine[c], 1e-9) << "component " << c;
  EXPECT_NEAR(nine[0], 0.5, 0.01);
  EXPECT_NEAR(nine[2], 1.0, 0.01);
  EXPECT_NEAR(nine[3], 0.4, 0.01);
  const auto one = maskColour(view, 2, 1, 3);
  EXPECT_NEAR(one[0], 1.0, 0.01);
  EXPECT_NEAR(one[1], 0.0, 0.01);

  view->SetMaskOpacity(0.8);
  EXPECT_NEAR(maskColour(view, 2, 1, 3)[3], 0.4, 0.01);  // the table keeps its alpha until the next SetMask
  view->SetMask(mask);
  EXPECT_NEAR(maskColour(view, 2, 1, 3)[3], 0.8, 0.01);
}

TEST(SlicerMask, IsolationChangesWhatIsShownAndNeverTheMaskVoxels) {
  auto image = vtkImage(8, 8, 8);
  auto mask = makeMask(image);
  // Label n sits at voxel (n, 2, 4), on the slice both views show.
  for (int label = 1; label <= 3; ++label)
    mask->SetScalarComponentFromDouble(label, 2, 4, 0, label);
  MaskLabelVisibility shown;
  auto axial = viewOf(image);
  auto other = viewOf(image);
  for (auto* view : {axial.Get(), other.Get()}) {
    view->SetSliceOrientation(2);
    view->SetSlice(4);
    view->SetMaskLabelVisibility(&shown);
    view->SetMask(mask);
  }
  // A full copy of the voxels, taken before any isolation, for the comparison at the end.
  std::vector<float> before(static_cast<float*>(mask->GetScalarPointer()),
                            static_cast<float*>(mask->GetScalarPointer()) + mask->GetNumberOfPoints());
  // A label counts as visible when its colour has some alpha, so this reads the colour table and
  // not the mask.
  auto visible = [&](Slicer* view, int label) { return maskColour(view, label, 2, 4)[3] > 0.01; };

  axial->RestoreAllLabels();  // before any isolation: nothing to restore, and no crash
  EXPECT_TRUE(visible(axial, 1) && visible(axial, 2) && visible(axial, 3));

  // The view that receives the call changes at once and needs no render.
  axial->KeepOnlyLabel(3);
  EXPECT_FALSE(visible(axial, 1));
  EXPECT_FALSE(visible(axial, 2));
  EXPECT_TRUE(visible(axial, 3));
  other->Render();  // every view follows the one shared set at its next render
  EXPECT_FALSE(visible(other, 1));
  EXPECT_TRUE(visible(other, 3));

  // Adds label 1 to the isolated set without ending the isolation, so label 2 remains hidden.
  axial->RestoreLabel(1);
  EXPECT_TRUE(visible(axial, 1));
  EXPECT_FALSE(visible(axial, 2));
  EXPECT_TRUE(visible(axial, 3));

  axial->RestoreAllLabels();
  EXPECT_TRUE(visible(axial, 1) && visible(axial, 2) && visible(axial, 3));

  const auto* after = static_cast<float*>(mask->GetScalarPointer());
  for (size_t i = 0; i < before.size(); ++i)
    ASSERT_EQ(before[i], after[i]) << "voxel " << i;
}

TEST(SlicerMask, LayersWithAnotherSliceSpacingFallOnTheImageSlicePlanes) {
  auto image = vtkImage(6, 6, 10);  // z spacing 1
  auto view = viewOf(image);
  view->SetSliceOrientation(2);
  auto coarse = vtkSmartPointer<vtkImageData>::New();  // z spacing 2: its slice 2 lies at z = 4
  coarse->SetExtent(0, 5, 0, 5, 0, 4);
  coarse->SetSpacing(1, 1, 2);
  coarse->AllocateScalars(VTK_FLOAT, 1);
  auto* p = static_cast<float*>(coarse->GetScalarPointer());
  // AllocateScalars leaves the memory uninitialised, so the background has to be written before a
  // label is placed.
  std::fill(p, p + coarse->GetNumberOfPoints(), 0.0f);
  coarse->SetScalarComponentFromDouble(1, 1, 2, 0, 2);
  view->SetMask(coarse);
  // Image slice 4 lies at z = 4, the plane of the mask's own slice 2.
  view->SetSlice(4);
  const int* extent = view->GetMaskActor()->GetDisplayExtent();
  // The displayed extent counts in image slices, so it must be 4 and not the mask's index 2.
  EXPECT_EQ(extent[4], 4);
  EXPECT_EQ(extent[5], 4);
  EXPECT_GT(maskColour(view, 1, 1, 4)[1], 0.9);  // label 2 is green
}

TEST(SlicerVoxel, ValueAtTheNearestVoxelAndNaNOutside) {
  auto image = vtkImage(5, 5, 5);
  image->SetScalarComponentFromDouble(2, 3, 4, 0, 42.5);
  int i, j, k;
  // Each position goes to the nearest voxel, with halves rounded up: 1.6 gives 2, 2.5 gives 3 and
  // 3.7 gives 4.
  EXPECT_DOUBLE_EQ(GetVoxelValue(image, i, j, k, 0, 1.6, 2.5, 3.7), 42.5);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(j, 3);
  EXPECT_EQ(k, 4);
  // The rounded index is written even when it lies outside: -0.6 gives -1 here, and 4.5 below
  // gives 5, one past the last voxel. Callers have to test the value for NaN before using the
  // indices.
  EXPECT_TRUE(std::isnan(GetVoxelValue(image, i, j, k, 0, -0.6, 2, 2)));
  EXPECT_EQ(i, -1);
  EXPECT_TRUE(std::isnan(GetVoxelValue(image, i, j, k, 0, 2, 2, 4.5)));
  EXPECT_EQ(k, 5);
}

TEST(SlicerPoints, APointShowsOnlyOnTheSliceWhoseSlabHoldsIt) {
  auto view = viewOf(vtkImage(10, 10, 10));
  view->SetSliceOrientation(2);
  Landmarks set(0);
  set.AddLandmark(0, 5, 5, 6, 2, 0);
  view->SetLandmarks(&set, 0);
  // UpdateLandmarks must run after a change of slice or set; the count is then read from what the
  // actor would draw.
  auto shownPoints = [&]() {
    view->UpdateLandmarks();
    return view->GetLandmarksActor()->GetMapper()->GetInput()->GetNumberOfPoints();
  };
  view->SetSlice(6);
  EXPECT_GT(shownPoints(), 0);
  view->SetSlice(1);  // beyond the cross's half-length of 3 from the point
  EXPECT_EQ(shownPoints(), 0);
  // Slice 6 showed the point before, so an empty result there now can only come from clearing the
  // set.
  set.Clear();
  view->SetSlice(6);
  EXPECT_EQ(shownPoints(), 0);
}

TEST(SlicerCursor, CursorViewColourAndCentre) {
  auto view = viewOf(vtkImage(10, 12, 20));
  view->SetSliceOrientation(2);
  view->SetSlice(8);
  // The centre is taken within the slice shown: 9 / 2 = 4 and 11 / 2 = 5 in whole numbers, while z
  // stays at the current slice 8.
  view->SetCursorToImageCenter();
  EXPECT_DOUBLE_EQ(view->GetCurrentPosition()[0], 4);
  EXPECT_DOUBLE_EQ(view->GetCurrentPosition()[1], 5);
  EXPECT_DOUBLE_EQ(view->GetCurrentPosition()[2], 8);
  double colour[3];
  // The cursor colour tells which view is current: green is full in the current view and red is
  // full in the others.
  view->SetCurrentView(true);
  view->GetCursorActor()->GetProperty()->GetColor(colour);
  EXPECT_DOUBLE_EQ(colour[1], 1.0);
  view->SetCurrentView(false);
  view->GetCursorActor()->GetProperty()->GetColor(colour);
  EXPECT_DOUBLE_EQ(colour[0], 1.0);
}
