// One stroke drawn with real mouse input on the axial view of the real window, then undone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include "ViewWidget.h"
#include <set>
#include <utility>
#include <vector>

#include "DrawingFixtures.h"
#include "DrawingMode.h"
#include "Slicer.h"
#include "SlicerManager.h"
#include "MaskLabelVisibility.h"
#include "fDrawingPanel.h"

using drawingtest::MaskWindow;
using drawingtest::Voxel;

namespace {

// A left-button drag over voxels (in-plane coordinates) of a view's slice: press, moves with the button
// held (as the window system sends them), release.
void drag(MaskWindow& w, int view, const std::vector<std::pair<int, int>>& pixels) {
  Slicer* slicer = w.window.m_slicerManagers[0]->GetSlicer(view);
  const int k = slicer->GetSlice();
  const int o = slicer->GetSliceOrientation();
  auto pointOf = [&](std::pair<int, int> p) {
    return o == 2   ? w.widgetPointOfVoxel(view, p.first, p.second, k)
           : o == 1 ? w.widgetPointOfVoxel(view, p.first, k, p.second)
                    : w.widgetPointOfVoxel(view, k, p.first, p.second);
  };
  QWidget* widget = w.viewWidget(view);
  w.keepActive();
  QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, pointOf(pixels.front()));
  for (size_t i = 1; i < pixels.size(); ++i) {
    const QPoint to = pointOf(pixels[i]);
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
  }
  QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, pointOf(pixels.back()));
  QApplication::processEvents();
}

void dragOnAxial(MaskWindow& w, const std::vector<std::pair<int, int>>& voxels) {
  drag(w, 0, voxels);
}

// Whether the voxels form one piece, each touching the next by a face, an edge or a corner.
bool connected(const std::set<Voxel>& voxels) {
  if (voxels.empty())
    return false;
  std::set<Voxel> reached{*voxels.begin()};
  std::vector<Voxel> open{*voxels.begin()};
  while (!open.empty()) {
    const auto [x, y, z] = open.back();
    open.pop_back();
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const Voxel next{x + dx, y + dy, z + dz};
          if (voxels.count(next) && reached.insert(next).second)
            open.push_back(next);
        }
  }
  return reached.size() == voxels.size();
}

// The in-plane voxel (u, v) of a view of the first image as a voxel of the mask.
Voxel voxelOf(MaskWindow& w, int view, std::pair<int, int> p) {
  Slicer* slicer = w.window.m_slicerManagers[0]->GetSlicer(view);
  const int k = slicer->GetSlice();
  const int o = slicer->GetSliceOrientation();
  return o == 2 ? Voxel{p.first, p.second, k} : o == 1 ? Voxel{p.first, k, p.second} : Voxel{k, p.first, p.second};
}

void chooseTool(MaskWindow& w, QPushButton* button, int label, int size) {
  // Changing tabs returns to view mode, so the tool is chosen once the Drawing tab shows.
  w.window.toolTabs()->setCurrentIndex(1);
  QTest::mouseClick(button, Qt::LeftButton);
  w.window.m_drawingPanel->m_labelComboBox->setCurrentIndex(label - 1);
  w.window.m_drawingPanel->m_brushSizeComboBox->setCurrentIndex(size);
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

  // The brush went along the line between the reported positions, not only onto them.
  EXPECT_EQ(w.labelled(), (std::set<Voxel>{{6, 8, k}, {7, 8, k}, {8, 8, k}, {9, 8, k}, {10, 8, k}, {11, 8, k}}));
  EXPECT_EQ(w.at(8, 8, k), 3.0f);
  ASSERT_EQ(w.window.m_undoStack.size(), 1u);
  EXPECT_EQ(w.window.m_undoStack.back().points.size(), 6u);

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

TEST(DrawingStroke, FastDragOfAOneVoxelBrushLeavesOneConnectedLineInEveryView) {
  MaskWindow w;
  w.load("t1.nii.gz", {26, 24, 22});
  w.showActive();
  chooseTool(w, w.window.m_drawingPanel->m_freeHandButton, 2, 0);
  ASSERT_EQ(w.window.m_drawingMode, DRAW_FREE_HAND);
  for (int view = 0; view < 3; ++view) {
    const auto before = w.values();
    const size_t steps = w.window.m_undoStack.size();
    // One press, one move across most of the slice, one release: what a fast hand gives.
    drag(w, view, {{2, 3}, {19, 17}});
    const std::set<Voxel> painted = w.labelled();
    EXPECT_TRUE(painted.count(voxelOf(w, view, {2, 3}))) << "view " << view;
    EXPECT_TRUE(painted.count(voxelOf(w, view, {19, 17}))) << "view " << view;
    EXPECT_TRUE(connected(painted)) << "view " << view << ": " << painted.size() << " voxels with gaps";
    // A line, not a smear: no more than two voxels per step along the longer axis.
    EXPECT_LE(painted.size(), 2u * 18u) << "view " << view;
    ASSERT_EQ(w.window.m_undoStack.size(), steps + 1) << "view " << view;
    QTest::mouseClick(w.window.m_drawingPanel->m_undoButton, Qt::LeftButton);
    EXPECT_EQ(w.values(), before) << "view " << view;
  }
}

TEST(DrawingStroke, EachShapeOrFillIsOneUndoStepThatRestoresTheMaskExactly) {
  MaskWindow w;
  w.load("t1.nii.gz", {24, 24, 9});
  w.showActive();
  const int k = w.window.m_slicerManagers[0]->GetSlicer(0)->GetSlice();
  // A ring of label 2 and a few labels of other values: previews and the fill cross and stop at them.
  for (int i = 4; i <= 16; ++i)
    for (const auto& [x, y] :
         {std::make_pair(i, 4), std::make_pair(i, 16), std::make_pair(4, i), std::make_pair(16, i)})
      w.put(x, y, k, 2);
  w.put(9, 9, k, 5);
  w.put(10, 12, k - 1, 7);
  fDrawingPanel* panel = w.window.m_drawingPanel;
  struct Tool {
    const char* name;
    QPushButton* button;
    std::vector<std::pair<int, int>> drag;
  };
  const std::vector<Tool> tools = {
      {"line", panel->m_lineButton, {{2, 2}, {8, 12}, {14, 6}, {20, 19}}},
      {"rectangle", panel->m_rectangleButton, {{3, 3}, {12, 10}, {8, 18}, {18, 14}}},
      {"circle", panel->m_circleButton, {{6, 6}, {14, 14}, {10, 18}, {18, 10}}},
      {"fill", panel->m_fillButton, {{7, 7}, {8, 8}}},
      {"sphere", panel->m_sphereButton, {{10, 10}, {11, 12}}},
  };
  for (const Tool& tool : tools) {
    chooseTool(w, tool.button, 3, 1);
    const auto before = w.values();
    const size_t steps = w.window.m_undoStack.size();
    drag(w, 0, tool.drag);
    EXPECT_NE(w.values(), before) << tool.name << " drew nothing";
    ASSERT_EQ(w.window.m_undoStack.size(), steps + 1) << tool.name;
    QTest::mouseClick(panel->m_undoButton, Qt::LeftButton);
    EXPECT_EQ(w.window.m_undoStack.size(), steps) << tool.name;
    const auto after = w.values();
    ASSERT_EQ(after.size(), before.size());
    size_t differing = 0;
    for (size_t i = 0; i < after.size(); ++i)
      differing += after[i] != before[i];
    EXPECT_EQ(differing, 0u) << tool.name << ": voxels not back to their value before the drag";
  }
  EXPECT_TRUE(w.window.m_undoStack.empty());
}

TEST(DrawingStroke, AStrokeShowsInTheImagesOtherViewsWhenTheDragEnds) {
  MaskWindow w;
  w.load("t1.nii.gz", {24, 24, 9});
  w.showActive();
  Slicer* coronal = w.window.m_slicerManagers[0]->GetSlicer(1);
  const int y = coronal->GetSlice();  // the coronal view shows this row of the axial slice
  const int k = w.window.m_slicerManagers[0]->GetSlicer(0)->GetSlice();
  chooseTool(w, w.window.m_drawingPanel->m_freeHandButton, 4, 0);  // label 4, blue
  // Read a third of a voxel off the voxel's centre, clear of the cursor's cross through it.
  auto blueInCoronal = [&]() {
    const QImage frame = static_cast<ViewWidget*>(w.viewWidget(1))->grabFramebuffer();
    const QPoint centre = w.widgetPointOfVoxel(1, 5, y, k), next = w.widgetPointOfVoxel(1, 5, y, k + 1);
    const QRgb pixel = frame.pixel(centre + (next - centre) / 3);
    return qBlue(pixel) - qRed(pixel) > 40;
  };
  ASSERT_FALSE(blueInCoronal());
  drag(w, 0, {{3, y}, {8, y}});
  ASSERT_EQ(w.at(5, y, k), 4.0f);
  EXPECT_TRUE(blueInCoronal());
  QTest::mouseClick(w.window.m_drawingPanel->m_undoButton, Qt::LeftButton);
  EXPECT_FALSE(blueInCoronal());
}
