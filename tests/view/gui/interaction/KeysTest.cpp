// Keys over the shown view: image order digits, label isolation with Control, Shift and Alt, and the view
// keys l, h, m, r and a.
#include <QTabWidget>
#include "ViewWidget.h"

#include <vtkCamera.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkRenderer.h>

#include "InteractionFixture.h"
#include "MaskLabelVisibility.h"
#include "Slicer.h"
#include "SlicerManager.h"

using interaction::WindowTest;

namespace {

// Loads three images, of which the last is shown, and marks three mask voxels with labels 1 to 3,
// so that a key's effect on the shown image, the label visibility and the mask can be checked
// separately.
class KeysTest : public WindowTest {
 protected:
  // Label n goes to voxel (n, 2) on the first image's current axial slice.
  void SetUp() override {
    load({"a.nii.gz", "b.nii.gz", "c.nii.gz"});
    vtkImageData* mask = window().m_mask;
    for (int label = 1; label <= 3; ++label)
      mask->SetScalarComponentFromDouble(label, 2, image(0)->GetSlicer(0)->GetSlice(), 0, label);
    // Writing single voxels is followed by Modified() so that the VTK filters reading the mask see
    // that it changed.
    mask->Modified();
  }

  // The image whose views are drawn.
  int shown() {
    for (int i = 0; i < static_cast<int>(window().m_slicerManagers.size()); ++i)
      if (image(i)->GetSlicer(0)->GetDisplayMode())
        return i;
    // No image is in display mode. Passing -1 on to image() would throw, since it becomes a huge
    // index for at().
    return -1;
  }
  // Looks on the first image's present axial slice, so it finds the voxels from SetUp() only while
  // that slice has not moved.
  double maskAt(int label) {
    return window().m_mask->GetScalarComponentAsDouble(label, 2, image(0)->GetSlicer(0)->GetSlice(), 0);
  }
  void expectMaskKept() {
    for (int label = 1; label <= 3; ++label)
      EXPECT_EQ(maskAt(label), label) << "label " << label;
  }
  // Alpha of a label in the mask colours of a view of the shown image.
  double alphaOf(int view, int label) {
    // Entry 3 of a table colour is its alpha. A view without a table gives -1, which fails both
    // the "equals 0" and the "greater than 0" checks.
    vtkLookupTable* table = image(shown())->GetSlicer(view)->GetMaskLookupTable();
    return table ? table->GetTableValue(label)[3] : -1;
  }
  MaskLabelVisibility& shownLabels() { return window().m_maskLabelVisibility; }
};

}  // namespace

// The cases run in order on one window, each starting from the image the previous one left: 2 goes
// to 1, then to 0, stays there for 9, 0 and the digit typed with a tool, and ends at 2.
TEST_F(KeysTest, DigitsPickTheImageOfThatOrderOnlyWithoutADrawingTool) {
  ASSERT_EQ(shown(), 2);
  struct Case {
    Qt::Key key;
    int drawingMode;
    int shownAfter;
  } cases[] = {
      {Qt::Key_2, 0, 1},                     // "2" is the second image
      {Qt::Key_1, 0, 0}, {Qt::Key_9, 0, 0},  // no ninth image
      {Qt::Key_0, 0, 0}, {Qt::Key_3, 2, 0},  // with free hand chosen digits pick nothing
      {Qt::Key_3, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key - Qt::Key_0) + ", mode " + std::to_string(c.drawingMode));
    // The tab comes first because changing it resets the drawing tool, which would undo the mode
    // set on the next line.
    window().toolTabs()->setCurrentIndex(c.drawingMode != 0 ? 1 : 0);
    window().updateDrawMode(c.drawingMode);
    key(0, c.key);
    EXPECT_EQ(shown(), c.shownAfter);
  }
  EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(KeysTest, ControlDigitIsolatesALabelInEveryViewAndNeverChangesTheMask) {
  // Moves away from the third image first; otherwise the switch that Control+3 makes below could
  // not be seen.
  key(0, Qt::Key_1);
  ASSERT_EQ(shown(), 0);
  key(0, Qt::Key_3, Qt::ControlModifier);
  EXPECT_TRUE(shownLabels().IsShown(3));
  EXPECT_FALSE(shownLabels().IsShown(1));
  EXPECT_FALSE(shownLabels().IsShown(2));
  EXPECT_EQ(shown(), 2);  // with no drawing tool, also the third image
  for (int view = 0; view < 3; ++view) {
    EXPECT_EQ(alphaOf(view, 1), 0) << "view " << view;
    EXPECT_GT(alphaOf(view, 3), 0) << "view " << view;
  }
  // Every image's views follow the one window-wide choice.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(image(i)->GetSlicer(1)->GetMaskLabelVisibility(), &shownLabels()) << "image " << i;
  expectMaskKept();

  key(0, Qt::Key_1, Qt::ShiftModifier);  // shown again beside 3
  EXPECT_TRUE(shownLabels().IsShown(1));
  EXPECT_FALSE(shownLabels().IsShown(2));
  // Alt adds a label just as Shift does, so labels 1, 2 and 3 are all shown at this point.
  key(0, Qt::Key_2, Qt::AltModifier);
  EXPECT_TRUE(shownLabels().IsShown(2));
  // Control replaces the choice instead of adding to it: only label 2 stays, and 3 is hidden
  // again.
  key(0, Qt::Key_2, Qt::ControlModifier);
  EXPECT_FALSE(shownLabels().IsShown(3));
  key(0, Qt::Key_0, Qt::ControlModifier);
  EXPECT_TRUE(shownLabels().AllShown());
  EXPECT_GT(alphaOf(0, 1), 0);
  expectMaskKept();
}

// Digit 0 belongs to no image, so the shown image must stay the third one under every modifier
// tried here.
TEST_F(KeysTest, RestoreKeysWithNothingIsolatedChangeNothing) {
  const Qt::KeyboardModifiers modifiers[] = {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier,
                                             Qt::ControlModifier | Qt::ShiftModifier};
  for (const Qt::KeyboardModifiers m : modifiers) {
    key(0, Qt::Key_0, m);
    EXPECT_TRUE(shownLabels().AllShown());
    EXPECT_EQ(shown(), 2);
  }
  key(0, Qt::Key_4, Qt::ShiftModifier);  // restoring a label that was never hidden
  EXPECT_TRUE(shownLabels().AllShown());
  expectMaskKept();
  EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(KeysTest, ViewKeysToggleCursorInterpolationAndMaskOpacity) {
  SlicerManager* m = image(2);
  key(0, Qt::Key_H);
  for (int view = 0; view < 3; ++view)
    EXPECT_FALSE(m->GetSlicer(view)->GetCursorVisibility()) << "view " << view;
  key(0, Qt::Key_H);
  EXPECT_TRUE(m->GetSlicer(2)->GetCursorVisibility());

  // The check is for a change from the starting value, whichever that is. It is read from the
  // axial view alone, so the three views must start out equal.
  const int interpolating = m->GetSlicer(0)->GetImageActor()->GetInterpolate();
  key(0, Qt::Key_L);
  for (int view = 0; view < 3; ++view)
    EXPECT_NE(m->GetSlicer(view)->GetImageActor()->GetInterpolate(), interpolating) << "view " << view;

  // Read from the first image, which is not the shown one: the key has to reach the mask of hidden
  // images too.
  const double opacity = image(0)->GetSlicer(0)->GetMaskOpacity();
  ASSERT_GT(opacity, 0);
  key(0, Qt::Key_M);
  EXPECT_EQ(image(0)->GetSlicer(0)->GetMaskOpacity(), 0);
  key(0, Qt::Key_M);
  EXPECT_GT(image(0)->GetSlicer(0)->GetMaskOpacity(), 0);
}

TEST_F(KeysTest, ResetAndAutoScaleKeysUndoZoomAndWindowLevel) {
  SlicerManager* m = image(2);
  auto scaleOf = [](SlicerManager* manager) {
    return manager->GetSlicer(0)->GetRenderer()->GetActiveCamera()->GetParallelScale();
  };
  // Resetting first gives a baseline that the same key can reproduce, whatever scale loading left
  // behind.
  key(0, Qt::Key_R);
  const double reset = scaleOf(m);
  wheel(0, +1, Qt::ControlModifier);
  wheel(0, +1, Qt::ControlModifier);
  // A smaller parallel scale means a closer view. Two notches divide it by 1.21 twice, to about
  // 0.68 of the reset value, well below the 0.9 limit.
  ASSERT_LT(scaleOf(m), reset * 0.9);
  key(0, Qt::Key_R);
  EXPECT_NEAR(scaleOf(m), reset, 1e-9 * reset);
  EXPECT_NEAR(scaleOf(image(0)), reset, 1e-9 * reset);  // the other images take the view's zoom

  // The values from loading are the reference: auto scale must return exactly to them after both
  // are changed.
  const double window = m->GetColorWindow();
  const double level = m->GetColorLevel();
  m->SetColorWindow(window / 3);
  m->SetColorLevel(level + 5);
  // Any preset other than 0 would do; it shows that the key clears the preset as well as the
  // window and level.
  m->SetPreset(1);
  key(0, Qt::Key_A);
  EXPECT_EQ(m->GetPreset(), 0);
  EXPECT_DOUBLE_EQ(m->GetColorWindow(), window);
  EXPECT_DOUBLE_EQ(m->GetColorLevel(), level);
}

// Each round ends one slice below its start: from slice 6 the first goes 7, 6, 5 and the second 6,
// 5, 4. The starting slice therefore needs one slice above it and two below.
TEST_F(KeysTest, ArrowKeysStepSlicesWithOrWithoutADrawingTool) {
  SlicerManager* m = image(2);
  for (const int mode : {0, 2}) {
    window().toolTabs()->setCurrentIndex(mode != 0 ? 1 : 0);
    window().updateDrawMode(mode);
    const int slice = m->GetSlicer(0)->GetSlice();
    key(0, Qt::Key_Up);
    EXPECT_EQ(m->GetSlicer(0)->GetSlice(), slice + 1) << "mode " << mode;
    key(0, Qt::Key_Down);
    key(0, Qt::Key_Down);
    EXPECT_EQ(m->GetSlicer(0)->GetSlice(), slice - 1) << "mode " << mode;
  }
}
