/*
 * Writes labels into a voxel mask for each drawing tool and keeps the overwritten values, so that
 * a stroke can be taken back. drawAtVoxel handles one pick: it chooses the tool by mode, appends
 * the tool's records to the caller's stroke and carries the anchor from pick to pick. Flat shapes
 * are worked out in (u, v), rasterized as thick lines and turned back into voxels on the slice;
 * the fill runs an ITK filter on a copy of the slice, and the sphere works in three dimensions.
 * Old values are read before their voxels are overwritten, since the records are the only way
 * back.
 */
#include "DrawingTools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>

#include <itkConfidenceConnectedImageFilter.h>
#include <itkImage.h>
#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>

#include "DrawingMode.h"
#include "MaskLabelVisibility.h"

namespace drawing {

namespace {

// Voxel access to the mask by index; float scalars are read in place, anything else through the array.
class MaskVoxels {
 public:
  // A null mask, missing scalars or fewer tuples than the dimensions call for leave m_Array null,
  // so Valid() and Inside() answer false and the tools write nothing. The pointers are borrowed
  // from the mask: an instance must not outlive it or a reallocation of its scalars.
  explicit MaskVoxels(vtkImageData* mask) {
    if (!mask)
      return;
    m_Array = mask->GetPointData() ? mask->GetPointData()->GetScalars() : nullptr;
    if (!m_Array || m_Array->GetNumberOfComponents() < 1)
      return;
    mask->GetDimensions(m_Dims);
    // The cast comes first so that the product is computed in vtkIdType; multiplying the int
    // dimensions could overflow on a large volume.
    const vtkIdType count = static_cast<vtkIdType>(m_Dims[0]) * m_Dims[1] * m_Dims[2];
    if (count <= 0 || m_Array->GetNumberOfTuples() < count) {
      m_Array = nullptr;
      return;
    }
    m_Components = m_Array->GetNumberOfComponents();
    if (m_Array->GetDataType() == VTK_FLOAT)
      m_Float = static_cast<float*>(m_Array->GetVoidPointer(0));
  }

  bool Valid() const { return m_Array != nullptr; }
  // Get and Set make no range check, so callers ask here first or loop within Dims(). The null
  // test also covers a rejected mask, whose m_Dims may already be filled in.
  bool Inside(int x, int y, int z) const {
    return m_Array && x >= 0 && y >= 0 && z >= 0 && x < m_Dims[0] && y < m_Dims[1] && z < m_Dims[2];
  }
  const int* Dims() const { return m_Dims; }
  float Get(int x, int y, int z) const {
    const vtkIdType i = Offset(x, y, z);
    // A tuple may hold several components; the stride of m_Components lands on the first one, as
    // GetComponent(i, 0) does.
    return m_Float ? m_Float[i * m_Components] : static_cast<float>(m_Array->GetComponent(i, 0));
  }
  void Set(int x, int y, int z, float value) {
    const vtkIdType i = Offset(x, y, z);
    if (m_Float)
      m_Float[i * m_Components] = value;
    else
      m_Array->SetComponent(i, 0, value);
  }

 private:
  // x runs fastest, then y, then z: with dimensions 10 x 20 x 30, voxel (3, 2, 1) gives 3 + 10 *
  // (2 + 20 * 1) = 223.
  vtkIdType Offset(int x, int y, int z) const {
    return x + static_cast<vtkIdType>(m_Dims[0]) * (y + static_cast<vtkIdType>(m_Dims[1]) * z);
  }

  vtkDataArray* m_Array = nullptr;
  float* m_Float = nullptr;
  int m_Components = 1;
  int m_Dims[3] = {0, 0, 0};
};

const PointVal kOutside(-1, -1, -1, -1);

// The two in-plane coordinates of a voxel.
void inPlane(const PointVal& p, int orientation, int& u, int& v) {
  // Orientations other than 1 and 2 fall to the YZ case, here and in fromPlane. The two must stay
  // inverses, because shapes are converted to (u, v), drawn there and converted back.
  switch (orientation) {
    case 2:
      u = p.x;
      v = p.y;
      break;
    case 1:
      u = p.x;
      v = p.z;
      break;
    default:
      u = p.y;
      v = p.z;
      break;
  }
}

// The voxel's coordinate across the view plane.
int acrossOf(const PointVal& p, int orientation) {
  return orientation == 2 ? p.z : orientation == 1 ? p.y : p.x;
}

// The voxel at in-plane (u, v) on slice k.
void fromPlane(int u, int v, int orientation, int k, int& x, int& y, int& z) {
  // For example, (u, v) = (4, 7) with k = 3 gives voxel (4, 7, 3) for orientation 2, (4, 3, 7) for
  // 1 and (3, 4, 7) otherwise.
  switch (orientation) {
    case 2:
      x = u, y = v, z = k;
      break;
    case 1:
      x = u, y = k, z = v;
      break;
    default:
      x = k, y = u, z = v;
      break;
  }
}

// 2.5 gives 3 and -2.5 gives -3, so sphere offsets on opposite sides of the centre stay symmetric;
// adding 0.5 and truncating would not give that.
int roundHalfAway(double value) {
  return static_cast<int>(std::round(value));
}

// Without a visibility set nothing is hidden, and 0, the value the eraser writes, never counts as
// hidden.
bool isHiddenLabel(float value, const MaskLabelVisibility* visibility) {
  const int label = static_cast<int>(value);
  return visibility && label != 0 && !visibility->IsShown(label);
}

// Writes `label` at in-plane (u, v) on slice k and records the old value; outside the mask: nothing.
void writePlanePixel(MaskVoxels& voxels, int u, int v, int orientation, int k, int label,
                     std::vector<PointVal>& records) {
  int x, y, z;
  fromPlane(u, v, orientation, k, x, y, z);
  if (!voxels.Inside(x, y, z))
    return;
  // Where strokes of one shape overlap, the same voxel is recorded again, this time with the label
  // just written as its old value.
  records.emplace_back(x, y, z, static_cast<int>(voxels.Get(x, y, z)));
  voxels.Set(x, y, z, static_cast<float>(label));
}

void writeLinePixels(MaskVoxels& voxels, int u0, int v0, int u1, int v1, float width, int orientation, int k, int label,
                     std::vector<PointVal>& records) {
  for (const auto& p : rasterizeThickLine(u0, v0, u1, v1, width))
    writePlanePixel(voxels, p.first, p.second, orientation, k, label, records);
}

}  // namespace

// err decides at each pixel whether to step in x, in y or in both; before a step, pixels across
// the line are added while their error stays below the threshold. With width 0, the line from (0,
// 0) to (2, 1) yields (0, 0), (1, 0), (1, 1), (2, 1). The start comes first in the list, which
// drawAtVoxel relies on.
std::vector<std::pair<int, int>> rasterizeThickLine(int x0, int y0, int x1, int y1, float width) {
  std::vector<std::pair<int, int>> pixels;
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx - dy;
  // Error terms are distances multiplied by the line's length, so the width is scaled by that
  // length too: from (0, 0) to (3, 4) ed is 5, and width 3 gives a threshold of 10. Coincident
  // ends have length 0, replaced by 1.
  const float ed = dx + dy == 0 ? 1.0f : std::sqrt(static_cast<float>(dx) * dx + static_cast<float>(dy) * dy);
  const float threshold = ed * ((width + 1.0f) / 2.0f);
  for (;;) {
    pixels.emplace_back(x0, y0);
    // e2 and x2 hold the values from before the x step, because the y step below must judge the
    // same pixel after err and x0 have moved on.
    int e2 = err;
    int x2 = x0;
    if (2 * e2 >= -dx) {  // x step
      int y2 = y0;
      for (int e = e2 + dy; e < threshold && (y1 != y2 || dx > dy); e += dx) {
        y2 += sy;
        pixels.emplace_back(x0, y2);
      }
      if (x0 == x1)
        break;
      e2 = err;
      err -= dy;
      x0 += sx;
    }
    if (2 * e2 <= dy) {  // y step
      for (int e = dx - e2; e < threshold && (x1 != x2 || dx < dy); e += dy) {
        x2 += sx;
        pixels.emplace_back(x2, y0);
      }
      if (y0 == y1)
        break;
      err += dx;
      y0 += sy;
    }
  }
  return pixels;
}

PointVal setMaskVoxel(const PointVal& r, vtkImageData* mask, int orientation, int slice) {
  int x = r.x, y = r.y, z = r.z;
  if (orientation == 2)
    z = slice;
  else if (orientation == 1)
    y = slice;
  else
    x = slice;
  MaskVoxels voxels(mask);
  if (!voxels.Inside(x, y, z))
    return kOutside;
  // The record carries the coordinates really written, with the slice filled in, so restoreRecords
  // can put the old value back from it.
  const PointVal old(x, y, z, static_cast<int>(voxels.Get(x, y, z)));
  voxels.Set(x, y, z, static_cast<float>(r.value));
  return old;
}

// The backward order matters when a voxel is recorded twice. If a 0 is painted with 5 two times,
// the records hold 0, then 5; going backward ends on 0, while going forward would leave 5.
void restoreRecords(const std::vector<PointVal>& records, vtkImageData* mask) {
  MaskVoxels voxels(mask);
  for (auto it = records.rbegin(); it != records.rend(); ++it)
    if (voxels.Inside(it->x, it->y, it->z))
      voxels.Set(it->x, it->y, it->z, static_cast<float>(it->value));
}

std::vector<PointVal> paintBrush(const int centre[3], int value, vtkImageData* mask, int orientation, int slice,
                                 int size, const MaskLabelVisibility* visibility) {
  MaskVoxels voxels(mask);
  std::vector<PointVal> records;
  records.reserve(static_cast<size_t>(2 * size + 1) * (2 * size + 1));
  const bool erasing = value == 0;
  for (int a = -size; a <= size; ++a) {
    for (int b = -size; b <= size; ++b) {
      int x, y, z;
      // The outer offset a moves along v and the inner offset b along u; the across coordinate is
      // the slice, whatever `centre` holds there.
      switch (orientation) {
        case 2:
          x = centre[0] + b, y = centre[1] + a, z = slice;
          break;
        case 1:
          x = centre[0] + b, y = slice, z = centre[2] + a;
          break;
        default:
          x = slice, y = centre[1] + b, z = centre[2] + a;
          break;
      }
      if (!voxels.Inside(x, y, z)) {
        // Cells outside still give a record, so a pick wholly off the mask leaves the stroke
        // non-empty, which drawAtVoxel reads as a drag under way.
        records.push_back(kOutside);
        continue;
      }
      const float old = voxels.Get(x, y, z);
      // Recorded even when the test below spares the voxel, so the number and order of records do
      // not depend on visibility.
      records.emplace_back(x, y, z, static_cast<int>(old));
      if (!(erasing && isHiddenLabel(old, visibility)))
        voxels.Set(x, y, z, static_cast<float>(value));
    }
  }
  return records;
}

// Only the in-plane parts of `a` and `c` count: if the drag began on another slice, the whole line
// still lands on `slice`.
std::vector<PointVal> drawLine(const PointVal& a, const PointVal& c, vtkImageData* mask, int orientation, int slice,
                               int width) {
  MaskVoxels voxels(mask);
  std::vector<PointVal> records;
  if (!voxels.Valid())
    return records;
  int au, av, cu, cv;
  inPlane(a, orientation, au, av);
  inPlane(c, orientation, cu, cv);
  writeLinePixels(voxels, au, av, cu, cv, static_cast<float>(width), orientation, slice, a.value, records);
  return records;
}

// With corners (2, 3) and (5, 7) the interior loops cover u 2 to 4 and v 3 to 6, while column 5
// and row 7 come from the edges. Corners sharing a row or column leave the interior empty, and the
// edges alone make the shape. Pixels covered by both an edge and the interior are recorded twice.
std::vector<PointVal> drawRectangle(const PointVal& a, const PointVal& c, vtkImageData* mask, int orientation,
                                    int slice, int width) {
  MaskVoxels voxels(mask);
  std::vector<PointVal> records;
  if (!voxels.Valid())
    return records;
  int au, av, cu, cv;
  inPlane(a, orientation, au, av);
  inPlane(c, orientation, cu, cv);
  const float w = static_cast<float>(width);
  // Edges A -> P -> C -> Q -> A, with P = (Cu, Av) and Q = (Au, Cv); the edge from C carries C's label.
  writeLinePixels(voxels, au, av, cu, av, w, orientation, slice, a.value, records);
  writeLinePixels(voxels, cu, av, cu, cv, w, orientation, slice, a.value, records);
  writeLinePixels(voxels, cu, cv, au, cv, w, orientation, slice, c.value, records);
  writeLinePixels(voxels, au, cv, au, av, w, orientation, slice, a.value, records);
  // Interior; the last row and column come from the edges.
  for (int u = std::min(au, cu); u < std::max(au, cu); ++u)
    for (int v = std::min(av, cv); v < std::max(av, cv); ++v)
      writePlanePixel(voxels, u, v, orientation, slice, a.value, records);
  return records;
}

std::vector<PointVal> drawCircle(const PointVal& a, const PointVal& c, vtkImageData* mask, int orientation, int slice,
                                 int width) {
  MaskVoxels voxels(mask);
  std::vector<PointVal> records;
  if (!voxels.Valid())
    return records;
  int au, av, cu, cv;
  inPlane(a, orientation, au, av);
  inPlane(c, orientation, cu, cv);
  // For example, a = (10, 10) and c = (16, 10) give d = 6, centre (13, 10) and r = 3. Halves are
  // truncated, so an odd distance loses half a pixel of radius.
  const double d = std::sqrt(static_cast<double>(au - cu) * (au - cu) + static_cast<double>(av - cv) * (av - cv));
  const int centreU = (au + cu) / 2;
  const int centreV = (av + cv) / 2;
  int r = static_cast<int>(d * 0.5);
  double step;
  int n;
  // A click without a drag, or a drag of one pixel, gives r = 0, by which the other branch would
  // divide. It is drawn with radius 1 and vertices 45 degrees apart.
  if (r <= 0) {
    r = 1;
    step = 0.7853981633974483;
    n = 8;
  } else {
    // The angle shrinks as r grows, so neighbouring vertices stay about 0.79 pixel apart along the
    // circle at any radius.
    step = 0.7853981633974483 / r;
    n = static_cast<int>(6.283185307179586 / step);
  }
  std::vector<std::pair<int, int>> vertices;
  vertices.reserve(n + 2);
  vertices.emplace_back(centreU + r, centreV);
  for (int i = 1; i <= n; ++i)
    vertices.emplace_back(static_cast<int>(std::cos(i * step) * r + centreU + 0.5),
                          static_cast<int>(std::sin(i * step) * r + centreV + 0.5));
  // Repeating the first vertex closes the outline: n is truncated, so the last computed vertex may
  // stop short of a full turn.
  vertices.push_back(vertices.front());

  std::vector<std::pair<int, int>> outline;
  for (size_t i = 0; i + 1 < vertices.size(); ++i) {
    const auto line = rasterizeThickLine(vertices[i].first, vertices[i].second, vertices[i + 1].first,
                                         vertices[i + 1].second, static_cast<float>(width));
    outline.insert(outline.end(), line.begin(), line.end());
  }
  // Neighbouring segments share pixels, and duplicates would upset the pairing below. Sorted by u,
  // then v, pixel i and pixel m - 1 - i lie roughly opposite each other across the centre: of 10
  // pixels, 0 pairs with 9 and 1 with 8.
  std::sort(outline.begin(), outline.end());
  outline.erase(std::unique(outline.begin(), outline.end()), outline.end());

  // Chords between the sorted outline's pixels taken from both ends fill the disc.
  const size_t m = outline.size();
  for (size_t i = 0; i < m / 2; ++i)
    writeLinePixels(voxels, outline[i].first, outline[i].second, outline[m - 1 - i].first, outline[m - 1 - i].second,
                    3.0f, orientation, slice, a.value, records);
  return records;
}

std::vector<PointVal> fillRegion(const PointVal& seed, int label, vtkImageData* mask, int orientation, int slice,
                                 const MaskLabelVisibility* visibility) {
  using SliceImage = itk::Image<unsigned char, 2>;
  MaskVoxels voxels(mask);
  std::vector<PointVal> records;
  if (!voxels.Valid())
    return records;
  const int* dims = voxels.Dims();
  int acrossDim, uDim, vDim;
  switch (orientation) {
    case 2:
      uDim = dims[0], vDim = dims[1], acrossDim = dims[2];
      break;
    case 1:
      uDim = dims[0], vDim = dims[2], acrossDim = dims[1];
      break;
    default:
      uDim = dims[1], vDim = dims[2], acrossDim = dims[0];
      break;
  }
  int seedU, seedV;
  inPlane(seed, orientation, seedU, seedV);
  // Checked before any image is built, since the seed becomes a pixel index for the filter and an
  // offset into the buffers.
  if (slice < 0 || slice >= acrossDim || seedU < 0 || seedU >= uDim || seedV < 0 || seedV >= vDim)
    return records;

  // The mask as unsigned char (values truncated) rescaled over the whole volume to 0..255: only the
  // volume's range and this slice are needed, not a converted copy of the volume.
  auto toByte = [](float value) { return static_cast<unsigned char>(static_cast<int>(value)); };
  unsigned char low = 255, high = 0;
  for (int z = 0; z < dims[2]; ++z)
    for (int y = 0; y < dims[1]; ++y)
      for (int x = 0; x < dims[0]; ++x) {
        const unsigned char b = toByte(voxels.Get(x, y, z));
        low = std::min(low, b);
        high = std::max(high, b);
      }
  // Labels from 0 to 5 give scale 51 and shift 0, so 2 maps to 102; labels from 1 to 4 give 85 and
  // -85, so 2 maps to 85. A uniform volume has no range to divide by and maps to 0 throughout.
  double scale = 0.0;
  if (low != high)
    scale = 255.0 / (static_cast<double>(high) - low);
  else if (high != 0)
    scale = 255.0 / high;
  const double shift = -static_cast<double>(low) * scale;

  // The rescaled copy feeds the filter. This one keeps the slice's labels as they were, for the
  // hidden-label test and for the records.
  auto original = SliceImage::New();
  SliceImage::RegionType region;
  region.SetSize({{static_cast<itk::SizeValueType>(uDim), static_cast<itk::SizeValueType>(vDim)}});
  original->SetRegions(region);
  original->Allocate();
  auto rescaled = SliceImage::New();
  rescaled->SetRegions(region);
  rescaled->Allocate();
  unsigned char* originalBuffer = original->GetBufferPointer();
  unsigned char* rescaledBuffer = rescaled->GetBufferPointer();
  for (int v = 0; v < vDim; ++v)
    for (int u = 0; u < uDim; ++u) {
      int x, y, z;
      fromPlane(u, v, orientation, slice, x, y, z);
      const unsigned char b = toByte(voxels.Get(x, y, z));
      const double mapped = std::min(255.0, std::max(0.0, b * scale + shift));
      originalBuffer[u + static_cast<size_t>(uDim) * v] = b;
      rescaledBuffer[u + static_cast<size_t>(uDim) * v] = static_cast<unsigned char>(mapped);
    }

  const unsigned char replace = static_cast<unsigned char>(label);
  auto grow = itk::ConfidenceConnectedImageFilter<SliceImage, SliceImage>::New();
  grow->SetInput(rescaled);
  grow->SetSeed({{seedU, seedV}});
  // The 3 x 3 neighbourhood of the seed (radius 1) gives a mean and a deviation, and connected
  // pixels within 2.5 deviations of that mean join the region. With zero iterations these
  // statistics are not recomputed from the grown region. Around a seed in a flat area the
  // deviation is 0, so growth stops where the label changes.
  grow->SetMultiplier(2.5);
  grow->SetNumberOfIterations(0);
  grow->SetInitialNeighborhoodRadius(1);
  grow->SetReplaceValue(replace);
  grow->Update();
  std::vector<unsigned char> grown(grow->GetOutput()->GetBufferPointer(),
                                   grow->GetOutput()->GetBufferPointer() + static_cast<size_t>(uDim) * vDim);
  // Turned into 0/1 flags, so that the steps below need not know the replace value.
  for (auto& g : grown)
    g = g == replace ? 1 : 0;

  // Hidden labels are walls: keep only what is reached from the seed without crossing one.
  const bool anyHidden = visibility && !visibility->AllShown();
  if (anyHidden) {
    auto hidden = [&](size_t i) { return isHiddenLabel(originalBuffer[i], visibility); };
    std::vector<unsigned char> reached(grown.size(), 0);
    const size_t start = seedU + static_cast<size_t>(uDim) * seedV;
    std::deque<size_t> queue;
    // A seed on a hidden label leaves the queue empty, so nothing is reached and nothing is
    // written.
    if (grown[start] && !hidden(start)) {
      reached[start] = 1;
      queue.push_back(start);
    }
    while (!queue.empty()) {
      const size_t i = queue.front();
      queue.pop_front();
      const int u = static_cast<int>(i % uDim), v = static_cast<int>(i / uDim);
      const int next[4][2] = {{u - 1, v}, {u + 1, v}, {u, v - 1}, {u, v + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= uDim || n[1] >= vDim)
          continue;
        const size_t j = n[0] + static_cast<size_t>(uDim) * n[1];
        if (grown[j] && !reached[j] && !hidden(j)) {
          // Marked on entering the queue, not on leaving it, so a pixel with several reached
          // neighbours is queued only once.
          reached[j] = 1;
          queue.push_back(j);
        }
      }
    }
    grown.swap(reached);
  }

  for (int v = 0; v < vDim; ++v)
    for (int u = 0; u < uDim; ++u) {
      const size_t i = u + static_cast<size_t>(uDim) * v;
      if (!grown[i])
        continue;
      int x, y, z;
      fromPlane(u, v, orientation, slice, x, y, z);
      voxels.Set(x, y, z, static_cast<float>(label));
      // The voxel has just been overwritten, so its old value must come from the copy.
      records.emplace_back(x, y, z, originalBuffer[i]);
    }
  return records;
}

// The first pass writes sample points on the surface and takes their bounding box; the second
// fills the voxels of that box nearer than the radius. Both are needed: with size 2 the radius is
// 5, and the pole at distance exactly 5 fails the strict test of the second pass.
std::vector<PointVal> drawSphere(const PointVal& centre, vtkImageData* mask, int size) {
  MaskVoxels voxels(mask);
  std::vector<PointVal> records;
  if (!voxels.Valid())
    return records;
  const int radius = 2 * size + 1;
  const float label = static_cast<float>(centre.value);
  const int* dims = voxels.Dims();
  // The bounds start reversed, so if no surface sample falls inside the mask the filling loops do
  // not run at all.
  int low[3] = {dims[0], dims[1], dims[2]};
  int high[3] = {0, 0, 0};
  // Twenty steps make a full turn, 18 degrees each, so the samples include the poles on all three
  // axes and the box reaches the full radius wherever the mask does.
  const double step = 0.3141592653589793;
  for (int i = 0; i < 20; ++i) {
    const double phi = i * step;
    for (int j = 0; j < 20; ++j) {
      const double theta = j * step;
      const int p[3] = {centre.x + roundHalfAway(radius * std::cos(phi) * std::sin(theta)),
                        centre.y + roundHalfAway(radius * std::sin(phi) * std::sin(theta)),
                        centre.z + roundHalfAway(radius * std::cos(theta))};
      if (!voxels.Inside(p[0], p[1], p[2]))
        continue;
      records.emplace_back(p[0], p[1], p[2], static_cast<int>(voxels.Get(p[0], p[1], p[2])));
      voxels.Set(p[0], p[1], p[2], label);
      for (int a = 0; a < 3; ++a) {
        low[a] = std::min(low[a], p[a]);
        high[a] = std::max(high[a], p[a]);
      }
    }
  }
  for (int x = low[0]; x <= high[0]; ++x)
    for (int y = low[1]; y <= high[1]; ++y)
      for (int z = low[2]; z <= high[2]; ++z) {
        const double dx = x - centre.x, dy = y - centre.y, dz = z - centre.z;
        const float distance = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
        if (distance < radius && voxels.Inside(x, y, z)) {
          records.emplace_back(x, y, z, static_cast<int>(voxels.Get(x, y, z)));
          voxels.Set(x, y, z, label);
        }
      }
  return records;
}

// `state` is copied, but its members are references, so the lists and the anchor carry the drag
// from one call to the next. An empty stroke marks the first brush pick and an empty preview the
// first shape pick; both must therefore be empty when a new drag begins.
void drawAtVoxel(StrokeState state, const int voxel[3], int mode, int label, int size, vtkImageData* mask,
                 int orientation, int slice, MaskLabelVisibility* visibility) {
  if (isBrushMode(mode)) {
    const int value = mode == DRAW_ERASER ? 0 : label;
    // The mouse reports positions far apart on a fast drag: the brush goes along the thin line from the
    // last centre of this drag (kept in the anchor) on the same slice, so the stroke has no gaps.
    std::vector<std::array<int, 3>> centres;
    int u = 0, v = 0;
    inPlane(PointVal(voxel[0], voxel[1], voxel[2], 0), orientation, u, v);
    int lastU = 0, lastV = 0;
    inPlane(state.shapeAnchor, orientation, lastU, lastV);
    // The anchor means something only once this drag has painted. If the slice has changed since,
    // the brush starts afresh at the voxel instead of joining positions from two slices.
    const bool continues = !state.stroke.empty() && acrossOf(state.shapeAnchor, orientation) == slice;
    if (continues) {
      const auto line = rasterizeThickLine(lastU, lastV, u, v, 0.0f);
      for (size_t i = 1; i < line.size(); ++i) {  // the line's start was painted by the last pick
        std::array<int, 3> centre;
        fromPlane(line[i].first, line[i].second, orientation, slice, centre[0], centre[1], centre[2]);
        centres.push_back(centre);
      }
    } else {
      centres.push_back({voxel[0], voxel[1], voxel[2]});
    }
    for (const auto& centre : centres) {
      const auto records = paintBrush(centre.data(), value, mask, orientation, slice, size, visibility);
      state.stroke.insert(state.stroke.end(), records.begin(), records.end());
    }
    int x, y, z;
    // The anchor takes `slice` as its across coordinate even if the picked voxel differs there, so
    // that the next pick's slice comparison holds. A pick on the same pixel again yields a line of
    // one pixel and paints nothing.
    fromPlane(u, v, orientation, slice, x, y, z);
    state.shapeAnchor = PointVal(x, y, z, value);
    if (value != 0 && visibility)
      visibility->Show(value);
    return;
  }
  if (!isShapeMode(mode))
    return;
  // The old preview must be off the mask before the new shape is drawn, or the new records would
  // take preview labels for old values. A shape that wrote nothing leaves the preview empty, so
  // the next pick sets the anchor anew.
  if (state.shapePreview.empty())
    state.shapeAnchor = PointVal(voxel[0], voxel[1], voxel[2], label);
  else
    restoreRecords(state.shapePreview, mask);
  const PointVal current(voxel[0], voxel[1], voxel[2], label);
  std::vector<PointVal> records;
  switch (mode) {
    case DRAW_LINE:
      records = drawLine(state.shapeAnchor, current, mask, orientation, slice, size);
      break;
    case DRAW_RECTANGLE:
      records = drawRectangle(state.shapeAnchor, current, mask, orientation, slice, size);
      break;
    case DRAW_CIRCLE:
      records = drawCircle(state.shapeAnchor, current, mask, orientation, slice, size);
      break;
    case DRAW_FILL:
      // The fill and the sphere start from the current voxel, not from the anchor, so they follow
      // the pointer during a drag.
      records = fillRegion(current, label, mask, orientation, slice, visibility);
      break;
    case DRAW_SPHERE: {
      PointVal centre = current;
      if (orientation == 2)
        centre.z = slice;
      else if (orientation == 1)
        centre.y = slice;
      else
        centre.x = slice;
      records = drawSphere(centre, mask, size);
      break;
    }
    default:
      break;
  }
  if (visibility && !records.empty()) {
    visibility->Show(label);
    if (state.shapeAnchor.value != 0)
      visibility->Show(state.shapeAnchor.value);
  }
  // Copied before the move below empties `records`. The stroke also keeps previews already taken
  // back; a backward replay still ends on the values from before the drag, because each preview
  // was drawn on a restored mask.
  state.stroke.insert(state.stroke.end(), records.begin(), records.end());
  state.shapePreview = std::move(records);
}

}  // namespace drawing
