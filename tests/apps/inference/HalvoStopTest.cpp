// Halvo_CLI stopping part-way as a real process: interrupted outside programs, signals to the run itself.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "BackgroundProcess.h"
#include "LabelMapFixtures.h"
#include "StandinLog.h"
#include "TestSupport.h"

using namespace inferencetest;
using testsupport::contains;
using testsupport::exists;
using testsupport::TempDir;
using testsupport::toolsOf;
using testsupport::waitForFile;

namespace {

// Every NIfTI file of the folder passes gzip's own test: nothing cut short.
void expectWholeMaps(const std::string& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string file = folder + "/" + name;
    EXPECT_TRUE(exists(file)) << file;
    EXPECT_EQ(testsupport::sh("gzip -t '" + file + "' 2>/dev/null"), 0) << file;
  }
}

}  // namespace

// A step ended by SIGINT or SIGTERM (or with the status a shell gives for one) stops the whole run there:
// no further step, no other subject, no end report, the shells' status.
TEST(HalvoStop, AnInterruptedStepStopsTheRunAtOnce) {
  const struct {
    const char* name;
    const char* tool;
    std::map<std::string, std::string> ending;
    int exitCode;
    const char* line;
  } cases[] = {
      {"DeepMedic ended by SIGINT", "DeepMedic", {{"QUILLON_STANDIN_FAIL_SIGNAL", "2"}}, 130, "SIGINT"},
      {"DeepMedic ended with a shell's 130", "DeepMedic", {{"QUILLON_STANDIN_FAIL_STATUS", "130"}}, 130, "SIGINT"},
      {"framework inference ended by SIGTERM",
       "run_inference_from_flplan.py",
       {{"QUILLON_STANDIN_FAIL_SIGNAL", "15"}},
       143,
       "SIGTERM"},
      {"fusion ended with a shell's 143", "fusion_run", {{"QUILLON_STANDIN_FAIL_STATUS", "143"}}, 143, "SIGTERM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data("data");
    writeSubjectImages(data / "a", "a", preparedEndings());
    writeSubjectImages(data / "b", "b", preparedEndings());
    const std::string log = data / "../calls-" + std::string(c.tool) + ".log";
    std::map<std::string, std::string> env = c.ending;
    env["QUILLON_STANDIN_FAIL"] = c.tool;
    env["QUILLON_STANDIN_LOG"] = log;
    const auto result = testsupport::runProgram(
        "Halvo_CLI", {"-d", data.path(), "-t", "0", "-a", "deepmedic,nnunet", "-lF", "staple"}, env);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(result.err.substr(result.err.rfind('\n', result.err.size() - 2) + 1),
              "Interrupted by " + std::string(c.line) + "; stopping.\n")
        << result.err;
    EXPECT_FALSE(contains(result.err, "problematic"));
    EXPECT_FALSE(contains(result.out, "Finished."));
    // Only the first subject's steps up to the interrupted one ran.
    const std::vector<std::string> tools = toolsOf(readStandinLog(log));
    ASSERT_FALSE(tools.empty());
    EXPECT_EQ(tools.back(), c.tool);
    EXPECT_EQ(contains(result.out, "subject: a\n") + contains(result.out, "subject: b\n"), 1) << result.out;
    testsupport::removeAll(log);
  }
}

// A run started with a slow outside program, so that the test can stop or meet it part-way.
class HalvoSlowRun : public ::testing::Test {
 protected:
  std::map<std::string, std::string> slowly(const std::string& tool) const {
    return {{"QUILLON_STANDIN_SLOW", tool},
            {"QUILLON_STANDIN_SLOW_MARK", m_mark},
            {"QUILLON_STANDIN_SLOW_SECONDS", "30"},
            {"QUILLON_STANDIN_LOG", m_scratch / "slow-calls.log"}};
  }
  std::vector<std::string> args() const {
    return {"-d", m_data.path(), "-t", "0", "-a", "deepmedic,nnunet", "-lF", "staple"};
  }

  TempDir m_scratch{"scratch"};
  TempDir m_data{"data"};
  std::string m_mark = m_scratch / "sleeping";
};

// Ctrl-C (SIGINT to the foreground process group) or a cluster's SIGTERM while an outside program runs:
// Halvo_CLI stops at once with one line and the shells' status, and starts nothing more.
TEST_F(HalvoSlowRun, ASignalDuringInferenceStopsTheRunAtOnce) {
  const struct {
    int signal;
    int exitCode;
    const char* line;
  } cases[] = {{SIGINT, 130, "Interrupted by SIGINT; stopping.\n"},
               {SIGTERM, 143, "Interrupted by SIGTERM; stopping.\n"}};
  writeSubjectImages(m_data / "a", "a", preparedEndings());
  writeSubjectImages(m_data / "b", "b", preparedEndings());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    testsupport::removeAll(m_mark);
    testsupport::removeAll(m_scratch / "slow-calls.log");
    testsupport::BackgroundProcess run("Halvo_CLI", args(), slowly("DeepMedic"));
    ASSERT_TRUE(waitForFile(m_mark, 10000));
    const auto start = std::chrono::steady_clock::now();
    run.signalGroup(c.signal);
    const testsupport::ProcessResult result = run.wait();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_TRUE(result.err.size() >= std::string(c.line).size() &&
                result.err.substr(result.err.size() - std::string(c.line).size()) == c.line)
        << result.err;
    EXPECT_FALSE(contains(result.out, "Finished."));
    EXPECT_EQ(toolsOf(readStandinLog(m_scratch / "slow-calls.log")), std::vector<std::string>{"DeepMedic"});
  }
}

// The signal sent to Halvo_CLI alone ("kill <pid>"): it passes it on to the outside program it waits for,
// so nothing goes on writing after the run has stopped.
TEST_F(HalvoSlowRun, ASignalToTheRunAloneAlsoEndsItsOutsideProgram) {
  writeSubjectImages(m_data / "s", "s", preparedEndings());
  std::map<std::string, std::string> env = slowly("DeepMedic");
  env["QUILLON_STANDIN_SLOW_SECONDS"] = "1";
  testsupport::BackgroundProcess run("Halvo_CLI", args(), env);
  ASSERT_TRUE(waitForFile(m_mark, 10000));
  run.signalProgram(SIGTERM);
  const testsupport::ProcessResult result = run.wait();
  EXPECT_EQ(result.exitCode, 143) << result.err;
  EXPECT_TRUE(contains(result.err, "Interrupted by SIGTERM; stopping.\n")) << result.err;
  // A DeepMedic still running would have put its whole map back after its second of sleep.
  ::usleep(1500 * 1000);
  const std::string mask = m_data / "s/dmOut/mask.nii.gz";
  ASSERT_TRUE(exists(mask));
  EXPECT_NE(testsupport::sh("gzip -t '" + mask + "' 2>/dev/null"), 0);
}

// A run killed outright (SIGKILL to its process group) while an outside program writes its map in place:
// the rerun names the damaged map, makes it again, and ends with every map whole.
TEST_F(HalvoSlowRun, ARerunAfterAKillEndsWithEveryMapWhole) {
  const struct {
    const char* tool;
    const char* damaged;  // the map the rerun names as damaged, "" when the killed step left none
  } cases[] = {
      {"DeepMedic", ""},
      {"run_inference_from_flplan.py", "s/s_nnunet_seg.nii.gz"},
      {"fusion_run", "s/SegmentationsForQC//s_fused_staple_seg.nii.gz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    TempDir data("data");
    writeSubjectImages(data / "s", "s", preparedEndings());
    testsupport::removeAll(m_mark);
    {
      std::vector<std::string> killedArgs = args();
      killedArgs[1] = data.path();
      testsupport::BackgroundProcess killed("Halvo_CLI", killedArgs, slowly(c.tool));
      ASSERT_TRUE(waitForFile(m_mark, 10000));
      killed.signalGroup(SIGKILL);
      EXPECT_EQ(killed.wait().exitCode, 128 + SIGKILL);
    }
    std::vector<std::string> rerunArgs = args();
    rerunArgs[1] = data.path();
    const testsupport::ProcessResult rerun =
        testsupport::runProgram("Halvo_CLI", rerunArgs, {{"QUILLON_STANDIN_LOG", m_scratch / "rerun.log"}});
    EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
    EXPECT_FALSE(contains(rerun.err, "problematic")) << rerun.err;
    if (*c.damaged) {
      EXPECT_TRUE(contains(rerun.err, "The label map '" + data / c.damaged + "' is damaged (")) << rerun.err;
    }
    expectWholeMaps(data / "s/SegmentationsForQC",
                    {"s_deepmedic_seg.nii.gz", "s_nnunet_seg.nii.gz", "s_fused_staple_seg.nii.gz"});
  }
}

// A second run on a data folder in use is refused, naming the folder, and starts nothing.
TEST_F(HalvoSlowRun, ASecondRunOnTheSameFolderIsRefused) {
  writeSubjectImages(m_data / "s", "s", preparedEndings());
  testsupport::BackgroundProcess first("Halvo_CLI", args(), slowly("DeepMedic"));
  ASSERT_TRUE(waitForFile(m_mark, 10000));
  const std::string log = m_scratch / "second.log";
  for (const char* mode : {"0", "1"}) {
    SCOPED_TRACE(std::string("-t ") + mode);
    const testsupport::ProcessResult second =
        testsupport::runProgram("Halvo_CLI", {"-d", m_data.path(), "-t", mode, "-a", "deepmedic", "-c", "site"},
                                {{"QUILLON_STANDIN_LOG", log}});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.err, "The folder '" + m_data.path() +
                              "' is in use by another run; wait for it to end or choose another folder.\n");
    EXPECT_TRUE(readStandinLog(log).empty());
  }
  first.signalGroup(SIGKILL);
  first.wait();
}
