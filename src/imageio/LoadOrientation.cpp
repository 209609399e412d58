#include "LoadOrientation.h"

#include <algorithm>
#include <cstring>

#include <itkSpatialOrientationAdapter.h>

#include "DisplayGrid.h"
#include "DisplayOrientation.h"
#include "ImageEditing.h"
#include "SourceFrame.h"

namespace {

int orientationCode(const ImageTypeFloat3D::DirectionType& direction) {
  return static_cast<int>(itk::SpatialOrientationAdapter().FromDirectionCosines(direction));
}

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

}  // namespace

ImageTypeFloat3D::Pointer orientForDisplay(ImageTypeFloat3D::Pointer image) {
  if (!image)
    return nullptr;
  // Already in the display frame: re-orienting would only copy the voxels.
  if (image->GetDirection().GetVnlMatrix().is_identity())
    return image;
  return ChangeImageDirectionToIdentity(OrientToDisplayAxes<ImageTypeFloat3D>(image));
}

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
  auto grid = ImageTypeFloat3D::New();
  grid->SetRegions(ImageTypeFloat3D::RegionType(size));
  grid->SetSpacing(spacing);
  grid->SetOrigin(origin);
  grid->SetDirection(direction);
  return grid;
}
