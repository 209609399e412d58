// fullrun as a real process in throw-away installations whose cohortprep, Halvo_CLI and framework
// interpreter only record how they were called.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "FullRunTestSupport.h"

using fullruntest::Call;
using fullruntest::RecorderInstallation;
using fullruntest::toolsOf;
using testsupport::contains;
using testsupport::ProcessResult;

namespace {

namespace fs = std::filesystem;

// Both texts are matched whole, newline included. The status table also uses them as markers for
// which of the two messages a row expects.
const std::string kCohortprepFailure =
    "There was an issue running cohortprep, contact 'quillon-support@lakeside.example.org' for troubleshooting.\n";
const std::string kHalvoFailure =
    "There was an issue running Halvo_CLI, contact 'quillon-support@lakeside.example.org' for troubleshooting.\n";

class FullRunProgram : public ::testing::Test {
 protected:
  // Returns the call of the tool and fails the test unless there is exactly one. With no match it
  // returns the static empty Call, so a caller reads an empty argv instead of a dangling
  // reference; with several, the last one. The result otherwise points into calls, which must
  // outlive it. The check is an EXPECT because a fatal assertion cannot be used in a function that
  // returns a value.
  const Call& only(const std::vector<Call>& calls, const std::string& tool) {
    static const Call none;
    const Call* found = &none;
    int count = 0;
    for (const Call& call : calls) {
      if (call.tool == tool) {
        found = &call;
        ++count;
      }
    }
    EXPECT_EQ(count, 1) << tool;
    return *found;
  }

  // The complete command line expected for Halvo_CLI, in order. The tests compare whole vectors,
  // so an added, dropped or moved word fails them. The GPU value comes last, which the GPU test
  // also relies on.
  std::vector<std::string> halvoWords(const std::string& out, const std::string& archs, const std::string& fusion,
                                      const std::string& gpu) {
    return {
        m_install.bin() + "Halvo_CLI", "-t", "0", "-d", out + "/DataForHalvo", "-a", archs, "-lF", fusion, "-g", gpu};
  }

  void SetUp() override { fullruntest::writeRecorderCohort(m_work / "c.csv"); }

  // GoogleTest builds a new fixture object for every test, so a test may remove programs from its
  // installation without affecting the others.
  RecorderInstallation m_install;
  testsupport::TempDir m_work{"work"};
};

// The paths hold blanks, both kinds of quotes, a dollar name and backticks. A shell would split or
// expand them, so equal words show that none of them was interpreted on the way.
TEST_F(FullRunProgram, ChildrenReceiveEveryPathAndValueAsOneUnchangedWord) {
  const std::string csv = m_work / "my cohort/it's \"the\" list.csv";
  const std::string out = m_work / "out dir/o'k $HOME `x`";
  fullruntest::writeRecorderCohort(csv);
  // Makes the parent folder alone; the output folder itself is left for the run.
  fs::create_directories(m_work / "out dir");
  std::vector<Call> calls;
  const ProcessResult r =
      m_install.run({"-i", csv, "-o", out, "-a", "A, B", "-lF", "Staple, SIMPLE", "-L", m_work / "logs"}, calls);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(toolsOf(calls), (std::vector<std::string>{"cohortprep", "Halvo_CLI"}));
  EXPECT_EQ(only(calls, "cohortprep").argv,
            (std::vector<std::string>{m_install.bin() + "cohortprep", "-i", csv, "-o", out}));
  // The lists arrive with the blank after the comma and with their letter case untouched: fullrun
  // hands them on without splitting or normalising them.
  EXPECT_EQ(only(calls, "Halvo_CLI").argv, halvoWords(out, "A, B", "Staple, SIMPLE", "0"));
  EXPECT_TRUE(contains(r.out, "Successfully finished.\n")) << r.out;
}

TEST_F(FullRunProgram, FallbackRunsTheScriptBesideCohortprepThroughTheFrameworkInterpreter) {
  const std::string csv = m_work / "c 'x'.csv";
  const std::string out = m_work / "o \"y\"";
  fullruntest::writeRecorderCohort(csv);
  std::vector<Call> calls;
  // The variable names the tools that are to fail. With cohortprep alone in it, the interpreter
  // succeeds and the run goes on to the second stage.
  const ProcessResult r =
      m_install.run({"-i", csv, "-o", out, "-a", "deepmedic"}, calls, {{"QUILLON_STANDIN_FAIL", "cohortprep"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(toolsOf(calls), (std::vector<std::string>{"cohortprep", "python", "Halvo_CLI"}));
  // The ".exe" in the installation folder's name stays: only the program's own name loses one.
  EXPECT_EQ(
      only(calls, "python").argv,
      (std::vector<std::string>{m_install.interpreter(), m_install.bin() + "cohortprep.py", "-i", csv, "-o", out}));
  // No -lF was given, so STAPLE is the default fusion method; a fallback in stage one does not
  // change what stage two receives.
  EXPECT_EQ(only(calls, "Halvo_CLI").argv, halvoWords(out, "deepmedic", "STAPLE", "0"));
}

// Output folders spelled like the parser's built-in words are folders, not requests for help or a test run.
TEST_F(FullRunProgram, OutputFoldersNamedLikeBuiltinsAreUsed) {
  // The last name starts with a dash and is still taken as the value of -o, not as an option.
  for (const std::string out : {"rt", "cwl", "h", "-u"}) {
    SCOPED_TRACE(out);
    std::vector<Call> calls;
    const ProcessResult r = m_install.run({"-i", m_work / "c.csv", "-o", out, "-a", "x"}, calls);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The relative name is expected just as it was typed, not turned into an absolute path.
    EXPECT_EQ(only(calls, "cohortprep").argv,
              (std::vector<std::string>{m_install.bin() + "cohortprep", "-i", m_work / "c.csv", "-o", out}));
    EXPECT_EQ(only(calls, "Halvo_CLI").argv, halvoWords(out, "x", "STAPLE", "0"));
    EXPECT_TRUE(contains(r.out, "Successfully finished.\n")) << r.out;
    // The word cwl counted as a folder name, so no fullrun.cwl may appear beside the program.
    EXPECT_FALSE(fs::exists(m_install.bin() + "fullrun.cwl"));
  }
}

// One row of the status table. The rows fill it by position, so a new field belongs at the end
// with a default value; otherwise the existing rows would shift or have to be extended.
struct StatusCase {
  const char* name;
  std::string failing;  // QUILLON_STANDIN_FAIL
  std::string silent;   // QUILLON_STANDIN_NOOUTPUT: ends with 0 but leaves nothing
  bool removeHalvo;
  int exitCode;
  // The tools expected to have been started, in order. A missing name shows that the run stopped
  // before that stage.
  std::vector<std::string> tools;
  std::string errorMessage;       // empty: none of the two failure messages
  std::string otherMessage = "";  // a further line on standard error
  bool earlierCohort = false;     // the tree already holds a prepared and segmented subject of another run
  std::string cutShort = "";      // QUILLON_RECORDER_CUT_SHORT: that tool leaves its images cut short
};

// GoogleTest finds this through the namespace of the type and prints the row's name in messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}

// FullRunProgram already derives from Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FullRunStatus : public FullRunProgram, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(FullRunStatus, ExitCodeMessagesAndStagesRun) {
  const StatusCase& c = GetParam();
  if (c.removeHalvo)
    fs::remove(m_install.bin() + "Halvo_CLI");
  if (c.earlierCohort) {
    // Lays out by hand what an earlier successful run leaves: a subject called old with four brain
    // images and a fused map, the map both beside the images and in SegmentationsForQC. A success
    // judged by any file in the tree would be fooled by it.
    const std::string old = m_work / "out/DataForHalvo/old/";
    fs::create_directories(old + "SegmentationsForQC");
    for (const char* ending : {"_brain_t1ce.nii.gz", "_brain_t1.nii.gz", "_brain_t2.nii.gz", "_brain_flair.nii.gz",
                               "_fused_staple_seg.nii.gz"})
      fullruntest::writeOneVoxelImage(old + "old" + ending);
    fullruntest::writeOneVoxelImage(old + "SegmentationsForQC/old_fused_staple_seg.nii.gz");
  }
  std::vector<Call> calls;
  // Failing tools end with status 7, while the failing rows expect 1: fullrun reports its own
  // status and does not pass on the child's.
  const ProcessResult r = m_install.run({"-i", m_work / "c.csv", "-o", m_work / "out", "-a", "x,y"}, calls,
                                        {{"QUILLON_STANDIN_FAIL", c.failing},
                                         {"QUILLON_STANDIN_NOOUTPUT", c.silent},
                                         {"QUILLON_STANDIN_FAIL_STATUS", "7"},
                                         {"QUILLON_RECORDER_CUT_SHORT", c.cutShort}});
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  EXPECT_EQ(toolsOf(calls), c.tools);
  // Comparing two truth values checks both directions: the message has to appear when the row
  // names it and has to be absent otherwise. A row with an empty errorMessage therefore forbids
  // both messages.
  EXPECT_EQ(contains(r.err, kCohortprepFailure), c.errorMessage == kCohortprepFailure) << r.err;
  EXPECT_EQ(contains(r.err, kHalvoFailure), c.errorMessage == kHalvoFailure) << r.err;
  // Ties the success line to the exit code, so neither can claim success without the other.
  EXPECT_EQ(contains(r.out, "Successfully finished.\n"), c.exitCode == 0) << r.out;
  EXPECT_TRUE(contains(r.err, c.otherMessage)) << r.err;
}

// Reading a row: FallbackRescuesThenHalvoFails lets cohortprep and Halvo_CLI fail. The interpreter
// still succeeds, so all three tools are started, the exit code is 1, and the message is the one
// about Halvo_CLI, not the one about cohortprep. The names become part of the test names, so they
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, FullRunStatus,
    ::testing::Values(
        StatusCase{"BothStagesSucceed", "", "", false, 0, {"cohortprep", "Halvo_CLI"}, ""},
        StatusCase{"FallbackRescuesStageOne", "cohortprep", "", false, 0, {"cohortprep", "python", "Halvo_CLI"}, ""},
        StatusCase{
            "StageOneAndFallbackFail", "cohortprep,python", "", false, 1, {"cohortprep", "python"}, kCohortprepFailure},
        StatusCase{"HalvoFails", "Halvo_CLI", "", false, 1, {"cohortprep", "Halvo_CLI"}, kHalvoFailure},
        StatusCase{"HalvoMissing", "", "", true, 1, {"cohortprep"}, kHalvoFailure},
        StatusCase{"FallbackRescuesThenHalvoFails",
                   "cohortprep,Halvo_CLI",
                   "",
                   false,
                   1,
                   {"cohortprep", "python", "Halvo_CLI"},
                   kHalvoFailure},
        // Zero statuses without results: no false success.
        StatusCase{"StageOnePreparesNothing", "", "cohortprep", false, 1, {"cohortprep"}, "", "No subject of '"},
        StatusCase{"FallbackPreparesNothing",
                   "cohortprep",
                   "python",
                   false,
                   1,
                   {"cohortprep", "python"},
                   "",
                   "No subject of '"},
        StatusCase{"HalvoSegmentsNothing",
                   "",
                   "Halvo_CLI",
                   false,
                   1,
                   {"cohortprep", "Halvo_CLI"},
                   "",
                   "Halvo_CLI wrote no whole segmentation for any subject of '"},
        // Only this run's subjects count, and only whole images.
        StatusCase{"EarlierCohortDoesNotMakeAnEmptyStageOneASuccess",
                   "",
                   "cohortprep",
                   false,
                   1,
                   {"cohortprep"},
                   "",
                   "No subject of '",
                   true},
        StatusCase{"EarlierSegmentationsDoNotMakeAnEmptyStageTwoASuccess",
                   "",
                   "Halvo_CLI",
                   false,
                   1,
                   {"cohortprep", "Halvo_CLI"},
                   "",
                   "Halvo_CLI wrote no whole segmentation for any subject of '",
                   true},
        StatusCase{"StageOneLeavesImagesCutShort",
                   "",
                   "",
                   false,
                   1,
                   {"cohortprep"},
                   "",
                   "No subject of '",
                   false,
                   "cohortprep"},
        StatusCase{"HalvoLeavesSegmentationsCutShort",
                   "",
                   "",
                   false,
                   1,
                   {"cohortprep", "Halvo_CLI"},
                   "",
                   "Halvo_CLI wrote no whole segmentation for any subject of '",
                   false,
                   "Halvo_CLI"}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

struct GpuCase {
  const char* name;
  std::vector<std::string> words;  // appended after -i and -o
  // The word expected after -g on the command line of Halvo_CLI, whatever spelling the user chose.
  std::string handedOn;
};

void PrintTo(const GpuCase& c, std::ostream* os) {
  *os << c.name;
}

class FullRunGpu : public FullRunProgram, public ::testing::WithParamInterface<GpuCase> {};

// Whether -g is absent, bare or followed by a value, the child gets -g with an explicit 1 or 0.
TEST_P(FullRunGpu, HalvoReceivesOneOrZero) {
  std::vector<std::string> args = {"-i", m_work / "c.csv", "-o", m_work / "out"};
  args.insert(args.end(), GetParam().words.begin(), GetParam().words.end());
  std::vector<Call> calls;
  const ProcessResult r = m_install.run(args, calls);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string>& argv = only(calls, "Halvo_CLI").argv;
  // If the call was not found, argv is empty and size() - 2 would wrap around, so the test has to
  // stop here.
  ASSERT_GE(argv.size(), 2u);
  EXPECT_EQ(argv[argv.size() - 2], "-g");
  EXPECT_EQ(argv.back(), GetParam().handedOn);
}

// A bare -g means 1, both at the end and before another option: in FollowedByOption the word -a is
// not swallowed as its value. TRUE shows that capital letters are accepted.
INSTANTIATE_TEST_SUITE_P(Table, FullRunGpu,
                         ::testing::Values(GpuCase{"Absent", {}, "0"}, GpuCase{"Last", {"-g"}, "1"},
                                           GpuCase{"One", {"-g", "1"}, "1"}, GpuCase{"Yes", {"-g", "yes"}, "1"},
                                           GpuCase{"True", {"-g", "TRUE"}, "1"}, GpuCase{"Zero", {"-g", "0"}, "0"},
                                           GpuCase{"No", {"-g", "no"}, "0"},
                                           GpuCase{"FollowedByOption", {"-g", "-a", "x"}, "1"},
                                           GpuCase{"LongName", {"--gpu", "1"}, "1"}),
                         [](const ::testing::TestParamInfo<GpuCase>& info) { return std::string(info.param.name); });

// Leaving out -a produces a warning on standard error, not a failure: the run ends with 0 and
// hands on 3dresunet as the architecture.
TEST_F(FullRunProgram, WithoutArchitecturesWarnsAndHandsOnTheDefaults) {
  std::vector<Call> calls;
  const ProcessResult r = m_install.run({"-i", m_work / "c.csv", "-o", m_work / "out"}, calls);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(contains(r.err, "Please specify at least 2 architectures on which to perform inference.\n")) << r.err;
  EXPECT_EQ(only(calls, "Halvo_CLI").argv, halvoWords(m_work / "out", "3dresunet", "STAPLE", "0"));
}

TEST_F(FullRunProgram, LoggingFolderIsCreatedAndReportedOnlyWhenNotGiven) {
  std::vector<Call> calls;
  const std::string given = m_work / "given logs";
  ProcessResult r = m_install.run({"-i", m_work / "c.csv", "-o", m_work / "out", "-a", "x", "-L", given}, calls);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(contains(r.out, "logging directory")) << r.out;
  // A given folder is not reported, and it does not exist after a run that logged nothing.
  EXPECT_FALSE(fs::exists(given));

  r = m_install.run({"-i", m_work / "c.csv", "-o", m_work / "out", "-a", "x"}, calls);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string prefix = "Using the following directory as logging directory: ";
  // Searching backwards from position 0 can match at the start alone, so this tests that the
  // output begins with the prefix. It is fatal because the next line cuts the folder out by the
  // prefix length.
  ASSERT_EQ(r.out.rfind(prefix, 0), 0u) << r.out;
  // Takes the text between the prefix and the end of the first line. The prefix has 52 characters,
  // so a newline at position 80 gives a folder name of 28.
  const std::string folder = r.out.substr(prefix.size(), r.out.find('\n') - prefix.size());
  EXPECT_EQ(fs::path(folder).filename(), "logs");
  const std::string temporaries = std::string(getenv("HOME")) + "/.norvidTemp/";
  EXPECT_TRUE(contains(folder, temporaries)) << folder;
  // Nothing was written into it, so the run removed the folder it made, and its per-run parent too.
  EXPECT_FALSE(fs::exists(folder)) << folder;
  // This overload of is_empty throws for a missing path, so the common parent has to remain while
  // its contents are gone. Anything else left in that folder, for example by another program
  // running at the same time, also fails this check.
  EXPECT_TRUE(fs::is_empty(temporaries));
  // Neither stage is told about it.
  for (const Call& call : calls) {
    // Searches inside the words, so a path below the logging folder would be noticed as well as
    // the folder itself.
    for (const std::string& word : call.argv)
      EXPECT_FALSE(contains(word, folder)) << call.tool;
  }
}

TEST_F(FullRunProgram, ArchitectureRangeListsTheFoldersOfTheDataFolder) {
  const ProcessResult r = testsupport::runProgram(m_install.program(), {"-h"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The order in which a directory is iterated is unspecified, so both orders of the two names are
  // right.
  EXPECT_TRUE(contains(r.out, "Expected Range :: alpha,beta\n") || contains(r.out, "Expected Range :: beta,alpha\n"))
      << r.out;
}

TEST(FullRunArchitectureFolder, EmptyFolderGivesAnEmptyRangeAndTheRunGoesOn) {
  // Passes an explicitly empty list, in contrast to the default installation, whose range shows
  // alpha and beta.
  RecorderInstallation install(std::vector<std::string>{});
  testsupport::TempDir work("work");
  fullruntest::writeRecorderCohort(work / "c.csv");
  std::vector<Call> calls;
  // The architecture is in no listed range, and the run still succeeds: the range is shown to the
  // user but does not restrict the value.
  const ProcessResult r = install.run({"-i", work / "c.csv", "-o", work / "out", "-a", "any"}, calls);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(toolsOf(calls), (std::vector<std::string>{"cohortprep", "Halvo_CLI"}));
}

TEST(FullRunArchitectureFolder, MissingFolderEndsTheProgramBeforeAnyOptionIsRead) {
  RecorderInstallation install;
  fs::remove_all(install.root() + "/data/halvo");
  testsupport::TempDir work("work");
  // The first element spells out its type so that the list can be deduced; the other braces then
  // convert to it. The four command lines, from help to a complete run, must all meet the same
  // error.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-h"}, {"-u"}, {}, {"-i", work / "c.csv", "-o", work / "out"}}) {
    std::vector<Call> calls;
    const ProcessResult r = install.run(args, calls);
    EXPECT_EQ(r.exitCode, 1);
    // The path is expected as put together from the program's folder, with the .. still in it. Its
    // end is checked separately, which leaves open how the two parts are joined.
    EXPECT_TRUE(contains(r.err, "Supplied directory name wasn't found: " + install.root() + "/bin/../data/")) << r.err;
    EXPECT_TRUE(contains(r.err, "/halvo\n")) << r.err;
    // Even -h prints nothing here, which shows that the folder is looked up before the options are
    // handled.
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(calls.empty());
  }
}

TEST_F(FullRunProgram, RejectedCommandLinesStartNothing) {
  // No arguments at all, then -i without -o, then -o without -i: both options are required, and
  // the refusal has to come before the first child is started.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"-i", m_work / "c.csv"}, {"-o", m_work / "out"}}) {
    std::vector<Call> calls;
    const ProcessResult r = m_install.run(args, calls);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_TRUE(calls.empty());
  }
}

}  // namespace
