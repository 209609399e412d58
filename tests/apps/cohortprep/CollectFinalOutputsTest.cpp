/*
 * Checks the step that gathers a subject's finished images, and the command line that starts the
 * pipeline. The fixture lays out the two folders of one subject and fills them with short texts
 * that tell where each file came from, then lets the collecting step copy the pipeline's images to
 * names that begin with the identifier. That step returns true when an image is missing, not when
 * it succeeds. The command line tests send awkward values through a real shell and compare the
 * words that arrive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CohortPreparation.h"
#include "SystemUtils.h"
#include "TestSupport.h"

using testsupport::exists;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// A subject's two folders; the pipeline's outputs and the final images are small byte files here.
class CollectFinalOutputs : public ::testing::Test {
 protected:
  // The members declared further down are already initialised when this body runs, so both paths
  // are set.
  CollectFinalOutputs() {
    testsupport::makeDirs(qc);
    testsupport::makeDirs(halvo);
  }
  // The content repeats the source's name, so a final image shows which file it was copied from.
  void source(const std::string& name) { writeFile(qc + "/" + name, "pipeline " + name); }
  void finalFile(const std::string& ending, const std::string& content) { writeFile(halvo + "/s1" + ending, content); }
  std::string finalContent(const std::string& ending) { return readFile(halvo + "/s1" + ending); }
  // The identifier s1 has to match the prefix used by finalFile() and finalContent().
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
  EXPECT_EQ(finalContent("_brain_t1ce.nii.gz"), "pipeline brain_T1CE.nii.gz");  // T1CE before T1GD
  EXPECT_EQ(finalContent("_brain_t1.nii.gz"), "pipeline brain_T1.nii.gz");
  EXPECT_EQ(finalContent("_brain_t2.nii.gz"), "pipeline brain_T2.nii.gz");
  EXPECT_EQ(finalContent("_brain_flair.nii.gz"), "pipeline brain_FL.nii.gz");
}

TEST_F(CollectFinalOutputs, TakesT1GdWhenT1CeIsAbsent) {
  for (const char* name : {"brain_T1GD.nii.gz", "brain_T1.nii.gz", "brain_T2.nii.gz", "brain_FL.nii.gz"}) {
    source(name);
  }
  // An absent T1CE does not count as missing while T1GD can take its place.
  EXPECT_FALSE(collect());
  EXPECT_EQ(finalContent("_brain_t1ce.nii.gz"), "pipeline brain_T1GD.nii.gz");
}

TEST_F(CollectFinalOutputs, KeepsContrastAndT1ButRecopiesT2AndFlair) {
  finalFile("_brain_t1ce.nii.gz", "kept t1ce");
  finalFile("_brain_t1.nii.gz", "kept t1");
  finalFile("_brain_t2.nii.gz", "stale t2");
  finalFile("_brain_flair.nii.gz", "stale flair");
  // T1CE is offered but must not replace the image that is already there. brain_T1 is left out on
  // purpose: its final copy is enough, so the result is still false. T2 and FLAIR are copied again
  // on each call and need their sources.
  source("brain_T1CE.nii.gz");
  source("brain_T2.nii.gz");
  source("brain_FL.nii.gz");
  EXPECT_FALSE(collect());
  EXPECT_EQ(finalContent("_brain_t1ce.nii.gz"), "kept t1ce");
  EXPECT_EQ(finalContent("_brain_t1.nii.gz"), "kept t1");
  EXPECT_EQ(finalContent("_brain_t2.nii.gz"), "pipeline brain_T2.nii.gz");
  EXPECT_EQ(finalContent("_brain_flair.nii.gz"), "pipeline brain_FL.nii.gz");
}

TEST_F(CollectFinalOutputs, MissingT2SourceCountsAsMissingEvenWithAFinalCopy) {
  for (const char* ending : {"_brain_t1ce.nii.gz", "_brain_t1.nii.gz", "_brain_t2.nii.gz", "_brain_flair.nii.gz"}) {
    finalFile(ending, "earlier run");
  }
  // The T1CE and T1 sources are absent too, but their final images satisfy the step. Only T2 makes
  // the result true, because it is judged by its source.
  source("brain_FL.nii.gz");
  EXPECT_TRUE(collect());
  EXPECT_EQ(finalContent("_brain_flair.nii.gz"), "pipeline brain_FL.nii.gz");  // every step is made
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

TEST_F(CollectFinalOutputs, FailedCopyCountsAsMissing) {
  for (const char* name : {"brain_T1CE.nii.gz", "brain_T1.nii.gz", "brain_T2.nii.gz", "brain_FL.nii.gz"}) {
    source(name);
  }
  // A folder where the T2 copy should go: the copy cannot be written.
  testsupport::makeDirs(halvo + "/s1_brain_t2.nii.gz");
  ::testing::internal::CaptureStderr();
  // The message of the failed copy is captured just to keep it out of the test output. Its wording
  // is not compared.
  EXPECT_TRUE(collect());
  ::testing::internal::GetCapturedStderr();
  // The failed T2 copy does not keep FLAIR from being copied.
  EXPECT_EQ(finalContent("_brain_flair.nii.gz"), "pipeline brain_FL.nii.gz");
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
