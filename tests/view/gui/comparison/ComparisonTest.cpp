// Comparison mode in the real main window: which image counts it takes, how the views and sliders change
// while it is on and come back when it is off, one slider, wheel, cursor and window level for every
// comparison view, strokes drawn in a comparison view, and images loaded or closed while it is on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include "ViewWidget.h"
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <itkImageRegionIteratorWithIndex.h>
#include <vtkCamera.h>
#include <vtkCornerAnnotation.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

#include "DialogHelpers.h"
#include "DrawingMode.h"
#include "ImageWriting.h"
#include "Slicer.h"
#include "SlicerManager.h"
#include "StartupGlobals.h"
#include "TestSupport.h"
#include "ViewPoints.h"
#include "ViewWaits.h"
#include "fBottomImageInfoTip.h"
#include "fDrawingPanel.h"
#include "fImagesPanel.h"
#include "fMainWindow.h"

namespace {

const char* kCountMessage =
    "Comparison mode only works with 2 or 3 datasets. Please load 2 or 3 datasets to enable comparison mode";

// Every voxel of image i holds x + 2y + 3z + 1000 i, so each image and voxel can be told apart.
ImageTypeFloat3D::Pointer makeImage(const std::vector<unsigned>& size, int imageNumber) {
  auto image = ImageTypeFloat3D::New();
  ImageTypeFloat3D::RegionType region;
  for (unsigned a = 0; a < 3; ++a)
    region.SetSize(a, size[a]);
  image->SetRegions(region);
  image->Allocate();
  itk::ImageRegionIteratorWithIndex<ImageTypeFloat3D> it(image, region);
  for (; !it.IsAtEnd(); ++it) {
    const auto i = it.GetIndex();
    it.Set(static_cast<float>(i[0] + 2 * i[1] + 3 * i[2] + 1000 * imageNumber));
  }
  return image;
}

// The window's form widgets. The form is a private base of the window; a C-style cast may name it.
Ui_fMainWindow& form(fMainWindow& window) {
  return *(Ui_fMainWindow*)(&window);
}

bool hasRenderer(vtkRenderWindow* window, vtkRenderer* renderer) {
  return window && window->GetRenderers()->IsItemPresent(renderer);
}

class ComparisonTest : public ::testing::Test {
 protected:
  ComparisonTest() {
    norvid::setMessageBoxResponder([this](QMessageBox& box) { m_boxes << box.text(); });
    std::filesystem::create_directories(norvid::userVersionFolder);
    m_window = std::make_unique<fMainWindow>();
    m_window->resize(1000, 760);
    m_window->show();
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get()))
      QApplication::setActiveWindow(m_window.get());
  }
  ~ComparisonTest() override {
    closeCountMessages();
    m_window.reset();
    QApplication::processEvents();
    norvid::setMessageBoxResponder({});
  }

  fMainWindow& window() { return *m_window; }
  SlicerManager* image(int i) { return window().m_slicerManagers.at(static_cast<size_t>(i)); }
  Slicer* viewer(int i) { return window().m_comparisonViewers.at(static_cast<size_t>(i)); }
  QPushButton* toggle() { return window().m_imagesPanel->m_comparisonButton; }
  QSlider* slider(int view) { return window().m_viewSliders.at(static_cast<size_t>(view)); }
  vtkRenderWindow* renderWindow(int view) {
    return view == 0   ? window().m_axialRenderWindow.Get()
           : view == 1 ? window().m_coronalRenderWindow.Get()
                       : window().m_sagittalRenderWindow.Get();
  }
  ViewWidget* widget(int view) {
    return view == 0 ? window().m_axialView : view == 1 ? window().m_coronalView : window().m_sagittalView;
  }

  std::string write(const std::string& name, int imageNumber, const std::vector<unsigned>& size) {
    const std::string path = m_dir / name;
    EXPECT_TRUE(WriteImage<ImageTypeFloat3D>(makeImage(size, imageNumber), path));
    return path;
  }
  void load(int count, const std::vector<unsigned>& size = {21, 17, 13}) {
    QStringList files;
    for (int i = 0; i < count; ++i)
      files << QString::fromStdString(write(std::string(1, static_cast<char>('a' + i)) + ".nii.gz", i, size));
    window().openImages(files);
    ASSERT_EQ(window().m_slicerManagers.size(), static_cast<size_t>(count)) << m_boxes.join("\n").toStdString();
    settle();
  }
  // The views take their sizes and first frames (after loading or switching) before any input.
  void settle() {
    EXPECT_TRUE(guitest::waitForViewsSized({widget(0), widget(1), widget(2)}));
    QApplication::processEvents();
  }
  void keepActive() {
    if (QApplication::activeWindow() != m_window.get())
      QApplication::setActiveWindow(m_window.get());
  }

  // Non-modal boxes telling the image count rule, still open.
  int countMessages() {
    int found = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(widget))
        if (box->isVisible() && box->text() == kCountMessage && box->windowTitle() == "Output Results")
          ++found;
    return found;
  }
  void closeCountMessages() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(widget))
        if (box->text() == kCountMessage)
          box->close();
    QApplication::processEvents();
  }

  // Widget position (Qt coordinates) of the centre of voxel (x, y, z) in a view.
  QPoint pointOfVoxel(Slicer* view, int x, int y, int z) { return guitest::widgetPointOfVoxel(view, x, y, z); }
  void wheel(int view, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    keepActive();
    QWidget* target = widget(view);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  }
  void moveHeld(int view, QPoint to, Qt::MouseButtons held) {
    keepActive();
    QWidget* target = widget(view);
    QMouseEvent event(QEvent::MouseMove, to, target->mapToGlobal(to), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  // Loads `count` images, switches comparison mode on and chooses the free-hand tool with `label`.
  void compareWithFreeHand(int count, int label) {
    load(count);
    toggle()->click();
    ASSERT_TRUE(window().m_comparisonMode);
    settle();
    fDrawingPanel* panel = window().m_drawingPanel;
    window().toolTabs()->setCurrentIndex(1);
    QTest::mouseClick(panel->m_freeHandButton, Qt::LeftButton);
    ASSERT_EQ(window().m_drawingMode, DRAW_FREE_HAND);
    panel->m_labelComboBox->setCurrentIndex(label - 1);
    QApplication::processEvents();
  }
  // A left-button drag in comparison view `view` along row y of its slice, from voxel x0 to x1.
  void dragAlongRow(int view, int y, int x0, int x1) {
    Slicer* slicer = viewer(view);
    const int k = slicer->GetSlice();
    keepActive();
    QTest::mousePress(widget(view), Qt::LeftButton, Qt::NoModifier, pointOfVoxel(slicer, x0, y, k));
    moveHeld(view, pointOfVoxel(slicer, x1, y, k), Qt::LeftButton);
    QTest::mouseRelease(widget(view), Qt::LeftButton, Qt::NoModifier, pointOfVoxel(slicer, x1, y, k));
    QApplication::processEvents();
  }

  QStringList m_boxes;
  testsupport::TempDir m_dir{"comparison"};
  std::unique_ptr<fMainWindow> m_window;
};

class RefusedImageCount : public ComparisonTest, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(RefusedImageCount, ShowsTheMessageAndChangesNothingHoweverOftenAsked) {
  load(GetParam());
  SlicerManager* shown = image(GetParam() - 1);
  ASSERT_TRUE(shown->GetSlicer(0)->GetDisplayMode());
  // Refused twice in a row: the toggle is put back each time, so the second click is again a request to
  // switch on (never a switch-off of views that were not made).
  for (int attempt = 0; attempt < 2; ++attempt) {
    toggle()->click();
    EXPECT_FALSE(window().m_comparisonMode) << "attempt " << attempt;
    EXPECT_FALSE(toggle()->isChecked()) << "attempt " << attempt;
    EXPECT_EQ(countMessages(), attempt + 1);
  }
  EXPECT_TRUE(window().m_comparisonViewers.empty());
  EXPECT_TRUE(window().GetComparisonViewers().empty());
  EXPECT_TRUE(shown->GetSlicer(0)->GetDisplayMode());
  EXPECT_TRUE(hasRenderer(renderWindow(0), shown->GetSlicer(0)->GetRenderer()));
  EXPECT_FALSE(window().m_sagittalView->isHidden());
  // The sliders still drive the shown image.
  const int target = shown->GetSlicer(0)->GetSlice() == 2 ? 3 : 2;
  slider(0)->setValue(target);
  EXPECT_EQ(shown->GetSlicer(0)->GetSlice(), target);
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(OneOrFourImages, RefusedImageCount, ::testing::Values(1, 4));

TEST_F(ComparisonTest, TwoImagesHideTheSagittalViewWhileOnAndBringItBackWhenOff) {
  load(2);
  toggle()->click();
  ASSERT_TRUE(window().m_comparisonMode);
  EXPECT_TRUE(toggle()->isChecked());
  ASSERT_EQ(window().m_comparisonViewers.size(), 3u);
  ASSERT_EQ(window().GetComparisonViewers().size(), 2u);
  EXPECT_TRUE(window().m_sagittalView->isHidden());
  EXPECT_TRUE(slider(2)->isHidden());
  // Both comparison views are axial, in the axial and coronal widgets, named after their images; the images'
  // own views are out of every window meanwhile.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(viewer(i)->GetRenderWindow(), renderWindow(i)) << "comparison view " << i;
    EXPECT_EQ(viewer(i)->GetSliceOrientation(), 2) << "comparison view " << i;
    EXPECT_TRUE(viewer(i)->GetDisplayMode()) << "comparison view " << i;
    EXPECT_EQ(std::string(viewer(i)->GetAnnotation()->GetText(2)), image(i)->GetBaseName());
    EXPECT_EQ(viewer(i)->GetMask(), window().m_mask.Get());
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(image(i)->GetSlicer(j)->GetRenderWindow(), nullptr) << "image " << i << " view " << j;
  }
  EXPECT_EQ(viewer(2)->GetRenderWindow(), nullptr);  // the third view is not used

  toggle()->click();
  ASSERT_FALSE(window().m_comparisonMode);
  EXPECT_FALSE(toggle()->isChecked());
  EXPECT_FALSE(window().m_sagittalView->isHidden());
  EXPECT_FALSE(slider(2)->isHidden());
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(viewer(i)->GetDisplayMode());
    EXPECT_EQ(viewer(i)->GetRenderWindow(), nullptr);
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(image(i)->GetSlicer(j)->GetRenderWindow(), renderWindow(j)) << "image " << i << " view " << j;
  }
  // The selected image is shown again, and the sliders drive it once more.
  SlicerManager* shown = image(1);
  EXPECT_TRUE(shown->GetSlicer(0)->GetDisplayMode());
  EXPECT_FALSE(image(0)->GetSlicer(0)->GetDisplayMode());
  const int comparisonSlice = viewer(0)->GetSlice();
  const int target = shown->GetSlicer(0)->GetSlice() == 3 ? 4 : 3;
  slider(0)->setValue(target);
  EXPECT_EQ(shown->GetSlicer(0)->GetSlice(), target);
  EXPECT_EQ(viewer(0)->GetSlice(), comparisonSlice);
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
}

TEST_F(ComparisonTest, ThreeImagesShareOneSliderAndEveryViewTakesTheSameClampedSlice) {
  load(3);
  toggle()->click();
  ASSERT_TRUE(window().m_comparisonMode);
  ASSERT_EQ(window().GetComparisonViewers().size(), 3u);
  EXPECT_FALSE(window().m_sagittalView->isHidden());
  EXPECT_EQ(viewer(2)->GetRenderWindow(), renderWindow(2));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(viewer(i)->GetSliceOrientation(), 2);

  struct Case {
    int sliderMoved;
    int value;
    int expected;
  } cases[] = {{1, 4, 4}, {2, 9, 9}, {0, 0, 0}};
  for (const Case& c : cases) {
    slider(c.sliderMoved)->setValue(c.value);
    for (int s = 0; s < 3; ++s)
      EXPECT_EQ(slider(s)->value(), c.expected) << "slider " << s << " after moving " << c.sliderMoved;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(viewer(i)->GetSlice(), c.expected) << "comparison view " << i;
  }
  // Choosing another image in the table leaves the comparison where it is.
  QTableWidgetItem* row = window().getImageTableItem(image(0));
  QTest::mouseClick(window().m_imagesTable->viewport(), Qt::LeftButton, Qt::NoModifier,
                    window().m_imagesTable->visualItemRect(row).center());
  EXPECT_TRUE(row->isSelected());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(viewer(i)->GetSlice(), 0) << "comparison view " << i;
  for (int s = 0; s < 3; ++s)
    EXPECT_EQ(slider(s)->value(), 0) << "slider " << s;
  // A value beyond the volume: each view stops at its last slice.
  window().OnSliderMovedInComparisonMode(500);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(viewer(i)->GetSlice(), 12) << "comparison view " << i;
  // The images' own views are not driven by the sliders meanwhile.
  const int imageSlice = image(2)->GetSlicer(0)->GetSlice();
  slider(0)->setValue(5);
  EXPECT_EQ(image(2)->GetSlicer(0)->GetSlice(), imageSlice);
}

TEST_F(ComparisonTest, WheelInOneViewStepsEveryViewAndTheSliderAndStopsAtTheLastSlice) {
  load(2);
  toggle()->click();
  ASSERT_TRUE(window().m_comparisonMode);
  window().OnSliderMovedInComparisonMode(10);
  settle();
  for (int expected : {11, 12, 12}) {
    wheel(1, +1);
    EXPECT_EQ(viewer(0)->GetSlice(), expected);
    EXPECT_EQ(viewer(1)->GetSlice(), expected);
    EXPECT_EQ(slider(0)->value(), expected);
    EXPECT_EQ(slider(1)->value(), expected);
    EXPECT_EQ(window().m_infoTip->m_zField->text(), QString::number(expected));
  }
  wheel(0, -1);
  EXPECT_EQ(viewer(1)->GetSlice(), 11);
}

TEST_F(ComparisonTest, ControlWheelZoomsEveryComparisonView) {
  load(2);
  toggle()->click();
  ASSERT_TRUE(window().m_comparisonMode);
  settle();
  const double before[2] = {viewer(0)->GetRenderer()->GetActiveCamera()->GetParallelScale(),
                            viewer(1)->GetRenderer()->GetActiveCamera()->GetParallelScale()};
  const int slice = viewer(0)->GetSlice();
  wheel(0, +1, Qt::ControlModifier);
  EXPECT_EQ(viewer(0)->GetSlice(), slice);
  // The view under the wheel and the other one by the same step, 1.1 squared.
  for (int i = 0; i < 2; ++i)
    EXPECT_NEAR(viewer(i)->GetRenderer()->GetActiveCamera()->GetParallelScale(), before[i] / 1.21, 1e-9 * before[i])
        << "comparison view " << i;
}

TEST_F(ComparisonTest, ClickPutsTheCursorOfEveryViewOnThePickedVoxelAndReportsItsValue) {
  load(2);
  toggle()->click();
  ASSERT_TRUE(window().m_comparisonMode);
  settle();
  const int k = viewer(1)->GetSlice();
  keepActive();
  QTest::mouseClick(widget(1), Qt::LeftButton, Qt::NoModifier, pointOfVoxel(viewer(1), 5, 4, k));
  double origin[3], spacing[3];
  viewer(1)->GetInputOrigin(origin);
  viewer(1)->GetInputSpacing(spacing);
  const double expected[3] = {5 * spacing[0] + origin[0], 4 * spacing[1] + origin[1], k * spacing[2] + origin[2]};
  for (int i = 0; i < 2; ++i)
    for (int a = 0; a < 3; ++a)
      EXPECT_NEAR(viewer(i)->GetCurrentPosition()[a], expected[a], 1e-9) << "view " << i << " axis " << a;
  // The value of the image shown in the clicked view (the second image), at that voxel.
  EXPECT_EQ(window().m_infoTip->m_valueLabel->text(), QString::number(5 + 2 * 4 + 3 * k + 1000));
}

TEST_F(ComparisonTest, WindowLevelDragAppliesToEveryViewEvenUnderALabelMapPreset) {
  load(2);
  image(0)->SetPreset(2);
  image(1)->SetPreset(2);
  toggle()->click();
  ASSERT_TRUE(window().m_comparisonMode);
  settle();
  const double window0 = viewer(1)->GetColorWindow();
  const double level0 = viewer(1)->GetColorLevel();
  ASSERT_GT(window0, 0);
  QWidget* target = widget(1);
  const QPoint start(target->width() / 2, target->height() / 2);
  const QPoint end = start + QPoint(target->width() / 4, 0);
  keepActive();
  QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, start);
  moveHeld(1, end, Qt::RightButton);
  QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, end);

  const double dx = static_cast<double>(end.x() - start.x()) / viewer(1)->GetRenderWindow()->GetSize()[0];
  const double expected = window0 * std::exp(std::fabs(dx) * dx + dx);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(viewer(i)->GetColorWindow(), expected, 1e-2 * expected) << "comparison view " << i;
    EXPECT_NEAR(viewer(i)->GetColorLevel(), level0, 1e-2 * std::fabs(level0) + 1e-6) << "comparison view " << i;
  }
  // The window's controls show the new values as a user scale.
  EXPECT_NEAR(form(window()).m_windowSpinBox->value(), expected, 1e-2 * expected);
  EXPECT_EQ(form(window()).m_presetComboBox->currentIndex(), 1);
}

TEST_F(ComparisonTest, WindowAndLevelTypedIntoTheControlsApplyToEveryView) {
  load(3);
  toggle()->click();
  ASSERT_TRUE(window().m_comparisonMode);
  window().SetWindowLevel(321, 45);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(viewer(i)->GetColorWindow(), 321) << "comparison view " << i;
    EXPECT_DOUBLE_EQ(viewer(i)->GetColorLevel(), 45) << "comparison view " << i;
  }
}

TEST_F(ComparisonTest, MaskOpacityChangesReachEveryComparisonView) {
  load(3);
  toggle()->click();
  ASSERT_TRUE(window().m_comparisonMode);
  struct Step {
    const char* what;
    std::function<void()> change;
    double opacity;
  };
  const std::vector<Step> steps = {
      {"opacity slider at 3", [this]() { window().ChangeMaskOpacity(3); }, 0.3},
      {"mask hidden", [this]() { window().SetOpacity(); }, 0.0},
  };
  for (const Step& step : steps) {
    step.change();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(viewer(i)->GetMaskOpacity(), step.opacity, 1e-9) << step.what << ", comparison view " << i;
      ASSERT_TRUE(viewer(i)->GetMaskActor()) << "comparison view " << i;
      EXPECT_NEAR(viewer(i)->GetMaskActor()->GetOpacity(), step.opacity, 1e-9) << step.what << ", view " << i;
    }
    EXPECT_NEAR(image(0)->GetSlicer(0)->GetMaskOpacity(), step.opacity, 1e-9) << step.what;
  }
}

TEST_F(ComparisonTest, StrokeInAComparisonViewReachesTheFirstImageAndIsUndoneLikeAnyOther) {
  compareWithFreeHand(2, 3);
  fDrawingPanel* panel = window().m_drawingPanel;
  QSignalSpy first(image(0), &SlicerManager::UpdateActionInMain);
  QSignalSpy second(image(1), &SlicerManager::UpdateActionInMain);
  vtkImageData* mask = window().m_mask;
  auto at = [mask](int x, int y, int z) { return *static_cast<float*>(mask->GetScalarPointer(x, y, z)); };
  // Drawn in the second image's comparison view.
  const int k = viewer(1)->GetSlice();
  dragAlongRow(1, 8, 6, 9);

  for (int x = 6; x <= 9; ++x)
    EXPECT_EQ(at(x, 8, k), 3.0f) << "x " << x;
  EXPECT_EQ(first.count(), 1);
  EXPECT_EQ(second.count(), 0);
  ASSERT_EQ(window().m_undoStack.size(), 1u);
  EXPECT_EQ(window().m_undoStack.back().points.size(), 4u);

  QTest::mouseClick(panel->m_undoButton, Qt::LeftButton);
  for (int x = 6; x <= 9; ++x)
    EXPECT_EQ(at(x, 8, k), 0.0f) << "x " << x;
  EXPECT_TRUE(window().m_undoStack.empty());
}

TEST_F(ComparisonTest, EveryMaskChangeShowsAtOnceInEveryComparisonView) {
  compareWithFreeHand(3, 1);  // label 1 is red
  fDrawingPanel* panel = window().m_drawingPanel;
  const int k = viewer(0)->GetSlice();
  // Red over the grey image: the label shows where red clearly exceeds green.
  auto labelShown = [&](int view) {
    const QImage frame = widget(view)->grabFramebuffer();
    const QPoint p = pointOfVoxel(viewer(view), 5, 3, k);
    const QRgb pixel = frame.pixel(p);
    return qRed(pixel) - qGreen(pixel) > 40;
  };
  struct Change {
    const char* what;
    QPushButton* button;
  };
  for (const Change& change :
       {Change{"Undo", panel->m_undoButton}, Change{"Clear Selected Label", panel->m_clearSelectedLabelButton},
        Change{"Clear All Labels", panel->m_clearAllLabelButton}}) {
    dragAlongRow(1, 3, 3, 8);
    settle();
    for (int view = 0; view < 3; ++view)
      EXPECT_TRUE(labelShown(view)) << "before " << change.what << ", comparison view " << view;
    QTest::mouseClick(change.button, Qt::LeftButton);
    settle();
    for (int view = 0; view < 3; ++view)
      EXPECT_FALSE(labelShown(view)) << "after " << change.what << ", comparison view " << view;
  }
}

TEST_F(ComparisonTest, ComparisonViewsShowWholeVoxelsAsTheImagesOwnViews) {
  load(2);
  ASSERT_FALSE(image(0)->GetSlicer(0)->GetImageActor()->GetInterpolate());
  toggle()->click();
  ASSERT_TRUE(window().m_comparisonMode);
  // A narrow window makes one voxel step along x a large grey step.
  window().SetWindowLevel(25, 10 + 2 * 3 + 3 * viewer(0)->GetSlice());
  settle();
  Slicer* view = viewer(0);
  EXPECT_FALSE(view->GetImageActor()->GetInterpolate());
  const int k = view->GetSlice();
  const QImage frame = widget(0)->grabFramebuffer();
  // From voxel 1 to voxel 8 of a row, inside the image and short of the cursor's cross at the centre.
  const QPoint from = pointOfVoxel(view, 1, 3, k), to = pointOfVoxel(view, 8, 3, k);
  // Whole voxels change the grey only at the 7 voxel borders crossed; smoothing changes it all along.
  int changes = 0;
  const int step = from.x() < to.x() ? 1 : -1;
  for (int x = from.x(); x != to.x(); x += step)
    changes += qGray(frame.pixel(x, from.y())) != qGray(frame.pixel(x + step, from.y()));
  EXPECT_GE(changes, 6);
  EXPECT_LE(changes, 7);
}

TEST_F(ComparisonTest, LoadingAFourthImageLeavesComparisonModeFirst) {
  load(3);
  toggle()->click();
  ASSERT_TRUE(window().m_comparisonMode);
  window().openImages({QString::fromStdString(write("d.nii.gz", 3, {21, 17, 13}))});
  ASSERT_EQ(window().m_slicerManagers.size(), 4u);
  EXPECT_FALSE(window().m_comparisonMode);
  EXPECT_FALSE(toggle()->isChecked());
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(viewer(i)->GetDisplayMode());
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(image(i)->GetSlicer(0)->GetRenderWindow(), renderWindow(0)) << "image " << i;
  EXPECT_TRUE(image(3)->GetSlicer(0)->GetDisplayMode());
  // The sliders drive the images again, and a new request meets the image count rule.
  slider(0)->setValue(2);
  EXPECT_EQ(image(3)->GetSlicer(0)->GetSlice(), 2);
  toggle()->click();
  EXPECT_FALSE(window().m_comparisonMode);
  EXPECT_EQ(countMessages(), 1);
}

TEST_F(ComparisonTest, ClosingTheFirstImageLeavesComparisonModeAndInputStaysSafe) {
  load(2);
  toggle()->click();
  ASSERT_TRUE(window().m_comparisonMode);
  settle();
  window().CloseImage(window().getImageTableItem(image(0)));
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  EXPECT_FALSE(window().m_comparisonMode);
  EXPECT_FALSE(toggle()->isChecked());
  SlicerManager* left = image(0);
  EXPECT_EQ(left->GetSlicer(0)->GetRenderWindow(), renderWindow(0));
  EXPECT_TRUE(left->GetSlicer(0)->GetDisplayMode());
  EXPECT_FALSE(window().m_sagittalView->isHidden());
  // Input on the former comparison windows reaches the remaining image, never the closed one.
  const int slice = left->GetSlicer(0)->GetSlice();
  wheel(0, slice > 0 ? -1 : +1);
  EXPECT_EQ(left->GetSlicer(0)->GetSlice(), slice > 0 ? slice - 1 : slice + 1);
  wheel(1, +1);
  keepActive();
  QTest::mouseClick(widget(1), Qt::LeftButton, Qt::NoModifier, QPoint(widget(1)->width() / 2, widget(1)->height() / 2));
  // One image left: the mode cannot be switched on again.
  toggle()->click();
  EXPECT_FALSE(window().m_comparisonMode);
  EXPECT_EQ(countMessages(), 1);
}

TEST_F(ComparisonTest, RequestForTheStateAlreadyInChangesNothing) {
  // Switching off when it was never on: no views to touch.
  window().EnableComparisonMode(false);
  EXPECT_TRUE(window().m_comparisonViewers.empty());
  load(2);
  window().EnableComparisonMode(false);
  EXPECT_TRUE(window().m_comparisonViewers.empty());
  EXPECT_TRUE(image(1)->GetSlicer(0)->GetDisplayMode());

  window().EnableComparisonMode(true);
  window().EnableComparisonMode(true);
  ASSERT_TRUE(window().m_comparisonMode);
  EXPECT_TRUE(toggle()->isChecked());
  window().EnableComparisonMode(false);
  ASSERT_FALSE(window().m_comparisonMode);
  // Once off, a slider moves the shown image only.
  const int comparisonSlice = viewer(0)->GetSlice();
  slider(0)->setValue(comparisonSlice == 2 ? 3 : 2);
  EXPECT_EQ(viewer(0)->GetSlice(), comparisonSlice);
  EXPECT_EQ(image(1)->GetSlicer(0)->GetSlice(), comparisonSlice == 2 ? 3 : 2);
  // And on again, reusing the same views.
  Slicer* made = viewer(0);
  window().EnableComparisonMode(true);
  EXPECT_TRUE(window().m_comparisonMode);
  EXPECT_EQ(viewer(0), made);
  EXPECT_TRUE(viewer(0)->GetDisplayMode());
}

TEST_F(ComparisonTest, SingleSliceFirstImageIsRefusedWithTheErrorBox) {
  load(2, {21, 17, 1});
  toggle()->click();
  EXPECT_FALSE(window().m_comparisonMode);
  EXPECT_FALSE(toggle()->isChecked());
  EXPECT_EQ(m_boxes, QStringList{"2D images are not currently supported in Comparison Mode."});
  EXPECT_TRUE(window().m_comparisonViewers.empty());
}

TEST_F(ComparisonTest, CommandLineOptionStartsInComparisonMode) {
  const std::vector<QString> images = {QString::fromStdString(write("t1.nii.gz", 0, {21, 17, 13})),
                                       QString::fromStdString(write("flair.nii.gz", 1, {21, 17, 13}))};
  window().LoadFromCommandLine(images, true, "", "", "", 1.0f, false);
  EXPECT_TRUE(window().m_comparisonMode);
  EXPECT_TRUE(toggle()->isChecked());
  ASSERT_EQ(window().GetComparisonViewers().size(), 2u);
  EXPECT_EQ(std::string(viewer(0)->GetAnnotation()->GetText(2)), "t1");
  EXPECT_EQ(std::string(viewer(1)->GetAnnotation()->GetText(2)), "flair");
}
