// Label edits that are not saved are never lost unasked: a stroke drawn with the real mouse, then Close All,
// closing the last image, loading a mask or leaving asks Save / Discard / Cancel. Every click and key is real
// X input (xdotool), so Qt's modal blocking applies as it does for a user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>

#include <vtkImageData.h>

#include "DialogHelpers.h"
#include "DrawingMode.h"
#include "GuiImageFixtures.h"
#include "ImageReading.h"
#include "ImageWriting.h"
#include "QTablePushButton.h"
#include "RealInput.h"
#include "Slicer.h"
#include "SlicerManager.h"
#include "StartupGlobals.h"
#include "TestSupport.h"
#include "ViewPoints.h"
#include "ViewWaits.h"
#include "fDrawingPanel.h"
#include "fImagesPanel.h"
#include "fMainWindow.h"

namespace fs = std::filesystem;

namespace {

// visibleWindow() compares titles for equality, so this must match the box's title exactly.
const char* const kQuestionTitle = "Unsaved Mask";

// Looked up anew on each call, so null means no such box is on screen at this moment. The steps
// poll it both to wait for the question and to see it gone.
QWidget* question() {
  return realinput::visibleWindow(kQuestionTitle);
}

// Gives each test a real main window with one image loaded. drawStroke() makes the unsaved edit,
// maskVoxels() takes a copy to compare with later, and answerQuestion() triggers an action and
// clicks a button in the box it raises.
class UnsavedMaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here ends SetUp() before the window exists. The test body is not run, but TearDown()
    // is, where resetting the empty pointer does nothing.
    if (!realinput::available())
      GTEST_SKIP() << "xdotool is needed for real input";
    fs::create_directories(norvid::userVersionFolder);
    window = std::make_unique<fMainWindow>();
    ASSERT_TRUE(realinput::showActive(window.get(), 1000, 760));
    load("t1.nii.gz");
  }
  void TearDown() override {
    // The window goes first, while the temporary directory still exists; events left in the queue
    // are then handled before the next test builds its window.
    window.reset();
    QApplication::processEvents();
  }

  std::string writeImage(const std::string& name) {
    const std::string path = dir / name;
    // Voxel values are x + y + z, from 0 at the first corner to 23 + 23 + 8 = 54 at the last.
    // Tests that load a mask build it on this same grid.
    auto image = guitest::makeFloatVolume({24, 24, 9}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1},
                                          [](long x, long y, long z) { return static_cast<float>(x + y + z); });
    EXPECT_TRUE(WriteImage<ImageTypeFloat3D>(image, path));
    return path;
  }
  void load(const std::string& name) {
    // Boxes are recorded only during the load, so a refusal shows up in the assertion's message
    // instead of blocking. The recorder is gone on return, before a test raises its question.
    guitest::RecordedBoxes boxes;
    const std::size_t before = window->m_slicerManagers.size();
    window->openImages({QString::fromStdString(writeImage(name))});
    ASSERT_EQ(window->m_slicerManagers.size(), before + 1) << boxes.texts.join("|").toStdString();
    window->UpdateRenderWindows();
    ASSERT_TRUE(guitest::waitForViewsSized({window->m_axialView, window->m_coronalView, window->m_sagittalView}));
  }

  // The widget position of a voxel's centre in the axial view.
  QPoint axialPoint(int x, int y) {
    // Uses the slice the axial view shows now, so the point is good only until the view is
    // scrolled, resized or zoomed.
    Slicer* slicer = window->m_slicerManagers[0]->GetSlicer(0);
    return guitest::widgetPointOfVoxel(slicer, x, y, slicer->GetSlice());
  }

  std::vector<float> maskVoxels() {
    // A copy, so that later edits to the mask leave an earlier result as it was. The scalars are
    // read as float, with one value per point.
    const float* voxels = static_cast<const float*>(window->m_mask->GetScalarPointer());
    return std::vector<float>(voxels, voxels + window->m_mask->GetNumberOfPoints());
  }
  static bool holdsLabel(const std::vector<float>& voxels) {
    return std::any_of(voxels.begin(), voxels.end(), [](float v) { return v > 0; });
  }
  bool maskHoldsLabel() {
    const float* voxels = static_cast<const float*>(window->m_mask->GetScalarPointer());
    return std::any_of(voxels, voxels + window->m_mask->GetNumberOfPoints(), [](float v) { return v > 0; });
  }

  // The Drawing tab, the free-hand tool and a drag across the axial view, all with the real mouse.
  void drawStroke(int y = 8) {
    // Each click is followed by a wait for its effect, since xdotool returns before Qt has handled
    // the event. The tool is chosen only once the tab is open, and the drag starts only once the
    // drawing mode is set.
    QTabBar* tabs = window->toolTabs()->tabBar();
    realinput::click(tabs, tabs->tabRect(1).center());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return window->toolTabs()->currentIndex() == 1; }));
    realinput::click(window->m_drawingPanel->m_freeHandButton);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return window->m_drawingMode == DRAW_FREE_HAND; }));
    // Growth of the undo stack is the sign of a finished stroke waited for below; comparing with
    // the earlier size also works when steps are already there.
    const std::size_t steps = window->m_undoStack.size();
    std::vector<QPoint> path;
    for (int x = 4; x <= 16; x += 2)
      path.push_back(axialPoint(x, y));
    // The views' commands look for the active window, and without a window manager the clicks
    // above may not have made it this one.
    if (QApplication::activeWindow() != window.get())
      QApplication::setActiveWindow(window.get());
    realinput::drag(window->m_axialView, path);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return window->m_undoStack.size() > steps; }));
    ASSERT_TRUE(holdsLabel(maskVoxels()));
  }

  // Clicks `trigger` for real, waits for the question and answers it with a real click on `answer`; the
  // steps end when `done` holds. Returns whether the question was asked.
  bool answerQuestion(QWidget* trigger, QPoint at, const QString& answer, std::function<bool()> done,
                      std::function<void(realinput::Steps&)> more = {}) {
    // Set only by the step that answers, so a run that times out before the question returns false
    // as well as reporting the failed step.
    bool asked = false;
    realinput::Steps steps;
    steps
        .then(
            "the trigger", [trigger]() { return trigger->isVisible(); },
            [trigger, at]() { realinput::click(trigger, at); })
        .then(
            "the unsaved-mask question", []() { return question() != nullptr; },
            [&asked, answer]() {
              asked = true;
              realinput::click(realinput::buttonOf(question(), answer));
            });
    // Extra steps go between the answer and the end, for windows that the answer itself opens.
    if (more)
      more(steps);
    steps.then("the end", std::move(done), nullptr);
    EXPECT_TRUE(steps.run()) << steps.failure();
    return asked;
  }

  QPushButton* closeAll() { return window->m_imagesPanel->m_closeAllButton; }
  void showImagesTab() {
    QTabBar* tabs = window->toolTabs()->tabBar();
    // The Close All button lies on the first tab and must be visible before the trigger step can
    // click it.
    realinput::click(tabs, tabs->tabRect(0).center());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return window->toolTabs()->currentIndex() == 0; }));
  }

  std::unique_ptr<fMainWindow> window;
  testsupport::TempDir dir;
};

TEST_F(UnsavedMaskTest, CloseAllAskedAndCancelledKeepsEverything) {
  drawStroke();
  const std::vector<float> drawn = maskVoxels();
  showImagesTab();
  EXPECT_TRUE(answerQuestion(closeAll(), QPoint(-1, -1), "Cancel", []() { return question() == nullptr; }));
  EXPECT_EQ(window->m_slicerManagers.size(), 1u);
  EXPECT_EQ(maskVoxels(), drawn);
  // Still unsaved: asked again.
  EXPECT_TRUE(answerQuestion(closeAll(), QPoint(-1, -1), "Cancel", []() { return question() == nullptr; }));
}

TEST_F(UnsavedMaskTest, CloseAllAskedAndSavedWritesTheMaskThenCloses) {
  drawStroke();
  const std::vector<float> drawn = maskVoxels();
  showImagesTab();
  const std::string saved = window->m_lastInputFolder.toStdString() + "mask.nii.gz";
  ASSERT_FALSE(testsupport::exists(saved));
  // Save opens the file chooser on the default name, which Return accepts.
  const bool asked = answerQuestion(
      closeAll(), QPoint(-1, -1), "Save", [this]() { return window->m_slicerManagers.empty(); },
      [](realinput::Steps& steps) {
        // This chooser is a real dialog with no responder set. Its keys go to the dialog's own
        // window, and only after it is visible.
        steps.then(
            "the save chooser", []() { return realinput::visibleWindow("Save File", "QFileDialog") != nullptr; },
            []() { realinput::keys(realinput::visibleWindow("Save File", "QFileDialog"), {"Return"}); });
      });
  EXPECT_TRUE(asked);
  ASSERT_TRUE(testsupport::exists(saved));
  auto written = ReadImage<ImageTypeFloat3D>(saved);
  ASSERT_TRUE(written);
  const float* values = written->GetBufferPointer();
  EXPECT_EQ(std::vector<float>(values, values + drawn.size()), drawn);
}

TEST_F(UnsavedMaskTest, CloseAllAskedAndDiscardedClosesWithoutWriting) {
  drawStroke();
  showImagesTab();
  EXPECT_TRUE(
      answerQuestion(closeAll(), QPoint(-1, -1), "Discard", [this]() { return window->m_slicerManagers.empty(); }));
  EXPECT_FALSE(testsupport::exists(window->m_lastInputFolder.toStdString() + "mask.nii.gz"));
  // The next subject starts with an empty mask and nothing to ask about.
  load("t2.nii.gz");
  EXPECT_FALSE(holdsLabel(maskVoxels()));
  realinput::click(closeAll());
  EXPECT_TRUE(QTest::qWaitFor([this]() { return window->m_slicerManagers.empty(); }));
}

// Nothing unsaved: an untouched mask, a saved one, a stroke undone, a loaded file.
TEST_F(UnsavedMaskTest, NothingUnsavedClosesWithoutAQuestion) {
  enum class Case { Untouched, Saved, Undone, Loaded };
  // The order matters: Loaded reads the file that Saved wrote. All four run in one window, and
  // each round is meant to end with the images closed, so the next loads a new one.
  for (Case c : {Case::Untouched, Case::Saved, Case::Undone, Case::Loaded}) {
    SCOPED_TRACE(static_cast<int>(c));
    if (window->m_slicerManagers.empty())
      load("again.nii.gz");
    // Loaded draws first too, so the edits it starts from are replaced by the file's contents
    // rather than absent.
    if (c != Case::Untouched)
      drawStroke();
    guitest::RecordedBoxes boxes;
    if (c == Case::Saved) {
      norvid::setChooserResponder(
          [this](const norvid::ChooserRequest&) { return QString::fromStdString(dir / "saved.nii.gz"); });
      window->SaveDrawing();
      norvid::setChooserResponder({});
    } else if (c == Case::Undone) {
      realinput::click(window->m_drawingPanel->m_undoButton);
      ASSERT_TRUE(QTest::qWaitFor([this]() { return !maskHoldsLabel(); }));
    } else if (c == Case::Loaded) {
      window->readMaskFile(dir / "saved.nii.gz");
    }
    showImagesTab();
    bool asked = false;
    realinput::Steps steps;
    steps.then(
        "the Close All button", [this]() { return closeAll()->isVisible(); },
        [this]() { realinput::click(closeAll()); });
    steps.then(
        "the images closed",
        [&]() {
          // A question that should not come is noted and cancelled from within the check. That
          // ends its nested loop, and as cancelling keeps the images, the step goes on waiting
          // until time runs out.
          asked = asked || question() != nullptr;
          if (QWidget* box = question())
            static_cast<QMessageBox*>(box)->done(QMessageBox::Cancel);
          return window->m_slicerManagers.empty();
        },
        nullptr);
    // 20 seconds in total is below the 30 a single step may take, so the total is what stops a
    // stuck round.
    EXPECT_TRUE(steps.run(20000)) << steps.failure();
    EXPECT_FALSE(asked);
  }
}

TEST_F(UnsavedMaskTest, ClosingTheLastImageAsksAndAnEarlierOneDoesNot) {
  load("t2.nii.gz");
  drawStroke();
  const std::vector<float> drawn = maskVoxels();
  showImagesTab();
  // The close button of the first row: the mask lives on with the second image.
  auto closeButton = [this](int row) {
    return qobject_cast<QTablePushButton*>(window->m_imagesTable->cellWidget(row, 0));
  };
  ASSERT_NE(closeButton(0), nullptr);
  realinput::click(closeButton(0));
  ASSERT_TRUE(QTest::qWaitFor([this]() { return window->m_slicerManagers.size() == 1; }));
  EXPECT_EQ(question(), nullptr);
  EXPECT_EQ(maskVoxels(), drawn);
  // The remaining image has moved up to row 0, so its button is looked up again instead of reusing
  // the earlier pointer.
  ASSERT_NE(closeButton(0), nullptr);
  EXPECT_TRUE(answerQuestion(closeButton(0), QPoint(-1, -1), "Cancel", []() { return question() == nullptr; }));
  EXPECT_EQ(window->m_slicerManagers.size(), 1u);
  EXPECT_EQ(maskVoxels(), drawn);
}

TEST_F(UnsavedMaskTest, LoadingAMaskOverEditsAsksFirst) {
  // A mask file with label 2 everywhere on the image's grid.
  auto labels = guitest::makeFloatVolume({24, 24, 9}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1},
                                         [](long, long, long) { return 2.0f; });
  const std::string file = dir / "labels.nii.gz";
  ASSERT_TRUE(WriteImage<ImageTypeFloat3D>(labels, file));
  drawStroke();
  const std::vector<float> drawn = maskVoxels();
  norvid::setChooserResponder([file](const norvid::ChooserRequest&) { return QString::fromStdString(file); });
  // File > Load > ROI with the real mouse.
  auto openLoadRoi = [this](realinput::Steps& steps) {
    // Each menu opens in answer to the click before it, so every step waits for its menu to show
    // before working out where to click. The positions are in the coordinates of the menu bar or
    // menu clicked.
    QMenuBar* bar = window->m_menuBar;
    QMenu* file = window->m_fileMenu;
    QMenu* load = window->m_loadMenu;
    QAction* roi = window->m_loadMaskAction;
    steps.then(
        "the menu bar", [bar]() { return bar->isVisible(); },
        [bar, file]() { realinput::click(bar, bar->actionGeometry(file->menuAction()).center()); });
    steps.then(
        "the File menu", [file]() { return file->isVisible(); },
        [file, load]() { realinput::click(file, file->actionGeometry(load->menuAction()).center()); });
    steps.then(
        "the Load menu", [load]() { return load->isVisible(); },
        [load, roi]() { realinput::click(load, load->actionGeometry(roi).center()); });
  };
  // Cancel is tried first: it must leave the edits in place and still unsaved, or the second
  // attempt would raise no question.
  realinput::Steps cancelSteps;
  bool asked = false;
  openLoadRoi(cancelSteps);
  cancelSteps.then(
      "the unsaved-mask question", []() { return question() != nullptr; },
      [&asked]() {
        asked = true;
        realinput::click(realinput::buttonOf(question(), "Cancel"));
      });
  cancelSteps.then(
      "the question gone", []() { return question() == nullptr; }, nullptr);
  ASSERT_TRUE(cancelSteps.run()) << cancelSteps.failure();
  EXPECT_TRUE(asked);
  EXPECT_EQ(maskVoxels(), drawn);

  realinput::Steps discardSteps;
  openLoadRoi(discardSteps);
  discardSteps.then(
      "the unsaved-mask question", []() { return question() != nullptr; },
      []() { realinput::click(realinput::buttonOf(question(), "Discard")); });
  // Voxel 0 is the corner (0, 0, 0), away from the stroke in row 8, so it turns to 2 only when the
  // file's labels arrive.
  discardSteps.then(
      "the mask loaded", [this]() { return maskVoxels()[0] == 2.0f; }, nullptr);
  ASSERT_TRUE(discardSteps.run()) << discardSteps.failure();
  norvid::setChooserResponder({});
  // What was loaded is in a file: nothing to ask about.
  EXPECT_FALSE(window->m_maskSaveState.hasUnsavedEdits(window->m_mask, window->currentMaskSetup()));
}

// Leaving the program (File > Exit) with unsaved edits asks first; Escape cancels and keeps the window and
// the mask.
TEST_F(UnsavedMaskTest, LeavingAsksFirst) {
  drawStroke();
  const std::vector<float> drawn = maskVoxels();
  QMenuBar* bar = window->m_menuBar;
  QMenu* file = window->m_fileMenu;
  QAction* exit = window->m_exitAction;
  realinput::Steps steps;
  bool asked = false;
  steps.then(
      "the menu bar", [bar]() { return bar->isVisible(); },
      [bar, file]() { realinput::click(bar, bar->actionGeometry(file->menuAction()).center()); });
  steps.then(
      "the File menu", [file]() { return file->isVisible(); },
      [file, exit]() { realinput::click(file, file->actionGeometry(exit).center()); });
  steps.then(
      "the unsaved-mask question", []() { return question() != nullptr; },
      [&asked]() {
        asked = true;
        // Answers by keyboard, so the focus must be on the box and not on the main window behind
        // it.
        realinput::keys(question(), {"Escape"});
      });
  steps.then(
      "the question gone", []() { return question() == nullptr; }, nullptr);
  ASSERT_TRUE(steps.run()) << steps.failure();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(maskVoxels(), drawn);
}

// A mask loaded from a file has nothing unsaved; changing its label values does (the change is in no file
// of the user's), and Close All asks.
TEST_F(UnsavedMaskTest, LabelValueChangeOfALoadedMaskIsUnsaved) {
  // Label 1 fills x = 0 to 3 in each row and the rest is 0, so voxel 0 starts as 1 and shows the
  // change to 2.
  auto labels = guitest::makeFloatVolume({24, 24, 9}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1},
                                         [](long x, long, long) { return x < 4 ? 1.0f : 0.0f; });
  const std::string file = dir / "labels.nii.gz";
  ASSERT_TRUE(WriteImage<ImageTypeFloat3D>(labels, file));
  guitest::RecordedBoxes boxes;
  window->readMaskFile(file);
  ASSERT_TRUE(maskHoldsLabel()) << boxes.texts.join("|").toStdString();
  // Checked before the change, so that the question asked later can only come from the new label
  // value.
  EXPECT_FALSE(window->m_maskSaveState.hasUnsavedEdits(window->m_mask, window->currentMaskSetup()));
  window->CallLabelValuesChange("1", "2");
  ASSERT_EQ(maskVoxels()[0], 2.0f) << boxes.texts.join("|").toStdString();
  EXPECT_TRUE(answerQuestion(closeAll(), QPoint(-1, -1), "Cancel", []() { return question() == nullptr; }));
  EXPECT_EQ(window->m_slicerManagers.size(), 1u);
  EXPECT_EQ(maskVoxels()[0], 2.0f);
}

}  // namespace
