// Files written by other tools read through the image layer: nibabel's and pydicom's own test files, and
// files written by those libraries the way other programs write them (byte order, scaling, geometry).
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DicomReading.h"
#include "DisplayGrid.h"
#include "DisplayOrientation.h"
#include "GetImageReader.h"
#include "ImageFixtures.h"
#include "ImageReading.h"
#include "LoadOrientation.h"
#include "OtherToolFiles.h"
#include "TestSupport.h"

using fixtures::capture;

namespace {

// Every voxel of `image` against the values nibabel reads from the same file (written by nibabel as a
// little-endian float copy), within float rounding.
template <class TImage>
::testing::AssertionResult holdsNibabelValues(const TImage* image, const std::string& valuesFile) {
  auto expected = fixtures::readWithItk<TImage>(valuesFile);
  const auto size = image->GetLargestPossibleRegion().GetSize();
  const auto want = expected->GetLargestPossibleRegion().GetSize();
  for (unsigned d = 0; d < TImage::ImageDimension; ++d) {
    if (size[d] != want[d]) {
      return ::testing::AssertionFailure() << "size " << size << " instead of " << want;
    }
  }
  const float* got = image->GetBufferPointer();
  const float* ref = expected->GetBufferPointer();
  const size_t count = image->GetLargestPossibleRegion().GetNumberOfPixels();
  for (size_t i = 0; i < count; ++i) {
    if (std::fabs(got[i] - ref[i]) > 1e-5f * std::max(1.0f, std::fabs(ref[i]))) {
      return ::testing::AssertionFailure() << "voxel " << i << ": " << got[i] << " instead of " << ref[i];
    }
  }
  return ::testing::AssertionSuccess();
}

class OtherToolFilesTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
};

}  // namespace

// Scaled int16 (stored * slope + inter), big-endian and 4-D files: each reads with the values nibabel
// gives for it, wherever it lies (anatomical.nii lies beside two DICOM files).
TEST_F(OtherToolFilesTest, NiftiFilesReadWithTheValuesNibabelReads) {
  ASSERT_TRUE(othertools::write({"scaled", dir / "spm.nii", "0.0123", "0"}));
  ASSERT_TRUE(othertools::write({"scaled", dir / "offset.nii.gz", "0.25", "-100"}));
  testsupport::makeDirs(dir / "alone");
  ASSERT_TRUE(othertools::copyFile(othertools::nibabelFile("anatomical.nii"), dir / "alone/anatomical.nii"));
  ASSERT_TRUE(othertools::write({"endian", othertools::nibabelFile("anatomical.nii"), dir / "big2.nii", ">", "1"}));

  struct Case {
    std::string file;
    unsigned dimensions;
  };
  const std::vector<Case> cases = {
      {dir / "spm.nii", 3},
      {dir / "offset.nii.gz", 3},
      {othertools::nibabelFile("anatomical.nii"), 3},
      {dir / "alone/anatomical.nii", 3},
      {dir / "big2.nii", 3},
      {othertools::nibabelFile("reoriented_anat_moved.nii"), 3},
      {othertools::nibabelFile("standard.nii.gz"), 3},
      {othertools::nibabelFile("functional.nii"), 4},
      {othertools::nibabelFile("example4d.nii.gz"), 4},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string values = dir / ("values" + std::to_string(n++) + ".nii");
    ASSERT_TRUE(othertools::write({"values", c.file, values}));
    if (c.dimensions == 3) {
      ImageTypeFloat3D::Pointer image;
      const auto got = capture([&] { image = ReadImage<ImageTypeFloat3D>(c.file); });
      ASSERT_TRUE(image) << got.err << got.out;
      EXPECT_EQ(got.err, "");
      EXPECT_TRUE(holdsNibabelValues(image.GetPointer(), values));
      EXPECT_TRUE(ReadImageWithOrientFix<ImageTypeFloat3D>(c.file));
    } else {
      ImageTypeFloat4D::Pointer image;
      const auto got = capture([&] { image = ReadImage<ImageTypeFloat4D>(c.file); });
      ASSERT_TRUE(image) << got.err << got.out;
      EXPECT_EQ(got.err, "");
      EXPECT_TRUE(holdsNibabelValues(image.GetPointer(), values));
    }
  }
}

// A NIfTI header, NIfTI-1 or NIfTI-2 in either byte order, is never DICOM; pydicom's DICOM files still are.
TEST_F(OtherToolFilesTest, NiftiHeadersAreNeverTakenForDicom) {
  const std::string source = othertools::nibabelFile("anatomical.nii");
  std::vector<std::string> nifti = {source, othertools::nibabelFile("reoriented_anat_moved.nii"),
                                    othertools::nibabelFile("functional.nii")};
  for (const char* order : {"<", ">"}) {
    for (const char* version : {"1", "2"}) {
      const std::string file = dir / (std::string("v") + version + (order[0] == '<' ? "le" : "be") + ".nii");
      ASSERT_TRUE(othertools::write({"endian", source, file, order, version}));
      nifti.push_back(file);
    }
  }
  for (const std::string& file : nifti)
    EXPECT_FALSE(IsDicomFile(file)) << file;
  for (const char* name : {"MR_small.dcm", "MR_small_bigendian.dcm", "CT_small.dcm", "rtdose.dcm"})
    EXPECT_TRUE(IsDicomFile(othertools::pydicomFile(name))) << name;
  EXPECT_TRUE(IsDicomFile(othertools::nibabelFile("0.dcm")));
}

// A geometry that is not finite is refused like any unreadable file: null image, the file and the reason
// on standard error, never an abort. A NaN in a form whose code says it is unused changes nothing.
TEST_F(OtherToolFilesTest, NonFiniteGeometryIsRefusedNamingTheFileAndTheReason) {
  const std::string base = dir / "base.nii";
  ASSERT_TRUE(othertools::write({"scaled", base, "1", "0"}));
  struct Case {
    std::string name;
    std::vector<std::string> fields;
    std::string reason;  // empty: the file reads
  };
  const std::vector<Case> cases = {
      {"nan-sform.nii.gz", {"srow_x=nan,0,0,0", "sform_code=2"}, "its sform"},
      {"inf-sform.nii", {"srow_z=0,0,inf,0", "sform_code=1"}, "its sform"},
      {"nan-qform.nii.gz", {"quatern_b=nan", "qform_code=1"}, "its qform"},
      {"inf-qoffset.nii", {"qoffset_y=-inf", "qform_code=1", "sform_code=0"}, "its qform"},
      {"nan-pixdim.nii", {"pixdim=1,nan,1.5,2,1,1,1,1"}, "its voxel spacing"},
      {"unused-sform.nii", {"srow_x=nan,0,0,0", "sform_code=0", "qform_code=1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir / c.name;
    std::vector<std::string> arguments{"patch", base, file};
    arguments.insert(arguments.end(), c.fields.begin(), c.fields.end());
    ASSERT_TRUE(othertools::write(arguments));

    ImageTypeFloat3D::Pointer image;
    ImageTypeUInt3D::Pointer labels;
    ImageTypeFloat3D::Pointer oriented;
    const auto got = capture([&] {
      image = ReadImage<ImageTypeFloat3D>(file);
      labels = ReadImage<ImageTypeUInt3D>(file);
      oriented = ReadImageWithOrientFix<ImageTypeFloat3D>(file);
    });
    if (c.reason.empty()) {
      EXPECT_TRUE(image && labels && oriented) << got.err;
      continue;
    }
    EXPECT_FALSE(image);
    EXPECT_FALSE(labels);
    EXPECT_FALSE(oriented);
    EXPECT_NE(got.err.find("Exception caught while reading the image '" + file + "'"), std::string::npos) << got.err;
    EXPECT_NE(got.err.find(c.reason + " "), std::string::npos) << got.err;
    EXPECT_NE(got.err.find("not a finite number"), std::string::npos) << got.err;
  }
}

// Scanner folders: each file opens its own series, rescaled values are real (a dose grid's are stored value
// times its Dose Grid Scaling), every stored type the image layer holds is read, a series whose slices lie
// on no one grid (a gap, a tilt) is refused naming where, and a broken file is refused with its reason
// (never an abort) while the good series beside it still open.
TEST_F(OtherToolFilesTest, DicomSeriesReadAsTheirFilesSayOrAreRefusedWithTheReason) {
  ASSERT_TRUE(othertools::write({"series", dir / "two", "4", "16", "12", "0.8", "1.2"}));
  ASSERT_TRUE(othertools::write({"series", dir / "two", "6", "20", "24", "0.7", "2", "prefix=IMB", "offset=5000"}));
  ASSERT_TRUE(othertools::write({"series", dir / "ct", "5", "16", "16", "0.7", "3", "slope=0.5,-1024"}));
  ASSERT_TRUE(othertools::write({"series", dir / "old", "4", "16", "16", "0.7", "2", "nometa=1"}));
  ASSERT_TRUE(othertools::write({"series", dir / "gap", "6", "16", "16", "0.7", "2", "skip=3"}));
  ASSERT_TRUE(othertools::write({"series", dir / "tilt", "6", "16", "16", "0.7", "2", "tilt=15"}));
  // pydicom's deliberately broken files and its deflated one, each alone and all beside a good series.
  const std::vector<std::string> odd = {
      "rtdose.dcm",       "rtdose_1frame.dcm",    "rtdose_expb_1frame.dcm", "rtdose_rle_1frame.dcm",
      "MR_truncated.dcm", "rtplan_truncated.dcm", "image_dfl.dcm",          "dicomdirtests/DICOMDIR-nooffset"};
  ASSERT_TRUE(othertools::write({"series", dir / "mixed", "4", "16", "12", "0.8", "1.2"}));
  for (const std::string& name : odd) {
    const std::string base = std::filesystem::path(name).filename();
    testsupport::makeDirs(dir / (base + ".d"));
    ASSERT_TRUE(othertools::copyFile(othertools::pydicomFile(name), dir / (base + ".d/" + base)));
    ASSERT_TRUE(othertools::copyFile(othertools::pydicomFile(name), dir / ("mixed/" + base)));
  }
  const std::string alone = dir / "";
  // Pixel descriptions GDCM's image reader asserts on, written by pydicom.
  const std::vector<std::vector<std::string>> patched = {
      {"CT_small.dcm", "samples.dcm", "SamplesPerPixel=2"},
      {"CT_small.dcm", "palette.dcm", "PhotometricInterpretation=PALETTE COLOR"},
      {"MR_small_implicit.dcm", "bits24.dcm", "BitsAllocated=24"},
      {"rtdose.dcm", "onebit.dcm", "BitsStored=1"},
      {"rtdose.dcm", "offsets.dcm", "GridFrameOffsetVector=0"},
  };
  for (const auto& p : patched) {
    testsupport::makeDirs(dir / (p[1] + ".d"));
    ASSERT_TRUE(othertools::write({"dicom-patch", othertools::pydicomFile(p[0]), dir / (p[1] + ".d/" + p[1]), p[2]}));
  }

  struct Case {
    std::string path;
    itk::Size<3> size;  // {0,0,0}: refused
    itk::Index<3> voxel;
    float value;         // NaN: every voxel against the values pydicom reads
    std::string reason;  // a part of the reason of a refusal
  };
  const float pydicom = std::nanf("");
  const std::vector<Case> cases = {
      {dir / "two/IM0002", {{12, 16, 4}}, {{3, 2, 1}}, 123, ""},
      {dir / "two/IMB0005", {{24, 20, 6}}, {{3, 2, 1}}, 5123, ""},
      {dir / "ct/IM0004", {{16, 16, 5}}, {{1, 0, 0}}, -1023.5f, ""},
      {dir / "old/IM0001", {{16, 16, 4}}, {{2, 1, 3}}, 312, ""},
      {alone + "rtdose.dcm.d/rtdose.dcm", {{10, 10, 15}}, {}, pydicom, ""},
      {alone + "image_dfl.dcm.d/image_dfl.dcm", {{512, 512, 1}}, {}, pydicom, ""},
      {othertools::pydicomFile("CT_small.dcm"), {{128, 128, 1}}, {}, pydicom, ""},  // in pydicom's own folder
      {dir / "mixed/IM0003", {{12, 16, 4}}, {{3, 2, 1}}, 123, ""},
      {dir / "mixed", {{12, 16, 4}}, {{3, 2, 1}}, 123, ""},
      {dir / "mixed/image_dfl.dcm", {{512, 512, 1}}, {}, pydicom, ""},
      {dir / "gap/IM0002",
       {{0, 0, 0}},
       {},
       0,
       "a slice is missing between 'IM0003' (at 10.6 mm) and 'IM0005' (at 14.6 mm): 4 mm apart where the others "
       "are 2 mm"},
      {dir / "tilt/IM0006", {{0, 0, 0}}, {}, 0, "its slices are tilted by 15 degrees against their planes"},
      {alone + "rtdose_1frame.dcm.d/rtdose_1frame.dcm", {{0, 0, 0}}, {}, 0, "without its number of frames"},
      {alone + "rtdose_expb_1frame.dcm.d/rtdose_expb_1frame.dcm", {}, {}, 0, "without its number of frames"},
      {alone + "rtdose_rle_1frame.dcm.d/rtdose_rle_1frame.dcm", {}, {}, 0, "without its number of frames"},
      {alone + "MR_truncated.dcm.d/MR_truncated.dcm", {}, {}, 0, "pixel data is cut off: 8130 of 8192 bytes present"},
      {alone + "rtplan_truncated.dcm.d/rtplan_truncated.dcm", {}, {}, 0, "runs past the end of the file"},
      {alone + "DICOMDIR-nooffset.d/DICOMDIR-nooffset", {}, {}, 0, "an item of sequence (0004,1220) runs past its end"},
      {dir / "mixed/rtdose_1frame.dcm", {}, {}, 0, "without its number of frames"},
      {alone + "samples.dcm.d/samples.dcm", {}, {}, 0, "its pixel description is broken: 2 samples per pixel"},
      {alone + "palette.dcm.d/palette.dcm", {}, {}, 0, "it is a palette colour image without its palette"},
      {alone + "bits24.dcm.d/bits24.dcm", {}, {}, 0, "its pixel description is broken: 24 bits allocated per value"},
      {alone + "onebit.dcm.d/onebit.dcm",
       {},
       {},
       0,
       "its pixel description is broken: 1 bits stored of 32 allocated, high bit 31"},
      {alone + "offsets.dcm.d/offsets.dcm", {}, {}, 0, "it is an RT dose grid of 15 frames with 1 frame offsets"},
      {dir / "mixed/DICOMDIR-nooffset", {}, {}, 0, "runs past its end"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ImageTypeFloat3D::Pointer image;
    std::string whyNot;
    const auto got = capture([&] { image = ReadImage<ImageTypeFloat3D>(c.path, "", ",", &whyNot); });
    if (c.size[0] == 0) {
      EXPECT_FALSE(image);
      EXPECT_NE(whyNot.find(c.reason), std::string::npos) << whyNot;
      EXPECT_NE(whyNot.find(c.path), std::string::npos) << whyNot;
      continue;
    }
    ASSERT_TRUE(image) << whyNot << got.out << got.err;
    EXPECT_EQ(image->GetLargestPossibleRegion().GetSize(), c.size);
    if (std::isnan(c.value)) {
      const std::string values = dir / ("dicom-values" + std::to_string(n++) + ".nii");
      ASSERT_TRUE(othertools::write({"dicom-values", c.path, values}));
      EXPECT_TRUE(holdsNibabelValues(image.GetPointer(), values));
    } else {
      EXPECT_FLOAT_EQ(image->GetPixel(c.voxel), c.value);
    }
  }
  // A folder alone stands for its first series, as before.
  EXPECT_TRUE(ReadImage<ImageTypeFloat3D>(dir / "ct"));
}

// One volume of an oblique 4-D file lies where nibabel's 3-D copy of that volume lies: the volume keeps
// the series' spatial direction (an identity direction would move it), and both show alike.
TEST_F(OtherToolFilesTest, AVolumeOfAnObliqueSeriesLiesWhereItsThreeDimensionalCopyLies) {
  ASSERT_TRUE(othertools::write({"oblique4d", dir / "oblique.nii.gz"}));
  ASSERT_TRUE(othertools::write({"volume", dir / "oblique.nii.gz", dir / "volume2.nii.gz", "2"}));
  ImageTypeFloat4D::Pointer series = ReadImage<ImageTypeFloat4D>(dir / "oblique.nii.gz");
  ImageTypeFloat3D::Pointer copy = ReadImage<ImageTypeFloat3D>(dir / "volume2.nii.gz");
  ASSERT_TRUE(series && copy);
  ImageTypeFloat3D::Pointer volume = ExtractVolume(series, 2);
  EXPECT_EQ(volume->GetLargestPossibleRegion().GetSize(), copy->GetLargestPossibleRegion().GetSize());
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_NEAR(volume->GetOrigin()[i], copy->GetOrigin()[i], 1e-4) << i;
    for (unsigned j = 0; j < 3; ++j)
      EXPECT_NEAR(volume->GetDirection()[i][j], copy->GetDirection()[i][j], 1e-5) << i << "," << j;
  }
  EXPECT_TRUE(fixtures::sameVoxels(copy.GetPointer(), volume.GetPointer()));
  // Shown: every volume of the series on the grid its copy is shown on, voxel for voxel (the copy is shown
  // in place, so its grid is taken first).
  EXPECT_TRUE(SameDisplayGrid(DisplayGridOf(series.GetPointer()), DisplayGridOf(copy.GetPointer())));
  ImageTypeFloat4D::Pointer shownSeries = orientSeriesForDisplay(series);
  ImageTypeFloat3D::Pointer shownCopy = orientForDisplay(copy);
  EXPECT_TRUE(fixtures::sameVoxels(shownCopy.GetPointer(), ExtractVolume(shownSeries, 2).GetPointer()));
}
