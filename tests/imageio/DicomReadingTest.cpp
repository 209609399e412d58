// DICOM recognition and series reading, on series written by the test with ITK's GDCM series writer.

#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "DicomReading.h"
#include "ImageFixtures.h"
#include "ImageReading.h"
#include "ShellQuote.h"
#include "TestSupport.h"

using fixtures::capture;

namespace {

using ShortImage = itk::Image<short, 3>;
using ByteImage = itk::Image<unsigned char, 3>;

// Each test gets a new fixture object, hence its own temporary folder and a freshly written
// series. `stored` keeps the voxels in memory as the reference for what the readers return.
class DicomReadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ShortImage::SizeType size = {{5, 4, 3}};
    // The formula gives each voxel its own value and covers both signs: index (0,0,0) holds -900
    // and the last one, (4,3,2), holds 234 * 7 - 900 = 738.
    stored = fixtures::makeImage<ShortImage>(
        size, [](const ShortImage::IndexType& i) { return static_cast<short>(fixtures::indexCode(i) * 7 - 900); });
    const double spacing[3] = {0.75, 0.75, 2.0};
    const double origin[3] = {-20, 15, 40};
    stored->SetSpacing(spacing);
    stored->SetOrigin(origin);
    folder = dir / "dicom";
    fixtures::writeDicomSeries(stored, folder);
  }

  testsupport::TempDir dir;
  ShortImage::Pointer stored;
  std::string folder;
};

TEST_F(DicomReadingTest, SignedSeriesReadsBackExactlyAsFolderAndAsFile) {
  ImageTypeFloat3D::Pointer fromFolder;
  auto c = capture([&] { fromFolder = ReadImage<ImageTypeFloat3D>(folder); });
  ASSERT_TRUE(fromFolder) << c.out << c.err;
  EXPECT_TRUE(fixtures::sameVoxels(stored.GetPointer(), fromFolder.GetPointer()));
  // Geometry is compared with a tolerance because DICOM stores positions and spacings as decimal
  // text.
  EXPECT_NEAR(fromFolder->GetSpacing()[2], 2.0, 1e-4);
  EXPECT_NEAR(fromFolder->GetOrigin()[0], -20.0, 1e-4);
  EXPECT_NEAR(fromFolder->GetOrigin()[2], 40.0, 1e-4);

  // Naming one slice must return the whole series: `slice-1.dcm` is the middle of three, yet
  // sameVoxels also compares sizes, so a single-slice result would fail.
  auto fromFile = ReadImage<ImageTypeFloat3D>(folder + "/slice-1.dcm");
  ASSERT_TRUE(fromFile);
  EXPECT_TRUE(fixtures::sameVoxels(stored.GetPointer(), fromFile.GetPointer()));
}

// ITK's series reader stacks single-slice files on the first axis of size one (here the third), so the 4-D
// image holds the series' voxels in the same buffer order.
TEST_F(DicomReadingTest, TimeSeriesHoldsEverySlice) {
  auto series = ReadImage<ImageTypeFloat4D>(folder);
  ASSERT_TRUE(series);
  const size_t count = series->GetLargestPossibleRegion().GetNumberOfPixels();
  ASSERT_EQ(count, stored->GetLargestPossibleRegion().GetNumberOfPixels());
  for (size_t n = 0; n < count; ++n) {
    ASSERT_EQ(series->GetBufferPointer()[n], stored->GetBufferPointer()[n]) << n;
  }
}

// The first voxel is -900. Widened to int and then converted to a 32-bit unsigned value it becomes
// 4294966396, so the reader wraps and does not clamp to 0.
TEST_F(DicomReadingTest, NegativeValuesWrapWhenReadAsUnsigned) {
  auto labels = ReadImage<ImageTypeUInt3D>(folder);
  ASSERT_TRUE(labels);
  const ShortImage::IndexType first = {{0, 0, 0}};
  EXPECT_EQ(labels->GetPixel(first), static_cast<unsigned int>(static_cast<int>(stored->GetPixel(first))));
}

TEST_F(DicomReadingTest, RecordHoldsImageOnlyOnSuccess) {
  DicomReadRecord<ImageTypeFloat3D> good;
  good.folderPath = folder;
  EXPECT_TRUE(ReadDicomImage(good));
  EXPECT_TRUE(good.outputImage);

  DicomReadRecord<ImageTypeFloat3D> empty;
  empty.folderPath = dir / "nothing-here";
  // The folder is created but left empty, so the failure comes from finding no series and not from
  // a missing path.
  testsupport::makeDirs(empty.folderPath);
  EXPECT_FALSE(ReadDicomImage(empty));
  EXPECT_FALSE(empty.outputImage);
}

// Every scalar type the image layer holds is read with its values, 8-bit included.
TEST_F(DicomReadingTest, EightBitSeriesReadsWithItsValues) {
  ByteImage::SizeType size = {{4, 4, 2}};
  auto bytes = fixtures::makeImage<ByteImage>(
      size, [](const auto& i) { return static_cast<unsigned char>(i[0] + 4 * i[1] + 16 * i[2] + 200); });
  fixtures::writeDicomSeries(bytes, dir / "bytes");

  ImageTypeFloat3D::Pointer image;
  auto c = capture([&] { image = ReadImage<ImageTypeFloat3D>(dir / "bytes"); });
  ASSERT_TRUE(image) << c.out << c.err;
  EXPECT_TRUE(fixtures::sameVoxels(bytes.GetPointer(), image.GetPointer()));
}

TEST_F(DicomReadingTest, RecognisesDicomFilesOnly) {
  EXPECT_TRUE(IsDicomFile(folder + "/slice-0.dcm"));
  // The same bytes under an Analyze name are never DICOM; an upper-case form is left to GDCM.
  const std::string bytes = testsupport::readFile(folder + "/slice-0.dcm");
  // All three files hold identical, valid DICOM bytes, so any difference in the answers comes from
  // the name alone.
  testsupport::writeFile(dir / "scan.img", bytes);
  testsupport::writeFile(dir / "scan.hdr", bytes);
  testsupport::writeFile(dir / "scan.IMG", bytes);
  EXPECT_FALSE(IsDicomFile(dir / "scan.img"));
  EXPECT_FALSE(IsDicomFile(dir / "scan.hdr"));
  EXPECT_TRUE(IsDicomFile(dir / "scan.IMG"));

  // The reverse case: a .dcm name does not make plain text DICOM, so the content counts too.
  testsupport::writeFile(dir / "text.dcm", "plain text\n");
  EXPECT_FALSE(IsDicomFile(dir / "text.dcm"));
  // A missing path or a folder is answered, not fatal.
  EXPECT_FALSE(IsDicomFile(dir / "missing.dcm"));
  EXPECT_FALSE(IsDicomFile(folder));
}

// Both readers get the same folder. The series reader stacks its three slices, while the file
// reader returns one slice, seen as size 1 on the third axis.
TEST_F(DicomReadingTest, TypedReadersReportTheirOutcome) {
  // Starting from false means the first success has to be set by the call itself.
  bool ok = false;
  auto whole = ReadDicomSeries<short, 3>(folder, ok);
  EXPECT_TRUE(ok);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->GetLargestPossibleRegion().GetSize()[2], 3u);

  auto one = ReadDicomFile<short, 3>(folder, ok);
  EXPECT_TRUE(ok);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->GetLargestPossibleRegion().GetSize()[2], 1u);

  testsupport::makeDirs(dir / "void");
  // `ok` is still true from the call before, so this check also proves that a failing read resets
  // it.
  auto none = ReadDicomFile<short, 3>(dir / "void", ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(none);
}

// The viewer runs in the user's locale; where the decimal mark is a comma, slice positions such as 40.5
// must still read as 40.5, or the series looks uneven and is refused (or lands elsewhere).
TEST_F(DicomReadingTest, ASeriesReadsTheSameUnderADecimalCommaLocale) {
  ShortImage::SizeType size = {{5, 4, 4}};
  auto fractional = fixtures::makeImage<ShortImage>(
      size, [](const ShortImage::IndexType& i) { return static_cast<short>(fixtures::indexCode(i)); });
  const double spacing[3] = {0.75, 0.75, 2.5};
  const double origin[3] = {-20.5, 15.25, 40.5};
  fractional->SetSpacing(spacing);
  fractional->SetOrigin(origin);
  const std::string series = dir / "fractional";
  fixtures::writeDicomSeries(fractional, series);

  // A German locale compiled into the test's folder, so no system locale needs to be installed.
  const std::string locales = dir / "locales";
  testsupport::makeDirs(locales);
  const std::string make =
      "localedef -i de_DE -f UTF-8 " + norvid::shellQuote(locales + "/de_DE.UTF-8") + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0)
    GTEST_SKIP() << "localedef could not build de_DE.UTF-8 (Debian package locales)";
  setenv("LOCPATH", locales.c_str(), 1);
  // This thread's locale only (the GUI's is the whole program's): the same parsing, and nothing of the
  // program's locale names is left behind for the leak checker.
  const locale_t comma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
  unsetenv("LOCPATH");
  ASSERT_NE(comma, static_cast<locale_t>(nullptr));
  const locale_t previous = uselocale(comma);
  ImageTypeFloat3D::Pointer read;
  auto c = capture([&] { read = ReadImage<ImageTypeFloat3D>(series); });
  uselocale(previous);
  freelocale(comma);

  ASSERT_TRUE(read) << c.out << c.err;
  EXPECT_TRUE(fixtures::sameVoxels(fractional.GetPointer(), read.GetPointer()));
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(read->GetSpacing()[axis], spacing[axis], 1e-4) << axis;
    EXPECT_NEAR(read->GetOrigin()[axis], origin[axis], 1e-4) << axis;
  }
}

}  // namespace
