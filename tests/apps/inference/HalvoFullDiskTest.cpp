// Halvo_CLI writing onto a full file system as a real process: what it cannot write fails the run with the
// file and the system's reason, nothing cut short is left, and a rerun after space is freed makes it.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <sys/statvfs.h>

#include <string>
#include <vector>

#include "LabelMapFixtures.h"
#include "SmallDisk.h"
#include "StandinLog.h"
#include "TestSupport.h"

using namespace inferencetest;
using testsupport::contains;
using testsupport::exists;
using testsupport::readFile;
using testsupport::SmallDisk;
using testsupport::TempDir;

namespace {

// Fills the disk until only `pages` pages are free: room for the outside program's small map, none for a
// copy of it.
void fillLeaving(const SmallDisk& disk, unsigned long pages) {
  struct statvfs info {};
  ASSERT_EQ(::statvfs(disk.path().c_str(), &info), 0);
  const unsigned long long page = info.f_bsize;
  const unsigned long long free = static_cast<unsigned long long>(info.f_bavail) * page;
  ASSERT_GT(free, pages * page);
  testsupport::writeFile(disk / "filler", std::string(free - pages * page, 'x'));
}

// A temporary of the result-file writer left in the folder.
bool hasPartFiles(const std::string& folder) {
  return testsupport::sh("ls -A '" + folder + "' | grep -q '\\.part-'") == 0;
}

}  // namespace

TEST(HalvoFullDisk, ALabelMapThatCannotBeWrittenFailsTheRunAndIsMadeOnTheRerun) {
  SmallDisk disk(1 << 20);
  if (!disk.available())
    GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string data = disk / "data";
  writeSubjectImages(data + "/s", "s", preparedEndings());
  fillLeaving(disk, 1);
  TempDir scratch("scratch");
  const std::vector<std::string> args = {"-d", data, "-t", "0", "-a", "deepmedic", "-lF", "staple"};
  const auto full = testsupport::runProgram("Halvo_CLI", args, {{"QUILLON_STANDIN_LOG", scratch / "calls.log"}});
  EXPECT_EQ(full.exitCode, 1) << full.err;
  EXPECT_TRUE(contains(full.err, "The DeepMedic label map could not be copied: cannot write '" + data +
                                     "/s/s_deepmedic_seg.nii.gz': No space left on device\n"))
      << full.err;
  EXPECT_TRUE(contains(full.err, "s,inference,deepmedic\n")) << full.err;
  EXPECT_FALSE(contains(full.out, "Finished."));
  EXPECT_FALSE(exists(data + "/s/s_deepmedic_seg.nii.gz"));
  EXPECT_FALSE(hasPartFiles(data + "/s"));

  ASSERT_TRUE(disk.grow(4 << 20));
  const auto rerun = testsupport::runProgram("Halvo_CLI", args, {{"QUILLON_STANDIN_LOG", scratch / "calls.log"}});
  EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
  EXPECT_FALSE(contains(rerun.err, "problematic")) << rerun.err;
  for (const std::string map : {"s_deepmedic_seg.nii.gz", "s_fused_staple_seg.nii.gz"}) {
    const std::string file = data + "/s/SegmentationsForQC/" + map;
    EXPECT_EQ(testsupport::sh("gzip -t '" + file + "'"), 0) << file;
  }
}

// The validation result files are written whole or not at all: the round stops at the one that does not
// fit, the earlier files stay as they were, and neither the validation nor the training script runs.
TEST(HalvoFullDisk, AValidationFileThatCannotBeWrittenStopsTheRound) {
  SmallDisk disk(1 << 20);
  if (!disk.available())
    GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string data = disk / "data";
  Grid grid;
  writeLabelMap(data + "/A/A_final_seg.nii.gz", grid, [](unsigned x, unsigned, unsigned) { return x < 8 ? 2u : 0u; });
  writeLabelMap(data + "/A/SegmentationsForQC/A_deepmedic_seg.nii.gz", grid,
                [](unsigned x, unsigned, unsigned) { return x < 9 ? 2u : 0u; });
  testsupport::writeFile(data + "/split_info/halvo_phase2_split_1/val.csv", "subject\nA\n");
  // Subjects measured in earlier rounds: the internal file is the only store of their values.
  std::string earlier;
  for (int n = 0; n < 400; ++n)
    earlier += "E" + std::to_string(n) + ":\n  nnunet:\n    WT:\n      Dice: 0.5\n      Sensitivity: 0.25\n";
  testsupport::writeFile(data + "/validation_internal.yaml", earlier);
  testsupport::writeFile(data + "/validation.yaml", "earlier: round\n");
  fillLeaving(disk, 1);

  TempDir scratch("scratch");
  const std::string log = scratch / "calls.log";
  const std::vector<std::string> args = {"-d", data, "-t", "1", "-c", "site"};
  const auto full = testsupport::runProgram("Halvo_CLI", args, {{"QUILLON_STANDIN_LOG", log}});
  EXPECT_EQ(full.exitCode, 1) << full.err;
  EXPECT_TRUE(contains(full.err, "The validation results could not be written: cannot write '" + data +
                                     "/validation_internal.yaml': No space left on device\n"))
      << full.err;
  EXPECT_FALSE(contains(full.out, "Finished."));
  EXPECT_EQ(readFile(data + "/validation_internal.yaml"), earlier);
  EXPECT_EQ(readFile(data + "/validation.yaml"), "earlier: round\n");
  EXPECT_FALSE(hasPartFiles(data));
  EXPECT_TRUE(callsOf(readStandinLog(log), "run_halvo_validation.py").empty());
  EXPECT_TRUE(callsOf(readStandinLog(log), "run_collaborator_from_flplan.py").empty());

  ASSERT_TRUE(disk.grow(4 << 20));
  testsupport::removeAll(log);
  const auto rerun = testsupport::runProgram("Halvo_CLI", args, {{"QUILLON_STANDIN_LOG", log}});
  EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
  const YAML::Node internal = YAML::LoadFile(data + "/validation_internal.yaml");
  EXPECT_EQ(internal.size(), 401u);
  EXPECT_TRUE(YAML::LoadFile(data + "/validation.yaml")["0"]["deepmedic"]["WT"]["Dice"]);
  EXPECT_EQ(callsOf(readStandinLog(log), "run_collaborator_from_flplan.py").size(), 1u);
}

// An outside program that runs out of space ends with status 0 and a cut-short map or none: that step fails as
// a write that did not fit (the file and the reason, exit code 1, never "Finished."), and the rerun after
// space is freed makes it.
TEST(HalvoFullDisk, AnOutsideProgramThatRunsOutOfSpaceFailsTheRun) {
  struct Case {
    const char* what;
    const char* architecture;
    const char* unwritten;     // relative to the subject folder
    bool earlierDeepMedicMap;  // inference is already done: only the fusion writes
  };
  const Case cases[] = {
      {"DeepMedic", "deepmedic", "dmOut/mask.nii.gz", false},
      {"nnU-Net through the framework", "nnunet", "s_nnunet_seg.nii.gz", false},
      {"the fusion tool", "deepmedic", "SegmentationsForQC//s_fused_staple_seg.nii.gz", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallDisk disk(1 << 20);
    if (!disk.available())
      GTEST_SKIP() << "mounting a tmpfs needs root";
    const std::string data = disk / "data";
    writeSubjectImages(data + "/s", "s", preparedEndings());
    if (c.earlierDeepMedicMap) {
      writeLabelMap(data + "/s/SegmentationsForQC/s_deepmedic_seg.nii.gz", Grid{},
                    [](unsigned x, unsigned, unsigned) { return x < 8 ? 2u : 0u; });
    }
    fillLeaving(disk, 0);
    const std::vector<std::string> args = {"-d", data, "-t", "0", "-a", c.architecture, "-lF", "staple"};
    const auto full = testsupport::runProgram("Halvo_CLI", args);
    EXPECT_EQ(full.exitCode, 1) << full.err;
    EXPECT_TRUE(contains(full.err, "cannot write '" + data + "/s/" + c.unwritten + "': No space left on device\n"))
        << full.err;
    EXPECT_FALSE(contains(full.out, "Finished.")) << full.out;

    testsupport::removeAll(disk / "filler");
    const auto rerun = testsupport::runProgram("Halvo_CLI", args);
    EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
    EXPECT_FALSE(contains(rerun.err, "problematic")) << rerun.err;
    const std::string fused = data + "/s/SegmentationsForQC/s_fused_staple_seg.nii.gz";
    EXPECT_EQ(testsupport::sh("gzip -t '" + fused + "'"), 0) << fused;
  }
}
