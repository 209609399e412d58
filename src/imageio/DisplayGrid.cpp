/*
 * Builds voxel-less 3-D grids from a parsed header, a DICOM series or a loaded image, and compares
 * two of them. Each builder gathers region, spacing, origin and direction and ends in
 * OrientGridToDisplayAxes, so grids from different sources can be compared. The builders that
 * start from a header or from files return null with a reason in `whyNot`; those that take an
 * image return null for a null pointer and let library exceptions through.
 */
#include "DisplayGrid.h"

#include <exception>
#include <vector>

#include <itkImageSeriesReader.h>

#include "ImageFormats.h"
#include "DicomReading.h"
#include "DisplayOrientation.h"
#include "FileUtils.h"
#include "ImageInfo.h"
#include "ImageReading.h"
#include "ImageSanityCheck.h"
#include "PathUtils.h"

namespace {

// Tolerances in the units of ImageSanityCheck (100 x the difference, in single precision): NIfTI keeps its
// geometry in single precision, so a file saved on a DICOM series or an oblique image comes back a few
// single-precision steps away from it. 0.1 on the origin is a micrometre, nothing a user could see.
constexpr float kDirectionTolerance = 0.0001f;
constexpr float kOriginTolerance = 0.1f;
// With the factor of 100, spacings of 0.5 and 0.50001 differ by 0.001, ten times this limit.
constexpr float kSpacingTolerance = 0.0001f;

// Exceptions, such as ITK's for a direction matrix with determinant 0, pass through to
// DisplayGridOf, which turns them into a reason.
ImageTypeFloat3D::Pointer fileGrid(const norvid::ImageInfo& info, std::string& whyNot) {
  const unsigned int dimensions = info.getImageDimensions();
  if (dimensions < 2 || dimensions > 4) {
    whyNot = dimensions == 0 ? "its header could not be read"
                             : "it has " + std::to_string(dimensions) + " dimensions, not 2, 3 or 4";
    return nullptr;
  }
  const auto sizes = info.getImageSize();
  const auto spacings = info.getImageSpacings();
  const auto origins = info.getImageOrigins();
  const auto directions = info.getImageDirections();
  ImageTypeFloat3D::SizeType size;
  ImageTypeFloat3D::SpacingType spacing;
  ImageTypeFloat3D::PointType origin;
  ImageTypeFloat3D::DirectionType direction;
  direction.SetIdentity();
  // A 2-D file is loaded as a one-slice volume: spacing 1 and origin 0 across the slice.
  const unsigned int axes = dimensions == 2 ? 2 : 3;
  // Defaults for all three axes come first, as the loop overwrites only those the file has: a 256
  // x 256 file becomes 256 x 256 x 1, its third axis left at the identity.
  size.Fill(1);
  spacing.Fill(1.0);
  origin.Fill(0.0);
  for (unsigned int column = 0; column < axes; ++column) {
    size[column] = sizes[column];
    spacing[column] = spacings[column];
    origin[column] = origins[column];
    for (unsigned int row = 0; row < axes && row < directions[column].size(); ++row) {
      // `directions` holds one vector per image axis, while ITK keeps each axis in a matrix
      // column, hence the swapped indices. A vector shorter than `axes` leaves the identity's
      // values in the remaining rows.
      direction[row][column] = directions[column][row];
    }
  }
  auto grid = ImageTypeFloat3D::New();
  grid->SetRegions(ImageTypeFloat3D::RegionType(size));
  grid->SetSpacing(spacing);
  grid->SetOrigin(origin);
  grid->SetDirection(direction);
  return OrientGridToDisplayAxes(grid);
}

}  // namespace

ImageTypeFloat3D::Pointer DisplayGridOf(const norvid::ImageInfo& info, std::string& whyNot) {
  whyNot.clear();
  try {
    return fileGrid(info, whyNot);
  } catch (const std::exception& error) {
    whyNot = ReadErrorReason(error);
  }
  return nullptr;
}

ImageTypeFloat3D::Pointer ReadDicomSeriesGrid(const std::string& path, const std::vector<std::string>& files,
                                              std::string& whyNot) {
  whyNot.clear();
  if (files.empty()) {
    const std::string folder = norvid::directoryExists(path) ? path : norvid::getFilenamePath(path, false);
    whyNot = "no DICOM series was found in '" + folder + "'";
    return nullptr;
  }
  // Must come before the reader below, since GDCM is given only files whose structure has been
  // checked.
  if (const std::string problem = DicomSeriesProblem(files); !problem.empty()) {
    whyNot = problem;
    return nullptr;
  }
  if (const std::string problem = DicomSliceGridProblem(files); !problem.empty()) {
    whyNot = "the DICOM series of '" + path + "' cannot be shown on one grid: " + problem;
    return nullptr;
  }
  try {
    auto reader = itk::ImageSeriesReader<ImageTypeFloat3D>::New();
    reader->SetImageIO(norvid::newImageIO("GDCM"));
    reader->SetFileNames(files);
    // Works out the geometry from the files' headers without loading voxels; Update() would read
    // the whole series.
    reader->UpdateOutputInformation();
    auto grid = ImageTypeFloat3D::New();
    grid->CopyInformation(reader->GetOutput());
    grid->SetRegions(reader->GetOutput()->GetLargestPossibleRegion());
    return OrientGridToDisplayAxes(grid);
  } catch (const std::exception& error) {
    whyNot = ReadErrorReason(error);
  }
  return nullptr;
}

ImageTypeFloat3D::Pointer DisplayGridOf(const ImageTypeFloat3D* image) {
  if (!image) {
    return nullptr;
  }
  auto grid = ImageTypeFloat3D::New();
  grid->CopyInformation(image);
  grid->SetRegions(image->GetLargestPossibleRegion());
  return OrientGridToDisplayAxes(grid);
}

ImageTypeFloat3D::Pointer DisplayGridOf(const ImageTypeFloat4D* series) {
  if (!series) {
    return nullptr;
  }
  const auto region = series->GetLargestPossibleRegion();
  ImageTypeFloat3D::RegionType spatial;
  ImageTypeFloat3D::SpacingType spacing;
  ImageTypeFloat3D::PointType origin;
  ImageTypeFloat3D::DirectionType direction;
  for (unsigned int i = 0; i < 3; ++i) {
    // The start index is kept because the origin is the position of index 0, not of the region's
    // first voxel.
    spatial.SetIndex(i, region.GetIndex(i));
    spatial.SetSize(i, region.GetSize(i));
    spacing[i] = series->GetSpacing()[i];
    origin[i] = series->GetOrigin()[i];
    for (unsigned int j = 0; j < 3; ++j) {
      direction[i][j] = series->GetDirection()[i][j];
    }
  }
  auto grid = ImageTypeFloat3D::New();
  grid->SetRegions(spatial);
  grid->SetSpacing(spacing);
  grid->SetOrigin(origin);
  grid->SetDirection(direction);
  return OrientGridToDisplayAxes(grid);
}

// A missing grid matches nothing, not even another missing one.
bool SameDisplayGrid(const ImageTypeFloat3D* grid1, const ImageTypeFloat3D* grid2) {
  if (!grid1 || !grid2) {
    return false;
  }
  // The casts are there because ImageSanityCheck takes non-const pointers.
  return ImageSanityCheck(const_cast<ImageTypeFloat3D*>(grid1), const_cast<ImageTypeFloat3D*>(grid2),
                          kDirectionTolerance, kOriginTolerance, kSpacingTolerance);
}
