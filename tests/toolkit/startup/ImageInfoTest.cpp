// Image headers of real files written by the tests: NIfTI 3-D and 4-D, a DICOM series folder, an
// Analyze pair, and the folders and paths that yield nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "ImageInfo.h"
#include "TestSupport.h"
#include "itkGDCMImageIO.h"
#include "itkImage.h"
#include "itkImageFileWriter.h"
#include "itkImageSeriesWriter.h"

namespace fs = std::filesystem;
using norvid::ImageInfo;

namespace {

// Builds a zero-filled image whose geometry differs on each axis, so swapped axes show up. In
// three dimensions the spacing is 0.5, 1.5, 2.5 and the origin -10, -20, -30. The direction stays
// at ITK's default, the identity.
template <typename TPixel, unsigned int D>
typename itk::Image<TPixel, D>::Pointer makeImage(const std::array<itk::SizeValueType, D>& size) {
  using ImageType = itk::Image<TPixel, D>;
  auto image = ImageType::New();
  typename ImageType::SizeType s;
  typename ImageType::SpacingType spacing;
  typename ImageType::PointType origin;
  for (unsigned int i = 0; i < D; ++i) {
    s[i] = size[i];
    spacing[i] = 0.5 + i;
    origin[i] = -10.0 * (i + 1);
  }
  image->SetRegions(s);
  image->SetSpacing(spacing);
  image->SetOrigin(origin);
  image->Allocate(true);
  return image;
}

// The format follows from the file extension, and Update throws if writing fails. The raw pointer
// does not own the image: in calls that pass makeImage(...).GetPointer(), the temporary smart
// pointer lives until the whole call has returned.
template <typename TImage>
void writeImage(const TImage* image, const std::string& file) {
  auto writer = itk::ImageFileWriter<TImage>::New();
  writer->SetInput(image);
  writer->SetFileName(file);
  writer->Update();
}

// Captures what the constructor writes to standard error.
struct StderrCapture {
  // Capturing starts on construction and ends only in text(), so build this before the code under
  // test and call text() once. GoogleTest allows one stderr capture at a time.
  StderrCapture() { testing::internal::CaptureStderr(); }
  std::string text() { return testing::internal::GetCapturedStderr(); }
};

// The state of an ImageInfo that found no image: a null IO object, zero dimensions, empty vectors
// and empty type names, with no exception from the getters.
void expectEmpty(const ImageInfo& info) {
  EXPECT_FALSE(info.getImageIOBase());
  EXPECT_EQ(info.getImageDimensions(), 0u);
  EXPECT_TRUE(info.getImageSize().empty());
  EXPECT_TRUE(info.getImageSpacings().empty());
  EXPECT_TRUE(info.getImageOrigins().empty());
  EXPECT_TRUE(info.getImageDirections().empty());
  EXPECT_EQ(info.getComponentTypeAsString(), "");
  EXPECT_EQ(info.getPixelTypeAsString(), "");
}

class ImageInfoTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each one gets its own TempDir object.
  testsupport::TempDir dir{"imageinfo"};
};

TEST_F(ImageInfoTest, FloatNifti3D) {
  const std::string file = dir / "brain_t1.nii.gz";
  writeImage(makeImage<float, 3>({7, 5, 3}).GetPointer(), file);
  ImageInfo info(file);
  ASSERT_TRUE(info.getImageIOBase());
  EXPECT_STREQ(info.getImageIOBase()->GetNameOfClass(), "NiftiImageIO");
  EXPECT_EQ(info.getImageDimensions(), 3u);
  EXPECT_EQ(info.getImageSize(), (std::vector<itk::SizeValueType>{7, 5, 3}));
  const std::vector<double> spacing = info.getImageSpacings();
  // The size is asserted first because the lines below index into the vector.
  ASSERT_EQ(spacing.size(), 3u);
  EXPECT_NEAR(spacing[0], 0.5, 1e-6);
  EXPECT_NEAR(spacing[2], 2.5, 1e-6);
  const std::vector<double> origin = info.getImageOrigins();
  ASSERT_EQ(origin.size(), 3u);
  // Compared with a tolerance because the values pass through the NIfTI header, which stores them
  // in single precision.
  EXPECT_NEAR(origin[0], -10.0, 1e-4);
  EXPECT_NEAR(origin[1], -20.0, 1e-4);
  EXPECT_NEAR(origin[2], -30.0, 1e-4);
  const auto directions = info.getImageDirections();
  ASSERT_EQ(directions.size(), 3u);
  for (unsigned int axis = 0; axis < 3; ++axis) {
    ASSERT_EQ(directions[axis].size(), 3u);
    // Expects the identity matrix, since makeImage sets no direction: 1 where axis equals k,
    // otherwise 0.
    for (unsigned int k = 0; k < 3; ++k)
      EXPECT_NEAR(directions[axis][k], axis == k ? 1.0 : 0.0, 1e-6);
  }
  EXPECT_EQ(info.getComponentTypeAsString(), "float");
  EXPECT_EQ(info.getPixelTypeAsString(), "scalar");
  EXPECT_EQ(info.getComponentType(), itk::ImageIOBase::IOComponentType::FLOAT);
  EXPECT_EQ(info.getPixelType(), itk::ImageIOBase::IOPixelType::SCALAR);
}

TEST_F(ImageInfoTest, NameWithDotsIsNormalised) {
  // The folder has to exist for "sub/.." to resolve on disk, so the unnormalised path is valid too
  // and only the file name check below shows that it was collapsed.
  fs::create_directories(dir / "sub");
  writeImage(makeImage<short, 3>({4, 4, 2}).GetPointer(), dir / "scan.nii");
  ImageInfo info(dir.path() + "/sub/.././scan.nii");
  ASSERT_TRUE(info.getImageIOBase());
  EXPECT_EQ(info.getImageIOBase()->GetFileName(), dir / "scan.nii");
  EXPECT_EQ(info.getComponentTypeAsString(), "short");
}

TEST_F(ImageInfoTest, FourDimensionalNifti) {
  const std::string file = dir / "perfusion.nii.gz";
  writeImage(makeImage<float, 4>({4, 3, 2, 5}).GetPointer(), file);
  ImageInfo info(file);
  EXPECT_EQ(info.getImageDimensions(), 4u);
  EXPECT_EQ(info.getImageSize(), (std::vector<itk::SizeValueType>{4, 3, 2, 5}));
  EXPECT_EQ(info.getImageSpacings().size(), 4u);
  EXPECT_EQ(info.getImageOrigins().size(), 4u);
  ASSERT_EQ(info.getImageDirections().size(), 4u);
  // Each direction has as many entries as the image has axes, so the matrix is 4 by 4 with time
  // included.
  EXPECT_EQ(info.getImageDirections()[3].size(), 4u);
}

TEST_F(ImageInfoTest, DicomFolderIsDescribedByItsFirstFile) {
  using Volume = itk::Image<short, 3>;
  using Slice = itk::Image<short, 2>;
  const std::string series = dir / "series";
  fs::create_directories(series);
  auto volume = makeImage<short, 3>({6, 4, 3});
  auto writer = itk::ImageSeriesWriter<Volume, Slice>::New();
  writer->SetInput(volume);
  writer->SetImageIO(itk::GDCMImageIO::New());
  // The names are out of order on purpose: the first slice goes to IM2, the second to IM0 and the
  // third to IM1. Expecting IM0 below therefore tells the first name apart from the first slice
  // written.
  writer->SetFileNames({series + "/IM2.dcm", series + "/IM0.dcm", series + "/IM1.dcm"});
  writer->Update();

  // The trailing slash must not show up doubled in the file name expected below.
  ImageInfo info(series + "/");
  ASSERT_TRUE(info.getImageIOBase());
  EXPECT_STREQ(info.getImageIOBase()->GetNameOfClass(), "GDCMImageIO");
  EXPECT_EQ(info.getImageIOBase()->GetFileName(), series + "/IM0.dcm");
  const auto size = info.getImageSize();
  // Both a two- and a three-dimensional description of a slice are accepted; the third size is
  // checked only when present.
  ASSERT_GE(size.size(), 2u);
  EXPECT_EQ(size[0], 6u);
  EXPECT_EQ(size[1], 4u);
  if (size.size() == 3) {
    EXPECT_EQ(size[2], 1u);  // one file holds one slice
  }
  EXPECT_EQ(info.getComponentTypeAsString(), "short");
}

TEST_F(ImageInfoTest, FoldersThatYieldNothing) {
  const std::string empty = dir / "empty";
  fs::create_directories(empty);
  const std::string analyze = dir / "analyze";
  fs::create_directories(analyze);
  writeImage(makeImage<short, 3>({3, 3, 3}).GetPointer(), analyze + "/pair.hdr");
  // Writing pair.hdr also creates pair.img, so this folder holds two files for a single image.
  ASSERT_TRUE(fs::exists(analyze + "/pair.img"));
  const std::string text = dir / "text";
  testsupport::writeFile(text + "/a.txt", "not an image\n");
  writeImage(makeImage<float, 3>({2, 2, 2}).GetPointer(), text + "/b.nii.gz");

  const struct {
    std::string folder;
    const char* message;
  } cases[] = {
      {empty, "Empty Directory passed.\n"},
      {analyze, "Please pass a single file.\n"},
      {text, "Please pass a single file.\n"},
  };
  for (const auto& c : cases) {
    // Must come before the ImageInfo, whose constructor prints the message; text() then ends the
    // capture before the next round starts another.
    StderrCapture capture;
    ImageInfo info(c.folder);
    EXPECT_EQ(capture.text(), c.message) << c.folder;
    expectEmpty(info);
  }
}

TEST_F(ImageInfoTest, MissingPathThrowsWithEmptyName) {
  try {
    ImageInfo info(dir / "nothing.nii.gz");
    // FAIL records the failure and returns from the test without throwing, so the handler below
    // sees only exceptions from the constructor.
    FAIL() << "no exception";
  } catch (const itk::ExceptionObject& e) {
    // The quotes are empty although a path was passed; a file that exists but cannot be read is
    // reported by name, as the next test shows.
    EXPECT_STREQ(e.GetDescription(), "itk::ERROR: Could not read the input image information from ''\n");
    EXPECT_STREQ(e.GetFile(), "norvidITKImageInfo");
    EXPECT_STREQ(e.GetLocation(), "unknown");
  }
}

TEST_F(ImageInfoTest, UnknownFormatThrowsWithItsName) {
  const std::string file = dir / "notes.txt";
  testsupport::writeFile(file, "plain text\n");
  try {
    ImageInfo info(file);
    FAIL() << "no exception";
  } catch (const itk::ExceptionObject& e) {
    EXPECT_EQ(std::string(e.GetDescription()),
              "itk::ERROR: Could not read the input image information from '" + file + "'\n");
  }
}

TEST_F(ImageInfoTest, TruncatedHeaderThrows) {
  const std::string file = dir / "broken.nii";
  writeImage(makeImage<float, 3>({8, 8, 8}).GetPointer(), file);
  // Only 100 of the header's 348 bytes remain, while the extension still says NIfTI.
  fs::resize_file(file, 100);  // shorter than a NIfTI header
  // The variable needs a name: ImageInfo(file) as a statement would declare a new variable called
  // file instead of opening the path.
  EXPECT_THROW(ImageInfo info(file), itk::ExceptionObject);
}

}  // namespace
