// The one header read of a file: what it is, its DICOM series, its grid as shown and why it cannot be
// read, and its voxels read ahead or on demand, for files as other tools write them.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DisplayGrid.h"
#include "ImageFixtures.h"
#include "ImageProbe.h"
#include "ImageReadAhead.h"
#include "ImageReading.h"
#include "OtherToolFiles.h"
#include "TestSupport.h"

using fixtures::capture;

namespace {

class ImageProbeTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
};

TEST_F(ImageProbeTest, EachKindOfFileIsProbedOnceWithItsGridOrItsReason) {
  ASSERT_TRUE(othertools::write({"scaled", dir / "t1.nii.gz", "0.5", "0"}));
  ASSERT_TRUE(othertools::write({"reorient", dir / "t1.nii.gz", dir / "pir.nii", "PIR"}));
  ASSERT_TRUE(othertools::write({"series", dir / "two", "4", "16", "12", "0.8", "1.2"}));
  ASSERT_TRUE(othertools::write({"series", dir / "two", "6", "20", "24", "0.7", "2", "prefix=IMB"}));
  ASSERT_TRUE(othertools::write({"series", dir / "gap", "6", "16", "16", "0.7", "2", "skip=3"}));
  ASSERT_TRUE(othertools::copyFile(dir / "t1.nii.gz", dir / "packed.nii"));
  // A good series beside files GDCM ends the program on when it is handed them.
  ASSERT_TRUE(othertools::write({"series", dir / "mixed", "4", "16", "12", "0.8", "1.2"}));
  for (const char* name : {"rtdose_1frame.dcm", "image_dfl.dcm", "dicomdirtests/DICOMDIR-nooffset"}) {
    ASSERT_TRUE(othertools::copyFile(othertools::pydicomFile(name),
                                     dir / ("mixed/" + std::filesystem::path(name).filename().string())));
  }
  testsupport::writeFile(dir / "notes.txt", "notes\n");

  using Kind = ImageProbe::Kind;
  struct Case {
    std::string path;
    Kind kind;
    size_t dicomFiles;
    itk::Size<3> shown;  // {0,0,0}: no grid, `reason` says why
    std::string reason;
  };
  const std::vector<Case> cases = {
      {dir / "t1.nii.gz", Kind::Nifti, 0, {{6, 7, 5}}, ""},
      {dir / "pir.nii", Kind::Nifti, 0, {{6, 7, 5}}, ""},  // shown in RAI whatever the stored order
      {othertools::nibabelFile("functional.nii"), Kind::Nifti, 0, {{17, 21, 3}}, ""},  // 4-D: its spatial grid
      {dir / "two/IMB0003", Kind::DicomSeries, 6, {{24, 20, 6}}, ""},
      {dir / "two/IM0002", Kind::DicomSeries, 4, {{12, 16, 4}}, ""},
      {dir / "two", Kind::Folder, 4, {{12, 16, 4}}, ""},
      {dir / "gap/IM0001", Kind::DicomSeries, 5, {}, "a slice is missing between 'IM0003'"},
      {dir / "mixed/IM0004", Kind::DicomSeries, 4, {{12, 16, 4}}, ""},
      {dir / "mixed", Kind::Folder, 4, {{12, 16, 4}}, ""},
      {dir / "mixed/image_dfl.dcm", Kind::DicomSeries, 1, {{512, 512, 1}}, ""},
      {dir / "mixed/rtdose_1frame.dcm", Kind::DicomSeries, 1, {}, "RT dose grid without its number of frames"},
      {dir / "mixed/DICOMDIR-nooffset", Kind::DicomSeries, 1, {}, "its DICOM structure is broken"},
      {dir / "packed.nii", Kind::Nifti, 0, {}, "gzip-compressed data under a name without .gz"},
      {dir / "notes.txt", Kind::Other, 0, {}, "Could not read the input image information"},
      {dir / "missing.nii", Kind::Missing, 0, {}, "the file was not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::shared_ptr<ImageProbe> probe;
    capture([&] { probe = ImageProbe::of(c.path); });
    EXPECT_EQ(probe->kind(), c.kind);
    EXPECT_EQ(probe->dicomFiles().size(), c.dicomFiles);
    if (c.shown[0] == 0) {
      EXPECT_FALSE(probe->grid());
      EXPECT_NE(probe->whyNot().find(c.reason), std::string::npos) << probe->whyNot();
      continue;
    }
    ASSERT_TRUE(probe->grid()) << probe->whyNot();
    EXPECT_EQ(probe->grid()->GetLargestPossibleRegion().GetSize(), c.shown);
    // The grid is the one the read image is shown on.
    if (probe->dimensions() == 3) {
      std::string whyNot;
      ImageTypeFloat3D::Pointer image;
      capture([&] { image = probe->readVolume(whyNot); });
      ASSERT_TRUE(image) << whyNot;
      EXPECT_TRUE(SameDisplayGrid(probe->grid(), DisplayGridOf(image.GetPointer())));
    }
  }
}

// A read started ahead gives the same voxels as a read on demand, and a probe dropped while reading
// waits for its reader.
TEST_F(ImageProbeTest, AReadAheadGivesTheVoxelsOfAReadOnDemand) {
  ASSERT_TRUE(othertools::write({"scaled", dir / "t1.nii.gz", "0.25", "-3"}));
  std::shared_ptr<ImageProbe> ahead = ImageProbe::of(dir / "t1.nii.gz");
  std::shared_ptr<ImageProbe> now = ImageProbe::of(dir / "t1.nii.gz");
  ahead->startReading();
  std::string whyNot;
  ImageTypeFloat3D::Pointer a = ahead->readVolume(whyNot);
  ImageTypeFloat3D::Pointer b = now->readVolume(whyNot);
  ASSERT_TRUE(a && b) << whyNot;
  EXPECT_TRUE(fixtures::sameVoxels(a.GetPointer(), b.GetPointer()));
  ImageProbe::of(dir / "t1.nii.gz")->startReading();
}

// At start-up, only single-file NIfTI files stored as named (compressed or plain) are probed and read ahead,
// each once however often it is named; their probes give what a probe made by the load gives. Every other
// file is left to the load.
TEST_F(ImageProbeTest, TheImagesReadAheadAreTheSingleFileNiftiFilesAndGiveWhatAProbeGives) {
  ASSERT_TRUE(othertools::write({"scaled", dir / "t1.nii.gz", "0.25", "-3"}));
  ASSERT_TRUE(othertools::write({"reorient", dir / "t1.nii.gz", dir / "pir.nii.gz", "PIR"}));
  ASSERT_TRUE(othertools::write({"reorient", dir / "t1.nii.gz", dir / "plain.nii", "RAS"}));
  ASSERT_TRUE(othertools::write({"patch", dir / "t1.nii.gz", dir / "negative.nii.gz", "pixdim=1,-1.5,1.5,2,1,1,1,1"}));
  ASSERT_TRUE(othertools::write({"series", dir / "series", "4", "16", "12", "0.8", "1.2"}));
  ASSERT_TRUE(othertools::copyFile(dir / "series/IM0001", dir / "dicom.nii.gz"));
  ASSERT_TRUE(othertools::copyFile(dir / "t1.nii.gz", dir / "Upper.NII.GZ"));
  testsupport::writeFile(dir / "junk.nii.gz", std::string(600, 'j'));
  std::filesystem::create_directory(dir / "folder.nii.gz");
  ASSERT_TRUE(othertools::copyFile(dir / "t1.nii.gz", dir / "packed.nii"));
  ASSERT_TRUE(othertools::write({"patch", dir / "plain.nii", dir / "negative.nii", "pixdim=1,-1.5,1.5,2,1,1,1,1"}));

  const std::vector<std::string> readAhead = {dir / "t1.nii.gz", dir / "pir.nii.gz", dir / "plain.nii"};
  const std::vector<std::string> leftToTheLoad = {
      dir / "packed.nii",    dir / "negative.nii.gz", dir / "dicom.nii.gz", dir / "Upper.NII.GZ", dir / "junk.nii.gz",
      dir / "folder.nii.gz", dir / "missing.nii.gz",  dir / "series",       dir / "negative.nii"};
  std::vector<std::string> named = leftToTheLoad;
  named.insert(named.begin() + 2, readAhead.begin(), readAhead.end());
  named.push_back(dir / "t1.nii.gz");
  ImageReadAhead ahead(named);
  for (const std::string& path : leftToTheLoad)
    EXPECT_FALSE(ahead.take(path)) << path;
  for (const std::string& path : readAhead) {
    SCOPED_TRACE(path);
    std::shared_ptr<ImageProbe> probe = ahead.take(path);
    ASSERT_TRUE(probe);
    EXPECT_FALSE(ahead.take(path));  // handed over once
    std::shared_ptr<ImageProbe> onDemand;
    capture([&] { onDemand = ImageProbe::of(path); });
    EXPECT_EQ(probe->path(), path);
    EXPECT_EQ(probe->kind(), ImageProbe::Kind::Nifti);
    ASSERT_TRUE(probe->grid());
    EXPECT_TRUE(SameDisplayGrid(probe->grid(), onDemand->grid()));
    std::string whyNot;
    ImageTypeFloat3D::Pointer read = probe->readVolume(whyNot);
    ImageTypeFloat3D::Pointer now = onDemand->readVolume(whyNot);
    ASSERT_TRUE(read && now) << whyNot;
    EXPECT_TRUE(fixtures::sameVoxels(read.GetPointer(), now.GetPointer()));
    EXPECT_EQ(read->GetDirection(), now->GetDirection());
    EXPECT_EQ(read->GetOrigin(), now->GetOrigin());
  }
}

// A file that cannot be read is read ahead like any other and gives the reason a read of the load gives;
// what was not taken is dropped, with its read ended.
TEST_F(ImageProbeTest, AFileReadAheadThatCannotBeReadGivesItsReasonAndUntakenProbesAreDropped) {
  ASSERT_TRUE(othertools::write({"scaled", dir / "t1.nii.gz", "0.5", "0"}));
  ASSERT_TRUE(othertools::copyFile(dir / "t1.nii.gz", dir / "cut.nii.gz"));
  std::filesystem::resize_file(dir / "cut.nii.gz", std::filesystem::file_size(dir / "cut.nii.gz") / 2);
  ASSERT_TRUE(othertools::write({"scaled", dir / "cut.nii", "0.5", "0"}));
  std::filesystem::resize_file(dir / "cut.nii", std::filesystem::file_size(dir / "cut.nii") - 100);
  ImageReadAhead ahead({dir / "cut.nii.gz", dir / "cut.nii", dir / "t1.nii.gz"});
  for (const std::string& path : {dir / "cut.nii.gz", dir / "cut.nii"}) {
    SCOPED_TRACE(path);
    std::shared_ptr<ImageProbe> cut = ahead.take(path);
    ASSERT_TRUE(cut);
    std::string whyNot, whyNotOnDemand;
    ImageTypeFloat3D::Pointer read, now;
    capture([&] {
      read = cut->readVolume(whyNot);
      now = ImageProbe::of(path)->readVolume(whyNotOnDemand);
    });
    EXPECT_FALSE(read);
    EXPECT_FALSE(now);
    EXPECT_FALSE(whyNot.empty());
    EXPECT_EQ(whyNot, whyNotOnDemand);
  }
  ahead.release();
  EXPECT_FALSE(ahead.take(dir / "t1.nii.gz"));
}

// The probe's reader, which read the header, reads the voxels too: they and the geometry are those of a read
// of the path alone, for scaled, negative-spacing (read from a corrected copy), multi-valued and
// uncompressed files.
TEST_F(ImageProbeTest, TheProbedReaderGivesWhatAReadOfThePathGives) {
  ASSERT_TRUE(othertools::write({"scaled", dir / "t1.nii.gz", "0.5", "-2"}));
  ASSERT_TRUE(othertools::write({"patch", dir / "t1.nii.gz", dir / "negative.nii.gz", "pixdim=1,-1.5,1.5,2,1,1,1,1"}));
  ASSERT_TRUE(othertools::write({"vector", dir / "vector.nii.gz", "3"}));
  ASSERT_TRUE(othertools::write({"reorient", dir / "t1.nii.gz", dir / "pir.nii", "PIR"}));
  for (const std::string name : {"t1.nii.gz", "negative.nii.gz", "vector.nii.gz", "pir.nii"}) {
    SCOPED_TRACE(name);
    std::string whyNot;
    ImageTypeFloat3D::Pointer probed, plain;
    capture([&] {
      probed = ImageProbe::of(dir / name)->readVolume(whyNot);
      plain = ReadImage<ImageTypeFloat3D>(dir / name);
    });
    ASSERT_TRUE(probed && plain) << whyNot;
    EXPECT_TRUE(fixtures::sameVoxels(probed.GetPointer(), plain.GetPointer()));
    // The reader that read the header once reads the voxels a second time alike.
    std::shared_ptr<ImageProbe> probe;
    ImageTypeFloat3D::Pointer first, again;
    capture([&] {
      probe = ImageProbe::of(dir / name);
      first = ReadImageFile<ImageTypeFloat3D>(dir / name, *probe->info(), &whyNot);
      again = ReadImageFile<ImageTypeFloat3D>(dir / name, *probe->info(), &whyNot);
    });
    ASSERT_TRUE(first && again) << whyNot;
    EXPECT_TRUE(fixtures::sameVoxels(again.GetPointer(), plain.GetPointer()));
    EXPECT_EQ(probed->GetSpacing(), plain->GetSpacing());
    EXPECT_EQ(probed->GetOrigin(), plain->GetOrigin());
    EXPECT_EQ(probed->GetDirection(), plain->GetDirection());
  }
}

}  // namespace
