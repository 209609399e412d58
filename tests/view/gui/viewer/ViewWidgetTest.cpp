// The view widgets draw in one shared context and hand their frames to Qt's painter: what each shows must be
// what VTK's own widget shows, opaque everywhere, with translucent layers (the image under the mask's labels)
// and text in the frame, however the views' renders interleave. Without multisampling (software OpenGL) a
// frame is read where it was drawn, with it from where VTK resolves it: both ways are compared.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QVTKOpenGLNativeWidget.h>
#include <QtTest/QTest>
#include <cstdlib>
#include <memory>
#include <string>

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkImageData.h>
#include <vtkOpenGLFramebufferObject.h>
#include <vtkOpenGLRenderWindow.h>
#include <vtkRenderer.h>

#include "Slicer.h"
#include "SlicerManager.h"
#include "ViewWidget.h"
#include "ViewerTestSupport.h"

namespace {

// One axial view of the image with a mask of three labels in its own widget, drawn.
struct LabelledView {
  LabelledView(vtkRenderWindow* window, ImageTypeFloat3D::Pointer image, int stripe)
      : manager(1, nullptr, nullptr, nullptr) {
    manager.SetImage(image);
    manager.SetFilename("/data/labelled.nii.gz");
    manager.SetRenderWindow(0, vtkGenericOpenGLRenderWindow::SafeDownCast(window));
    mask = viewertest::makeMask(manager.GetSlicer(0)->GetImage());
    auto* voxel = static_cast<float*>(mask->GetScalarPointer());
    for (vtkIdType i = 0; i < mask->GetNumberOfPoints(); ++i)
      voxel[i] = static_cast<float>((i / stripe) % 4);  // stripes of labels 0 to 3
    manager.GetSlicer(0)->SetMask(mask);
    manager.SetDisplayMode(0, true);
  }
  SlicerManager manager;
  vtkSmartPointer<vtkImageData> mask;
};

struct Compared {
  int differing = 0, translucent = 0, coloured = 0;
};

Compared compare(const QImage& shownFrame, const QImage& expectedFrame) {
  const QImage expected = expectedFrame.convertToFormat(QImage::Format_ARGB32);
  const QImage shown = shownFrame.convertToFormat(QImage::Format_ARGB32);
  Compared result;
  if (shown.size() != expected.size()) {
    result.differing = -1;
    return result;
  }
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb pixel = shown.pixel(x, y);
      result.differing += pixel != expected.pixel(x, y);
      result.translucent += qAlpha(pixel) != 255;
      result.coloured += std::abs(qRed(pixel) - qGreen(pixel)) > 30 || std::abs(qGreen(pixel) - qBlue(pixel)) > 30;
    }
  }
  return result;
}

// Two images, each in a view of VTK's own widget and in one of ours, side by side in one shown window. The
// second image has another grid and other labels, so that state one view leaves in the shared context shows
// in the other. The parameter is the windows' number of samples a pixel.
class SharedContextViews : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    auto* layout = new QHBoxLayout(&top);
    reference = new QVTKOpenGLNativeWidget(&top);
    otherReference = new QVTKOpenGLNativeWidget(&top);
    view = new ViewWidget(&top);
    otherView = new ViewWidget(&top);
    for (QWidget* widget : std::initializer_list<QWidget*>{reference, otherReference, view, otherView}) {
      widget->setFixedSize(210, 170);
      layout->addWidget(widget);
    }
    for (vtkRenderWindow* window :
         std::initializer_list<vtkRenderWindow*>{reference->renderWindow(), otherReference->renderWindow(),
                                                 view->renderWindow(), otherView->renderWindow()})
      window->SetMultiSamples(GetParam());
    referenceDrawing = std::make_unique<LabelledView>(reference->renderWindow(), image, 7);
    otherReferenceDrawing = std::make_unique<LabelledView>(otherReference->renderWindow(), other, 11);
    drawing = std::make_unique<LabelledView>(view->renderWindow(), image, 7);
    otherDrawing = std::make_unique<LabelledView>(otherView->renderWindow(), other, 11);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  }

  ImageTypeFloat3D::Pointer image = viewertest::makeImage(
      {40, 30, 5}, {1, 1, 1}, {0, 0, 0}, [](int x, int y, int z) { return static_cast<float>(x * 20 + y * 3 + z); });
  ImageTypeFloat3D::Pointer other = viewertest::makeImage({25, 50, 3}, {2, 1, 1}, {5, 0, 0}, [](int x, int y, int) {
    return static_cast<float>(((x / 4 + y / 5) % 2) * 300);
  });
  QWidget top;
  QVTKOpenGLNativeWidget* reference = nullptr;
  QVTKOpenGLNativeWidget* otherReference = nullptr;
  ViewWidget* view = nullptr;
  ViewWidget* otherView = nullptr;
  std::unique_ptr<LabelledView> referenceDrawing, otherReferenceDrawing, drawing, otherDrawing;
};

}  // namespace

TEST_P(SharedContextViews, EachShowsWhatVtksOwnWidgetShowsOpaqueEverywhere) {
  referenceDrawing->manager.Render();
  otherReferenceDrawing->manager.Render();
  const QImage expected = reference->grabFramebuffer();
  const QImage otherExpected = otherReference->grabFramebuffer();

  // The two views drawn in turn, each after the other, a few times over.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    drawing->manager.Render();
    QApplication::processEvents();
    const Compared shown = compare(view->grabFramebuffer(), expected);
    otherDrawing->manager.Render();
    QApplication::processEvents();
    const Compared otherShown = compare(otherView->grabFramebuffer(), otherExpected);
    for (const Compared& result : {shown, otherShown}) {
      EXPECT_GT(result.coloured, 1000) << "the labels are not drawn over the image";
      EXPECT_EQ(result.differing, 0);
      EXPECT_EQ(result.translucent, 0);
    }
  }
  // What the widget paints on the screen is its frame.
  const QImage painted = view->grab().toImage();
  EXPECT_EQ(compare(painted, expected).differing, 0);
  if (GetParam() == 0) {
    auto* window = vtkOpenGLRenderWindow::SafeDownCast(view->renderWindow());
    EXPECT_EQ(window->GetDisplayFramebuffer()->GetFBOIndex(), 0u) << "a frame was copied for nothing";
  }
}

// A render asked for while another view of the shared context draws (an event handled during that render)
// must not run inside it, and must not be lost: it follows once the other has finished.
TEST_P(SharedContextViews, ARenderAskedForWhileAnotherDrawsFollowsItsEnd) {
  QApplication::processEvents();
  const QImage before = otherView->grabFramebuffer();

  // The second view zooms in; its render is asked for from inside the first view's next render.
  for (LabelledView* zoomed : {otherReferenceDrawing.get(), otherDrawing.get()})
    zoomed->manager.GetSlicer(0)->GetRenderer()->GetActiveCamera()->Zoom(1.7);
  referenceDrawing->manager.Render();
  otherReferenceDrawing->manager.Render();
  const QImage expected = reference->grabFramebuffer();
  const QImage otherExpected = otherReference->grabFramebuffer();
  int asked = 0;
  auto askDuringRender = vtkSmartPointer<vtkCallbackCommand>::New();
  askDuringRender->SetClientData(otherDrawing.get());
  askDuringRender->SetCallback([](vtkObject*, unsigned long, void* drawingOfOther, void*) {
    static_cast<LabelledView*>(drawingOfOther)->manager.Render();
  });
  vtkRenderer* renderer = drawing->manager.GetSlicer(0)->GetRenderer();
  const unsigned long tag = renderer->AddObserver(vtkCommand::StartEvent, askDuringRender);
  auto counted = vtkSmartPointer<vtkCallbackCommand>::New();
  counted->SetClientData(&asked);
  counted->SetCallback([](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
  const unsigned long countTag = otherView->renderWindow()->AddObserver(vtkCommand::EndEvent, counted);
  drawing->manager.Render();
  renderer->RemoveObserver(tag);
  EXPECT_EQ(asked, 0) << "the second view drew inside the first one's render";
  EXPECT_EQ(compare(view->grabFramebuffer(), expected).differing, 0);

  ASSERT_TRUE(QTest::qWaitFor([&]() { return asked > 0; }, 5000)) << "the asked-for render never came";
  otherView->renderWindow()->RemoveObserver(countTag);
  const QImage after = otherView->grabFramebuffer();
  EXPECT_GT(compare(after, before).differing, 1000) << "the second view still shows its old frame";
  EXPECT_EQ(compare(after, otherExpected).differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Samples, SharedContextViews, ::testing::Values(0, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("None") : std::to_string(info.param);
                         });
