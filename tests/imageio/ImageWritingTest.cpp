// Writing each pixel type, the output folder, and failures reported through the result.

#include <filesystem>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "ImageWriting.h"
#include "TestSupport.h"

using fixtures::capture;

namespace {

// Writes images with WriteImage and judges the outcome by what is then on disk, by the returned
// flag and by the text on standard error. The sample built here supplies the image for all tests,
// with values suited to its pixel type and a geometry that is not the default. Successful writes
// are read back with plain ITK instead of the project's own reader, so an error there cannot hide
// one in writing. Failing writes run inside capture and must leave no image behind.
template <class TPixel>
typename itk::Image<TPixel, 3>::Pointer sample() {
  using Image = itk::Image<TPixel, 3>;
  auto image = fixtures::makeImage<Image>({{5, 4, 3}}, [](const typename Image::IndexType& i) {
    // Small values with a sign where the type has one, a fraction where it is floating point.
    const double v = fixtures::indexCode(i) % 100 - (std::is_signed<TPixel>::value ? 50 : 0);
    // The remainder keeps values small enough for char: a code of 107 gives 7 for unsigned types,
    // -43 for signed integers and -42.75 for float. A quarter is exact in binary, so no rounding
    // disturbs the comparison.
    return static_cast<TPixel>(std::is_floating_point<TPixel>::value ? v + 0.25 : v);
  });
  const double spacing[3] = {0.5, 1.5, 3};
  const double origin[3] = {-7, 8.5, 100};
  image->SetSpacing(spacing);
  image->SetOrigin(origin);
  typename Image::DirectionType direction;
  direction.Fill(0);
  // The first axis is reversed and the other two are swapped. The determinant is 1, so this is a
  // proper rotation, and a transposed or flattened matrix would not go unnoticed on the first
  // axis's sign.
  direction[0][0] = -1;
  direction[1][2] = 1;
  direction[2][1] = 1;
  image->SetDirection(direction);
  return image;
}

template <class TPixel>
class WriteImageRoundTrip : public ::testing::Test {};

using PixelTypes = ::testing::Types<float, short, unsigned short, int, unsigned int, char, unsigned char, double>;
// Repeats the test below for each listed type, which it sees as TypeParam.
TYPED_TEST_SUITE(WriteImageRoundTrip, PixelTypes);

TYPED_TEST(WriteImageRoundTrip, ReadsBackWithSameVoxelsAndGeometry) {
  using Image = itk::Image<TypeParam, 3>;
  testsupport::TempDir dir;
  auto image = sample<TypeParam>();
  const std::string file = dir / "out/written.nii.gz";  // "out" does not exist yet

  // One missing folder level is created by the write. Two missing levels are a failure, as a later
  // test shows.
  ASSERT_TRUE(WriteImage(image, file));
  auto back = fixtures::readWithItk<Image>(file);
  EXPECT_TRUE(fixtures::sameVoxels(image.GetPointer(), back.GetPointer()));
  for (unsigned int d = 0; d < 3; ++d) {
    EXPECT_NEAR(back->GetSpacing()[d], image->GetSpacing()[d], 1e-6);
    EXPECT_NEAR(back->GetOrigin()[d], image->GetOrigin()[d], 1e-5);
    for (unsigned int c = 0; c < 3; ++c) {
      EXPECT_NEAR(back->GetDirection()[d][c], image->GetDirection()[d][c], 1e-6);
    }
  }
  // The caller's image is left as it was.
  EXPECT_TRUE(fixtures::sameVoxels(sample<TypeParam>().GetPointer(), image.GetPointer()));
}

class WriteImageTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  // Built anew for each test along with the fixture.
  ImageTypeFloat3D::Pointer image = sample<float>();
};

TEST_F(WriteImageTest, ReplacesAnExistingFile) {
  const std::string file = dir / "again.nii";
  // The old content is no image, so the read below succeeds only if it was replaced.
  testsupport::writeFile(file, "old content");
  ASSERT_TRUE(WriteImage(image, file));
  EXPECT_TRUE(fixtures::sameVoxels(image.GetPointer(), fixtures::readWithItk<ImageTypeFloat3D>(file).GetPointer()));
}

TEST_F(WriteImageTest, WritesIntoTheWorkingFolder) {
  const std::string previous = std::filesystem::current_path();
  // A bare file name has no folder part, so the write depends on the working folder. That setting
  // belongs to the whole process and is put back before the checks.
  std::filesystem::current_path(dir.path());
  const bool written = WriteImage(image, "plain.nii.gz");
  std::filesystem::current_path(previous);
  EXPECT_TRUE(written);
  EXPECT_TRUE(testsupport::exists(dir / "plain.nii.gz"));
}

TEST_F(WriteImageTest, FailuresAreReportedAndReturnFalse) {
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"two missing folder levels", dir / "a/b/deep.nii.gz"},
      {"extension no format handles", dir / "image.xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Preset to true, so that only a returned false satisfies the check.
    bool written = true;
    const auto got = capture([&] { written = WriteImage(image, c.file); });
    EXPECT_FALSE(written);
    const std::string prefix = "Error occurred while trying to write the image '" + c.file + "': ";
    EXPECT_EQ(got.err.substr(0, prefix.size()), prefix) << got.err;
    EXPECT_FALSE(testsupport::exists(c.file));
  }
  // The failed deep write must not leave its first folder level behind.
  EXPECT_FALSE(testsupport::exists(dir / "a"));
}

// A folder standing at the path is never reported as a written image.
TEST_F(WriteImageTest, AFolderAtThePathIsAFailure) {
  // The name has a valid extension, which leaves the folder as the reason for failing.
  const std::string file = dir / "taken.nii.gz";
  testsupport::makeDirs(file);
  bool written = true;
  const auto got = capture([&] { written = WriteImage(image, file); });
  EXPECT_FALSE(written);
  EXPECT_NE(got.err.find("Error occurred while trying to write the image '" + file + "'"), std::string::npos);
}

}  // namespace
