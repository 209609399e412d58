// fullrun refusing names and stopping on interrupts, as a real process in a recorder installation.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FullRunTestSupport.h"

using fullruntest::Call;
using fullruntest::RecorderInstallation;
using fullruntest::toolsOf;
using testsupport::contains;
using testsupport::ProcessResult;

namespace {

class FullRunStop : public ::testing::Test {
 protected:
  // fullrun judges a run by the subjects of its CSV: the recorder's cohortprep prepares the one it names.
  void SetUp() override { fullruntest::writeRecorderCohort(m_work / "c.csv"); }

  RecorderInstallation m_install;
  testsupport::TempDir m_work{"work"};
};

}  // namespace

// Halvo_CLI puts these names into file names: fullrun refuses them before any stage or folder.
TEST_F(FullRunStop, NamesThatAreNotPlainWordsAreRefusedBeforeCohortprep) {
  const struct {
    const char* option;
    const char* names;
    const char* refusal;
  } cases[] = {
      {"-lF", "x/../../EVIL", "The fusion method 'x/../../EVIL' is not a plain word"},
      {"-a", "deepmedic,../EVIL", "The architecture '../EVIL' is not a plain word"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    std::vector<Call> calls;
    const ProcessResult r = m_install.run({"-i", m_work / "c.csv", "-o", m_work / "out", c.option, c.names}, calls);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, std::string(c.refusal) + ": only letters, digits, '_' and '-' may name it.\n");
    EXPECT_EQ(r.out, "");  // not even the logging folder was made
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(testsupport::exists(m_work / "out"));
  }
}

// A stage ended by SIGINT or SIGTERM (or a shell's 130 or 143) stops the run: never the stage-1 fallback,
// never the next stage, and the shells' status.
TEST_F(FullRunStop, AnInterruptedStageStopsTheRun) {
  const struct {
    const char* name;
    std::map<std::string, std::string> env;
    std::vector<std::string> tools;
    int exitCode;
    const char* line;
  } cases[] = {
      {"cohortprep ended by SIGINT",
       {{"QUILLON_STANDIN_FAIL", "cohortprep"}, {"QUILLON_STANDIN_FAIL_SIGNAL", "2"}},
       {"cohortprep"},
       130,
       "Interrupted by SIGINT; stopping.\n"},
      {"cohortprep ended with a shell's 143",
       {{"QUILLON_STANDIN_FAIL", "cohortprep"}, {"QUILLON_STANDIN_FAIL_STATUS", "143"}},
       {"cohortprep"},
       143,
       "Interrupted by SIGTERM; stopping.\n"},
      {"Halvo_CLI interrupted",
       {{"QUILLON_STANDIN_FAIL", "Halvo_CLI"}, {"QUILLON_STANDIN_FAIL_STATUS", "130"}},
       {"cohortprep", "Halvo_CLI"},
       130,
       "Interrupted by SIGINT; stopping.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Call> calls;
    const ProcessResult r = m_install.run(
        {"-i", m_work / "c.csv", "-o", m_work / "out", "-a", "deepmedic", "-L", m_work / "logs"}, calls, c.env);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(toolsOf(calls), c.tools);
    EXPECT_EQ(r.err, c.line);
    EXPECT_FALSE(contains(r.out, "Successfully finished."));
  }
}
