#pragma once
// The drawing branch of a pick in a view, shared by the view commands: the display position becomes the
// voxel under it, and the tool chosen in the main window paints there.
#include "DrawingTools.h"

class Slicer;
class ViewerHost;
class vtkImageData;

namespace drawing {

// The voxel index under display position (x, y) of `view`, rounded half away from zero, on the grid of
// the view's input; the across coordinate is the view's slice.
void displayToVoxel(Slicer* view, double x, double y, int voxel[3]);

// Paints with the host's tool, label and brush size at display position (x, y) of `view` into `mask`, then
// marks the mask modified and renders the view. Labels written are made shown in the view's label set.
void drawAtDisplayPosition(Slicer* view, vtkImageData* mask, ViewerHost* host, StrokeState state, double x, double y);

}  // namespace drawing
