/*
 * Brings a loaded volume or time series into the axis order used for display, and writes the
 * geometry it had before into a SourceFrame. recordSourceFrame has to run before orientForDisplay
 * on the same image, because the latter may rewrite voxels and geometry in place and a later
 * record would then hold an identity direction. A series goes through the 3-D path one volume at a
 * time and is gathered in a new 4-D image. The shown grid kept in the frame lets shownGridOf
 * rebuild that grid from numbers alone.
 */
#include "LoadOrientation.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <itkSpatialOrientationAdapter.h>

#include "DisplayGrid.h"
#include "DisplayOrientation.h"
#include "ImageEditing.h"
#include "SourceFrame.h"

namespace {

int orientationCode(const ImageTypeFloat3D::DirectionType& direction) {
  return static_cast<int>(itk::SpatialOrientationAdapter().FromDirectionCosines(direction));
}

// Without a grid the shown fields keep what they held; shownGridOf takes a shownSize[0] of 0 as
// nothing recorded.
void recordShownGrid(SourceFrame& frame, const ImageTypeFloat3D* grid) {
  if (!grid)
    return;
  for (unsigned int i = 0; i < 3; ++i) {
    frame.shownSize[i] = grid->GetLargestPossibleRegion().GetSize()[i];
    frame.shownSpacing[i] = grid->GetSpacing()[i];
    frame.shownOrigin[i] = grid->GetOrigin()[i];
    for (unsigned int j = 0; j < 3; ++j)
      frame.shownDirection[i][j] = grid->GetDirection()[i][j];
  }
}

// True when `oriented` is `direction` with some axes reversed and none exchanged; `flip` then names them.
bool onlyReversesAxes(const ImageTypeFloat3D::DirectionType& direction, const ImageTypeFloat3D::DirectionType& oriented,
                      bool flip[3]) {
  // Column j of a direction matrix is the direction of voxel axis j, so the comparison goes by
  // column. Example: diagonal (-1, -1, 1) against the identity gives flip = {true, true, false}.
  // The comparison is exact, and any other difference returns false with `flip` perhaps only
  // partly filled.
  for (unsigned int j = 0; j < 3; ++j) {
    bool same = true, reversed = true;
    for (unsigned int i = 0; i < 3; ++i) {
      same = same && oriented[i][j] == direction[i][j];
      // Zeros do not spoil the test, since 0.0 and -0.0 compare equal.
      reversed = reversed && oriented[i][j] == -direction[i][j];
    }
    if (!same && !reversed)
      return false;
    flip[j] = !same;
  }
  return true;
}

// Reverses the voxel order along the flagged axes, in place: each voxel is swapped with its mirror once.
void reverseAxes(ImageTypeFloat3D* image, const bool flip[3]) {
  const auto size = image->GetBufferedRegion().GetSize();
  const size_t nx = size[0], ny = size[1], nz = size[2];
  float* voxels = image->GetBufferPointer();
  for (size_t z = 0; z < nz; ++z) {
    for (size_t y = 0; y < ny; ++y) {
      const size_t row = z * ny + y;
      // Rows are numbered through the whole volume. With ny = 3, nz = 2 and both y and z flipped,
      // row 0 pairs with 5, 1 with 4 and 2 with 3; rows 3 to 5 are then skipped, as a second swap
      // would undo the first.
      const size_t mirror = (flip[2] ? nz - 1 - z : z) * ny + (flip[1] ? ny - 1 - y : y);
      if (mirror < row)
        continue;  // swapped when its mirror row was visited
      float* a = voxels + row * nx;
      float* b = voxels + mirror * nx;
      if (!flip[0]) {
        if (mirror != row)
          std::swap_ranges(a, a + nx, b);
      } else if (mirror != row) {
        // Two different rows trade places, so x runs over the full width: with nx = 3, a[0] goes
        // to b[2], a[1] to b[1] and a[2] to b[0].
        for (size_t x = 0; x < nx; ++x)
          std::swap(a[x], b[nx - 1 - x]);
      } else {
        // The row is its own mirror, so it is reversed within itself.
        std::reverse(a, a + nx);
      }
    }
  }
}

}  // namespace

// The result may be the very image passed in, with its voxels and geometry changed, or a new one;
// callers must go on with the returned pointer.
ImageTypeFloat3D::Pointer orientForDisplay(ImageTypeFloat3D::Pointer image) {
  if (!image)
    return nullptr;
  // Already in the display frame: re-orienting would only copy the voxels.
  if (image->GetDirection().GetVnlMatrix().is_identity())
    return image;
  // Where re-orienting only reverses axes (the usual case: a file stored with x and y running the other way),
  // the voxels are reversed where they are, with the geometry the orienter gives: no second image in memory.
  const ImageTypeFloat3D::Pointer oriented = OrientGridToDisplayAxes(image);
  bool flip[3];
  // An image without a voxel buffer has nothing to reverse and takes the general path below.
  if (image->GetBufferPointer() && onlyReversesAxes(image->GetDirection(), oriented->GetDirection(), flip)) {
    reverseAxes(image, flip);
    image->SetRegions(oriented->GetLargestPossibleRegion());
    image->SetSpacing(oriented->GetSpacing());
    image->SetOrigin(oriented->GetOrigin());
    ImageTypeFloat3D::DirectionType identity;
    // The direction becomes the identity even when the re-oriented one is oblique; the tilt then
    // survives only in a SourceFrame recorded earlier.
    identity.SetIdentity();
    image->SetDirection(identity);
    return image;
  }
  return ChangeImageDirectionToIdentity(OrientToDisplayAxes<ImageTypeFloat3D>(image));
}

// A series without volumes gives null, because the result is only created with the first volume.
ImageTypeFloat4D::Pointer orientSeriesForDisplay(ImageTypeFloat4D::Pointer series) {
  if (!series)
    return nullptr;
  // Already in the display frame: re-orienting would only copy the whole series.
  const auto start = series->GetLargestPossibleRegion().GetIndex();
  if (series->GetDirection().GetVnlMatrix().is_identity() && start[0] == 0 && start[1] == 0 && start[2] == 0 &&
      start[3] == 0)
    return series;
  const auto size4 = series->GetLargestPossibleRegion().GetSize();
  ImageTypeFloat4D::Pointer result;
  for (unsigned int t = 0; t < size4[3]; ++t) {
    ImageTypeFloat3D::Pointer volume = orientForDisplay(ExtractVolume(series, t));
    // The first volume fixes the spatial grid for all; spacing and origin along time stay those of
    // the series.
    if (!result) {
      const auto size3 = volume->GetLargestPossibleRegion().GetSize();
      ImageTypeFloat4D::RegionType region;
      ImageTypeFloat4D::SizeType size;
      ImageTypeFloat4D::SpacingType spacing = series->GetSpacing();
      ImageTypeFloat4D::PointType origin = series->GetOrigin();
      for (unsigned int a = 0; a < 3; ++a) {
        size[a] = size3[a];
        spacing[a] = volume->GetSpacing()[a];
        origin[a] = volume->GetOrigin()[a];
      }
      size[3] = size4[3];
      region.SetSize(size);  // index 0: the volumes are copied from the start of their buffers
      result = ImageTypeFloat4D::New();
      result->SetRegions(region);
      result->SetSpacing(spacing);
      result->SetOrigin(origin);
      ImageTypeFloat4D::DirectionType direction;
      direction.SetIdentity();
      result->SetDirection(direction);
      result->Allocate();
    }
    const size_t count = volume->GetBufferedRegion().GetNumberOfPixels();
    // Volumes lie one after another: with 64 x 64 x 30 voxels, count is 122880 and volume 2 starts
    // at element 245760. This relies on each volume having the size of the first.
    std::memcpy(result->GetBufferPointer() + static_cast<size_t>(t) * count, volume->GetBufferPointer(),
                count * sizeof(float));
  }
  return result;
}

void recordSourceFrame(SourceFrame& frame, const ImageTypeFloat3D* image) {
  if (!image)
    return;
  const auto& direction = image->GetDirection();
  for (unsigned int i = 0; i < 3; ++i) {
    for (unsigned int j = 0; j < 3; ++j)
      frame.direction[i][j] = direction[i][j];
    frame.origin[i] = image->GetOrigin()[i];
  }
  frame.orientationCode = orientationCode(direction);
  recordShownGrid(frame, DisplayGridOf(image));
}

void recordSourceFrame(SourceFrame& frame, const ImageTypeFloat4D* series) {
  if (!series)
    return;
  ImageTypeFloat3D::DirectionType spatial;
  const auto& direction = series->GetDirection();
  for (unsigned int i = 0; i < 3; ++i) {
    for (unsigned int j = 0; j < 3; ++j) {
      // The orientation code is 3-D, so only the spatial 3 x 3 block is used and the time row and
      // column are left out.
      spatial[i][j] = direction[i][j];
      frame.direction[i][j] = direction[i][j];
    }
    frame.origin[i] = series->GetOrigin()[i];
  }
  frame.orientationCode = orientationCode(spatial);
  recordShownGrid(frame, DisplayGridOf(series));
}

ImageTypeFloat3D::Pointer shownGridOf(const SourceFrame* recorded, const ImageTypeFloat3D* shownImage) {
  if (!recorded || recorded->shownSize[0] == 0)
    return DisplayGridOf(shownImage);
  const SourceFrame& frame = *recorded;
  ImageTypeFloat3D::SizeType size;
  ImageTypeFloat3D::SpacingType spacing;
  ImageTypeFloat3D::PointType origin;
  ImageTypeFloat3D::DirectionType direction;
  for (unsigned int i = 0; i < 3; ++i) {
    size[i] = frame.shownSize[i];
    spacing[i] = frame.shownSpacing[i];
    origin[i] = frame.shownOrigin[i];
    for (unsigned int j = 0; j < 3; ++j)
      direction[i][j] = frame.shownDirection[i][j];
  }
  // Only geometry is set and no voxels are allocated, so the grid's buffer must not be read. Its
  // region starts at index 0.
  auto grid = ImageTypeFloat3D::New();
  grid->SetRegions(ImageTypeFloat3D::RegionType(size));
  grid->SetSpacing(spacing);
  grid->SetOrigin(origin);
  grid->SetDirection(direction);
  return grid;
}
