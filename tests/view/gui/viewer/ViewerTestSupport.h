#pragma once
// Small images, masks and on-screen view windows for the viewer's tests.
#include <functional>
#include <memory>
#include <vector>

#include "ViewWidget.h"
#include <QWidget>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkImageData.h>
#include <vtkSmartPointer.h>

#include "SlicerManager.h"

namespace viewertest {

using VoxelFunction = std::function<float(int, int, int)>;

// A float image of the given size, spacing and origin with identity direction.
ImageTypeFloat3D::Pointer makeImage(const std::vector<int>& size, const std::vector<double>& spacing,
                                    const std::vector<double>& origin, const VoxelFunction& value);
// A float mask of zeros with the extent, spacing and origin of `like`.
vtkSmartPointer<vtkImageData> makeMask(vtkImageData* like);

// Three (or fewer) render windows in shown widgets, side by side.
class ViewWindows {
 public:
  explicit ViewWindows(int count = 3, int size = 200);
  ~ViewWindows();
  vtkGenericOpenGLRenderWindow* window(int i) const { return m_Windows[i]; }
  ViewWidget* widget(int i) const { return m_Widgets[i]; }

 private:
  std::unique_ptr<QWidget> m_Top;
  std::vector<ViewWidget*> m_Widgets;
  std::vector<vtkSmartPointer<vtkGenericOpenGLRenderWindow>> m_Windows;
};

// A manager with `views` views over `image`, attached to the windows with navigation styles, all drawing.
std::unique_ptr<SlicerManager> showImage(ImageTypeFloat3D::Pointer image, ViewWindows& windows, int views = 3);

}  // namespace viewertest
