#include "ViewPoints.h"

#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <cmath>

#include "Slicer.h"

namespace guitest {

QPoint widgetPointOfVoxel(Slicer* view, int x, int y, int z) {
  double origin[3], spacing[3];
  view->GetInputOrigin(origin);
  view->GetInputSpacing(spacing);
  vtkRenderer* renderer = view->GetRenderer();
  renderer->SetWorldPoint(x * spacing[0] + origin[0], y * spacing[1] + origin[1], z * spacing[2] + origin[2], 1.0);
  renderer->WorldToDisplay();
  double display[3];
  renderer->GetDisplayPoint(display);
  // Display y grows upwards from the bottom row; Qt's grows downwards from the top.
  const int height = view->GetRenderWindow()->GetSize()[1];
  return QPoint(static_cast<int>(std::lround(display[0])), height - 1 - static_cast<int>(std::lround(display[1])));
}

}  // namespace guitest
