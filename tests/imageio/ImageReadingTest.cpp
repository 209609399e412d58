// Reading by path: the three image types, dimension checks, re-orientation to RAI, and bad files.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GetImageReader.h"
#include "ImageFixtures.h"
#include "ImageReading.h"
#include "TestSupport.h"

using fixtures::capture;
using fixtures::indexCode;

namespace {

using ShortImage = itk::Image<short, 3>;

// Writes small images with known voxels and geometry into a temporary folder, reads them back by
// path through ReadImage, ReadImageWithOrientFix or GetImageReader, and compares the result with
// the image still held in memory. Voxel values are computed from the index, so that a shifted or
// flipped image does not pass as the stored one. Failure tests run the read inside capture, which
// hands back the text printed meanwhile, and then check both the returned pointer and that text.
// The bad inputs, such as cut-off files, patched headers and folders, stand in one table whose
// loop sends each path through both image readers.
ShortImage::Pointer codedImage(const ShortImage::SizeType& size) {
  return fixtures::makeImage<ShortImage>(size, [](const ShortImage::IndexType& i) {
    return static_cast<short>(indexCode(i) - 300);  // negative values too
  });
}

// The value depends on the first and last axes: index (2, 1, 0, 4) gives 2 + 40 + 0.5 = 42.5.
// Halves are exact in float, so the values survive a round trip unchanged, and volumes read in the
// wrong order would show. Axes 1 and 2 do not enter the value.
ImageTypeFloat4D::Pointer fourD() {
  ImageTypeFloat4D::SizeType size = {{3, 4, 2, 5}};
  return fixtures::makeImage<ImageTypeFloat4D>(
      size, [](const ImageTypeFloat4D::IndexType& i) { return static_cast<float>(i[0] + 10 * i[3]) + 0.5f; });
}

class ImageReadingTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so a file name used in one test cannot clash
  // with the same name in another.
  testsupport::TempDir dir;
};

TEST_F(ImageReadingTest, ReadsFileKeepingValuesAndGeometry) {
  ShortImage::SizeType size = {{4, 3, 2}};
  auto stored = codedImage(size);
  const double spacing[3] = {0.5, 1.25, 3.0};
  const double origin[3] = {-10.5, 4.0, 7.25};
  stored->SetSpacing(spacing);
  stored->SetOrigin(origin);
  ShortImage::DirectionType direction;
  // Clearing first leaves the three elements set below as the only non-zero ones. Together they
  // form a quarter turn about the third axis with determinant 1: the first index axis runs along
  // -y and the second along +x. A reader that dropped or transposed the matrix would fail the
  // element checks.
  direction.Fill(0);
  direction[0][1] = 1;
  direction[1][0] = -1;
  direction[2][2] = 1;
  stored->SetDirection(direction);
  const std::string file = dir / "coded.nii.gz";
  fixtures::writeWithItk<ShortImage>(stored, file);

  auto image = ReadImage<ImageTypeFloat3D>(file);
  // A fatal check, because the lines below dereference the pointer.
  ASSERT_TRUE(image);
  EXPECT_TRUE(fixtures::sameVoxels(stored.GetPointer(), image.GetPointer()));
  for (unsigned int d = 0; d < 3; ++d) {
    // The geometry is compared with a tolerance because a NIfTI header keeps it in single
    // precision, while ITK holds doubles.
    EXPECT_NEAR(image->GetSpacing()[d], spacing[d], 1e-6);
    EXPECT_NEAR(image->GetOrigin()[d], origin[d], 1e-5);
    for (unsigned int c = 0; c < 3; ++c) {
      EXPECT_NEAR(image->GetDirection()[d][c], direction[d][c], 1e-6);
    }
  }
}

TEST_F(ImageReadingTest, ReadsFloatLabelsAsUnsignedIntegers) {
  ImageTypeFloat3D::SizeType size = {{4, 1, 1}};
  // There are as many labels as voxels along the first axis, which is the index used to pick them.
  // The values skip 3, so a reader that renumbered labels consecutively would turn 4 into 3 and
  // fail.
  const float labels[4] = {0, 1, 2, 4};
  auto stored = fixtures::makeImage<ImageTypeFloat3D>(size, [&](const auto& i) { return labels[i[0]]; });
  const double origin[3] = {1, 2, 3};
  stored->SetOrigin(origin);
  const std::string file = dir / "labels.nii.gz";
  fixtures::writeWithItk<ImageTypeFloat3D>(stored, file);

  auto image = ReadImage<ImageTypeUInt3D>(file);
  ASSERT_TRUE(image);
  EXPECT_TRUE(fixtures::sameVoxels(stored.GetPointer(), image.GetPointer()));
  EXPECT_DOUBLE_EQ(image->GetOrigin()[2], 3.0);
}

TEST_F(ImageReadingTest, ReadsTimeSeries) {
  auto stored = fourD();
  const std::string file = dir / "series.nii.gz";
  fixtures::writeWithItk<ImageTypeFloat4D>(stored, file);

  // Here the extension list and its separator are passed explicitly, whereas the other ReadImage
  // calls in these tests rely on the defaults.
  auto image = ReadImage<ImageTypeFloat4D>(file, ".nii.gz,.nii,.dcm", ",");
  ASSERT_TRUE(image);
  EXPECT_TRUE(fixtures::sameVoxels(stored.GetPointer(), image.GetPointer()));
}

// Tries the mismatch both ways, 4-D read as 3-D and 3-D read as 4-D, since the message has to put
// the expected count first and the count found in the file second.
TEST_F(ImageReadingTest, DimensionMismatchGivesNullAndNamesBothCounts) {
  const std::string file4 = dir / "four.nii.gz";
  fixtures::writeWithItk<ImageTypeFloat4D>(fourD(), file4);
  const std::string file3 = dir / "three.nii.gz";
  fixtures::writeWithItk<ShortImage>(codedImage({{2, 2, 2}}), file3);

  // The complete error text, final newline included. It is compared with EXPECT_EQ, so an
  // additional warning on the same stream would fail the test too.
  const std::string expect3 =
      "Image Dimension mismatch. Return image is expected to be '3'D and doesn't match the image dimension read "
      "from the input file, which is '4'.\n";
  const std::string expect4 =
      "Image Dimension mismatch. Return image is expected to be '4'D and doesn't match the image dimension read "
      "from the input file, which is '3'.\n";

  // Declared outside the lambda because capture returns the printed text; the image has to leave
  // through a variable captured by reference.
  ImageTypeFloat3D::Pointer as3;
  auto c = capture([&] { as3 = ReadImage<ImageTypeFloat3D>(file4); });
  EXPECT_FALSE(as3);
  EXPECT_EQ(c.err, expect3);

  ImageTypeFloat4D::Pointer as4;
  c = capture([&] { as4 = ReadImage<ImageTypeFloat4D>(file3); });
  EXPECT_FALSE(as4);
  EXPECT_EQ(c.err, expect4);

  ImageTypeFloat3D::Pointer oriented;
  // The re-orienting reader must report the mismatch in exactly the same words as ReadImage.
  c = capture([&] { oriented = ReadImageWithOrientFix<ImageTypeFloat3D>(file4); });
  EXPECT_FALSE(oriented);
  EXPECT_EQ(c.err, expect3);

  // The reader itself is still handed back, never updated.
  itk::ImageFileReader<ImageTypeFloat3D>::Pointer reader;
  c = capture([&] { reader = GetImageReader<ImageTypeFloat3D>(file4); });
  ASSERT_TRUE(reader);
  // An empty file name is how a refused path shows on the reader, as the pointer itself is not
  // null. A caller that tests the pointer alone would take the refusal for success.
  EXPECT_TRUE(reader->GetFileName().empty());
  EXPECT_EQ(c.err, expect3);
}

TEST_F(ImageReadingTest, GetImageReaderRefusesFolders) {
  itk::ImageFileReader<ImageTypeFloat3D>::Pointer reader;
  // Nothing has been written into the folder at this point, so the refusal and its DICOM wording
  // come from the path being a folder, not from what lies in it.
  auto c = capture([&] { reader = GetImageReader<ImageTypeFloat3D>(dir.path()); });
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->GetFileName().empty());
  EXPECT_EQ(c.err, "Trying to read DICOM file. Please use ReadImage<>.\n");
}

// A file stored with direction diag(-1, -1, 1) comes back in RAI with the identity direction, its voxels
// flipped on the first two axes and its origin moved to keep the image in place.
TEST_F(ImageReadingTest, OrientFixFlipsToIdentityDirection) {
  ShortImage::SizeType size = {{4, 3, 2}};
  auto stored = codedImage(size);
  ShortImage::DirectionType direction;
  direction.SetIdentity();
  direction[0][0] = -1;
  direction[1][1] = -1;
  stored->SetDirection(direction);
  const double spacing[3] = {1.5, 2.0, 2.5};
  const double origin[3] = {10, 20, 30};
  stored->SetSpacing(spacing);
  stored->SetOrigin(origin);
  const std::string file = dir / "lpi.nii.gz";
  fixtures::writeWithItk<ShortImage>(stored, file);

  auto image = ReadImageWithOrientFix<ImageTypeFloat3D>(file, ".nii.gz,.nii");
  ASSERT_TRUE(image);
  ImageTypeFloat3D::DirectionType identity;
  identity.SetIdentity();
  // Compared exactly, not within a tolerance: the matrix must be the identity to the last bit.
  EXPECT_EQ(image->GetDirection(), identity);
  itk::ImageRegionConstIteratorWithIndex<ImageTypeFloat3D> it(image, image->GetLargestPossibleRegion());
  for (it.GoToBegin(); !it.IsAtEnd(); ++it) {
    const auto i = it.GetIndex();
    // On an axis of n voxels, index i comes from n - 1 - i. With size 4, 3, 2 the output voxel (0,
    // 0, 1) is the stored voxel (3, 2, 1). Sizes are unsigned and are cast first to keep the
    // subtraction signed.
    ShortImage::IndexType source = {
        {static_cast<long>(size[0]) - 1 - i[0], static_cast<long>(size[1]) - 1 - i[1], i[2]}};
    // Short values fit into a float without rounding, so exact equality is right. The fatal form
    // stops at the first wrong voxel and prints its index.
    ASSERT_EQ(it.Get(), stored->GetPixel(source)) << i;
  }
  ShortImage::PointType corner;
  // The stored voxel (3, 2, 0) becomes voxel (0, 0, 0), so its position is the new origin: 10 - 3
  // * 1.5 = 5.5, 20 - 2 * 2.0 = 16, and 30 unchanged on the third axis.
  stored->TransformIndexToPhysicalPoint(ShortImage::IndexType{{3, 2, 0}}, corner);
  for (unsigned int d = 0; d < 3; ++d) {
    EXPECT_NEAR(image->GetOrigin()[d], corner[d], 1e-5);
    EXPECT_NEAR(image->GetSpacing()[d], spacing[d], 1e-6);
  }

  // The same file read with the label pixel type and the default extensions. Its voxels are not
  // compared, as the stored image may hold negative values, which an unsigned pixel cannot
  // represent.
  auto labels = ReadImageWithOrientFix<ImageTypeUInt3D>(file);
  ASSERT_TRUE(labels);
  EXPECT_EQ(labels->GetDirection(), identity);
}

TEST_F(ImageReadingTest, OrientFixLeavesIdentityImageAlone) {
  auto stored = codedImage({{3, 3, 3}});
  // No direction is set, so the image keeps ITK's default identity. With nothing to flip, both
  // voxel order and origin have to stay as stored.
  const double origin[3] = {-1, 2, 5};
  stored->SetOrigin(origin);
  const std::string file = dir / "rai.nii";
  fixtures::writeWithItk<ShortImage>(stored, file);

  auto image = ReadImageWithOrientFix<ImageTypeFloat3D>(file);
  ASSERT_TRUE(image);
  EXPECT_TRUE(fixtures::sameVoxels(stored.GetPointer(), image.GetPointer()));
  for (unsigned int d = 0; d < 3; ++d) {
    EXPECT_NEAR(image->GetOrigin()[d], origin[d], 1e-6);
  }
}

// Bad input never ends the program or throws: each case gives a null image and says why.
struct BadInput {
  const char* name;
  std::function<std::string(const testsupport::TempDir&)> make;  // returns the path to read
  std::string stream;                                            // "err", "out" or "" (image layer silent)
  // May be null when stream is empty. The loop must then not call it, because calling an empty
  // std::function throws.
  std::function<std::string(const std::string&)> message;        // expected start of that stream
};

// Writes 40 * 40 * 20 = 32000 shorts, 64000 bytes of voxels, enough for the truncating cases to
// cut into the data and leave the header whole. A folder named inside `name` must exist
// beforehand.
std::string goodNifti(const testsupport::TempDir& d, const std::string& name) {
  const std::string file = d / name;
  fixtures::writeWithItk<ShortImage>(codedImage({{40, 40, 20}}), file);
  return file;
}

// A good NIfTI file whose header then announces 32767^3 voxels: terabytes no machine has.
std::string hugeHeaderNifti(const testsupport::TempDir& d, const std::string& name, bool compressed) {
  // The name must not end in .gz: the patch below works on fixed byte positions, which mean
  // nothing in a compressed stream.
  const std::string file = goodNifti(d, name);
  std::string bytes = testsupport::readFile(file);
  const char huge[2] = {'\xff', '\x7f'};  // 32767, little-endian as ITK writes it
  // In a NIfTI-1 header the dimension array starts at byte 40 with two bytes per entry, and entry
  // 0 is the number of axes. The loop therefore patches bytes 42, 44 and 46 and leaves the count
  // at 3, so the file still passes as 3-D.
  for (int axis = 1; axis <= 3; ++axis)
    bytes.replace(40 + 2 * axis, 2, huge, 2);
  testsupport::writeFile(file, bytes);
  if (compressed) {
    // Compression comes after the patch. gzip replaces the file by one with .gz appended, which is
    // why the returned path changes as well.
    EXPECT_EQ(testsupport::sh("gzip -n " + file), 0);
  }
  return compressed ? file + ".gz" : file;
}

// The part of the message that the image layer writes itself. What follows is the text of the
// exception, which differs from case to case and is not compared.
std::string exceptionPrefix(const std::string& path) {
  return "Exception caught while reading the image '" + path + "': ";
}

TEST_F(ImageReadingTest, BadInputGivesNullImageAndMessage) {
  const std::vector<BadInput> cases = {
      {"missing path", [](const auto& d) { return d / "nothing.nii.gz"; }, "err",
       [](const std::string& p) { return "The file name '" + p + "' was't found.\n"; }},
      {"truncated nii.gz",
       [](const auto& d) {
         const std::string file = goodNifti(d, "cut.nii.gz");
         const std::string bytes = testsupport::readFile(file);
         // Half of the compressed bytes are kept, so the gzip stream ends before its data do.
         testsupport::writeFile(file, bytes.substr(0, bytes.size() / 2));
         return file;
       },
       "err", exceptionPrefix},
      {"truncated nii",
       [](const auto& d) {
         const std::string file = goodNifti(d, "cut.nii");
         const std::string bytes = testsupport::readFile(file);
         // Dropping 100 bytes takes away the last 50 shorts; the header still announces all 32000.
         testsupport::writeFile(file, bytes.substr(0, bytes.size() - 100));
         return file;
       },
       "err", exceptionPrefix},
      {"header announcing terabytes, nii", [](const auto& d) { return hugeHeaderNifti(d, "huge.nii", false); }, "err",
       exceptionPrefix},
      {"header announcing terabytes, nii.gz", [](const auto& d) { return hugeHeaderNifti(d, "huge.nii", true); }, "err",
       exceptionPrefix},
      {"text named nii.gz",
       [](const auto& d) {
         testsupport::writeFile(d / "notes.nii.gz", "these are not voxels\n");
         return d / "notes.nii.gz";
       },
       "err", exceptionPrefix},
      {"empty file",
       [](const auto& d) {
         testsupport::writeFile(d / "empty.nii.gz", "");
         return d / "empty.nii.gz";
       },
       "err", exceptionPrefix},
      {"4-D file read as 3-D",
       [](const auto& d) {
         fixtures::writeWithItk<ImageTypeFloat4D>(fourD(), d / "four.nii.gz");
         return d / "four.nii.gz";
       },
       "err", [](const std::string&) { return std::string("Image Dimension mismatch."); }},
      {"folder of non-DICOM files",
       [](const auto& d) {
         // The subfolder has to be made before goodNifti writes into it.
         testsupport::makeDirs(d / "plain");
         goodNifti(d, "plain/a.nii.gz");
         testsupport::writeFile(d / "plain/readme.txt", "nothing here\n");
         return d / "plain";
       },
       "", nullptr},
      {"DICOM file with cut-off pixel data",
       [](const auto& d) {
         fixtures::writeDicomSeries(codedImage({{64, 64, 2}}), d / "series");
         testsupport::makeDirs(d / "cut");
         const std::string bytes = testsupport::readFile(d / "series/slice-0.dcm");
         // The slice goes alone into its own folder, away from the intact series. A slice of 64 *
         // 64 shorts is 8192 bytes uncompressed, so cutting 4000 from the end stays within the
         // pixel data.
         testsupport::writeFile(d / "cut/slice.dcm", bytes.substr(0, bytes.size() - 4000));
         return d / "cut/slice.dcm";
       },
       "out", [](const std::string&) { return std::string("unsupported dicom\n"); }},
  };

  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    // One folder per case, alive until both reads are done, so files left by one case cannot
    // influence another.
    testsupport::TempDir caseDir;
    const std::string path = c.make(caseDir);
    ImageTypeFloat3D::Pointer image;
    const auto got = capture([&] { image = ReadImage<ImageTypeFloat3D>(path); });
    EXPECT_FALSE(image);
    if (c.stream.empty()) {
      EXPECT_EQ(got.out, "");
      // For the silent case, standard output must be empty, but standard error may hold other text
      // as long as no exception was reported there.
      EXPECT_EQ(got.err.find("Exception caught"), std::string::npos) << got.err;
    } else {
      const std::string& text = c.stream == "err" ? got.err : got.out;
      const std::string expected = c.message(path);
      // Compares the beginning only. If the text is shorter than expected, substr returns what
      // there is and the comparison fails without throwing.
      EXPECT_EQ(text.substr(0, expected.size()), expected) << "whole text: " << text;
    }

    // The re-orienting reader fails as cleanly (it refuses folders and DICOM files outright).
    ImageTypeFloat3D::Pointer oriented;
    const auto again = capture([&] { oriented = ReadImageWithOrientFix<ImageTypeFloat3D>(path); });
    EXPECT_FALSE(oriented);
    // The wording may differ from ReadImage here, so it is enough that some reason was printed.
    // Even the folder case, silent above, must say something.
    EXPECT_NE(again.err, "");
  }
}

}  // namespace
