// fullrun killed part-way and run again, run into a full disk, and started twice on one output folder: the
// real cohortprep and Halvo_CLI with the stand-ins of the outside programs (the pipeline slowed down where
// a run is killed) on a small generated cohort.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "BackgroundProcess.h"
#include "FolderLock.h"
#include "SmallDisk.h"
#include "TestSupport.h"

using testsupport::contains;
using testsupport::BackgroundProcess;
using testsupport::exists;
using testsupport::ProcessResult;
using testsupport::runProgram;

namespace fs = std::filesystem;

namespace {

bool endsWithSuccess(const std::string& out) {
  const std::string line = "Successfully finished.\n";
  return out.size() >= line.size() && out.compare(out.size() - line.size(), line.size(), line) == 0;
}

class FullRunRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    const ProcessResult made =
        runProgram("make_sample_cohort", {"-o", m_work / "in", "-n", "2", "-size", "24x24x16", "-seed", "5"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    m_csv = m_work / "in/cohort.csv";
  }

  std::vector<std::string> args(const std::string& out) const {
    return {"-i", m_csv, "-o", out, "-a", "deepmedic", "-L", m_work / "logs"};
  }

  // Every image in the output folder passes gzip's full read, and every subject has its fused map.
  void expectEveryImageWhole(const std::string& out) {
    std::size_t images = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      const std::string path = entry.path().string();
      EXPECT_FALSE(contains(entry.path().filename().string(), ".part-")) << path;
      if (path.size() > 7 && path.compare(path.size() - 7, 7, ".nii.gz") == 0) {
        ++images;
        EXPECT_EQ(testsupport::sh("gzip -t < '" + path + "' 2>/dev/null"), 0) << path;
      }
    }
    EXPECT_GE(images, 8u);
    for (const std::string id : {"Subject001", "Subject002"}) {
      EXPECT_TRUE(exists(out + "/DataForHalvo/" + id + "/SegmentationsForQC/" + id + "_fused_staple_seg.nii.gz")) << id;
    }
  }

  testsupport::TempDir m_work{"recovery"};
  std::string m_csv;
};

// Killed at several points (SIGKILL to the whole process group, or the SIGINT of Ctrl-C), then run again:
// the rerun ends with every subject's images and maps whole.
TEST_F(FullRunRecovery, AKilledRunIsMadeWholeByTheRerun) {
  struct Case {
    const char* what;
    int signal;
    std::string waitFor;  // relative to the output folder
    const char* slowMs;   // how long the pipeline leaves each image cut in half
  };
  const Case cases[] = {
      {"SIGKILL while the pipeline writes the first subject", SIGKILL, "DataForQC/Subject001/brain_T2.nii.gz", "400"},
      {"SIGKILL while the pipeline writes the second subject", SIGKILL, "DataForQC/Subject002/brain_T1.nii.gz", "400"},
      {"SIGINT while the pipeline writes the first subject", SIGINT, "DataForQC/Subject001/brain_FL.nii.gz", "400"},
      {"SIGKILL when the segmentation of the first subject has begun", SIGKILL,
       "DataForHalvo/Subject001/SegmentationsForQC", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = m_work / ("out-" + std::to_string(&c - cases));
    {
      BackgroundProcess killed("fullrun", args(out), {{"GLIMRA_STANDIN_SLOW_MS", c.slowMs}}, m_work.path());
      ASSERT_TRUE(testsupport::waitForFile(out + "/" + c.waitFor, 30000));
      killed.signalGroup(c.signal);
      const ProcessResult r = killed.wait();
      // A run killed in its last moments may have ended just before; it then ended as a whole run does.
      if (r.exitCode == 0) {
        EXPECT_TRUE(endsWithSuccess(r.out)) << r.out;
      } else {
        EXPECT_FALSE(contains(r.out, "Successfully finished.")) << r.out;
      }
    }
    const ProcessResult rerun = runProgram("fullrun", args(out), {}, m_work.path());
    EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
    EXPECT_TRUE(endsWithSuccess(rerun.out)) << rerun.out;
    expectEveryImageWhole(out);
  }
}

// Two runs started together on one output folder: the second says the folder is in use and ends with 1
// before it starts anything; the first ends with the cohort segmented.
TEST_F(FullRunRecovery, TwoRunsStartedTogetherOneIsRefused) {
  const std::string out = m_work / "out";
  fs::create_directories(out);
  BackgroundProcess first("fullrun", args(out), {{"GLIMRA_STANDIN_SLOW_MS", "100"}}, m_work.path());
  BackgroundProcess second("fullrun", args(out), {{"GLIMRA_STANDIN_SLOW_MS", "100"}}, m_work.path());
  const ProcessResult a = first.wait();
  const ProcessResult b = second.wait();
  const ProcessResult& refused = a.exitCode == 1 ? a : b;
  const ProcessResult& ran = a.exitCode == 1 ? b : a;
  EXPECT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_TRUE(endsWithSuccess(ran.out)) << ran.out;
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, norvid::folderInUseMessage(out) + "\n");
  EXPECT_EQ(refused.out, "");
  expectEveryImageWhole(out);
}

// The prepared tree on a nearly full file system: a non-zero exit naming what could not be written, and
// after space is freed a rerun makes the missing files.
TEST_F(FullRunRecovery, AFullDiskIsAFailureNamingTheFileAndARerunMakesTheRest) {
  const std::string out = m_work / "out";
  fs::create_directories(out + "/DataForHalvo");
  testsupport::SmallDisk disk(6 * 4096);
  if (!disk.available())
    GTEST_SKIP() << "mounting a small tmpfs needs root";
  ASSERT_TRUE(disk.bindOnto(out + "/DataForHalvo"));

  const ProcessResult full = runProgram("fullrun", args(out), {}, m_work.path());
  EXPECT_NE(full.exitCode, 0);
  EXPECT_FALSE(contains(full.out, "Successfully finished.")) << full.out;
  EXPECT_TRUE(contains(full.err, "cannot write '" + out + "/DataForHalvo/")) << full.err;
  EXPECT_TRUE(contains(full.err, "No space left on device")) << full.err;

  ASSERT_TRUE(disk.grow(8 * 1024 * 1024));
  const ProcessResult rerun = runProgram("fullrun", args(out), {}, m_work.path());
  EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
  EXPECT_TRUE(endsWithSuccess(rerun.out)) << rerun.out;
  expectEveryImageWhole(out);
}

}  // namespace
