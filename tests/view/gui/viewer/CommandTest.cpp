// The view command behind the navigation style: label isolation keys, image order keys, wheel steps, and
// a closed image whose commands leave the shared style.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vtkRenderWindowInteractor.h>

#include "InteractorStyleNavigator.h"
#include "MaskLabelVisibility.h"
#include "SlicerManager.h"
#include "SlicerManagerCommand.h"
#include "ViewerHost.h"
#include "ViewerTestSupport.h"

using namespace viewertest;

namespace {

// Host the commands reach through the fallback pointer. Tests steer it through drawingMode and
// shown alone; the other getters return constants and the setters do nothing.
class TestHost : public ViewerHost {
 public:
  int GetDrawingMode() const override { return drawingMode; }
  int GetToolTabIndex() const override { return 0; }
  int GetDrawingLabel() const override { return 1; }
  int GetBrushSize() const override { return 0; }
  // Hands out the same object that SetUp gives to the manager, so a label hidden by a key press
  // can be checked directly on host.shown.
  MaskLabelVisibility* GetMaskLabelVisibility() override { return &shown; }
  void UpdateLinkedNavigation(Slicer*) override {}
  void SetOpacity() override {}
  void SetImageInfoIntensityValue(double) override {}
  void SetImageInfoZSlicePosition(int) override {}
  void OnSliderMovedInComparisonMode(int) override {}
  void SetWindowLevel(double, double) override {}

  // At 0 no drawing tool is active and plain digits also pick an image; a test sets 2 to check
  // that this stops.
  int drawingMode = 0;
  MaskLabelVisibility shown;
};

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SlicerManagerCommand::SetFallbackHost(&host);
    image = makeImage({20, 20, 10}, {1, 1, 1}, {0, 0, 0}, [](int x, int, int) { return float(x); });
    manager = showImage(image, windows);
    mask = makeMask(manager->GetImage());
    // Label n goes to voxel (n, 5, 0), so x tells which value each mask voxel must still hold
    // after the isolation keys.
    for (int label = 1; label <= 3; ++label)
      mask->SetScalarComponentFromDouble(label, 5, 5, 0, label);
    manager->SetMask(mask);
    manager->SetMaskLabelVisibility(&host.shown);
    for (int i = 0; i < 3; ++i)
      manager->GetSlicer(i)->SetMask(mask);
    manager->GetSlicer(0)->SetCursorToImageCenter();
    manager->UpdateViews(0);
  }
  // The fallback pointer refers to a member of this fixture, so it has to be cleared before the
  // fixture is destroyed.
  void TearDown() override { SlicerManagerCommand::SetFallbackHost(nullptr); }

  // Fires the key event straight at the view's navigator style, without a real window event.
  // Symbol and modifiers go on the interactor first, because the event itself carries no call
  // data. The modifiers are reset afterwards so that the next key starts plain.
  void key(int view, const char* symbol, bool control = false, bool shift = false) {
    vtkRenderWindowInteractor* interactor = windows.window(view)->GetInteractor();
    interactor->SetControlKey(control);
    interactor->SetShiftKey(shift);
    interactor->SetKeySym(symbol);
    manager->GetSlicer(view)->GetNavigatorStyle()->InvokeEvent(vtkCommand::KeyPressEvent, nullptr);
    interactor->SetControlKey(0);
    interactor->SetShiftKey(0);
  }

  TestHost host;
  ViewWindows windows;
  ImageTypeFloat3D::Pointer image;
  // Declared after host and windows, so it is destroyed before them; keep this order, since the
  // manager's views are shown in those windows.
  std::unique_ptr<SlicerManager> manager;
  vtkSmartPointer<vtkImageData> mask;
};

}  // namespace

TEST_F(CommandTest, ControlDigitIsolatesThroughTheSharedSetAndKeepsTheMask) {
  QSignalSpy order(manager.get(), &SlicerManager::ChangeImageWithOrder);
  key(0, "3", true);
  EXPECT_FALSE(host.shown.IsShown(1));
  EXPECT_TRUE(host.shown.IsShown(3));
  ASSERT_EQ(order.count(), 1);  // with no drawing tool the digit also picks image 3
  // The reported image index counts from zero, so key 3 gives 2.
  EXPECT_EQ(order[0][1].toInt(), 2);
  // Shift with a digit adds that label back to the isolated set: 1 joins 3 while 2 stays hidden.
  key(0, "1", false, true);
  EXPECT_TRUE(host.shown.IsShown(1));
  EXPECT_FALSE(host.shown.IsShown(2));
  key(0, "0", true);
  EXPECT_TRUE(host.shown.AllShown());
  for (int label = 1; label <= 3; ++label)
    EXPECT_EQ(mask->GetScalarComponentAsDouble(label, 5, 5, 0), label);
}

TEST_F(CommandTest, DigitsOnlyPickImagesWithoutADrawingToolAndArrowsStepSlices) {
  host.drawingMode = 2;
  QSignalSpy order(manager.get(), &SlicerManager::ChangeImageWithOrder);
  QSignalSpy current(manager.get(), &SlicerManager::currentImageChanged);
  key(0, "2");
  EXPECT_EQ(order.count(), 0);
  // With a tool active the digit no longer asks for another image, yet the key press still reports
  // this image as current.
  EXPECT_EQ(current.count(), 1);
  const int slice = manager->GetSlicer(0)->GetSlice();
  key(0, "Up");
  EXPECT_EQ(manager->GetSlicer(0)->GetSlice(), slice + 1);
  // One wheel step backward undoes the single step made by Up, so the view returns to its starting
  // slice.
  manager->GetSlicer(0)->GetNavigatorStyle()->InvokeEvent(vtkCommand::MouseWheelBackwardEvent, nullptr);
  EXPECT_EQ(manager->GetSlicer(0)->GetSlice(), slice);
}

TEST_F(CommandTest, EventsAfterAnImageIsClosedDoNotReachItsCommands) {
  // The smart pointer keeps the style alive after the manager and its views are gone, so its
  // observers can still be queried.
  vtkSmartPointer<InteractorStyleNavigator> style = manager->GetSlicer(0)->GetNavigatorStyle();
  EXPECT_TRUE(style->HasObserver(vtkCommand::KeyPressEvent));
  manager.reset();
  EXPECT_FALSE(style->HasObserver(vtkCommand::KeyPressEvent));
  windows.window(0)->GetInteractor()->SetKeySym("Up");
  style->InvokeEvent(vtkCommand::KeyPressEvent, nullptr);  // must not touch the destroyed manager
}
