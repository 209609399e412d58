#pragma once
// The label-mask drawing tools. Every tool writes label values (as floats) into the mask and returns one
// PointVal per voxel written, holding the value the voxel had before; replaying a list of records from the
// last to the first restores the mask. Nothing is ever written outside the mask.
//
// Views name their planes by slice orientation: 2 (XY, across z), 1 (XZ, across y), 0 (YZ, across x). The
// in-plane coordinates (u, v) of a voxel are (x, y), (x, z) and (y, z) respectively; `slice` fills the
// across coordinate.
#include <utility>
#include <vector>

#include "PointVal.h"

class MaskLabelVisibility;
class vtkImageData;

namespace drawing {

// Pixels of a line of the given width from (x0, y0) to (x1, y1), in the order a thick-line Bresenham walk
// visits them (every visited pixel kept, whatever its coverage). Ends that coincide give one pixel.
std::vector<std::pair<int, int>> rasterizeThickLine(int x0, int y0, int x1, int y1, float width);

// Writes r.value into voxel (r.x, r.y, r.z) with the across coordinate replaced by `slice`. Returns the
// voxel with its old value (truncated), or {-1, -1, -1, -1} without writing when it lies outside the mask.
PointVal setMaskVoxel(const PointVal& r, vtkImageData* mask, int orientation, int slice);

// Writes every record's value back into its own voxel, from the last record to the first; records outside
// the mask (such as the all -1 ones) are skipped.
void restoreRecords(const std::vector<PointVal>& records, vtkImageData* mask);

// The square brush of (2 size + 1)^2 cells centred on `centre`, in the view plane. Writes `value` and
// returns one record per cell in row order, {-1, -1, -1, -1} for cells outside the mask. With a
// visibility set, a zero value (the eraser) leaves voxels of hidden labels as they are.
std::vector<PointVal> paintBrush(const int centre[3], int value, vtkImageData* mask, int orientation, int slice,
                                 int size, const MaskLabelVisibility* visibility = nullptr);

// Shapes from anchor `a` to current point `c` (voxel indices; the label is the anchor's). Voxels outside
// the mask are skipped without a record.
std::vector<PointVal> drawLine(const PointVal& a, const PointVal& c, vtkImageData* mask, int orientation, int slice,
                               int width);
// Filled rectangle with corners a and c; the edges are lines of the given width.
std::vector<PointVal> drawRectangle(const PointVal& a, const PointVal& c, vtkImageData* mask, int orientation,
                                    int slice, int width);
// Filled disc whose diameter runs from a to c; the outline is drawn with the given width.
std::vector<PointVal> drawCircle(const PointVal& a, const PointVal& c, vtkImageData* mask, int orientation, int slice,
                                 int width);
// Region grown on the slice from the seed's in-plane position (confidence-connected on the mask's
// intensities rescaled to 0..255), written with `label`. With a visibility set, voxels of hidden labels
// are neither written nor crossed.
std::vector<PointVal> fillRegion(const PointVal& seed, int label, vtkImageData* mask, int orientation, int slice,
                                 const MaskLabelVisibility* visibility = nullptr);
// Ball of radius 2 size + 1 around `centre` (its value is the label), written across slices.
std::vector<PointVal> drawSphere(const PointVal& centre, vtkImageData* mask, int size);

// What one command keeps while a pick runs: the records of the stroke so far, those of the shape shown as
// a preview, and where (and with which label) the shape began; for the brush tools the anchor is the
// centre last painted in this pick.
struct StrokeState {
  std::vector<PointVal>& stroke;
  std::vector<PointVal>& shapePreview;
  PointVal& shapeAnchor;
};

// One pick of tool `mode` (a DrawingMode) at voxel `voxel`: the brush tools paint their footprint along the
// line from the pick's last centre on this slice to here (just here at the pick's start) and append the
// records to the stroke; the shape tools take back the previous preview, draw the shape from the anchor
// (set at the first pick) to here, and keep it as the new preview, also appended to the stroke. A label
// written is made shown in `visibility`. The caller marks the mask modified and renders.
void drawAtVoxel(StrokeState state, const int voxel[3], int mode, int label, int size, vtkImageData* mask,
                 int orientation, int slice, MaskLabelVisibility* visibility = nullptr);

}  // namespace drawing
