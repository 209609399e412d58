// cohortprep when a run is killed, the disk fills up, two runs meet, or a subject's row changes: the real
// program with the pipeline stand-in (slowed down where a run is killed) on a small generated cohort.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BackgroundProcess.h"
#include "FolderLock.h"
#include "SmallDisk.h"
#include "TestSupport.h"

using testsupport::contains;
using testsupport::BackgroundProcess;
using testsupport::exists;
using testsupport::lineCount;
using testsupport::ProcessResult;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::writeFile;

namespace fs = std::filesystem;

namespace {

const char* const kIds[] = {"Subject001", "Subject002"};
const char* const kEndings[] = {"_brain_t1ce.nii.gz", "_brain_t1.nii.gz", "_brain_t2.nii.gz", "_brain_flair.nii.gz"};
const char* const kPipelineNames[] = {"brain_T1CE.nii.gz", "brain_T1.nii.gz", "brain_T2.nii.gz", "brain_FL.nii.gz"};

bool gzipFindsWhole(const std::string& path) {
  return testsupport::sh("gzip -t < '" + path + "' 2>/dev/null") == 0;
}

class CohortprepRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    const ProcessResult made =
        runProgram("make_sample_cohort", {"-o", dir / "in", "-n", "2", "-size", "24x24x16", "-seed", "3"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    csv = dir / "in/cohort.csv";
  }

  std::map<std::string, std::string> env(int slowMs = 0) const {
    std::map<std::string, std::string> e = {{"GLIMRA_STANDIN_CALLS", calls}};
    if (slowMs > 0)
      e["GLIMRA_STANDIN_SLOW_MS"] = std::to_string(slowMs);
    return e;
  }
  ProcessResult run(const std::string& csvFile, const std::string& outDir) {
    return runProgram("cohortprep", {"-i", csvFile, "-o", outDir}, env(), dir.path());
  }

  // Every prepared image is whole (gzip's full read agrees) and is the pipeline's image of this subject;
  // no temporary is left in either tree.
  void expectWholeAndConsistent(const std::string& outDir) {
    for (const std::string id : kIds) {
      SCOPED_TRACE(id);
      const std::string halvo = outDir + "/DataForHalvo/" + id + "/";
      const std::string qc = outDir + "/DataForQC/" + id + "/";
      for (int i = 0; i < 4; ++i) {
        const std::string final = halvo + id + kEndings[i];
        ASSERT_TRUE(exists(final)) << final;
        EXPECT_TRUE(gzipFindsWhole(final)) << final;
        EXPECT_EQ(readFile(final), readFile(qc + kPipelineNames[i])) << final;
      }
      EXPECT_TRUE(exists(qc + "source_images.txt"));
      for (const std::string& folder : {halvo, qc}) {
        for (const auto& entry : fs::directory_iterator(folder))
          EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
      }
    }
  }

  testsupport::TempDir dir;
  std::string csv;
  std::string calls = dir / "pipeline-calls.txt";
};

// Killed at several points (SIGKILL to the whole process group, or Ctrl-C's SIGINT), a run leaves images
// cut short under their final names in the pipeline's folder; the rerun makes every image whole again.
TEST_F(CohortprepRecovery, AKilledRunIsMadeWholeByTheRerun) {
  struct Case {
    const char* what;
    int signal;
    std::string waitFor;  // killed while this pipeline image stands cut in half
  };
  const Case cases[] = {
      {"SIGKILL in the first subject's first image", SIGKILL, "DataForQC/Subject001/brain_T1.nii.gz"},
      {"SIGKILL in the first subject's last image", SIGKILL, "DataForQC/Subject001/brain_FL.nii.gz"},
      {"SIGKILL in the second subject", SIGKILL, "DataForQC/Subject002/brain_T2.nii.gz"},
      {"SIGINT in the first subject's T2", SIGINT, "DataForQC/Subject001/brain_T2.nii.gz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir / ("out-" + std::to_string(&c - cases));
    {
      BackgroundProcess killed("cohortprep", {"-i", csv, "-o", out}, env(400), dir.path());
      const std::string target = out + "/" + c.waitFor;
      ASSERT_TRUE(testsupport::waitForFile(target, 20000));
      killed.signalGroup(c.signal);
      const ProcessResult r = killed.wait();
      EXPECT_EQ(r.exitCode, 128 + c.signal);
    }
    const ProcessResult rerun = run(csv, out);
    EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
    EXPECT_FALSE(contains(rerun.err, "failed")) << rerun.err;
    expectWholeAndConsistent(out);
  }
}

// What an older run killed in a copy left: a prepared image cut short under its final name and the copy's
// temporary. The rerun names the damaged image, makes it again from the pipeline's whole one and removes
// the temporary, without running the pipeline again.
TEST_F(CohortprepRecovery, ACopyCutShortIsNamedAndMadeAgain) {
  const std::string out = dir / "out";
  ASSERT_EQ(run(csv, out).exitCode, 0);
  const std::string t1 = out + "/DataForHalvo/Subject001/Subject001_brain_t1.nii.gz";
  const std::string whole = readFile(t1);
  writeFile(t1, whole.substr(0, whole.size() * 2 / 3));
  writeFile(out + "/DataForHalvo/Subject001/.Subject001_brain_t2.nii.gz.part-4242-0", whole.substr(0, 100));

  const ProcessResult rerun = run(csv, out);
  EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
  EXPECT_TRUE(contains(rerun.err, "The prepared image '" + t1 + "' is damaged (")) << rerun.err;
  EXPECT_EQ(readFile(t1), whole);
  EXPECT_EQ(lineCount(calls), 2u);  // the pipeline ran only in the first run
  expectWholeAndConsistent(out);
}

// The prepared tree on a file system of its own that fills up: the run fails naming the file and the
// reason, leaves nothing cut short, and after space is freed a rerun makes what is missing.
TEST_F(CohortprepRecovery, AFullDiskFailsTheRunNamingTheFileAndARerunMakesTheRest) {
  const std::string out = dir / "out";
  testsupport::makeDirs(out + "/DataForHalvo");
  testsupport::SmallDisk disk(6 * 4096);
  if (!disk.available())
    GTEST_SKIP() << "mounting a small tmpfs needs root";
  ASSERT_TRUE(disk.bindOnto(out + "/DataForHalvo"));

  const ProcessResult full = run(csv, out);
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_TRUE(contains(full.err, "': cannot write '" + out + "/DataForHalvo/")) << full.err;
  EXPECT_TRUE(contains(full.err, "': No space left on device\n")) << full.err;
  for (const std::string id : kIds) {
    const std::string folder = out + "/DataForHalvo/" + id;
    if (!exists(folder))
      continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
      EXPECT_TRUE(gzipFindsWhole(entry.path().string())) << entry.path();
    }
  }

  ASSERT_TRUE(disk.grow(1024 * 1024));
  const ProcessResult rerun = run(csv, out);
  EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
  expectWholeAndConsistent(out);
}

// Two runs started together on one output folder: one prepares the cohort, the other says the folder is in
// use and ends without touching it.
TEST_F(CohortprepRecovery, TwoRunsStartedTogetherOneIsRefused) {
  const std::string out = dir / "out";
  testsupport::makeDirs(out);
  BackgroundProcess first("cohortprep", {"-i", csv, "-o", out}, env(150), dir.path());
  BackgroundProcess second("cohortprep", {"-i", csv, "-o", out}, env(150), dir.path());
  const ProcessResult a = first.wait();
  const ProcessResult b = second.wait();
  const ProcessResult& refused = a.exitCode == 1 ? a : b;
  const ProcessResult& ran = a.exitCode == 1 ? b : a;
  EXPECT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, norvid::folderInUseMessage(out) + "\n");
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(lineCount(calls), 2u);
  expectWholeAndConsistent(out);
}

// Rows of the CSV against what the output folder already holds.
TEST_F(CohortprepRecovery, CsvRowsAgainstEarlierPreparations) {
  const std::string text = readFile(csv);
  const std::size_t second = text.find('\n', text.find('\n') + 1) + 1;
  const std::string header = text.substr(0, text.find('\n') + 1);
  const std::string row1 = text.substr(header.size(), second - header.size());
  const std::string row2 = text.substr(second);
  // Another acquisition of the first subject: the same names in another folder, other voxels.
  const ProcessResult other =
      runProgram("make_sample_cohort", {"-o", dir / "other", "-n", "1", "-size", "24x24x16", "-seed", "9"});
  ASSERT_EQ(other.exitCode, 0) << other.err;
  std::string changedRow1 = row1;
  for (std::size_t at = changedRow1.find(dir / "in/"); at != std::string::npos;
       at = changedRow1.find(dir / "in/", at + 1))
    changedRow1.replace(at, (dir / "in/").size(), dir / "other/");

  struct Case {
    const char* what;
    bool preparedBefore;
    std::function<void(const std::string& out)> change;  // made between the two runs
    std::string csvText;
    std::string out;           // expected in standard output
    std::string err;           // expected in standard error ("" : none)
    std::size_t pipelineRuns;  // in the second run
  };
  const std::string qc1 = "/DataForQC/Subject001/";
  const std::string halvo1 = "/DataForHalvo/Subject001/Subject001";
  const Case cases[] = {
      {"byte-order mark before the header", false, nullptr, "\xEF\xBB\xBF" + text,
       "Started processing subject 'Subject002'\n", "", 2},
      {"identifier given twice", false, nullptr, header + row1 + row2 + row1,
       "Started processing subject 'Subject002'\n",
       "The subject identifier 'Subject001' on line 4 of the CSV was already given on line 2, skipping that row.\n", 2},
      {"row names another acquisition", true, nullptr, header + changedRow1 + row2,
       "Preparing subject 'Subject001' afresh: its row names other images than those it was prepared from.\n", "", 1},
      {"prepared set incomplete", true,
       [&](const std::string& out) {
         fs::remove(out + halvo1 + "_brain_t2.nii.gz");
         fs::remove(out + qc1 + "brain_T2.nii.gz");
       },
       text, "Preparing subject 'Subject001' afresh: its prepared images are incomplete.\n", "", 1},
      {"record missing", true, [&](const std::string& out) { fs::remove(out + qc1 + "source_images.txt"); }, text,
       "Preparing subject 'Subject001' afresh: there is no record of the images it was prepared from.\n", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir / ("out-" + std::to_string(&c - cases));
    if (c.preparedBefore) {
      ASSERT_EQ(run(csv, out).exitCode, 0);
    }
    if (c.change)
      c.change(out);
    if (c.preparedBefore) {
      // A whole T1 of another acquisition where the kept one stands: kept by the rules, it would mix two.
      fs::copy_file(out + "/DataForHalvo/Subject002/Subject002_brain_t1.nii.gz", out + halvo1 + "_brain_t1.nii.gz",
                    fs::copy_options::overwrite_existing);
    }
    writeFile(dir / "case.csv", c.csvText);
    testsupport::removeAll(calls);
    const ProcessResult r = run(dir / "case.csv", out);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, c.out)) << r.out;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(lineCount(calls), c.pipelineRuns);
    expectWholeAndConsistent(out);
    if (c.preparedBefore) {
      // All four images are made again from the images the row names (checked above against the pipeline's).
      EXPECT_EQ(readFile(out + qc1 + "source_images.txt").find(dir / "other/") != std::string::npos,
                c.csvText.find(dir / "other/") != std::string::npos);
    }
  }
}

}  // namespace
