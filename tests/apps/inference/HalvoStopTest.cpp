// Halvo_CLI stopping part-way as a real process: interrupted outside programs, signals to the run itself.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "LabelMapFixtures.h"
#include "StandinLog.h"
#include "TestSupport.h"

using namespace inferencetest;
using testsupport::exists;
using testsupport::TempDir;

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> toolsOf(const std::vector<StandinCall>& calls) {
  std::vector<std::string> tools;
  for (const StandinCall& call : calls)
    tools.push_back(call.tool);
  return tools;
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
