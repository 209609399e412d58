// cohortprep end to end: the real program, the pipeline stand-in and a small generated cohort.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

using testsupport::exists;
using testsupport::lineCount;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::writeFile;

namespace fs = std::filesystem;

namespace {

// What follows the subject identifier in the names of the four final images, as in
// Subject001_brain_t1ce.nii.gz.
const char* const kEndings[4] = {"_brain_t1ce.nii.gz", "_brain_t1.nii.gz", "_brain_t2.nii.gz", "_brain_flair.nii.gz"};

// The entries of a folder, without the lock file a run leaves in the folders it locked.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != ".quillon.lock")
      names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order, so the names are sorted before tests compare them
  // with fixed lists.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test its own temporary folder with a generated cohort of two subjects, Subject001 and
// Subject002, and a log that tells how many pipeline runs were started. The tests judge the
// program from outside: exit code, both output streams, the folders it leaves and the length of
// that log.
class CohortprepProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto made =
        runProgram("make_sample_cohort", {"-o", dir / "in", "-n", "2", "-size", "24x24x16", "-seed", "3"});
    // A fatal failure in SetUp keeps the test body from running, so a broken generator is reported
    // here and not as a cohortprep failure.
    ASSERT_EQ(made.exitCode, 0) << made.err;
    csv = dir / "in/cohort.csv";
  }

  // The environment is taken by value so that the log's path can be added to it; it is set last
  // and replaces any value the caller gave. The temporary folder passed at the end is where the
  // shell-character test looks for a stray file.
  testsupport::ProcessResult run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
    env["GLIMRA_STANDIN_CALLS"] = calls;
    return runProgram("cohortprep", args, env, dir.path());
  }

  // Checks only that the four images exist. The failures are non-fatal, so one run reports each
  // missing image.
  void expectPrepared(const std::string& out, const std::string& id) {
    for (const char* ending : kEndings) {
      EXPECT_TRUE(exists(out + "/DataForHalvo/" + id + "/" + id + ending)) << id << ending;
    }
  }

  // Must be declared before calls, whose initialiser uses it: members are initialised in order of
  // declaration.
  testsupport::TempDir dir;
  std::string csv;
  std::string calls = dir / "pipeline-calls.txt";  // one line per pipeline run
};

TEST_F(CohortprepProgram, HeaderOnlyCsvEndsBeforeCreatingAnything) {
  writeFile(dir / "header.csv", "PatientID,T1,T1GD,T2,FLAIR\n");
  const auto result = run({"-i", dir / "header.csv", "-o", dir / "out"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Parsed CSV data structure is empty, cannot proceed.\n");
  // The rows are checked before any folder is made, so an unusable CSV leaves no output tree
  // behind.
  EXPECT_FALSE(exists(dir / "out"));
}

// The reader's header message has no line feed, so the program's own message continues on the same
// line. The header fails because a bare ID is not accepted as the identifier column.
TEST_F(CohortprepProgram, ReaderMessageAndEmptyMessageShareOneLine) {
  writeFile(dir / "bad.csv", "ID,T1,T1GD,T2,FLAIR\ns1,a,b,c,d\n");
  const auto result = run({"-i", dir / "bad.csv", "-o", dir / "out"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "All required headers were not found in CSV. Please ensure the following are present: "
            "'PatientID,T1,T1GD,T2,T2FLAIR'Parsed CSV data structure is empty, cannot proceed.\n");
}

// With no word after -i there is no input path, and the run ends as it does for a CSV without
// rows.
TEST_F(CohortprepProgram, InputOptionAsLastWordReadsNothing) {
  const auto result = run({"-o", dir / "out", "-i"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Parsed CSV data structure is empty, cannot proceed.\n");
}

// The install tree receives only the cohortprep binary, so the search for the pipeline finds
// nothing there. The program is started by its path in that tree, not through run(), which uses
// the ordinary build.
TEST_F(CohortprepProgram, MissingPipelineEndsTheRunAfterCreatingTheTrees) {
  testsupport::InstallTree tree;
  tree.copyFromBuild("bin/cohortprep");
  const auto result = runProgram(tree.bin() + "cohortprep", {"-i", csv, "-o", dir / "out"}, {}, dir.path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "GlimraPipeline was not found in the installation, cannot proceed.\n");
  // Both top folders exist although the run failed: they are made before the pipeline is looked
  // up.
  EXPECT_EQ(entries(dir / "out"), (std::vector<std::string>{"DataForHalvo", "DataForQC"}));
}

// The parent dir/no/such does not exist, and the program does not create missing parents. The
// empty log shows that it stops before starting a pipeline.
TEST_F(CohortprepProgram, MissingParentOfTheOutputFolderIsReported) {
  const std::string out = dir / "no/such/out";
  const auto result = run({"-i", csv, "-o", out});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Could not create the folder '" + out + "', cannot proceed.\n");
  EXPECT_EQ(lineCount(calls), 0u);
}

TEST_F(CohortprepProgram, PreparesEverySubjectWithTheT1GdFallbackAndDoesNotRunTwice) {
  const std::string out = dir / "out";
  const auto first = run({"-i", csv, "-o", out}, {{"GLIMRA_STANDIN_T1GD", "1"}});
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.out, "Started processing subject 'Subject001'\nStarted processing subject 'Subject002'\n");
  for (const std::string id : {"Subject001", "Subject002"}) {
    expectPrepared(out, id);
    const std::string qc = out + "/DataForQC/" + id + "/";
    // Proves that the fallback is really exercised: with a brain_T1CE file present, the comparison
    // below would say nothing about it.
    EXPECT_FALSE(exists(qc + "brain_T1CE.nii.gz"));
    EXPECT_EQ(readFile(out + "/DataForHalvo/" + id + "/" + id + "_brain_t1ce.nii.gz"),
              readFile(qc + "brain_T1GD.nii.gz"));
    EXPECT_EQ(readFile(out + "/DataForHalvo/" + id + "/" + id + "_brain_flair.nii.gz"),
              readFile(qc + "brain_FL.nii.gz"));
    EXPECT_NE(readFile(qc + "log.txt").find("[GlimraPipeline stand-in] Finished"), std::string::npos);
  }
  EXPECT_EQ(lineCount(calls), 2u);

  // A marker in place of the log: a second pipeline run would overwrite it, so finding it
  // unchanged backs up the count of calls.
  writeFile(out + "/DataForQC/Subject001/log.txt", "from the first run");
  // Runs without the T1GD variable; the final images from the first run are enough for both
  // subjects to be skipped.
  const auto second = run({"-i", csv, "-o", out});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(lineCount(calls), 2u);  // no pipeline started again
  EXPECT_EQ(readFile(out + "/DataForQC/Subject001/log.txt"), "from the first run");
}

// A carriage return left on the last cell of a row would become part of that image's path and the
// subject would fail, so a clean run with all images shows that it is removed.
TEST_F(CohortprepProgram, WindowsLineEndsInTheCsvWork) {
  std::string text = readFile(csv), crlf;
  for (char c : text) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  writeFile(dir / "crlf.csv", crlf);
  const auto result = run({"-i", dir / "crlf.csv", "-o", dir / "out"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  expectPrepared(dir / "out", "Subject001");
  expectPrepared(dir / "out", "Subject002");
}

// A subject whose pipeline leaves out an image is reported, yet the next one still starts and the
// exit code stays 0. The images that were made are still copied: _brain_t2 is there, only
// _brain_flair is missing.
TEST_F(CohortprepProgram, OmittedFlairFailsTheSubjectAndTheRunGoesOn) {
  const std::string out = dir / "out";
  const auto result = run({"-i", csv, "-o", out}, {{"GLIMRA_STANDIN_OMIT", "FL"}});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err,
            "GlimraPipeline failed for subject 'Subject001'\nGlimraPipeline failed for subject 'Subject002'\n");
  EXPECT_EQ(result.out, "Started processing subject 'Subject001'\nStarted processing subject 'Subject002'\n");
  for (const std::string id : {"Subject001", "Subject002"}) {
    const std::string log = readFile(out + "/DataForQC/" + id + "/log.txt");
    EXPECT_NE(log.find("Leaving out the FL output"), std::string::npos) << log;
    EXPECT_TRUE(exists(out + "/DataForHalvo/" + id + "/" + id + "_brain_t2.nii.gz"));
    EXPECT_FALSE(exists(out + "/DataForHalvo/" + id + "/" + id + "_brain_flair.nii.gz"));
  }
}

TEST_F(CohortprepProgram, IdentifiersThatLeaveTheTreeAreRefused) {
  // The first subject's line of the generated CSV, and its cells after the identifier.
  const std::string text = readFile(csv);
  // Skips the header: the first character after its line feed.
  const std::size_t start = text.find('\n') + 1;
  const std::string good = text.substr(start, text.find('\n', start) - start);
  // Keeps the leading comma, so an identifier put in front of it gives a complete row.
  const std::string paths = good.substr(good.find(','));
  writeFile(dir / "ids.csv", "PatientID,T1,T1GD,T2,FLAIR\n.." + paths + "\n../escape" + paths + "\n." + paths +
                                 "\na/b" + paths + "\n" + good + "\n");
  const std::string out = dir / "out";
  const auto result = run({"-i", dir / "ids.csv", "-o", out});
  EXPECT_EQ(result.exitCode, 0);
  for (const std::string refused : {"'..' on line 2", "'../escape' on line 3", "'.' on line 4", "'a/b' on line 5"}) {
    // Searches for the start of each message only, since the four of them share one error stream.
    EXPECT_NE(result.err.find("The subject identifier " + refused), std::string::npos) << result.err;
  }
  EXPECT_EQ(result.out, "Started processing subject 'Subject001'\n");
  EXPECT_EQ(lineCount(calls), 1u);
  // Used as a folder name below DataForHalvo, "../escape" would land in the output folder itself,
  // so an extra entry here would reveal it. In the same way "a/b" would show up as "a" in the next
  // check.
  EXPECT_EQ(entries(out), (std::vector<std::string>{"DataForHalvo", "DataForQC"}));
  EXPECT_EQ(entries(out + "/DataForHalvo"), std::vector<std::string>{"Subject001"});
  EXPECT_FALSE(exists(dir / "escape"));
  expectPrepared(out, "Subject001");
}

// The cells after the identifier of the generated CSV's first subject.
std::string firstSubjectPaths(const std::string& csv) {
  // For a line "Subject001,p,q,r,s" the result is ",p,q,r,s"; the comma stays so that callers can
  // put any identifier, or none, in front.
  const std::string text = readFile(csv);
  const std::size_t start = text.find('\n') + 1;
  const std::string line = text.substr(start, text.find('\n', start) - start);
  return line.substr(line.find(','));
}

TEST_F(CohortprepProgram, BlankLinesEmptyIdentifiersAndBlanksInPathsRefuseOnlyTheirLines) {
  const std::string paths = firstSubjectPaths(csv);
  std::string withBlank = paths;
  // Puts the blank into the file name of the last cell, directly after its final slash, so that
  // only this one path is affected.
  withBlank.insert(withBlank.rfind('/') + 1, "my ");
  writeFile(dir / "mixed.csv", "PatientID,T1,T1GD,T2,FLAIR\n\ns1" + paths + "\n\n\ns2" + withBlank + "\n" + paths +
                                   "\n\r\ns3" + paths + "\n" + paths + "\ns4" + paths + "\n\n");
  const std::string out = dir / "out";
  const auto result = run({"-i", dir / "mixed.csv", "-o", out});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "Started processing subject 's1'\nStarted processing subject 's3'\nStarted processing subject 's4'\n");
  EXPECT_EQ(result.err,
            "Please ensure that there are no spaces in the file paths. Skipping line 6 of the CSV.\n"
            "The subject identifier '' on line 7 of the CSV cannot be used as a folder name, skipping that row.\n"
            "The subject identifier '' on line 10 of the CSV cannot be used as a folder name, skipping that row.\n");
  EXPECT_EQ(lineCount(calls), 3u);
  EXPECT_EQ(entries(out + "/DataForHalvo"), (std::vector<std::string>{"s1", "s3", "s4"}));
  EXPECT_EQ(entries(out + "/DataForQC"), (std::vector<std::string>{"s1", "s3", "s4"}));
  for (const std::string id : {"s1", "s3", "s4"})
    expectPrepared(out, id);
}

// The exit code depends on where the rows are lost. Blank lines and blanks in cells leave the
// reader with no rows, which ends the run with 1. Rows with empty identifiers do reach the
// program, which skips each one and finishes with 0.
TEST_F(CohortprepProgram, CsvWithoutUsableRowsStartsNoPipeline) {
  const std::string paths = firstSubjectPaths(csv);
  const std::string header = "PatientID,T1,T1GD,T2,FLAIR\n";
  const struct {
    const char* name;
    std::string text;
    int exitCode;
    const char* message;
  } cases[] = {
      {"only blank lines", header + std::string(200000, '\n'), 1, "Parsed CSV data structure is empty"},
      {"blank in every path", header + "s1,a b,c,d,e\ns2" + paths + " \n", 1, "Skipping line 3 of the CSV.\n"},
      {"only empty identifiers", header + paths + "\n,,,,\n", 0, "'' on line 3 of the CSV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir / "edge.csv", c.text);
    // The loop variable is a reference into the array, so the pointer difference is the case's
    // index: out-0, out-1, out-2. Separate folders keep one case's tree from being seen by the
    // next.
    const std::string out = dir / ("out-" + std::to_string(&c - cases));
    const auto result = run({"-i", dir / "edge.csv", "-o", out});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(lineCount(calls), 0u);
    // Cases that end with no rows create no output folder; when the tree was made, it must hold no
    // subject.
    if (exists(out)) {
      EXPECT_EQ(entries(out + "/DataForHalvo"), std::vector<std::string>{});
    }
  }
}

// Folders named like the prepared images are no images: the pipeline runs for that subject.
TEST_F(CohortprepProgram, FoldersAtTheFinalImagesPathsAreNoImages) {
  const std::string out = dir / "out";
  // Subject001 gets folders at the paths of its final images, which must not count as already
  // prepared.
  for (const char* ending : kEndings)
    testsupport::makeDirs(out + "/DataForHalvo/Subject001/Subject001" + ending);
  // Subject002 gets folders at the names of the pipeline's own results instead, which must not
  // count as a finished pipeline run.
  testsupport::makeDirs(out + "/DataForQC/Subject002");
  for (const char* name : {"brain_T1CE.nii.gz", "brain_T1.nii.gz", "brain_T2.nii.gz", "brain_FL.nii.gz"})
    testsupport::makeDirs(out + "/DataForQC/Subject002/" + name);
  const auto result = run({"-i", csv, "-o", out});
  EXPECT_EQ(lineCount(calls), 2u);  // both subjects ran the pipeline
  // A folder in the way of a prepared image is a result that could not be written.
  EXPECT_EQ(result.exitCode, 1);
  // The end of the message is the system's text for writing to a path that is a directory.
  EXPECT_NE(result.err.find("Could not prepare subject 'Subject001': cannot write '" + out +
                            "/DataForHalvo/Subject001/Subject001_brain_t1ce.nii.gz': Is a directory\n"),
            std::string::npos)
      << result.err;
}

// The name holds blanks, a quote and a command substitution. Were it pasted into a shell command
// unquoted, touch would create the file injected; the last check shows that it did not run, and
// the prepared images show that the name arrived whole.
TEST_F(CohortprepProgram, OutputFolderWithShellCharactersIsPassedAsOneWord) {
  const std::string out = dir / "out $(touch injected) it's";
  const auto result = run({"-i", csv, "-o", out});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  expectPrepared(out, "Subject001");
  expectPrepared(out, "Subject002");
  EXPECT_FALSE(exists(dir / "injected"));
}

}  // namespace
