// Mouse input on the main window's views: wheel slice steps, clicks that move the linked cursor, Ctrl+wheel
// zoom, Ctrl+drag pan, double clicks, and picks that draw only with a drawing tool on the Drawing tab.
#include <QSignalSpy>
#include <QTest>
#include <QTabWidget>
#include "ViewWidget.h"

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include "InteractionFixture.h"
#include "InteractorStyleNavigator.h"
#include "Landmarks.h"
#include "Slicer.h"
#include "SlicerManager.h"

using interaction::WindowTest;

namespace {

std::vector<double> cursorOf(SlicerManager* manager, int view) {
  const double* p = manager->GetSlicer(view)->GetCurrentPosition();
  return {p[0], p[1], p[2]};
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, const char* what) {
  for (int a = 0; a < 3; ++a)
    EXPECT_NEAR(actual[a], expected[a], 1e-9) << what << ", axis " << a;
}

// Axial slice number k as the world z of the axial view's input.
double axialZ(SlicerManager* manager, int k) {
  double origin[3], spacing[3];
  manager->GetSlicer(0)->GetInputOrigin(origin);
  manager->GetSlicer(0)->GetInputSpacing(spacing);
  return k * spacing[2] + origin[2];
}

double parallelScale(SlicerManager* manager, int view) {
  return manager->GetSlicer(view)->GetRenderer()->GetActiveCamera()->GetParallelScale();
}

}  // namespace

TEST_F(WindowTest, WheelOverTheShownViewStepsOneSliceAndMovesTheCursorInAllThreeViews) {
  load({"a.nii.gz"});
  SlicerManager* m = image(0);
  const int k = m->GetSlicer(0)->GetSlice();
  for (const int step : {+1, -1, -1}) {
    const int expected = m->GetSlicer(0)->GetSlice() + step;
    wheel(0, step);
    EXPECT_EQ(m->GetSlicer(0)->GetSlice(), expected);
    for (int view = 0; view < 3; ++view)
      EXPECT_DOUBLE_EQ(m->GetSlicer(view)->GetCurrentPosition()[2], axialZ(m, expected)) << "view " << view;
  }
  EXPECT_EQ(m->GetSlicer(0)->GetSlice(), k - 1);
  EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(WindowTest, WheelLeavesTheViewsOfAnImageThatIsNotShownAlone) {
  load({"a.nii.gz", "b.nii.gz"});
  SlicerManager* hidden = image(0);
  SlicerManager* shown = image(1);
  ASSERT_FALSE(hidden->GetSlicer(0)->GetDisplayMode());
  ASSERT_TRUE(shown->GetSlicer(0)->GetDisplayMode());
  // Unlinked, so that only the wheel's own handling could step the hidden image. (The window still copies
  // the shown image's cursor position to every image when a slice changes; that moves no slice.)
  window().RemoveLink(hidden->GetId(), shown->GetId());
  const int hiddenSlice = hidden->GetSlicer(0)->GetSlice();
  const int shownSlice = shown->GetSlicer(0)->GetSlice();
  wheel(0, +1);
  EXPECT_EQ(shown->GetSlicer(0)->GetSlice(), shownSlice + 1);
  EXPECT_EQ(hidden->GetSlicer(0)->GetSlice(), hiddenSlice);
}

TEST_F(WindowTest, SliceStepsPastTheFirstOrLastSliceLeaveTheCursorOnTheImage) {
  load({"a.nii.gz"});
  SlicerManager* m = image(0);
  int extent[6];
  m->GetSlicer(0)->GetInputWholeExtent(extent);
  struct Case {
    int step;
    int end;
  } cases[] = {{+1, extent[5]}, {-1, extent[4]}};
  for (const Case& c : cases) {
    for (int i = 0; i <= extent[5] - extent[4]; ++i)
      wheel(0, c.step);
    ASSERT_EQ(m->GetSlicer(0)->GetSlice(), c.end);
    const auto atEnd = cursorOf(m, 0);
    ASSERT_DOUBLE_EQ(atEnd[2], axialZ(m, c.end));
    wheel(0, c.step);
    key(0, c.step > 0 ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_EQ(m->GetSlicer(0)->GetSlice(), c.end) << "step " << c.step;
    expectNear(cursorOf(m, 0), atEnd, "cursor at the end slice");
  }
}

TEST_F(WindowTest, ClickMovesTheCursorToThePickedVoxelAndTheLinkedImageFollows) {
  load({"a.nii.gz", "b.nii.gz"});
  SlicerManager* shown = image(1);
  SlicerManager* linked = image(0);
  const int voxel[3] = {5, 4, shown->GetSlicer(0)->GetSlice()};
  const auto world = voxelCentre(shown, 0, voxel);
  click(0, widgetPointOf(shown, 0, world.data()));
  for (int view = 0; view < 3; ++view)
    expectNear(cursorOf(shown, view), world, "shown image");
  EXPECT_EQ(shown->GetSlicer(1)->GetSlice(), voxel[1]);  // coronal: across y
  EXPECT_EQ(shown->GetSlicer(2)->GetSlice(), voxel[0]);  // sagittal: across x
  // The linked image takes the cursor; its views move their slices once they are shown.
  expectNear(cursorOf(linked, 0), world, "linked image");
}

TEST_F(WindowTest, ControlWheelZoomsByOnePointTwoOneAndLinkedImagesTakeTheZoom) {
  load({"a.nii.gz", "b.nii.gz"});
  SlicerManager* shown = image(1);
  const double before = parallelScale(shown, 0);
  const int slice = shown->GetSlicer(0)->GetSlice();
  wheel(0, +1, Qt::ControlModifier);
  EXPECT_NEAR(parallelScale(shown, 0), before / 1.21, 1e-9 * before);
  EXPECT_NEAR(parallelScale(image(0), 0), before / 1.21, 1e-9 * before);
  EXPECT_EQ(shown->GetSlicer(0)->GetSlice(), slice);  // a zoom is not a slice step
  wheel(0, -1, Qt::ControlModifier);
  EXPECT_NEAR(parallelScale(shown, 0), before, 1e-9 * before);
}

TEST_F(WindowTest, ControlDragPansTheCameraWithTheMoveCursorAndLeavesTheCursorAlone) {
  load({"a.nii.gz"});
  SlicerManager* m = image(0);
  vtkCamera* camera = m->GetSlicer(0)->GetRenderer()->GetActiveCamera();
  double focal[3];
  camera->GetFocalPoint(focal);
  const auto cursor = cursorOf(m, 0);
  const int slice = m->GetSlicer(0)->GetSlice();
  const QPoint start = widget(0)->rect().center();
  press(0, Qt::LeftButton, start, Qt::ControlModifier);
  EXPECT_EQ(m->GetSlicer(0)->GetRenderWindow()->GetCurrentCursor(), VTK_CURSOR_SIZEALL);
  move(0, start + QPoint(40, 0), Qt::LeftButton, Qt::ControlModifier);
  release(0, Qt::LeftButton, start + QPoint(40, 0), Qt::ControlModifier);
  EXPECT_EQ(m->GetSlicer(0)->GetRenderWindow()->GetCurrentCursor(), VTK_CURSOR_DEFAULT);
  double after[3];
  camera->GetFocalPoint(after);
  // The image follows the mouse to the right, so the camera looks further to the left (screen right is +x).
  EXPECT_LT(after[0], focal[0] - 1);
  EXPECT_NEAR(after[1], focal[1], 1e-6);
  expectNear(cursorOf(m, 0), cursor, "cursor after a pan");
  EXPECT_EQ(m->GetSlicer(0)->GetSlice(), slice);
}

TEST_F(WindowTest, DoubleClickCountsTwoClicksAndPlacesAPointOnTheDrawingTab) {
  load({"a.nii.gz"});
  SlicerManager* m = image(0);
  window().toolTabs()->setCurrentIndex(1);
  m->SetActiveLandmarksType(0, 0, 0);
  InteractorStyleNavigator* style = m->GetSlicer(0)->GetNavigatorStyle();
  QSignalSpy releases(m, &SlicerManager::LeftButtonReleaseSignal);
  const int voxel[3] = {7, 6, m->GetSlicer(0)->GetSlice()};
  const auto world = voxelCentre(m, 0, voxel);
  const QPoint at = widgetPointOf(m, 0, world.data());

  click(0, at);
  EXPECT_EQ(style->NumberOfClicks, 1);
  EXPECT_TRUE(window().m_landmarks->GetPoints().empty());
  QTest::mouseDClick(widget(0), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(style->NumberOfClicks, 2);
  QTest::mouseRelease(widget(0), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(style->NumberOfClicks, 0);  // acted on, then counted afresh
  EXPECT_EQ(releases.count(), 2);       // the second click of the pair is a pick too
  ASSERT_EQ(window().m_landmarks->GetPoints().size(), 1u);
  const LandmarkPoint& point = window().m_landmarks->GetPoints()[0];
  EXPECT_NEAR(point.x, world[0], 1e-4);
  EXPECT_NEAR(point.y, world[1], 1e-4);
  EXPECT_NEAR(point.z, world[2], 1e-4);

  // A press far from the previous one starts a new count.
  click(0, at + QPoint(30, 0));
  QTest::mouseDClick(widget(0), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(style->NumberOfClicks, 1);
  QTest::mouseRelease(widget(0), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(window().m_landmarks->GetPoints().size(), 1u);
}

TEST_F(WindowTest, PicksDrawOnlyWithADrawingToolOnTheDrawingTab) {
  struct Case {
    int tab;
    int mode;
    bool draws;
  } cases[] = {{1, 2, true}, {0, 2, false}, {1, 0, false}};
  load({"a.nii.gz"});
  SlicerManager* m = image(0);
  for (const Case& c : cases) {
    SCOPED_TRACE("tab " + std::to_string(c.tab) + ", mode " + std::to_string(c.mode));
    window().toolTabs()->setCurrentIndex(c.tab);  // a tab change puts the tool back to none
    window().updateDrawMode(c.mode);
    const int voxel[3] = {3 + 4 * c.tab + c.mode, 9, m->GetSlicer(0)->GetSlice()};
    const auto before = cursorOf(m, 0);
    const auto world = voxelCentre(m, 0, voxel);
    click(0, widgetPointOf(m, 0, world.data()));
    vtkImageData* mask = window().m_mask;
    EXPECT_EQ(mask->GetScalarComponentAsDouble(voxel[0], voxel[1], voxel[2], 0), c.draws ? 1.0 : 0.0);
    expectNear(cursorOf(m, 0), c.draws ? before : world, "cursor");
  }
}

TEST_F(WindowTest, APressCountsAsAFurtherClickWithinFivePixelsOfTheLastOne) {
  load({"a.nii.gz"});
  InteractorStyleNavigator* style = image(0)->GetSlicer(0)->GetNavigatorStyle();
  const QPoint first = widget(0)->rect().center();
  struct Case {
    QPoint offset;
    int clicks;
  };
  // Distances are truncated to whole pixels: 5.83 still counts, 6 and 6.4 do not.
  const Case cases[] = {{{3, 0}, 2}, {{3, 4}, 2}, {{4, 4}, 2}, {{5, 3}, 2}, {{6, 0}, 1}, {{0, -6}, 1}, {{4, 5}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset.x()) + "," + std::to_string(c.offset.y()));
    click(0, first + QPoint(40, 40));  // far away: the count starts again at 1
    click(0, first);
    ASSERT_EQ(style->NumberOfClicks, 1);
    press(0, Qt::LeftButton, first + c.offset);
    EXPECT_EQ(style->NumberOfClicks, c.clicks);
    release(0, Qt::LeftButton, first + c.offset);
  }
}
