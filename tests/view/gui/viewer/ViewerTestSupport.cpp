/*
 * Builds test volumes and blank masks, and puts a SlicerManager on screen in a row of widgets. A
 * QApplication must exist before ViewWindows is constructed, and the windows come before
 * showImage, which attaches one view to each.
 */
#include "ViewerTestSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include "FloatVolume.h"
#include "InteractorStyleNavigator.h"

namespace viewertest {

// Each vector needs at least three elements, as they are indexed unchecked.
ImageTypeFloat3D::Pointer makeImage(const std::vector<int>& size, const std::vector<double>& spacing,
                                    const std::vector<double>& origin, const VoxelFunction& value) {
  const std::array<unsigned, 3> grid{static_cast<unsigned>(size[0]), static_cast<unsigned>(size[1]),
                                     static_cast<unsigned>(size[2])};
  return guitest::makeFloatVolume(grid, {spacing[0], spacing[1], spacing[2]}, {origin[0], origin[1], origin[2]},
                                  {1, 0, 0, 0, 1, 0, 0, 0, 1}, [&value](long x, long y, long z) {
                                    return value(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z));
                                  });
}

vtkSmartPointer<vtkImageData> makeMask(vtkImageData* like) {
  auto mask = vtkSmartPointer<vtkImageData>::New();
  mask->SetExtent(like->GetExtent());
  mask->SetSpacing(like->GetSpacing());
  mask->SetOrigin(like->GetOrigin());
  mask->AllocateScalars(VTK_FLOAT, 1);
  // One component per point makes the point count the float count: a 10 x 10 x 10 extent fills
  // 1000 values.
  auto* p = static_cast<float*>(mask->GetScalarPointer());
  std::fill(p, p + mask->GetNumberOfPoints(), 0.0f);
  return mask;
}

// m_Top owns the widgets through Qt parenting, so m_Widgets holds plain pointers that must not be
// deleted.
ViewWindows::ViewWindows(int count, int size) : m_Top(new QWidget) {
  auto* layout = new QHBoxLayout(m_Top.get());
  for (int i = 0; i < count; ++i) {
    auto* widget = new ViewWidget(m_Top.get());
    vtkSmartPointer<vtkGenericOpenGLRenderWindow> window = widget->renderWindow();
    widget->setFixedSize(size, size);
    layout->addWidget(widget);
    m_Widgets.push_back(widget);
    m_Windows.push_back(window);
  }
  m_Top->show();
  // Drawing needs an exposed window; a timeout only warns, and the test continues.
  if (!QTest::qWaitForWindowExposed(m_Top.get()))
    qWarning("view windows not exposed");
  QApplication::processEvents();
}

// Members go in reverse order: the render window references are released first, then m_Top deletes
// the widgets.
ViewWindows::~ViewWindows() = default;

// `views` must not exceed the count `windows` was built with, because window(i) is unchecked. The
// manager gets no landmark sets, and the caller owns it.
std::unique_ptr<SlicerManager> showImage(ImageTypeFloat3D::Pointer image, ViewWindows& windows, int views) {
  auto manager = std::make_unique<SlicerManager>(views, nullptr, nullptr, nullptr);
  manager->SetImage(image);
  for (int i = 0; i < views; ++i) {
    manager->SetRenderWindow(i, windows.window(i));
    auto style = vtkSmartPointer<InteractorStyleNavigator>::New();
    style->AutoAdjustCameraClippingRangeOn();
    manager->SetInteractorStyleNavigator(i, style);
    manager->SetDisplayMode(i, true);
  }
  return manager;
}

}  // namespace viewertest
