// fullrun with the real cohortprep and Halvo_CLI of the build tree and the stand-ins of the outside
// programs, on small generated cohorts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FullRunTestSupport.h"

using fullruntest::Call;
using fullruntest::readCalls;
using testsupport::contains;
using testsupport::binDir;
using testsupport::ProcessResult;
using testsupport::TempDir;

namespace {

namespace fs = std::filesystem;

// Returns the word after the first occurrence of the option, or an empty string when the option is
// absent or is the last word. Writing the bound as i + 1 < size keeps argv[i + 1] in range and
// also holds for an empty argv, where size() - 1 would wrap around.
std::string valueAfter(const std::vector<std::string>& argv, const std::string& option) {
  for (std::size_t i = 0; i + 1 < argv.size(); ++i) {
    if (argv[i] == option)
      return argv[i + 1];
  }
  return "";
}

// Copies the matching calls in recorded order, so the result stays valid when the next run()
// replaces m_calls.
std::vector<Call> callsOf(const std::vector<Call>& calls, const std::string& tool) {
  std::vector<Call> found;
  for (const Call& call : calls) {
    if (call.tool == tool)
      found.push_back(call);
  }
  return found;
}

class FullRunPipeline : public ::testing::Test {
 protected:
  ProcessResult run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
    env["QUILLON_STANDIN_LOG"] = m_log;
    // The log goes first, so m_calls describes this run alone. Tests that call run() twice depend
    // on it: calls of the first run would otherwise be counted in the second.
    testsupport::removeAll(m_log);
    const ProcessResult r = testsupport::runProgram("fullrun", args, env, m_work.path());
    m_calls = readCalls(m_log);
    return r;
  }

  // A cohort with column names and no subject row. The blank in the file name also checks that the
  // path reaches the children in one piece.
  std::string headerOnlyCsv() {
    const std::string csv = m_work / "empty cohort.csv";
    testsupport::writeFile(csv, "PatientID,T1,T1GD,T2,FLAIR\n");
    return csv;
  }

  TempDir m_work{"pipeline"};
  // Must stay below m_work: members are initialised in declaration order, and this path is built
  // from it.
  std::string m_log = m_work / "calls.log";
  std::vector<Call> m_calls;
};

TEST_F(FullRunPipeline, SampleCohortEndsWithFusedSegmentationsOfEverySubject) {
  const std::string cohort = m_work / "sample_cohort";
  const ProcessResult made =
      testsupport::runProgram("make_sample_cohort", {"-o", cohort, "-n", "2", "-size", "32x32x24"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // The blank and the single quotes would split or alter this path if it went through a shell
  // unquoted on its way to a child.
  const std::string out = m_work / "run 'out'";

  const ProcessResult r = run({"-i", cohort + "/cohort.csv", "-o", out, "-a", "DeepMedic, nnUNet", "-lF",
                               "staple,majorityvoting", "-L", m_work / "logs"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The 23 is the length of the success line, 22 characters and the newline, so the line has to be
  // the very end of the output. The size check comes first because the subtraction would wrap
  // around on shorter output.
  EXPECT_TRUE(r.out.size() >= 23 && r.out.compare(r.out.size() - 23, 23, "Successfully finished.\n") == 0) << r.out;
  EXPECT_TRUE(contains(r.out, "Finished.\nSuccessfully finished.\n")) << r.out;

  for (const std::string id : {"Subject001", "Subject002"}) {
    EXPECT_TRUE(fs::exists(out + "/DataForQC/" + id + "/log.txt")) << id;
    for (const std::string method : {"staple", "majorityvoting"}) {
      const std::string fused =
          out + "/DataForHalvo/" + id + "/SegmentationsForQC/" + id + "_fused_" + method + "_seg.nii.gz";
      EXPECT_TRUE(fs::exists(fused)) << fused;
    }
  }
  // Halvo_CLI splits "DeepMedic, nnUNet" itself; the prepared tree reaches its children as one word.
  const std::vector<Call> deepMedic = callsOf(m_calls, "DeepMedic");
  const std::vector<Call> nnunet = callsOf(m_calls, "run_inference_from_flplan.py");
  // Two subjects and one architecture per tool give two calls of each tool; further down, two
  // subjects times two fusion methods give the four fusion_run calls.
  EXPECT_EQ(deepMedic.size(), 2u);
  ASSERT_EQ(nnunet.size(), 2u);
  for (const Call& call : nnunet) {
    // This tool is handed the whole prepared tree, so the full word is compared. DeepMedic gets
    // paths below that tree, so there just the leading folder is looked for.
    EXPECT_EQ(valueAfter(call.argv, "-d"), out + "/DataForHalvo");
    EXPECT_EQ(valueAfter(call.argv, "-p"), "nnunet_inference.yaml");
  }
  for (const Call& call : deepMedic)
    EXPECT_TRUE(contains(valueAfter(call.argv, "-i"), out + "/DataForHalvo/")) << valueAfter(call.argv, "-i");
  EXPECT_EQ(callsOf(m_calls, "fusion_run").size(), 4u);
  // The script is the fallback for a failed cohortprep, so a call here would mean that stage one
  // did not succeed by itself.
  EXPECT_TRUE(callsOf(m_calls, "cohortprep.py").empty());
}

TEST_F(FullRunPipeline, EmptyCohortWithTheDefaultFallbackStopsBeforeHalvo) {
  const std::string csv = headerOnlyCsv();
  const std::string out = m_work / "out";
  const ProcessResult r = run({"-i", csv, "-o", out, "-a", "deepmedic"});
  EXPECT_TRUE(contains(r.err, "Parsed CSV data structure is empty, cannot proceed.\n")) << r.err;
  const std::vector<Call> fallback = callsOf(m_calls, "cohortprep.py");
  // Fatal, because the next check indexes the first element.
  ASSERT_EQ(fallback.size(), 1u);
  // The words are compared exactly as spelled, including the slash written after binDir() in the
  // interpreter path; an equivalent but differently written path fails.
  EXPECT_EQ(fallback[0].argv, (std::vector<std::string>{binDir() + "/OpenFederatedLearning/venv/bin/python",
                                                        binDir() + "cohortprep.py", "-i", csv, "-o", out}));
  if (contains(r.err, "nothing to do for 'cohortprep.py'"))
    GTEST_SKIP() << "the framework interpreter stand-in does not run cohortprep.py yet";
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(contains(r.err, "cohortprep.py (stand-in)")) << r.err;
  EXPECT_TRUE(contains(r.err, "There was an issue running cohortprep, contact '")) << r.err;
  EXPECT_FALSE(contains(r.out, "Successfully finished.")) << r.out;
  EXPECT_FALSE(contains(r.out, "DataForHalvo")) << "Halvo_CLI was started: " << r.out;
}

// Here the fallback ends with status 0 but prepares nothing. The run must still end with 1,
// because it is judged by the prepared subjects and not by the child's status alone.
TEST_F(FullRunPipeline, EmptyCohortWithASucceedingFallbackStopsBeforeHalvo) {
  const std::string csv = headerOnlyCsv();
  const ProcessResult r =
      run({"-i", csv, "-o", m_work / "out", "-a", "deepmedic"}, {{"QUILLON_COHORTPREP_PY_SUCCEED", "1"}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(callsOf(m_calls, "cohortprep.py").size(), 1u);
  // The / of m_work binds tighter than +, so the output path is built first and then joined into
  // the message.
  EXPECT_TRUE(contains(r.err, "No subject of '" + csv + "' was prepared in '" + m_work / "out" + "/DataForHalvo'"))
      << r.err;
  EXPECT_FALSE(contains(r.out, "Successfully finished.")) << r.out;
  EXPECT_FALSE(contains(r.out, "Starting subject directory iteration")) << "Halvo_CLI was started: " << r.out;
}

// Zero statuses of both children, and still nothing done: the run must not end in success.
TEST_F(FullRunPipeline, CohortsWithoutResultsEndInFailure) {
  const std::string header = "PatientID,T1,T1GD,T2,FLAIR\n";
  const std::string missing = m_work / "missing";
  // Two well-formed rows whose eight images lie in a folder that is not created, so the CSV has
  // subjects but none can be prepared.
  const std::string everyImageMissing = header + "s1," + missing + "/a.nii.gz," + missing + "/b.nii.gz," + missing +
                                        "/c.nii.gz," + missing + "/d.nii.gz\ns2," + missing + "/e.nii.gz," + missing +
                                        "/f.nii.gz," + missing + "/g.nii.gz," + missing + "/h.nii.gz\n";
  const struct {
    const char* name;
    std::string csv;
    std::vector<std::string> extra;
    const char* message;
    bool earlierCohort;  // the output folder already holds a prepared and segmented cohort
  } cases[] = {
      {"every image missing", everyImageMissing, {"-a", "deepmedic"}, "No subject of '", false},
      {"every image missing, in a folder holding an earlier cohort",
       everyImageMissing,
       {"-a", "deepmedic"},
       "No subject of '",
       true},
      {"only blank lines", header + "\n\n\n\n", {"-a", "deepmedic"}, "There was an issue running cohortprep", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The address difference is the index of the case, giving out-0, out-1 and out-2. Separate
    // output folders keep results of one case from reaching the next, while cohort.csv is simply
    // overwritten.
    const std::string csv = m_work / "cohort.csv", out = m_work / ("out-" + std::to_string(&c - cases));
    // Fills the same output folder through a full successful run first. Its results belong to a
    // subject that the CSV under test does not list, so they must not turn the second run into a
    // success.
    if (c.earlierCohort) {
      const ProcessResult made =
          testsupport::runProgram("make_sample_cohort", {"-o", m_work / "earlier", "-n", "1", "-size", "24x24x16"});
      ASSERT_EQ(made.exitCode, 0) << made.err;
      const ProcessResult earlier = run({"-i", m_work / "earlier/cohort.csv", "-o", out, "-a", "deepmedic"});
      ASSERT_EQ(earlier.exitCode, 0) << earlier.err;
    }
    testsupport::writeFile(csv, c.csv);
    std::vector<std::string> args = {"-i", csv, "-o", out};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ProcessResult r = run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    EXPECT_FALSE(contains(r.out, "Successfully finished.")) << r.out;
    // Holds for the case with an earlier cohort too, although that cohort was segmented by
    // DeepMedic: run() dropped those calls along with the old log.
    EXPECT_TRUE(callsOf(m_calls, "DeepMedic").empty());
  }
}

TEST(CohortprepScriptStandin, FailsUnlessTheTestSwitchAsksForSuccess) {
  const std::string script = binDir() + "cohortprep.py";
  ProcessResult r = testsupport::runProgram("/usr/bin/python3", {script, "-i", "a.csv", "-o", "out"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(contains(r.err, "stand-in")) << r.err;
  r = testsupport::runProgram("/usr/bin/python3", {script, "-i", "a.csv", "-o", "out"},
                              {{"QUILLON_COHORTPREP_PY_SUCCEED", "1"}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The switch does not cover an incomplete command line: without -o the script has to fail even
  // when asked to succeed.
  r = testsupport::runProgram("/usr/bin/python3", {script, "-i", "a.csv"}, {{"QUILLON_COHORTPREP_PY_SUCCEED", "1"}});
  EXPECT_NE(r.exitCode, 0);
}

}  // namespace
