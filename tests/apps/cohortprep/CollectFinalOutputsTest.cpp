#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CohortPreparation.h"
#include "SystemUtils.h"
#include "TestSupport.h"
#include "WholeImageFile.h"

using testsupport::exists;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// A small whole NIfTI-1 image (4 x 4 x 4 bytes, gzip-compressed) whose voxels spell out `tag`, so that
// every copy can be told apart.
void writeImage(const std::string& path, const std::string& tag) {
  unsigned char header[352] = {};
  const std::int32_t headerSize = 348;
  const std::int16_t dims[8] = {3, 4, 4, 4, 1, 1, 1, 1};
  const std::int16_t datatype = 2, bitpix = 8;
  const float spacing[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  const float offset = 352;
  std::memcpy(header, &headerSize, 4);
  std::memcpy(header + 40, dims, sizeof(dims));
  std::memcpy(header + 70, &datatype, 2);
  std::memcpy(header + 72, &bitpix, 2);
  std::memcpy(header + 76, spacing, sizeof(spacing));
  std::memcpy(header + 108, &offset, 4);
  std::memcpy(header + 344, "n+1", 4);
  std::string voxels = tag;
  voxels.resize(64, '.');
  gzFile file = gzopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  gzwrite(file, header, sizeof(header));
  gzwrite(file, voxels.data(), static_cast<unsigned>(voxels.size()));
  ASSERT_EQ(gzclose(file), Z_OK);
}

// A subject's two folders with small real images in them.
class CollectFinalOutputs : public ::testing::Test {
 protected:
  CollectFinalOutputs() {
    testsupport::makeDirs(qc);
    testsupport::makeDirs(halvo);
  }
  void source(const std::string& name) { writeImage(qc + "/" + name, "pipeline " + name); }
  void finalFile(const std::string& ending, const std::string& tag) { writeImage(halvo + "/s1" + ending, tag); }
  std::string finalContent(const std::string& ending) { return readFile(halvo + "/s1" + ending); }
  std::string image(const std::string& tag) {
    writeImage(dir / "expected.nii.gz", tag);
    return readFile(dir / "expected.nii.gz");
  }
  std::string pipelineImage(const std::string& name) { return image("pipeline " + name); }
  bool collect() { return cohortprep::collectFinalOutputs(qc, halvo, "s1"); }

  // The two paths below are built from this folder, so it must stay declared before them.
  testsupport::TempDir dir;
  std::string qc = dir / "DataForQC/s1";
  std::string halvo = dir / "DataForHalvo/s1";
};

TEST_F(CollectFinalOutputs, CopiesAllFourUnderTheSubjectNames) {
  for (const char* name :
       {"brain_T1CE.nii.gz", "brain_T1GD.nii.gz", "brain_T1.nii.gz", "brain_T2.nii.gz", "brain_FL.nii.gz"}) {
    source(name);
  }
  EXPECT_FALSE(collect());
  EXPECT_EQ(finalContent("_brain_t1ce.nii.gz"), pipelineImage("brain_T1CE.nii.gz"));  // T1CE before T1GD
  EXPECT_EQ(finalContent("_brain_t1.nii.gz"), pipelineImage("brain_T1.nii.gz"));
  EXPECT_EQ(finalContent("_brain_t2.nii.gz"), pipelineImage("brain_T2.nii.gz"));
  EXPECT_EQ(finalContent("_brain_flair.nii.gz"), pipelineImage("brain_FL.nii.gz"));
}

TEST_F(CollectFinalOutputs, TakesT1GdWhenT1CeIsAbsent) {
  for (const char* name : {"brain_T1GD.nii.gz", "brain_T1.nii.gz", "brain_T2.nii.gz", "brain_FL.nii.gz"}) {
    source(name);
  }
  EXPECT_FALSE(collect());
  EXPECT_EQ(finalContent("_brain_t1ce.nii.gz"), pipelineImage("brain_T1GD.nii.gz"));
}

TEST_F(CollectFinalOutputs, KeepsContrastAndT1ButRecopiesT2AndFlair) {
  finalFile("_brain_t1ce.nii.gz", "kept t1ce");
  finalFile("_brain_t1.nii.gz", "kept t1");
  finalFile("_brain_t2.nii.gz", "stale t2");
  finalFile("_brain_flair.nii.gz", "stale flair");
  source("brain_T1CE.nii.gz");
  source("brain_T2.nii.gz");
  source("brain_FL.nii.gz");
  EXPECT_FALSE(collect());
  EXPECT_EQ(finalContent("_brain_t1ce.nii.gz"), image("kept t1ce"));
  EXPECT_EQ(finalContent("_brain_t1.nii.gz"), image("kept t1"));
  EXPECT_EQ(finalContent("_brain_t2.nii.gz"), pipelineImage("brain_T2.nii.gz"));
  EXPECT_EQ(finalContent("_brain_flair.nii.gz"), pipelineImage("brain_FL.nii.gz"));
}

TEST_F(CollectFinalOutputs, MissingT2SourceCountsAsMissingEvenWithAFinalCopy) {
  for (const char* ending : {"_brain_t1ce.nii.gz", "_brain_t1.nii.gz", "_brain_t2.nii.gz", "_brain_flair.nii.gz"}) {
    finalFile(ending, "earlier run");
  }
  source("brain_FL.nii.gz");
  EXPECT_TRUE(collect());
  EXPECT_EQ(finalContent("_brain_flair.nii.gz"), pipelineImage("brain_FL.nii.gz"));  // every step is made
}

TEST_F(CollectFinalOutputs, EachAbsentSourceCountsAsMissing) {
  const std::vector<std::string> all = {"brain_T1CE.nii.gz", "brain_T1.nii.gz", "brain_T2.nii.gz", "brain_FL.nii.gz"};
  for (const std::string& left : all) {
    // Both folders start empty in each round. A final T1 or contrast image left from the round
    // before would be kept and would hide the absent source.
    testsupport::removeAll(qc);
    testsupport::removeAll(halvo);
    testsupport::makeDirs(qc);
    testsupport::makeDirs(halvo);
    for (const std::string& name : all) {
      if (name != left) {
        source(name);
      }
    }
    EXPECT_TRUE(collect()) << left;
  }
}

TEST_F(CollectFinalOutputs, FailedCopyCountsAsMissingWithItsReason) {
  for (const char* name : {"brain_T1CE.nii.gz", "brain_T1.nii.gz", "brain_T2.nii.gz", "brain_FL.nii.gz"}) {
    source(name);
  }
  // A folder where the T2 copy should go: the copy cannot be written.
  testsupport::makeDirs(halvo + "/s1_brain_t2.nii.gz");
  std::vector<std::string> problems;
  EXPECT_TRUE(cohortprep::collectFinalOutputs(qc, halvo, "s1", &problems));
  EXPECT_EQ(problems, std::vector<std::string>{"cannot write '" + halvo + "/s1_brain_t2.nii.gz': Is a directory"});
  EXPECT_EQ(finalContent("_brain_flair.nii.gz"), pipelineImage("brain_FL.nii.gz"));
}

// A file cut short (a killed copy, a killed pipeline) is named and never taken as a prepared image.
TEST_F(CollectFinalOutputs, DamagedImagesAreNamedAndNeverTakenAsDone) {
  const auto cut = [](const std::string& path) {
    const std::string whole = readFile(path);
    writeFile(path, whole.substr(0, whole.size() / 2));
  };
  struct Case {
    const char* what;
    const char* damaged;  // relative to the test folder
    bool missing;
    std::string message;
  };
  const Case cases[] = {
      {"kept T1 cut short", "DataForHalvo/s1/s1_brain_t1.nii.gz", false,
       "The prepared image '" + halvo + "/s1_brain_t1.nii.gz' is damaged ("},
      {"kept contrast image cut short", "DataForHalvo/s1/s1_brain_t1ce.nii.gz", false,
       "The prepared image '" + halvo + "/s1_brain_t1ce.nii.gz' is damaged ("},
      {"pipeline's T2 cut short", "DataForQC/s1/brain_T2.nii.gz", true,
       "The pipeline's image '" + qc + "/brain_T2.nii.gz' is incomplete ("},
      {"pipeline's contrast image cut short", "DataForQC/s1/brain_T1CE.nii.gz", true,
       "The pipeline's image '" + qc + "/brain_T1CE.nii.gz' is incomplete ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::removeAll(halvo);
    testsupport::makeDirs(halvo);
    for (const char* name : {"brain_T1CE.nii.gz", "brain_T1.nii.gz", "brain_T2.nii.gz", "brain_FL.nii.gz"})
      source(name);
    // Kept copies only where one of them is the damaged file: a whole kept one would spare the source.
    if (std::string(c.damaged).rfind("DataForHalvo", 0) == 0) {
      finalFile("_brain_t1ce.nii.gz", "pipeline brain_T1CE.nii.gz");
      finalFile("_brain_t1.nii.gz", "pipeline brain_T1.nii.gz");
    }
    cut(dir / c.damaged);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(collect(), c.missing);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
    for (const char* ending : {"_brain_t1ce.nii.gz", "_brain_t1.nii.gz", "_brain_t2.nii.gz", "_brain_flair.nii.gz"}) {
      const std::string path = halvo + "/s1" + ending;
      EXPECT_TRUE(!testsupport::exists(path) || norvid::isWholeImageFile(path)) << ending;
    }
  }
}

// Runs the command line through the shell with a script that prints each argument on its own line.
TEST(PipelineCommandLine, HandsEveryValueToTheProgramAsOneWord) {
  testsupport::TempDir dir;
  // The blank in the program's own path shows that the first word of the command is quoted as
  // well.
  const std::string program = dir / "print args";
  // The bar marks the end of each argument, so a split value or a lost blank shows up in the
  // comparison.
  writeFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s|\\n' \"$a\"; done\n");
  testsupport::sh("chmod +x '" + program + "'");
  // This file would appear if the shell ran either of the substitutions in the row below.
  const std::string marker = dir / "injected";
  const cohortprep::CohortRow row = {{"ID", "s1"},
                                     {"T1", "it's.nii.gz"},
                                     {"T1GD", "$(touch " + marker + ")"},
                                     {"T2", "`touch " + marker + "`;x"},
                                     {"FLAIR", "a\"b\\c*"}};
  const std::string qcFolder = dir / "out dir/DataForQC/s1";
  const std::string output = norvid::getCommandOutput(cohortprep::pipelineCommandLine(program, row, qcFolder));
  EXPECT_EQ(output, "-t1|\nit's.nii.gz|\n-t1c|\n" + row.at("T1GD") + "|\n-t2|\n" + row.at("T2") + "|\n-fl|\n" +
                        row.at("FLAIR") + "|\n-o|\n" + qcFolder + "|\n-s|\n1|\n");
  EXPECT_FALSE(exists(marker));
}

TEST(PipelineCommandLine, AbsentValuesAreEmptyWords) {
  const std::string command = cohortprep::pipelineCommandLine("/opt/q/bin/GlimraPipeline", {{"ID", "s1"}}, "qc/s1");
  // An absent cell still needs its quoted empty word. Without it the next option would be read as
  // the value, as in "-t1 -t1c".
  EXPECT_EQ(command, "'/opt/q/bin/GlimraPipeline' -t1 '' -t1c '' -t2 '' -fl '' -o 'qc/s1' -s '1'");
}

}  // namespace
