// The modality guess over real (empty) files, and the NIfTI default extension.
#include <gtest/gtest.h>

#include <filesystem>

#include "FileNameHelpers.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(GuessImageType, RulesOverRealFiles) {
  testsupport::TempDir dir("guess");
  const struct {
    const char* file;  // relative to the folder; a trailing "/" makes a folder
    int expected;
  } cases[] = {
      {"Brain_T1CE.nii.gz", 2},
      {"case7_t1gd_x.nii.gz", 2},
      {"case7_T1-Gad.nii.gz", 2},
      {"case7_T1.nii.gz", 1},
      {"t1.nii.gz", 1},
      {"case7_t2_flair.nii.gz", 4},  // the T2 rule, but the name holds "flair"
      {"case7_t2.nii.gz", 3},
      {"flair.nii.gz", 4},
      {"case7_fl.nii.gz", 4},
      {"dwi_b0.nii.gz", 10},
      {"case7_radial.nii.gz", 7},
      {"case7_axial.nii.gz", 5},
      {"case7_fa.nii.gz", 6},
      {"case7_trace.nii.gz", 8},
      {"case7_rCBV.nii.gz", 17},
      {"case7_pSR.nii.gz", 15},
      {"patient_DSC.nii.gz", 9},
      {"perf_run1.nii.gz", 9},
      {"label.nii.gz", 18},
      {"Segmentation.nii.gz", 18},
      {"scan_ct.nii.gz", 13},
      {"ct2pet_reg.nii.gz", 13},  // before the PET rule is reached
      {"case7_pet_x.nii.gz", 14},
      {"case7_fa_t1.nii.gz", 1},  // rule order decides mixed names
      {"graph_seg.nii.gz", 16},   // "ph"
      {"mask.nii.gz", 0},
      {"case7_T1/", 1},             // a DICOM folder is named by its last component
      {"case7_t1/mask.nii.gz", 0},  // only the last component counts
  };
  for (const auto& c : cases) {
    const std::string path = dir / c.file;
    if (path.back() == '/') {
      fs::create_directories(path);
    } else {
      testsupport::writeFile(path, "");
    }
    EXPECT_EQ(static_cast<int>(norvid::GuessImageType(path)), c.expected) << c.file;
  }
}

TEST(GuessImageType, VanishedFileGivesTheDefault) {
  testsupport::TempDir dir("guess");
  EXPECT_EQ(norvid::GuessImageType(dir / "case7_t1.nii.gz"), QUILLON::DEF);
}

TEST(ImageModality, NamesFollowTheCodes) {
  EXPECT_EQ(QUILLON::ImageModalityCount, 26);
  EXPECT_STREQ(ImageModalityString[QUILLON::DEF], "DEF");
  EXPECT_STREQ(ImageModalityString[QUILLON::ImageModalityType::T1Gd], "T1Gd");
  EXPECT_EQ(QUILLON::T1Gd, 2);
  EXPECT_STREQ(ImageModalityString[QUILLON::PERFUSION], "PERFUSION");
  EXPECT_STREQ(ImageModalityString[QUILLON::pSR], "pSR");
  EXPECT_STREQ(ImageModalityString[QUILLON::FEAT], "FEAT");
  EXPECT_EQ(QUILLON::FEAT, 25);
}

TEST(EnsureNiftiExtension, AppendsOnlyWhenThereIsNone) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"out/mask", "out/mask.nii.gz"},  {"out/mask.nii", "out/mask.nii"},    {"out/mask.nii.gz", "out/mask.nii.gz"},
      {"out/mask.dcm", "out/mask.dcm"}, {"out.d/mask", "out.d/mask.nii.gz"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(norvid::ensureNiftiExtension(c.in), c.out) << c.in;
}

}  // namespace
