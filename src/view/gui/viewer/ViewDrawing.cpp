/*
 * Turns a display position into a voxel index and lets the host's current tool paint there,
 * reading tool, label and brush size afresh at each call.
 */
#include "ViewDrawing.h"

#include <cmath>

#include <vtkImageData.h>
#include <vtkRenderer.h>

#include "Slicer.h"
#include "ViewerHost.h"

namespace drawing {

void displayToVoxel(Slicer* view, double x, double y, int voxel[3]) {
  vtkRenderer* renderer = view->GetRenderer();
  renderer->SetDisplayPoint(x, y, 0);
  renderer->DisplayToWorld();
  double world[4];
  renderer->GetWorldPoint(world);
  // DisplayToWorld yields homogeneous coordinates, so x, y and z count only after division by the
  // fourth.
  if (world[3] != 0)
    for (int a = 0; a < 3; ++a)
      world[a] /= world[3];
  double origin[3], spacing[3];
  view->GetInputOrigin(origin);
  view->GetInputSpacing(spacing);
  // World 13.2 with origin 10 and spacing 0.5 gives 6.4, hence voxel 6. Nothing is clamped, so
  // positions beside the image give indices outside it.
  for (int a = 0; a < 3; ++a)
    voxel[a] = static_cast<int>(std::round((world[a] - origin[a]) / (spacing[a] != 0 ? spacing[a] : 1.0)));
  voxel[view->GetSliceOrientation()] = view->GetSlice();
}

void drawAtDisplayPosition(Slicer* view, vtkImageData* mask, ViewerHost* host, StrokeState state, double x, double y) {
  if (!view || !host)
    return;
  int voxel[3];
  displayToVoxel(view, x, y, voxel);
  drawAtVoxel(state, voxel, host->GetDrawingMode(), host->GetDrawingLabel(), host->GetBrushSize(), mask,
              view->GetSliceOrientation(), view->GetSlice(), view->GetMaskLabelVisibility());
  if (mask)
    mask->Modified();
  view->Render();
}

}  // namespace drawing
