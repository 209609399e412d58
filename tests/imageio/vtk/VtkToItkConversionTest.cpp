// vtkImageData back to itk::Image: geometry, values, independence of buffers, and refused scalar types.

#include <string>

#include <gtest/gtest.h>
#include <itkMacro.h>
#include <vtkImageData.h>
#include <vtkMatrix3x3.h>
#include <vtkSmartPointer.h>
#include <vtkType.h>

#include "VtkToItkConversion.h"

namespace {

// Builds small vtkImageData volumes in memory and checks what ConvertVtkToItk and ImportVtkImage
// make of them. vtkImage allocates scalars for an extent but leaves them unset, so a test that
// compares voxels has to fill them first; row does that for a single line of voxels along x. Two
// kinds of refusal are told apart: a scalar type that ConvertVtkToItk does not know gives a null
// image and a message on standard error, while several components, a mismatched type or absent
// scalars throw itk::ExceptionObject. Each test builds its own images, so their order does not
// matter.
vtkSmartPointer<vtkImageData> vtkImage(int scalarType, const int extent[6], int components = 1) {
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetExtent(const_cast<int*>(extent));
  image->AllocateScalars(scalarType, components);
  return image;
}

// The values become voxels x = 0, 1, ... of an n x 1 x 1 image: three values give the extent {0,
// 2, 0, 0, 0, 0}. Each passes through double and is cast to the scalar type, so it must fit that
// type.
vtkSmartPointer<vtkImageData> row(int scalarType, const std::initializer_list<double>& values) {
  const int extent[6] = {0, static_cast<int>(values.size()) - 1, 0, 0, 0, 0};
  auto image = vtkImage(scalarType, extent);
  int x = 0;
  for (double v : values) {
    image->SetScalarComponentFromDouble(x++, 0, 0, 0, v);
  }
  return image;
}

TEST(VtkToItkConversion, FloatToShortTruncatesTowardZero) {
  auto source = row(VTK_FLOAT, {0, 1, 2.7, -2.7});
  auto image = ConvertVtkToItk<ImageTypeShort3D>(source);
  ASSERT_TRUE(image);
  // Rounding would give 3 and -3 for the last two values, and flooring would give -3 for the last.
  const short expected[4] = {0, 1, 2, -2};
  for (long x = 0; x < 4; ++x) {
    EXPECT_EQ(image->GetPixel({{x, 0, 0}}), expected[x]);
  }
}

TEST(VtkToItkConversion, ResultOwnsItsVoxels) {
  // Stored and output type are both short, so no value needs converting and a shared buffer would
  // go unnoticed without the writes below. They go both ways, to different voxels, so neither
  // check can be met by the other's write.
  auto source = row(VTK_SHORT, {3, -4, 5});
  auto image = ConvertVtkToItk<ImageTypeShort3D>(source);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetPixel({{1, 0, 0}}), -4);
  image->SetPixel({{0, 0, 0}}, 99);
  EXPECT_EQ(source->GetScalarComponentAsDouble(0, 0, 0, 0), 3);
  source->SetScalarComponentFromDouble(2, 0, 0, 0, -77);
  EXPECT_EQ(image->GetPixel({{2, 0, 0}}), 5);
}

TEST(VtkToItkConversion, KeepsExtentSpacingAndOrigin) {
  struct Case {
    int extent[6];
    itk::Index<3> start;
    itk::Size<3> size;
  };
  // The start is the lower end of each extent pair and the size is upper - lower + 1: {2, 5, 0, 0,
  // 3, 4} starts at {2, 0, 3} with size {4, 1, 2}.
  const Case cases[] = {
      {{0, 9, 0, 19, 0, 4}, {{0, 0, 0}}, {{10, 20, 5}}},
      {{2, 5, 0, 0, 3, 4}, {{2, 0, 3}}, {{4, 1, 2}}},
  };
  for (const Case& c : cases) {
    auto source = vtkImage(VTK_UNSIGNED_SHORT, c.extent);
    source->SetSpacing(0.5, 1, 2);
    source->SetOrigin(10, -5, 3);
    auto image = ConvertVtkToItk<itk::Image<unsigned short, 3>>(source);
    ASSERT_TRUE(image);
    const auto region = image->GetLargestPossibleRegion();
    EXPECT_EQ(region.GetIndex(), c.start);
    EXPECT_EQ(region.GetSize(), c.size);
    const double spacing[3] = {0.5, 1, 2};
    // In both libraries the origin is the position of index 0, not of the first stored voxel, so
    // it stays at 10 in x even when the extent starts at 2 and the first voxel lies at 10 + 2 *
    // 0.5 = 11.
    const double origin[3] = {10, -5, 3};
    for (unsigned int d = 0; d < 3; ++d) {
      EXPECT_EQ(image->GetSpacing()[d], spacing[d]);
      EXPECT_EQ(image->GetOrigin()[d], origin[d]);
    }
    itk::Image<unsigned short, 3>::DirectionType identity;
    identity.SetIdentity();
    EXPECT_EQ(image->GetDirection(), identity);
  }
}

// Every voxel of an image with a shifted extent, a rotated direction and uneven sides lands on the same
// index with the same value: a copy that mixes up the axes, the strides or the start shows here.
TEST(VtkToItkConversion, KeepsEveryVoxelAndTheWholeGeometry) {
  const int extent[6] = {-2, 4, 3, 6, 1, 5};  // 7 x 4 x 5 voxels
  auto source = vtkImage(VTK_INT, extent);
  source->SetSpacing(0.9, 1.25, 3);
  source->SetOrigin(-90.5, 12, 0.25);
  // Row by row, a quarter turn about z. It is not symmetric, so a transposed copy would differ.
  const double rotation[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  source->SetDirectionMatrix(rotation);
  // Distinct for every index in this extent, and exact in a double: (-2, 3, 1) gives -20000 + 300
  // + 1 = -19699.
  auto valueAt = [](int x, int y, int z) { return x * 10000 + y * 100 + z; };
  for (int z = extent[4]; z <= extent[5]; ++z)
    for (int y = extent[2]; y <= extent[3]; ++y)
      for (int x = extent[0]; x <= extent[1]; ++x)
        *static_cast<int*>(source->GetScalarPointer(x, y, z)) = valueAt(x, y, z);

  auto image = ConvertVtkToItk<itk::Image<double, 3>>(source);
  ASSERT_TRUE(image);
  const auto region = image->GetLargestPossibleRegion();
  EXPECT_EQ(region.GetIndex(), (itk::Index<3>{{-2, 3, 1}}));
  EXPECT_EQ(region.GetSize(), (itk::Size<3>{{7, 4, 5}}));
  EXPECT_EQ(image->GetBufferedRegion(), region);
  const double spacing[3] = {0.9, 1.25, 3};
  const double origin[3] = {-90.5, 12, 0.25};
  for (unsigned int i = 0; i < 3; ++i) {
    EXPECT_EQ(image->GetSpacing()[i], spacing[i]);
    EXPECT_EQ(image->GetOrigin()[i], origin[i]);
    for (unsigned int j = 0; j < 3; ++j)
      EXPECT_EQ(image->GetDirection()[i][j], rotation[3 * i + j]) << i << "," << j;
  }
  // Mismatches are counted so that a wrong copy reports one number, not up to 140 failures.
  int wrong = 0;
  for (int z = extent[4]; z <= extent[5]; ++z)
    for (int y = extent[2]; y <= extent[3]; ++y)
      for (int x = extent[0]; x <= extent[1]; ++x)
        if (image->GetPixel({{x, y, z}}) != valueAt(x, y, z))
          ++wrong;
  EXPECT_EQ(wrong, 0);
  // The same point in space in both libraries.
  double vtkPoint[3];
  // Index (4, 3, 5) scales to (3.6, 3.75, 15), turns to (-3.75, 3.6, 15) and lands at (-94.25,
  // 15.6, 15.25) once the origin is added. The tolerance allows for the libraries rounding
  // differently.
  source->TransformIndexToPhysicalPoint(4, 3, 5, vtkPoint);
  itk::Point<double, 3> itkPoint;
  image->TransformIndexToPhysicalPoint({{4, 3, 5}}, itkPoint);
  for (unsigned int d = 0; d < 3; ++d)
    EXPECT_NEAR(itkPoint[d], vtkPoint[d], 1e-9);
}

template <class TPixel>
void expectEveryScalarTypeAccepted() {
  const int types[] = {VTK_SHORT, VTK_UNSIGNED_SHORT, VTK_CHAR,   VTK_UNSIGNED_CHAR,
                       VTK_INT,   VTK_UNSIGNED_INT,   VTK_DOUBLE, VTK_FLOAT};
  for (int type : types) {
    SCOPED_TRACE(std::string(vtkImageScalarTypeNameMacro(type)) + " to " + typeid(TPixel).name());
    // 7, 0 and 100 fit every type involved, even a signed 8-bit one, so neither cast can change
    // them.
    auto image = ConvertVtkToItk<itk::Image<TPixel, 3>>(row(type, {7, 0, 100}));
    // A failure here leaves only this helper: the remaining scalar types are skipped, but the test
    // goes on with the next pixel type.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetPixel({{0, 0, 0}}), static_cast<TPixel>(7));
    EXPECT_EQ(image->GetPixel({{2, 0, 0}}), static_cast<TPixel>(100));
  }
}

TEST(VtkToItkConversion, EveryOutputTypeAcceptsEveryScalarType) {
  expectEveryScalarTypeAccepted<short>();
  expectEveryScalarTypeAccepted<unsigned short>();
  expectEveryScalarTypeAccepted<char>();
  expectEveryScalarTypeAccepted<unsigned char>();
  expectEveryScalarTypeAccepted<int>();
  expectEveryScalarTypeAccepted<unsigned int>();
  expectEveryScalarTypeAccepted<double>();
  expectEveryScalarTypeAccepted<float>();
}

template <class TPixel>
void expectRefused(vtkSmartPointer<vtkImageData> source, const std::string& name) {
  ::testing::internal::CaptureStderr();
  auto image = ConvertVtkToItk<itk::Image<TPixel, 3>>(source);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(image);
  // The whole output is compared, so any extra line on standard error fails too.
  EXPECT_EQ(err, "Error, input pixel type : " + name + " unknown !\n");
}

TEST(VtkToItkConversion, UnknownScalarTypeGivesMessageAndNull) {
  // VTK_SIGNED_CHAR is a type code of its own, distinct from the accepted VTK_CHAR.
  for (int type : {VTK_SIGNED_CHAR, VTK_LONG_LONG}) {
    auto source = row(type, {1, 2});
    const std::string name = source->GetScalarTypeAsString();
    SCOPED_TRACE(name);
    expectRefused<short>(source, name);
    expectRefused<unsigned short>(source, name);
    expectRefused<char>(source, name);
    expectRefused<unsigned char>(source, name);
    expectRefused<int>(source, name);
    expectRefused<unsigned int>(source, name);
    expectRefused<double>(source, name);
    expectRefused<float>(source, name);
  }
}

TEST(VtkToItkConversion, SeveralComponentsRaiseTheLibraryException) {
  const int extent[6] = {0, 1, 0, 1, 0, 0};
  // Float itself is an accepted scalar type, so the three components per voxel are what is
  // refused.
  auto source = vtkImage(VTK_FLOAT, extent, 3);
  EXPECT_THROW(ConvertVtkToItk<ImageTypeFloat3D>(source), itk::ExceptionObject);
}

TEST(VtkToItkConversion, ScalarsOfAnotherTypeOrNoneRaiseTheLibraryException) {
  auto shorts = row(VTK_SHORT, {1, 2});
  // The first template argument names the stored scalar type and must match the image, which holds
  // shorts here. The extra parentheses keep the comma between the template arguments from
  // splitting the macro's argument.
  EXPECT_THROW((ImportVtkImage<float, float>(shorts)), itk::ExceptionObject);
  auto empty = vtkSmartPointer<vtkImageData>::New();
  // Dimensions alone allocate nothing, so this image has a 2 x 2 x 1 grid but no scalars.
  empty->SetDimensions(2, 2, 1);
  EXPECT_THROW((ImportVtkImage<float, float>(empty)), itk::ExceptionObject);
}

TEST(VtkToItkConversion, FloatMaskToUnsignedCharDirectly) {
  auto mask = row(VTK_FLOAT, {0, 1, 4.9});
  mask->SetOrigin(1, 2, 3);
  auto image = ImportVtkImage<float, unsigned char>(mask);
  ASSERT_TRUE(image);
  // 4.9 is truncated to 4, as in the conversion from float to short.
  EXPECT_EQ(image->GetPixel({{2, 0, 0}}), 4);
  EXPECT_EQ(image->GetOrigin()[2], 3);
}

}  // namespace
