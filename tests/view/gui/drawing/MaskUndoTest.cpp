// The main window's label mask: strokes as undo steps, undo, clearing, the drawing tool, opacity and the
// mask handed out as an image. Images are small NIfTI files written by the tests and loaded as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <vtkImageActor.h>
#include <vtkImageData.h>

#include "DrawingFixtures.h"
#include "GuiTestHelpers.h"
#include "DrawingMode.h"
#include "DrawingTools.h"
#include "SlicerManager.h"
#include "fDrawingPanel.h"

using drawingtest::MaskWindow;

namespace {

// Paints straight into the mask and returns the records. Nothing reaches the window's undo stack
// until the caller hands them over. The three locals outlive the single picks, so successive picks
// on one slice are joined as in a real drag.
std::vector<PointVal> freeHand(vtkImageData* mask, const std::vector<std::array<int, 3>>& picks, int label, int size) {
  std::vector<PointVal> stroke, preview;
  PointVal anchor;
  for (const auto& p : picks)
    drawing::drawAtVoxel({stroke, preview, anchor}, p.data(), DRAW_FREE_HAND, label, size, mask, 2, p[2]);
  return stroke;
}

}  // namespace

TEST(MaskUndo, FirstImageSetsTheMaskUpZeroed) {
  MaskWindow w;
  w.load("t1.nii.gz", {8, 9, 5});
  int dims[3];
  w.mask()->GetDimensions(dims);
  EXPECT_EQ(dims[0], 8);
  EXPECT_EQ(dims[1], 9);
  EXPECT_EQ(dims[2], 5);
  EXPECT_TRUE(w.labelled().empty());
  // The mask already exists with the image's size here, so isMaskDefined tells whether anything is
  // labelled and not whether a mask is allocated.
  EXPECT_FALSE(w.window.isMaskDefined());
}

TEST(MaskUndo, StrokeTouchingAVoxelTwiceComesBackToItsValueBeforeTheStroke) {
  MaskWindow w;
  w.load("t1.nii.gz", {8, 9, 5});
  w.put(3, 3, 2, 4);
  const auto before = w.values();
  // The manager reports the stroke as the view commands do, through its signal.
  auto stroke = freeHand(w.mask(), {{3, 3, 2}, {4, 3, 2}, {3, 3, 2}}, 1, 1);
  EXPECT_EQ(w.at(3, 3, 2), 1.0f);
  w.window.m_slicerManagers[0]->ActionAdded(stroke);
  ASSERT_EQ(w.window.m_undoStack.size(), 1u);
  // Three picks of nine cells each, with repeats kept. Voxel (3, 3, 2) is recorded first with 4
  // and later with 1, so the undo must run from the last record to the first to finish at 4.
  EXPECT_EQ(w.window.m_undoStack.back().points.size(), 27u);
  w.window.UndoFunctionality();
  EXPECT_EQ(w.values(), before);
  EXPECT_TRUE(w.window.m_undoStack.empty());
  w.window.UndoFunctionality();  // empty stack: nothing
  EXPECT_EQ(w.values(), before);
}

TEST(MaskUndo, StepsUndoOneAtATimeFromTheTop) {
  MaskWindow w;
  w.load("t1.nii.gz", {8, 9, 5});
  auto first = freeHand(w.mask(), {{2, 2, 1}}, 1, 0);
  w.window.UpdateAction(first);
  const auto afterFirst = w.values();
  // The second stroke starts on the voxel that the first one labelled 1. Undoing it has to bring
  // back that 1 and not the empty background.
  auto second = freeHand(w.mask(), {{2, 2, 1}, {5, 5, 1}}, 3, 0);
  w.window.UpdateAction(second);
  w.window.UndoFunctionality();
  EXPECT_EQ(w.values(), afterFirst);
  w.window.UndoFunctionality();
  EXPECT_TRUE(w.labelled().empty());
}

TEST(MaskUndo, ClearingOneLabelIsOneStepThatRestoresExactlyIt) {
  MaskWindow w;
  w.load("t1.nii.gz", {8, 9, 5});
  w.put(1, 1, 1, 1);
  w.put(2, 1, 1, 2);
  w.put(7, 8, 4, 2);
  w.put(0, 0, 0, 1);
  const auto before = w.values();
  w.window.clearMask(2);
  ASSERT_EQ(w.window.m_undoStack.size(), 1u);
  // Only the two voxels holding label 2 are recorded, wherever they lie. The direct puts above add
  // no undo step, which is why the stack holds just one.
  EXPECT_EQ(w.window.m_undoStack.back().points.size(), 2u);
  EXPECT_EQ(w.labelled(), (std::set<drawingtest::Voxel>{{0, 0, 0}, {1, 1, 1}}));
  w.window.UndoFunctionality();
  EXPECT_EQ(w.values(), before);
}

TEST(MaskUndo, ClearingAllOfAnEmptyMaskPushesAnEmptyStep) {
  MaskWindow w;
  w.load("t1.nii.gz", {8, 9, 5});
  // The argument -1 stands for all labels at once. A step is pushed even when there is nothing to
  // clear, and one undo takes it off again.
  w.window.clearMask(-1);
  ASSERT_EQ(w.window.m_undoStack.size(), 1u);
  EXPECT_TRUE(w.window.m_undoStack.back().points.empty());
  w.window.UndoFunctionality();
  EXPECT_TRUE(w.window.m_undoStack.empty());
  EXPECT_TRUE(w.labelled().empty());
}

TEST(MaskUndo, ClearAllRemovesEveryLabel) {
  MaskWindow w;
  w.load("t1.nii.gz", {8, 9, 5});
  w.put(1, 1, 1, 1);
  w.put(2, 1, 1, 9);
  w.window.clearMask(-1);
  EXPECT_TRUE(w.labelled().empty());
  EXPECT_FALSE(w.window.isMaskDefined());
}

TEST(MaskUndo, WithoutImagesClearingAndOpacityDoNothing) {
  // No image is loaded, so there are no slicer managers and no labels to work on. The four calls
  // must return without pushing a step.
  MaskWindow w;
  w.window.clearMask(-1);
  w.window.ChangeMaskOpacity(3);
  w.window.SetOpacity();
  w.window.UndoFunctionality();
  EXPECT_TRUE(w.window.m_undoStack.empty());
  EXPECT_FALSE(w.window.isMaskDefined());
}

TEST(MaskUndo, EntriesOutsideTheMaskAreSkipped) {
  MaskWindow w;
  w.load("t1.nii.gz", {8, 9, 5});
  // UpdateAction only stores the records; the undo writes them. With 8 values per row, an
  // unchecked (8, 0, 0) would fall on (0, 1, 0), and (0, 0, 5) would be index 360, one past the
  // 360 values of the mask.
  w.window.UpdateAction({PointVal(-1, -1, -1, -1), PointVal(8, 0, 0, 5), PointVal(0, 0, 5, 5),
                         PointVal(100000, 100000, 100000, 5), PointVal(1, 1, 1, 6)});
  w.window.UndoFunctionality();
  // The valid entry comes last in the list and is still written, so the entries outside are
  // skipped one by one and do not void the step.
  EXPECT_EQ(w.labelled(), (std::set<drawingtest::Voxel>{{1, 1, 1}}));
  EXPECT_EQ(w.at(1, 1, 1), 6.0f);
}

TEST(MaskUndo, StepsOfAnEarlierSubjectAreDroppedUnwritten) {
  // Same size and a smaller one: neither may get the first subject's labels back.
  for (const std::array<unsigned, 3> next : {std::array<unsigned, 3>{8, 9, 5}, std::array<unsigned, 3>{4, 4, 3}}) {
    MaskWindow w;
    w.load("first.nii.gz", {8, 9, 5});
    w.put(6, 7, 4, 3);
    w.window.UpdateAction({PointVal(6, 7, 4, 3), PointVal(1, 1, 1, 2)});
    // The label is not saved: Close All asks first, and the answer is Discard.
    bool asked = false;
    // Has to be set up before CloseAllImages, because the message box blocks that call until it is
    // answered.
    QPointer<QTimer> watcher = guitest::answerNextModal(
        [](QWidget* modal) {
          if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(QMessageBox::Discard)->click();
          else
            modal->close();
        },
        &asked);
    w.window.CloseAllImages();
    // The QPointer turns null if the timer has already been destroyed, and deleting null does
    // nothing.
    delete watcher.data();
    ASSERT_TRUE(asked);
    ASSERT_TRUE(w.window.m_slicerManagers.empty());
    w.load("second.nii.gz", next);
    ASSERT_TRUE(w.labelled().empty());
    auto current = freeHand(w.mask(), {{0, 0, 0}}, 5, 0);
    w.window.UpdateAction(current);
    w.window.UndoFunctionality();  // the new subject's own step
    EXPECT_TRUE(w.labelled().empty());
    // The earlier subject's step is still on the stack after the images were closed. It is
    // discarded only when its turn to be undone comes.
    EXPECT_EQ(w.window.m_undoStack.size(), 1u);
    w.window.UndoFunctionality();  // the old subject's step: dropped
    EXPECT_TRUE(w.labelled().empty()) << next[0];
    EXPECT_TRUE(w.window.m_undoStack.empty());
  }
}

TEST(MaskUndo, VariantEntriesThatAreNoPointValBecomeZeroRecords) {
  MaskWindow w;
  w.load("t1.nii.gz", {8, 9, 5});
  registerPointValMetaType();
  // The second entry cannot be converted to a PointVal. It is kept as a zero record, so the step
  // has as many points as the list has entries.
  w.window.UpdateActionQ({QVariant::fromValue(PointVal(1, 2, 3, 4)), QVariant(QString("text"))});
  ASSERT_EQ(w.window.m_undoStack.size(), 1u);
  const auto& points = w.window.m_undoStack.back().points;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], PointVal(1, 2, 3, 4));
  EXPECT_EQ(points[1], PointVal(0, 0, 0, 0));
}

TEST(MaskUndo, DrawModeSetsTheViewCursors) {
  MaskWindow w;
  auto views = {w.window.m_axialView, w.window.m_coronalView, w.window.m_sagittalView};
  w.window.updateDrawMode(DRAW_LINE);
  EXPECT_EQ(w.window.m_drawingMode, DRAW_LINE);
  for (auto* view : views)
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
  // Without an argument the current mode is kept, and so it is when the brush size changes.
  w.window.updateDrawMode();
  w.window.ChangeBrushSize(3);
  EXPECT_EQ(w.window.m_drawingMode, DRAW_LINE);
  w.window.updateDrawMode(DRAW_NONE);
  for (auto* view : views) {
    // A cleared WA_SetCursor means that the view has no cursor of its own any more. Checking the
    // arrow shape alone would also accept an arrow set explicitly.
    EXPECT_FALSE(view->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
  }
  // The panel's tool buttons reach the same slot.
  QTest::mouseClick(w.window.m_drawingPanel->m_fillButton, Qt::LeftButton);
  EXPECT_EQ(w.window.m_drawingMode, DRAW_FILL);
  EXPECT_EQ(w.window.m_axialView->cursor().shape(), Qt::CrossCursor);
  // Changing the tool tab returns to view mode and the default cursor.
  w.window.toolTabs()->setCurrentIndex(w.window.toolTabs()->currentIndex() == 1 ? 0 : 1);
  EXPECT_EQ(w.window.m_drawingMode, DRAW_NONE);
  EXPECT_TRUE(w.window.m_drawingPanel->m_viewModeButton->isChecked());
  for (auto* view : views)
    EXPECT_FALSE(view->testAttribute(Qt::WA_SetCursor));
}

TEST(MaskUndo, OpacityReachesEveryViewOfEveryImageAndTheKeyTogglesIt) {
  MaskWindow w;
  w.load("t1.nii.gz", {8, 9, 5});
  w.load("t2.nii.gz", {8, 9, 5});
  ASSERT_EQ(w.window.m_slicerManagers.size(), 2u);
  // Checks the slicer's stored opacity and the one on its mask actor, in three views per image, as
  // either could be updated without the other.
  auto expectOpacity = [&](double value) {
    for (SlicerManager* manager : w.window.m_slicerManagers)
      for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(manager->GetSlicer(i)->GetMaskOpacity(), value);
        EXPECT_DOUBLE_EQ(manager->GetSlicer(i)->GetMaskActor()->GetOpacity(), value);
      }
  };
  w.window.m_drawingPanel->m_opacityComboBox->setCurrentText("0.5");
  expectOpacity(0.5);
  // The first call hides the mask and the second brings back 0.5, so the chosen opacity has to be
  // remembered while the mask is at 0.
  w.window.SetOpacity();
  expectOpacity(0.0);
  w.window.SetOpacity();
  expectOpacity(0.5);
}

TEST(MaskUndo, MaskImageIsACopyWithTheMasksGeometry) {
  MaskWindow w;
  // Spacing and origin differ on each axis, so a swapped axis would show up in the comparisons
  // below.
  w.load("t1.nii.gz", {8, 9, 5}, {0.5, 2.0, 3.0}, {10, -4, 7});
  w.put(2, 3, 4, 7);
  EXPECT_TRUE(w.window.isMaskDefined());
  ImageTypeFloat3D::Pointer image = w.window.getMaskImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetLargestPossibleRegion().GetSize()[1], 9u);
  EXPECT_FLOAT_EQ(image->GetPixel({{2, 3, 4}}), 7.0f);
  double spacing[3], origin[3];
  w.mask()->GetSpacing(spacing);
  w.mask()->GetOrigin(origin);
  for (int a = 0; a < 3; ++a) {
    EXPECT_DOUBLE_EQ(image->GetSpacing()[a], spacing[a]);
    EXPECT_DOUBLE_EQ(image->GetOrigin()[a], origin[a]);
  }
  // Changing the mask afterwards must leave the image at 7. If the two shared a buffer, the image
  // would now read 1.
  w.put(2, 3, 4, 1);
  EXPECT_FLOAT_EQ(image->GetPixel({{2, 3, 4}}), 7.0f);
}
