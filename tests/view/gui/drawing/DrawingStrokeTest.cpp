// One stroke drawn with real mouse input on the axial view of the real window, then undone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "DrawingFixtures.h"
#include "DrawingMode.h"
#include "Slicer.h"
#include "SlicerManager.h"
#include "MaskLabelVisibility.h"
#include "fDrawingPanel.h"

using drawingtest::MaskWindow;
using drawingtest::Voxel;

namespace {

// A left-button drag over voxels of the axial view's slice: press, moves with the button held (as the
// window system sends them), release.
void dragOnAxial(MaskWindow& w, const std::vector<std::pair<int, int>>& voxels) {
  const int k = w.window.m_slicerManagers[0]->GetSlicer(0)->GetSlice();
  QWidget* view = w.viewWidget(0);
  w.keepActive();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier,
                    w.widgetPointOfVoxel(0, voxels[0].first, voxels[0].second, k));
  for (size_t i = 1; i < voxels.size(); ++i) {
    const QPoint to = w.widgetPointOfVoxel(0, voxels[i].first, voxels[i].second, k);
    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
  }
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier,
                      w.widgetPointOfVoxel(0, voxels.back().first, voxels.back().second, k));
  QApplication::processEvents();
}

}  // namespace

TEST(DrawingStroke, FreeHandOnTheAxialViewIsOneUndoStep) {
  MaskWindow w;
  w.load("t1.nii.gz", {24, 24, 9});
  w.showActive();
  ASSERT_EQ(w.window.m_slicerManagers.size(), 1u);
  fDrawingPanel* panel = w.window.m_drawingPanel;
  // Changing tabs returns to view mode, so the tool is chosen once the Drawing tab shows.
  w.window.toolTabs()->setCurrentIndex(1);
  QTest::mouseClick(panel->m_freeHandButton, Qt::LeftButton);
  ASSERT_EQ(w.window.m_drawingMode, DRAW_FREE_HAND);
  panel->m_labelComboBox->setCurrentText("3 (Yellow)");
  QApplication::processEvents();

  Slicer* axial = w.window.m_slicerManagers[0]->GetSlicer(0);
  const int k = axial->GetSlice();
  QWidget* view = w.viewWidget(0);
  const QPoint start = w.widgetPointOfVoxel(0, 6, 8, k);
  w.keepActive();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
  for (int x : {8, 11}) {
    // What the window system sends while the button is held.
    const QPoint to = w.widgetPointOfVoxel(0, x, 8, k);
    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
  }
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, w.widgetPointOfVoxel(0, 11, 8, k));
  QApplication::processEvents();

  EXPECT_EQ(w.labelled(), (std::set<Voxel>{{6, 8, k}, {8, 8, k}, {11, 8, k}}));
  EXPECT_EQ(w.at(8, 8, k), 3.0f);
  ASSERT_EQ(w.window.m_undoStack.size(), 1u);
  EXPECT_EQ(w.window.m_undoStack.back().points.size(), 3u);

  QTest::mouseClick(panel->m_undoButton, Qt::LeftButton);
  EXPECT_TRUE(w.labelled().empty());
  EXPECT_TRUE(w.window.m_undoStack.empty());
}

TEST(DrawingStroke, WithALabelIsolatedTheEraserKeepsHiddenLabelsAndAStrokeShowsItsLabel) {
  MaskWindow w;
  w.load("t1.nii.gz", {24, 24, 9});
  w.showActive();
  const int k = w.window.m_slicerManagers[0]->GetSlicer(0)->GetSlice();
  w.put(8, 8, k, 1);
  w.put(10, 8, k, 2);
  w.window.toolTabs()->setCurrentIndex(1);
  w.keepActive();
  QTest::keyClick(w.viewWidget(0), Qt::Key_2, Qt::ControlModifier);
  MaskLabelVisibility* shown = w.window.GetMaskLabelVisibility();
  ASSERT_FALSE(shown->IsShown(1));
  ASSERT_TRUE(shown->IsShown(2));

  QTest::mouseClick(w.window.m_drawingPanel->m_eraserButton, Qt::LeftButton);
  dragOnAxial(w, {{8, 8}, {10, 8}});
  EXPECT_EQ(w.at(8, 8, k), 1.0f);
  EXPECT_EQ(w.at(10, 8, k), 0.0f);

  QTest::mouseClick(w.window.m_drawingPanel->m_freeHandButton, Qt::LeftButton);
  w.window.m_drawingPanel->m_labelComboBox->setCurrentText("4 (Blue)");
  dragOnAxial(w, {{3, 3}});
  EXPECT_EQ(w.at(3, 3, k), 4.0f);
  EXPECT_TRUE(shown->IsShown(4));
  EXPECT_FALSE(shown->IsShown(1));

  // Undo brings back exactly what each stroke changed.
  w.window.UndoFunctionality();
  w.window.UndoFunctionality();
  EXPECT_EQ(w.labelled(), (std::set<Voxel>{{8, 8, k}, {10, 8, k}}));
}
