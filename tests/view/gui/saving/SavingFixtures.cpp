/*
 * Builds small volumes whose voxel values encode their own index and writes them as 3-D NIfTI, 4-D
 * NIfTI or a DICOM series. A Geometry supplies size and spatial frame; makeShortImage turns it
 * into the ITK image behind the 3-D NIfTI and DICOM files, while the 4-D writer fills its own.
 * Tests load the result in the window, save it, read it back and can hand both images to
 * expectSameImage. ITK exceptions pass through the writers, so a fixture that cannot be written
 * ends the test.
 */
#include "SavingFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include <itkGDCMImageIO.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionConstIteratorWithIndex.h>
#include <itkImageRegionIteratorWithIndex.h>
#include <itkImageSeriesWriter.h>
#include <itkMetaDataObject.h>

#include "TestSupport.h"

namespace saving {

namespace {

using ShortImage = itk::Image<short, 3>;

Geometry makeGeometry(const std::string& name, std::array<unsigned, 3> size, std::array<double, 3> spacing,
                      std::array<double, 3> origin, std::array<double, 9> direction) {
  Geometry g;
  g.name = name;
  g.size = size;
  g.spacing = spacing;
  g.origin = origin;
  g.direction = direction;
  return g;
}

// Ten significant digits keep 0.9781476007 intact where std::to_string would stop at six decimals,
// and 2.0 comes out as "2". With a sign such a value still fits the 16 characters of a DICOM
// decimal string.
std::string number(double value) {
  std::ostringstream out;
  out.precision(10);
  out << value;
  return out.str();
}

}  // namespace

const Geometry& identityGeometry() {
  static const Geometry g = makeGeometry("identity", {6, 5, 4}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  return g;
}

const Geometry& flippedGeometry() {
  static const Geometry g =
      makeGeometry("flipped", {7, 5, 4}, {0.9, 1.1, 2.0}, {12.5, -20.0, 5.0}, {-1, 0, 0, 0, -1, 0, 0, 0, 1});
  return g;
}

// Directions are stored by row, so each index axis is a column: (0,1,0), (0,0,-1) and (1,0,0). The
// three sizes differ, so exchanged axes also fail the size check.
const Geometry& permutedGeometry() {
  // Axis 0 runs anterior, axis 1 inferior, axis 2 right: every axis moved and one flipped.
  static const Geometry g =
      makeGeometry("permuted", {6, 4, 3}, {0.5, 1.5, 3.0}, {-8.0, 4.0, 30.0}, {0, 0, 1, 1, 0, 0, 0, -1, 0});
  return g;
}

const Geometry& obliqueGeometry() {
  // Turned 12 degrees about z, and mirrored in x.
  const double c = std::cos(12.0 * M_PI / 180.0), s = std::sin(12.0 * M_PI / 180.0);
  // The determinant is -c*c - s*s = -1, so these axes are left-handed and no pure rotation
  // describes them.
  static const Geometry g =
      makeGeometry("oblique", {5, 6, 3}, {1.2, 0.8, 2.5}, {3.0, 7.0, -11.0}, {-c, -s, 0, -s, c, 0, 0, 0, 1});
  return g;
}

ShortImage::Pointer makeShortImage(const Geometry& g, bool empty) {
  auto image = ShortImage::New();
  ShortImage::SizeType size = {{g.size[0], g.size[1], g.size[2]}};
  ShortImage::RegionType region;
  region.SetSize(size);
  image->SetRegions(region);
  ShortImage::SpacingType spacing;
  ShortImage::PointType origin;
  ShortImage::DirectionType direction;
  for (unsigned i = 0; i < 3; ++i) {
    spacing[i] = g.spacing[i];
    origin[i] = g.origin[i];
    for (unsigned j = 0; j < 3; ++j)
      direction[i][j] = g.direction[3 * i + j];
  }
  image->SetSpacing(spacing);
  image->SetOrigin(origin);
  image->SetDirection(direction);
  image->Allocate();
  // Allocate leaves the buffer unset, so each voxel is written here, also for `empty`. The largest
  // code among the geometries above is 1 + 6 + 40 + 300 = 347, well inside a short.
  for (itk::ImageRegionIteratorWithIndex<ShortImage> it(image, region); !it.IsAtEnd(); ++it) {
    const auto index = it.GetIndex();
    it.Set(empty ? 0 : static_cast<short>(codeOf(index[0], index[1], index[2])));
  }
  return image;
}

std::string writeShortNifti(const std::string& fileName, const Geometry& g) {
  auto writer = itk::ImageFileWriter<ShortImage>::New();
  writer->SetFileName(fileName);
  writer->SetInput(makeShortImage(g));
  writer->Update();
  return fileName;
}

std::string writeSeriesNifti(const std::string& fileName, const Geometry& g, unsigned timePoints) {
  using Series = itk::Image<float, 4>;
  auto series = Series::New();
  Series::RegionType region;
  region.SetSize({{g.size[0], g.size[1], g.size[2], timePoints}});
  series->SetRegions(region);
  Series::SpacingType spacing;
  Series::PointType origin;
  Series::DirectionType direction;
  // The loop below fills only the 3x3 spatial block; the identity supplies the fourth row and
  // column, which keep time apart from space.
  direction.SetIdentity();
  for (unsigned i = 0; i < 3; ++i) {
    spacing[i] = g.spacing[i];
    origin[i] = g.origin[i];
    for (unsigned j = 0; j < 3; ++j)
      direction[i][j] = g.direction[3 * i + j];
  }
  spacing[3] = 2.0;
  origin[3] = 0.0;
  series->SetSpacing(spacing);
  series->SetOrigin(origin);
  series->SetDirection(direction);
  series->Allocate();
  for (itk::ImageRegionIteratorWithIndex<Series> it(series, region); !it.IsAtEnd(); ++it) {
    const auto index = it.GetIndex();
    // Spatial codes stay below 1000, so volumes cannot be confused: voxel (0,0,0) holds 1, 1001
    // and 2001 at t = 0, 1 and 2.
    it.Set(static_cast<float>(codeOf(index[0], index[1], index[2]) + 1000 * index[3]));
  }
  auto writer = itk::ImageFileWriter<Series>::New();
  writer->SetFileName(fileName);
  writer->SetInput(series);
  writer->Update();
  return fileName;
}

std::string writeDicomSeries(const std::string& folder, const Geometry& g) {
  using Slice = itk::Image<short, 2>;
  testsupport::makeDirs(folder);
  ShortImage::Pointer image = makeShortImage(g);
  auto io = itk::GDCMImageIO::New();
  // Without this the GDCM writer generates UIDs of its own instead of taking those in the
  // dictionary.
  io->KeepOriginalUIDOn();
  itk::MetaDataDictionary& dictionary = io->GetMetaDataDictionary();
  itk::EncapsulateMetaData<std::string>(dictionary, "0008|0060", "MR");
  itk::EncapsulateMetaData<std::string>(dictionary, "0020|000d", "1.2.826.0.1.3680043.2.1125.1.1");
  itk::EncapsulateMetaData<std::string>(dictionary, "0020|000e", "1.2.826.0.1.3680043.2.1125.1.2");
  itk::EncapsulateMetaData<std::string>(dictionary, "0008|0016", "1.2.840.10008.5.1.4.1.1.4");

  // Each slice carries its own position; the orientation and spacing are those of the volume.
  std::vector<itk::MetaDataDictionary> dictionaries;
  std::vector<std::string> names;
  const auto& d = image->GetDirection();
  std::string orientation;
  // The tag lists the direction cosines of index axis 0, then of axis 1, so the column loop is the
  // outer one. The third axis is not in it and shows only in the slice positions.
  for (unsigned j = 0; j < 2; ++j)
    for (unsigned i = 0; i < 3; ++i)
      orientation += (orientation.empty() ? "" : "\\") + number(d[i][j]);
  for (unsigned z = 0; z < g.size[2]; ++z) {
    itk::MetaDataDictionary slice = dictionary;
    ShortImage::IndexType index = {{0, 0, static_cast<long>(z)}};
    ShortImage::PointType position;
    image->TransformIndexToPhysicalPoint(index, position);
    itk::EncapsulateMetaData<std::string>(
        slice, "0020|0032", number(position[0]) + "\\" + number(position[1]) + "\\" + number(position[2]));
    itk::EncapsulateMetaData<std::string>(slice, "0020|0037", orientation);
    itk::EncapsulateMetaData<std::string>(slice, "0020|0013", std::to_string(z + 1));
    itk::EncapsulateMetaData<std::string>(slice, "0018|0050", number(g.spacing[2]));
    itk::EncapsulateMetaData<std::string>(slice, "0018|0088", number(g.spacing[2]));
    // DICOM puts the distance between rows first, hence y before x: 0.8\1.2 for the oblique
    // geometry.
    itk::EncapsulateMetaData<std::string>(slice, "0028|0030", number(g.spacing[1]) + "\\" + number(g.spacing[0]));
    itk::EncapsulateMetaData<std::string>(slice, "0008|0018",
                                          "1.2.826.0.1.3680043.2.1125.1.3." + std::to_string(z + 1));
    dictionaries.push_back(slice);
    // Counting from 100 keeps these numbers equally long, so name order is slice order.
    names.push_back(folder + "/slice" + std::to_string(100 + z) + ".dcm");
  }
  auto writer = itk::ImageSeriesWriter<ShortImage, Slice>::New();
  writer->SetInput(image);
  writer->SetImageIO(io);
  writer->SetFileNames(names);
  std::vector<itk::MetaDataDictionary*> pointers;
  // Pointers are taken once `dictionaries` has stopped growing, since push_back may move its
  // elements. The series writer keeps the addresses, so both vectors must live until Update
  // returns.
  for (auto& slice : dictionaries)
    pointers.push_back(&slice);
  writer->SetMetaDataDictionaryArray(&pointers);
  writer->Update();
  return folder;
}

// The size check returns before the voxel loop, because GetPixel does no bounds check. Frame
// values get a tolerance for float rounding, voxels must match exactly. A failed ASSERT leaves
// only this function; the calling test goes on.
void expectSameImage(const ImageTypeFloat3D* actual, const ImageTypeFloat3D* expected, const std::string& what) {
  ASSERT_NE(actual, nullptr) << what;
  ASSERT_NE(expected, nullptr) << what;
  const auto actualSize = actual->GetLargestPossibleRegion().GetSize();
  const auto expectedSize = expected->GetLargestPossibleRegion().GetSize();
  ASSERT_EQ(actualSize, expectedSize) << what << ": size";
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_NEAR(actual->GetSpacing()[i], expected->GetSpacing()[i], 1e-5) << what << ": spacing " << i;
    EXPECT_NEAR(actual->GetOrigin()[i], expected->GetOrigin()[i], 1e-4) << what << ": origin " << i;
    for (unsigned j = 0; j < 3; ++j)
      EXPECT_NEAR(actual->GetDirection()[i][j], expected->GetDirection()[i][j], 1e-5)
          << what << ": direction " << i << "," << j;
  }
  long differing = 0;
  itk::ImageRegionConstIteratorWithIndex<ImageTypeFloat3D> e(expected, expected->GetLargestPossibleRegion());
  for (; !e.IsAtEnd(); ++e) {
    auto index = e.GetIndex();
    // Shifts by the difference of the two start indices, so regions that start at different
    // indices are still compared position by position.
    index += actual->GetLargestPossibleRegion().GetIndex() - expected->GetLargestPossibleRegion().GetIndex();
    if (actual->GetPixel(index) != e.Get())
      ++differing;
  }
  EXPECT_EQ(differing, 0) << what << ": voxels that differ";
}

}  // namespace saving
