#pragma once
// Where a view shows a voxel, for tests that click or drag on it.
#include <QPoint>

class Slicer;

namespace guitest {

// Widget position (Qt coordinates, y downwards) of the centre of voxel (x, y, z) of the view's input.
QPoint widgetPointOfVoxel(Slicer* view, int x, int y, int z);

}  // namespace guitest
