// The view widget hands VTK's frame to Qt by a plain copy: what it shows must be what VTK's own widget shows,
// opaque everywhere, with translucent layers (the image under the mask's labels) and text in the frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QtTest/QTest>
#include <cstdlib>
#include <memory>

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkImageData.h>

#include "Slicer.h"
#include "SlicerManager.h"
#include "ViewWidget.h"
#include "ViewerTestSupport.h"

namespace {

// One axial view of the image with a mask of three labels in its own widget, drawn.
struct LabelledView {
  LabelledView(QVTKOpenGLNativeWidget* widget, ImageTypeFloat3D::Pointer image)
      : window(vtkSmartPointer<vtkGenericOpenGLRenderWindow>::New()), manager(1, nullptr, nullptr, nullptr) {
    widget->setRenderWindow(window);
    manager.SetImage(image);
    manager.SetFilename("/data/labelled.nii.gz");
    manager.SetRenderWindow(0, window);
    mask = viewertest::makeMask(manager.GetSlicer(0)->GetImage());
    auto* voxel = static_cast<float*>(mask->GetScalarPointer());
    for (vtkIdType i = 0; i < mask->GetNumberOfPoints(); ++i)
      voxel[i] = static_cast<float>((i / 7) % 4);  // stripes of labels 0 to 3
    manager.GetSlicer(0)->SetMask(mask);
    manager.SetDisplayMode(0, true);
  }
  vtkSmartPointer<vtkGenericOpenGLRenderWindow> window;
  SlicerManager manager;
  vtkSmartPointer<vtkImageData> mask;
};

}  // namespace

TEST(ViewWidget, ShowsWhatVtksOwnWidgetShowsOpaqueEverywhere) {
  auto image = viewertest::makeImage({40, 30, 5}, {1, 1, 1}, {0, 0, 0},
                                     [](int x, int y, int z) { return static_cast<float>(x * 20 + y * 3 + z); });
  QWidget top;
  auto* layout = new QHBoxLayout(&top);
  auto* reference = new QVTKOpenGLNativeWidget(&top);
  auto* copying = new ViewWidget(&top);
  for (QVTKOpenGLNativeWidget* widget : std::initializer_list<QVTKOpenGLNativeWidget*>{reference, copying}) {
    widget->setFixedSize(210, 170);
    layout->addWidget(widget);
  }
  LabelledView referenceView(reference, image);
  LabelledView copyingView(copying, image);
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  referenceView.manager.Render();
  copyingView.manager.Render();
  QApplication::processEvents();

  const QImage expected = reference->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
  const QImage shown = copying->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(shown.size(), expected.size());
  int differing = 0, translucent = 0, coloured = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb pixel = shown.pixel(x, y);
      differing += pixel != expected.pixel(x, y);
      translucent += qAlpha(pixel) != 255;
      coloured += std::abs(qRed(pixel) - qGreen(pixel)) > 30 || std::abs(qGreen(pixel) - qBlue(pixel)) > 30;
    }
  }
  EXPECT_GT(coloured, 2000) << "the labels are not drawn over the image";
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(translucent, 0) << "of " << shown.width() * shown.height();
}
