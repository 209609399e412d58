// The structure of DICOM files as pydicom's own test files hold it (every encoding, meta header or none,
// sequences, deflated and encapsulated data), against what pydicom reads from them; broken files and every
// cut of a good one are refused with a reason, never read past their end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DicomStructure.h"
#include "ImageInfo.h"
#include "OtherToolFiles.h"
#include "TestSupport.h"

namespace {

class DicomStructureTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST_F(DicomStructureTest, SoundFilesGiveTheTagsPydicomReads) {
  const char* const names[] = {
      "MR_small.dcm",            // explicit VR little endian
      "MR_small_implicit.dcm",   // implicit VR
      "MR_small_bigendian.dcm",  // explicit VR big endian
      "image_dfl.dcm",           // deflated data set
      "MR_small_RLE.dcm",        // encapsulated pixel data
      "JPEG2000.dcm",
      "MR_small_padded.dcm",
      "rtdose.dcm",               // multi-frame
      "ExplVR_BigEndNoMeta.dcm",  // no preamble, no meta group
      "ExplVR_LitEndNoMeta.dcm",
      "UN_sequence.dcm",  // a sequence of unknown VR, implicit inside
      "nested_priv_SQ.dcm",
      "no_meta_group_length.dcm",
      "meta_missing_tsyntax.dcm",
      "badVR.dcm",
      "dicomdirtests/DICOMDIR",
  };
  int n = 0;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string file = othertools::pydicomFile(name);
    const std::string tags = dir / ("tags" + std::to_string(n++) + ".txt");
    ASSERT_TRUE(othertools::write({"dicom-tags", file, tags}));
    const std::vector<std::string> want = linesOf(testsupport::readFile(tags));
    ASSERT_EQ(want.size(), 5u);
    const norvid::DicomStructure structure = norvid::readDicomStructure(file);
    EXPECT_EQ(structure.whyNot, "");
    EXPECT_EQ(structure.transferSyntax, want[0]);
    EXPECT_EQ(structure.text(0x0008, 0x0060), want[1]);
    EXPECT_EQ(structure.text(0x0020, 0x000e), want[2]);
    EXPECT_EQ(structure.text(0x0028, 0x0008), want[3]);
    EXPECT_EQ(structure.hasPixelData, want[4] == "1");
  }
}

// pydicom's broken files, each with where it breaks; a dose grid without its number of frames is sound
// but never given to GDCM, which ends the program on it. ImageInfo refuses each with the same reason.
TEST_F(DicomStructureTest, BrokenFilesAreRefusedWithWhereTheyBreak) {
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {
      {"MR_truncated.dcm", "its DICOM structure is broken: its pixel data is cut off: 8130 of 8192 bytes present"},
      {"rtplan_truncated.dcm", "its DICOM structure is broken: element (300A,00B0) runs past the end of the file"},
      {"dicomdirtests/DICOMDIR-nooffset",
       "its DICOM structure is broken: an item of sequence (0004,1220) runs past its end"},
      {"rtdose_1frame.dcm", "it is an RT dose grid without its number of frames"},
      {"rtdose_expb_1frame.dcm", "it is an RT dose grid without its number of frames"},
      {"rtdose_rle_1frame.dcm", "it is an RT dose grid without its number of frames"},
      {"rtplan.dcm", "it holds no pixel data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = othertools::pydicomFile(c.name);
    const std::string problem = norvid::dicomImageProblem(file);
    EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem) << problem;
    try {
      norvid::ImageInfo info(file);
      ADD_FAILURE() << "no exception";
    } catch (const itk::ExceptionObject& e) {
      EXPECT_NE(std::string(e.GetDescription()).find("Cannot read '" + file + "': " + c.problem), std::string::npos)
          << e.GetDescription();
    }
  }
}

// A cut of a sound file, in each encoding, is refused with a reason unless everything up to and including
// its pixel data is still there (a cut in the padding after it): nothing past the end is taken for an element.
TEST_F(DicomStructureTest, ACutFileIsRefusedUnlessItsPixelDataIsWhole) {
  for (const char* name : {"MR_small.dcm", "MR_small_implicit.dcm", "MR_small_bigendian.dcm", "image_dfl.dcm",
                           "MR_small_RLE.dcm", "rtdose.dcm"}) {
    SCOPED_TRACE(name);
    const std::string bytes = testsupport::readFile(othertools::pydicomFile(name));
    const norvid::DicomStructure whole = norvid::readDicomStructure(othertools::pydicomFile(name));
    ASSERT_EQ(norvid::dicomImageProblem(whole), "");
    const std::string cut = dir / "cut.dcm";
    for (size_t length = 0; length < bytes.size(); length += 7) {
      testsupport::writeFile(cut, bytes.substr(0, length));
      const norvid::DicomStructure part = norvid::readDicomStructure(cut);
      if (norvid::dicomImageProblem(part).empty()) {
        EXPECT_EQ(part.values, whole.values) << "cut at " << length;
      }
    }
  }
}

}  // namespace
