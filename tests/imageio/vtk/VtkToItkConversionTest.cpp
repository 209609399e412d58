// vtkImageData back to itk::Image: geometry, values, independence of buffers, and refused scalar types.

#include <string>

#include <gtest/gtest.h>
#include <itkMacro.h>
#include <vtkImageData.h>
#include <vtkSmartPointer.h>
#include <vtkType.h>

#include "VtkToItkConversion.h"

namespace {

// An extent holds the first and last index of each axis, both included, so {2, 5, 0, 0, 3, 4} is 4
// x 1 x 2 voxels. AllocateScalars reserves the voxels without giving them values; row writes them
// afterwards.
vtkSmartPointer<vtkImageData> vtkImage(int scalarType, const int extent[6], int components = 1) {
  auto image = vtkSmartPointer<vtkImageData>::New();
  // SetExtent takes a non-const pointer but only reads the six numbers, so the cast does not put
  // the caller's array at risk.
  image->SetExtent(const_cast<int*>(extent));
  image->AllocateScalars(scalarType, components);
  return image;
}

// Builds one line of voxels along x: three values give the extent 0..2, 0..0, 0..0. The values
// arrive as double and VTK casts them to scalarType, so a fraction such as 2.7 survives only in a
// floating-point image.
vtkSmartPointer<vtkImageData> row(int scalarType, const std::initializer_list<double>& values) {
  const int extent[6] = {0, static_cast<int>(values.size()) - 1, 0, 0, 0, 0};
  auto image = vtkImage(scalarType, extent);
  int x = 0;
  for (double v : values) {
    image->SetScalarComponentFromDouble(x++, 0, 0, 0, v);
  }
  return image;
}

// 2.7 and -2.7 tell the rounding modes apart: truncation gives 2 and -2, rounding to nearest would
// give 3 and -3, and rounding down would give 2 and -3.
TEST(VtkToItkConversion, FloatToShortTruncatesTowardZero) {
  auto source = row(VTK_FLOAT, {0, 1, 2.7, -2.7});
  auto image = ConvertVtkToItk<ImageTypeShort3D>(source);
  ASSERT_TRUE(image);
  const short expected[4] = {0, 1, 2, -2};
  for (long x = 0; x < 4; ++x) {
    EXPECT_EQ(image->GetPixel({{x, 0, 0}}), expected[x]);
  }
}

// Writes on both sides after the conversion: 99 in the result must leave the source's 3 alone, and
// -77 in the source must leave the result's 5 alone. A shared buffer would fail both checks.
TEST(VtkToItkConversion, ResultOwnsItsVoxels) {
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

// 7, 0 and 100 fit all eight scalar types, even an 8-bit signed one that ends at 127. The casts
// are therefore exact, and a different value in the result comes from the conversion.
template <class TPixel>
void expectEveryScalarTypeAccepted() {
  const int types[] = {VTK_SHORT, VTK_UNSIGNED_SHORT, VTK_CHAR,   VTK_UNSIGNED_CHAR,
                       VTK_INT,   VTK_UNSIGNED_INT,   VTK_DOUBLE, VTK_FLOAT};
  for (int type : types) {
    SCOPED_TRACE(std::string(vtkImageScalarTypeNameMacro(type)) + " to " + typeid(TPixel).name());
    auto image = ConvertVtkToItk<itk::Image<TPixel, 3>>(row(type, {7, 0, 100}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetPixel({{0, 0, 0}}), static_cast<TPixel>(7));
    EXPECT_EQ(image->GetPixel({{2, 0, 0}}), static_cast<TPixel>(100));
  }
}

// Each pixel type instantiates its own copy of the converter, so all eight have to be named here.
// With eight scalar types each, that makes 64 pairs.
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

// The capture spans the conversion alone and ends before the expectations run. The whole text is
// compared, so further output on stderr would fail the test as well.
template <class TPixel>
void expectRefused(vtkSmartPointer<vtkImageData> source, const std::string& name) {
  ::testing::internal::CaptureStderr();
  auto image = ConvertVtkToItk<itk::Image<TPixel, 3>>(source);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(image);
  EXPECT_EQ(err, "Error, input pixel type : " + name + " unknown !\n");
}

// VTK keeps VTK_SIGNED_CHAR apart from VTK_CHAR, which is accepted above. The name in the message
// is read from the image itself, so the test does not depend on how VTK spells it.
TEST(VtkToItkConversion, UnknownScalarTypeGivesMessageAndNull) {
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

// VTK_FLOAT with one component is accepted above, so the three components per voxel are what
// raises the exception.
TEST(VtkToItkConversion, SeveralComponentsRaiseTheLibraryException) {
  const int extent[6] = {0, 1, 0, 1, 0, 0};
  auto source = vtkImage(VTK_FLOAT, extent, 3);
  EXPECT_THROW(ConvertVtkToItk<ImageTypeFloat3D>(source), itk::ExceptionObject);
}

// Calls the import step with both types spelled out; the first must match the image's scalar type.
// As in the conversion above, 4.9 is cut to 4.
TEST(VtkToItkConversion, FloatMaskToUnsignedCharDirectly) {
  auto mask = row(VTK_FLOAT, {0, 1, 4.9});
  mask->SetOrigin(1, 2, 3);
  auto image = ImportVtkImage<float, unsigned char>(mask);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetPixel({{2, 0, 0}}), 4);
  EXPECT_EQ(image->GetOrigin()[2], 3);
}

}  // namespace
