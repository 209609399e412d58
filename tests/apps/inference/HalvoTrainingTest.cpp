// Halvo_CLI training mode as a real process over fixture trees: split list, the two result files, the
// framework's scripts (stand-ins) and the restart of the collaborator.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "LabelMapFixtures.h"
#include "OtherToolFiles.h"
#include "StandinLog.h"
#include "TestSupport.h"
#include "ValidationStep.h"

using namespace inferencetest;
using testsupport::contains;
using testsupport::binDir;
using testsupport::exists;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

const std::string kTraining = "run_collaborator_from_flplan.py";
const std::string kValidation = "run_halvo_validation.py";
const std::string kSplit = "initialize_split_info.py";
// Counted in the output by the restart test, so it includes its line end and must match the
// program's wording exactly.
const std::string kRestart = "Special case, where the collaborator failing is expected, so automatically restarting.\n";

// Both ends belong to the range: in(4, 4, 23) and in(23, 4, 23) are true, in(24, 4, 23) is not.
bool in(unsigned v, unsigned low, unsigned high) {
  return v >= low && v <= high;
}

// The tumour box ends before every border of this grid, so there is background on all sides. The
// three sizes also appear as plain numbers in the voxel diagonal that the Hausdorff test expects.
Grid smallGrid() {
  Grid g;
  g.size = {30, 20, 10};
  return g;
}

// ED box x 4..23 with a NET core and an ET core inside.
unsigned tumour(unsigned x, unsigned y, unsigned z) {
  // The box holds 20 x 10 x 6 = 1200 voxels.
  if (!in(x, 4, 23) || !in(y, 4, 13) || !in(z, 2, 7))
    return 0;
  // Inside y 7..10 and z 4..5 the label depends on x alone: 8..11 gives 1, 16..19 gives 4 and the
  // rest stays 2. Each core has 4 x 4 x 2 = 32 voxels. The two lie on either side of x = 13, where
  // leftHalf cuts.
  if (in(y, 7, 10) && in(z, 4, 5))
    return in(x, 8, 11) ? 1 : in(x, 16, 19) ? 4 : 2;
  return 2;
}

// The left half of the truth: the whole tumour has Jaccard 1/2, so Dice 2/3.
unsigned leftHalf(unsigned x, unsigned y, unsigned z) {
  // Keeps columns 4..13 of 4..23, so 600 of the 1200 voxels. Label 1 (x 8..11) survives whole and
  // label 4 (x 16..19) vanishes, which leaves a prediction with no ET at all; the Hausdorff test
  // relies on that.
  return x <= 13 ? tumour(x, y, z) : 0;
}

struct TrainingRun {
  testsupport::ProcessResult result;
  std::vector<StandinCall> calls;
};

class HalvoTraining : public ::testing::Test {
 protected:
  // Takes env by value because the log path is added to it, replacing one the caller may have set.
  // The words in extra go after the fixed arguments.
  TrainingRun run(const std::string& dataDir, std::map<std::string, std::string> env = {},
                  const std::vector<std::string>& extra = {}) {
    const std::string log = m_scratch / "calls.log";
    // One test may call this several times with the same scratch folder. Without the removal,
    // calls logged by an earlier run could be counted again: three starts in one case and one in
    // the next would read as four.
    testsupport::removeAll(log);
    env["QUILLON_STANDIN_LOG"] = log;
    std::vector<std::string> args = {"-d", dataDir, "-t", "1", "-c", "site"};
    args.insert(args.end(), extra.begin(), extra.end());
    TrainingRun r;
    r.result = runProgram("Halvo_CLI", args, env, m_scratch.path());
    r.calls = readStandinLog(log);
    return r;
  }

  // Subjects A (deepmedic equal to the truth), B (deepscan and nnunet, the left half), C (no truth).
  void writeCohort(const TempDir& data) {
    // Writes no split list, so each test chooses which of these subjects, and in which order, the
    // run looks at.
    writeLabelMap(data / "A/A_final_seg.nii.gz", smallGrid(), tumour);
    writeLabelMap(data / "A/SegmentationsForQC/A_deepmedic_seg.nii.gz", smallGrid(), tumour);
    writeLabelMap(data / "B/B_final_seg.nii.gz", smallGrid(), tumour);
    writeLabelMap(data / "B/SegmentationsForQC/B_deepscan_seg.nii.gz", smallGrid(), leftHalf);
    writeLabelMap(data / "B/SegmentationsForQC/B_nnunet_seg.nii.gz", smallGrid(), leftHalf);
    writeLabelMap(data / "C/SegmentationsForQC/C_nnunet_seg.nii.gz", smallGrid(), tumour);
  }

  // Returns the path to pass in the environment. Each call overwrites the same file, so the run
  // using the previous statuses has to be over by then.
  std::string statusesFile(const std::string& statuses) {
    const std::string file = m_scratch / "statuses.txt";
    writeFile(file, statuses);
    return file;
  }

  // GoogleTest builds a new fixture object for each test, so logs and status files do not pass
  // from one test to another. Cases looped over inside one test do share this folder.
  TempDir m_scratch{"scratch"};
};

// The run reads its subjects from this path, and when the file is present it does not start the
// split script. The first cell of the text is taken as the header.
void writeSplitList(const TempDir& data, const std::string& text) {
  writeFile(data / "split_info/halvo_phase2_split_1/val.csv", text);
}

// An installation whose Hausdorff95 is the given shell script body ("" keeps the real program).
void installWithHausdorff(testsupport::InstallTree& tree, const std::string& script) {
  // The copy has to come before the script is written, or the real Hausdorff95 would take the
  // script's place again.
  tree.copyPrograms({"Halvo_CLI", "Hausdorff95", "OpenFederatedLearning"});
  tree.copyFromBuild("data/halvo");
  if (!script.empty()) {
    writeFile(tree.bin() + "Hausdorff95", "#!/bin/sh\n" + script + "\n");
    // A script can be started as a program only with its execute bit set, so the bit is set here
    // explicitly.
    testsupport::sh("chmod +x " + tree.bin() + "Hausdorff95");
  }
}

// Subject B of the validation split: its truth and a deepscan result that covers the left half of it.
void writeHausdorffSubject(const TempDir& data) {
  // As the only subject in the list, B gets the number 0 in validation.yaml.
  writeLabelMap(data / "B/B_final_seg.nii.gz", smallGrid(), tumour);
  writeLabelMap(data / "B/SegmentationsForQC/B_deepscan_seg.nii.gz", smallGrid(), leftHalf);
  writeSplitList(data, "subject\nB\n");
}

// Keeps the order in which yaml-cpp walks the map, so comparing with a list checks the order of
// the keys as well as their names.
std::vector<std::string> keysOf(const YAML::Node& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map)
    keys.push_back(entry.first.as<std::string>());
  return keys;
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  // The search goes on one character after the last match, so overlapping matches count too: "aa"
  // is found twice in "aaa". An empty part would match at every position, so callers pass real
  // text.
  for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
    ++n;
  return n;
}

// A folder that cannot be opened gives an empty list, the same as one without copies. The names
// come in readdir's order, which is unspecified, so sort them before comparing more than one.
std::vector<std::string> badCopies(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      // Searching backwards from position 0 can match only at the start of the name, which makes
      // this a prefix test.
      if (name.rfind("validation_internal.yaml.bad-", 0) == 0)
        names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

}  // namespace

// Commas and line ends separate cells alike, and just the very first cell is dropped. "id,site"
// and "A,1" give the cells id, site, A, 1, so site, A and 1 remain. An empty cell counts only when
// a comma follows it: ",A" yields one, "A," and an empty line do not.
TEST(ValidationSplitList, CellsAfterTheFirstAreTheSubjects) {
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> subjects;
  } cases[] = {
      {"one name per line", "subject\nA\nB\n", {"A", "B"}},
      {"two cells per line: the header's second cell is a subject", "id,site\nA,1\n", {"site", "A", "1"}},
      {"carriage-return line ends", "subject\r\nA\r\nB\r\n", {"A", "B"}},
      {"empty lines give no cell", "subject\n\nA\n\n", {"A"}},
      {"a trailing comma gives no empty cell", "subject\nA,\n", {"A"}},
      {"a leading comma gives an empty cell", "subject\n,A\n", {"", "A"}},
      {"no line end at the end", "subject\nA", {"A"}},
      {"only the header", "subject\n", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(halvo::splitListSubjects(c.text), c.subjects) << c.name;
}

TEST(ValidationSplitList, ValuesHaveAtMostSixteenDigits) {
  // The digits are significant ones, not decimals, and trailing zeros go. The double nearest 2/3
  // is 0.66666666666666662..., which rounds to sixteen sixes; a seventeenth digit would show up as
  // a 3.
  EXPECT_EQ(halvo::formatMetricValue(0.5), "0.5");
  EXPECT_EQ(halvo::formatMetricValue(2.0 / 3.0), "0.6666666666666666");
  EXPECT_EQ(halvo::formatMetricValue(1.0), "1");
  EXPECT_EQ(halvo::formatMetricValue(0.0), "0");
  // A float third widened to double is 0.33333334326744079..., so the sixteenth digit rounds up
  // from 7 to 8. The float's own error stays visible instead of being tidied to
  // 0.3333333333333333.
  EXPECT_EQ(halvo::formatMetricValue(static_cast<double>(1.0f / 3.0f)), "0.3333333432674408");
  // YAML spells not-a-number with a leading dot; a bare "nan" would be read back as an ordinary
  // word.
  EXPECT_EQ(halvo::formatMetricValue(std::nan("")), ".nan");
  // Written as text, the values stay plain scalars in the emitted file.
  YAML::Node node;
  node["Dice"] = halvo::formatMetricValue(2.0 / 3.0);
  node["Specificity"] = halvo::formatMetricValue(std::nan(""));
  YAML::Emitter out;
  out << node;
  // Compares the whole text, so quotes around either value would fail here although the parsed
  // content would be the same.
  EXPECT_EQ(std::string(out.c_str()), "Dice: 0.6666666666666666\nSpecificity: .nan");
}

TEST_F(HalvoTraining, WritesBothResultFilesAndRunsTheScripts) {
  TempDir data("data");
  writeCohort(data);
  writeSplitList(data, "subject\nA\nB\nC\n");
  const TrainingRun r = run(data.path());
  ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
  // The complete error output is compared, so any further warning fails the test. A subject
  // without its truth costs one line and does not change the exit status.
  EXPECT_EQ(r.result.err, "The subject 'C' does not have a final_seg file present.\n");
  EXPECT_TRUE(contains(r.result.out,
                       "Starting model validation of 3DResUNet trained on Glimra20 training data...\n"
                       "Starting training...\nFinished.\n"))
      << r.result.out;
  EXPECT_TRUE(callsOf(r.calls, kSplit).empty());  // the list is there already

  const YAML::Node validation = YAML::LoadFile(data / "validation.yaml");
  // Numbers go to subjects with results, counted from 0 in the order of the split list: A is 0, B
  // is 1, and C takes none.
  EXPECT_EQ(keysOf(validation), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(keysOf(validation["0"]), (std::vector<std::string>{"deepmedic"}));
  EXPECT_EQ(keysOf(validation["1"]), (std::vector<std::string>{"deepscan", "nnunet"}));
  for (const char* arch : {"deepscan", "nnunet"}) {
    EXPECT_EQ(keysOf(validation["1"][arch]), (std::vector<std::string>{"WT", "TC", "ET"}));
    EXPECT_EQ(keysOf(validation["1"][arch]["WT"]),
              (std::vector<std::string>{"Dice", "Hausdorff95", "Sensitivity", "Specificity"}));
  }
  const YAML::Node a = validation["0"]["deepmedic"];
  for (const char* region : {"WT", "TC", "ET"}) {
    // Read as text, so the written form "1" is checked too; "1.0" would fail.
    EXPECT_EQ(a[region]["Dice"].as<std::string>(), "1") << region;
    EXPECT_EQ(a[region]["Hausdorff95"].as<std::string>(), "0") << region;
    EXPECT_EQ(a[region]["Sensitivity"].as<std::string>(), "1") << region;
    EXPECT_EQ(a[region]["Specificity"].as<std::string>(), "1") << region;
  }
  const YAML::Node wt = validation["1"]["deepscan"]["WT"];
  // The prediction hits 600 voxels, misses 600 and adds none outside the truth: Dice is 2 x 600 /
  // (600 + 1200), sensitivity 600 / 1200, and specificity stays 1.
  EXPECT_EQ(wt["Dice"].as<std::string>(), "0.6666666666666666");
  EXPECT_EQ(wt["Sensitivity"].as<std::string>(), "0.5");
  EXPECT_EQ(wt["Specificity"].as<std::string>(), "1");
  EXPECT_GT(wt["Hausdorff95"].as<double>(), 0.0);
  // Looks at the raw file because reading a value as a string would hide quotes around it.
  EXPECT_TRUE(contains(readFile(data / "validation.yaml"), "Dice: 0.6666666666666666\n"));

  const YAML::Node internal = YAML::LoadFile(data / "validation_internal.yaml");
  // This file is keyed by the subject's name, where validation.yaml has only numbers, so entries
  // can be found again in a later run.
  EXPECT_EQ(keysOf(internal), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(internal["B"]["nnunet"]["WT"]["Dice"].as<std::string>(), "0.6666666666666666");

  const auto validationCalls = callsOf(r.calls, kValidation);
  ASSERT_EQ(validationCalls.size(), 1u);
  // Ends in a slash and is joined to "/venv", so the expected interpreter path holds a double
  // slash. The argv is compared character by character, so the doubled slash must stay as long as
  // the program passes it that way.
  const std::string framework = binDir() + "/OpenFederatedLearning/";
  EXPECT_EQ(
      validationCalls[0].argv,
      (std::vector<std::string>{framework + "/venv/bin/python", binDir() + "/OpenFederatedLearning/bin/" + kValidation,
                                "-d", data.path(), "-ld", data.path() + "/logs", "-col", "site", "-md", "cpu", "-p",
                                "halvo_phase1_validate_full_glimra_trained_model_1.yaml"}));
  const auto trainingCalls = callsOf(r.calls, kTraining);
  ASSERT_EQ(trainingCalls.size(), 1u);
  // The last two words hand training the path of the validation.yaml checked above; the validation
  // script gets no such argument.
  EXPECT_EQ(
      trainingCalls[0].argv,
      (std::vector<std::string>{framework + "/venv/bin/python", binDir() + "/OpenFederatedLearning/bin/" + kTraining,
                                "-d", data.path(), "-ld", data.path() + "/logs", "-col", "site", "-md", "cpu", "-p",
                                "halvo_phase2_2.yaml", "-bsuf", data.path() + "/validation.yaml"}));
}

TEST_F(HalvoTraining, MakesAMissingSplitListAndPassesOddWordsUnchanged) {
  TempDir parent("odd");
  // A space, a quote and $(x) would be split, left unclosed or expanded if the path went through a
  // shell unquoted. The argv checks below want it back unchanged.
  const std::string dataDir = parent / "da ta'$(x)";
  writeLabelMap(dataDir + "/A/A_final_seg.nii.gz", smallGrid(), tumour);
  writeLabelMap(dataDir + "/A/SegmentationsForQC/A_nnunet_seg.nii.gz", smallGrid(), tumour);
  // No split list is written beforehand, so subject 0 in validation.yaml shows that the list made
  // by the split script is used in the same run.
  const TrainingRun r = run(dataDir, {}, {"-g", "1", "-L", m_scratch / "logs here"});
  ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
  const auto split = callsOf(r.calls, kSplit);
  ASSERT_EQ(split.size(), 1u);
  const std::string framework = binDir() + "/OpenFederatedLearning/";
  EXPECT_EQ(split[0].argv, (std::vector<std::string>{framework + "/venv/bin/python",
                                                     framework + "submodules/Algorithms/halvo_ai/bin/" + kSplit, "-pp",
                                                     framework + "halvo_phase2_2", "-dp", dataDir}));
  const YAML::Node validation = YAML::LoadFile(dataDir + "/validation.yaml");
  EXPECT_EQ(keysOf(validation), (std::vector<std::string>{"0"}));
  EXPECT_EQ(validation["0"]["nnunet"]["ET"]["Dice"].as<std::string>(), "1");
  const auto training = callsOf(r.calls, kTraining);
  ASSERT_EQ(training.size(), 1u);
  // Positions follow the argv of the previous test: 5 is the value after -ld, which -L replaces,
  // and 9 the value after -md, which "-g 1" turns from cpu into cuda.
  EXPECT_EQ(training[0].argv[5], m_scratch / "logs here");
  EXPECT_EQ(training[0].argv[9], "cuda");
}

TEST_F(HalvoTraining, EarlierSubjectsStayInTheInternalFile) {
  TempDir data("data");
  writeCohort(data);
  // D was measured before; its result files are gone now. Z is no longer in the split list.
  writeLabelMap(data / "D/D_final_seg.nii.gz", smallGrid(), tumour);
  writeFile(data / "validation_internal.yaml",
            "Z:\n  deepmedic:\n    WT:\n      Dice: 0.25\n"
            "D:\n  nnunet:\n    WT:\n      Dice: 0.75\n      Sensitivity: 0.5\n");
  writeSplitList(data, "subject\nD\nA\n");
  const TrainingRun r = run(data.path());
  ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
  const YAML::Node internal = YAML::LoadFile(data / "validation_internal.yaml");
  // Entries already in the file keep their places and a newly measured subject goes to the end,
  // even though the split list names only D and A.
  EXPECT_EQ(keysOf(internal), (std::vector<std::string>{"Z", "D", "A"}));
  EXPECT_EQ(internal["Z"]["deepmedic"]["WT"]["Dice"].as<std::string>(), "0.25");
  const YAML::Node validation = YAML::LoadFile(data / "validation.yaml");
  EXPECT_EQ(keysOf(validation), (std::vector<std::string>{"0", "1"}));
  // D has a truth but no result file, so its 0.75 can come only from the internal file. Numbers
  // follow the split list, which puts D first.
  EXPECT_EQ(validation["0"]["nnunet"]["WT"]["Dice"].as<std::string>(), "0.75");
  EXPECT_EQ(validation["1"]["deepmedic"]["TC"]["Dice"].as<std::string>(), "1");
  // Only Z's entry held 0.25, so its absence shows that a subject outside the split list is not
  // passed on.
  EXPECT_FALSE(contains(readFile(data / "validation.yaml"), "0.25"));
}

TEST_F(HalvoTraining, ABrokenInternalFileIsKeptUnderANewName) {
  TempDir data("data");
  writeCohort(data);
  writeSplitList(data, "subject\nA\n");
  // The bracket and the brace are never closed, so the parser rejects the file as a whole and
  // nothing of Z can be taken over.
  const std::string broken = "Z: {deepmedic: [unclosed\n";
  writeFile(data / "validation_internal.yaml", broken);
  const TrainingRun r = run(data.path());
  ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
  const auto copies = badCopies(data.path());
  ASSERT_EQ(copies.size(), 1u);
  // The contents must survive byte for byte, since earlier measurements might still be rescued by
  // hand.
  EXPECT_EQ(readFile(data / copies[0]), broken);
  EXPECT_TRUE(contains(r.result.err, "it was renamed to '" + data / copies[0] + "'")) << r.result.err;
  EXPECT_EQ(keysOf(YAML::LoadFile(data / "validation_internal.yaml")), (std::vector<std::string>{"A"}));
}

TEST_F(HalvoTraining, UnreadableAndMismatchedImagesAreSkipped) {
  TempDir data("data");
  writeCohort(data);
  writeFile(data / "A/SegmentationsForQC/A_nnunet_seg.nii.gz", "not an image");
  Grid other = smallGrid();
  // One voxel wider than the truth in x. The file reads well but its voxels do not pair up with
  // the truth, hence "could not be measured" below and not "could not be read".
  other.size = {31, 20, 10};
  writeLabelMap(data / "B/SegmentationsForQC/B_deepmedic_seg.nii.gz", other, tumour);
  // A damaged truth drops the whole subject, although E's nnunet result is good; a damaged result
  // drops only itself.
  writeFile(data / "E/E_final_seg.nii.gz", "not an image either");
  writeLabelMap(data / "E/SegmentationsForQC/E_nnunet_seg.nii.gz", smallGrid(), tumour);
  writeSplitList(data, "subject\nA\nB\nE\n");
  const TrainingRun r = run(data.path());
  ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
  EXPECT_TRUE(contains(r.result.err, "The ground truth of subject 'E' could not be read; the subject is skipped.\n"))
      << r.result.err;
  EXPECT_TRUE(contains(r.result.err, "The nnunet result of subject 'A' could not be read; it is skipped.\n"))
      << r.result.err;
  EXPECT_TRUE(contains(r.result.err, "The deepmedic result of subject 'B' could not be measured")) << r.result.err;
  const YAML::Node validation = YAML::LoadFile(data / "validation.yaml");
  EXPECT_EQ(keysOf(validation["0"]), (std::vector<std::string>{"deepmedic"}));
  EXPECT_EQ(keysOf(validation["1"]), (std::vector<std::string>{"deepscan", "nnunet"}));
  // Looking up a missing key of a const node gives an undefined node, which tests as false. E has
  // thus taken no number.
  EXPECT_FALSE(validation["2"]);
}

// A ground truth or a result whose geometry is not finite (here a NaN in the sform, as a broken
// converter writes it) is skipped like an unreadable file, with the file and the reason; no abort.
TEST_F(HalvoTraining, NonFiniteGeometryIsSkippedWithItsReason) {
  TempDir data("data");
  writeCohort(data);
  const std::string truth = data / "E/E_final_seg.nii.gz";
  const std::string result = data / "A/SegmentationsForQC/A_nnunet_seg.nii.gz";
  writeLabelMap(m_scratch / "plain.nii.gz", smallGrid(), tumour);
  // In NIfTI a sform counts only when its code is above 0, so the patch sets the code along with
  // the NaN; otherwise a reader could ignore the matrix.
  ASSERT_TRUE(othertools::write(
      {"patch", m_scratch / "plain.nii.gz", m_scratch / "nan.nii.gz", "srow_x=nan,0,0,0", "sform_code=1"}));
  // E is not part of the cohort, so its folders have to exist before the copy.
  testsupport::makeDirs(data / "E/SegmentationsForQC");
  ASSERT_TRUE(othertools::copyFile(m_scratch / "nan.nii.gz", truth));
  ASSERT_TRUE(othertools::copyFile(m_scratch / "nan.nii.gz", result));
  writeLabelMap(data / "E/SegmentationsForQC/E_nnunet_seg.nii.gz", smallGrid(), tumour);
  writeSplitList(data, "subject\nA\nE\n");
  const TrainingRun r = run(data.path());
  ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
  for (const std::string& file : {truth, result})
    EXPECT_TRUE(contains(r.result.err, "Exception caught while reading the image '" + file + "'")) << r.result.err;
  EXPECT_TRUE(contains(r.result.err, "its sform (the voxel-to-world matrix) holds a value that is not a finite number"))
      << r.result.err;
  EXPECT_TRUE(contains(r.result.err, "The ground truth of subject 'E' could not be read; the subject is skipped.\n"))
      << r.result.err;
  EXPECT_TRUE(contains(r.result.err, "The nnunet result of subject 'A' could not be read; it is skipped.\n"))
      << r.result.err;
  const YAML::Node validation = YAML::LoadFile(data / "validation.yaml");
  EXPECT_EQ(keysOf(validation["0"]), (std::vector<std::string>{"deepmedic"}));
}

TEST_F(HalvoTraining, RestartsTheCollaboratorOnlyOnItsRestartStatus) {
  const struct {
    const char* name;
    const char* statuses;
    int starts;
    int restarts;
    int exitCode;
  } cases[] = {
      {"two restarts, then success", "154 154 0", 3, 2, 0},
      {"killed by a signal", "signal:9", 1, 0, 1},
      {"restart, then ended by SIGTERM: the run stops as interrupted", "154 signal:15", 2, 1, 143},
      {"another failure status", "3", 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data("data");
    // A list with only its header leaves no subject to measure, so the case depends on the
    // training statuses alone.
    writeSplitList(data, "subject\n");
    const TrainingRun r = run(data.path(), {{"QUILLON_STANDIN_TRAINING_STATUSES", statusesFile(c.statuses)}});
    EXPECT_EQ(r.result.exitCode, c.exitCode) << r.result.err;
    // Each 154 leads to one more start and any other status ends the loop: "154 154 0" makes three
    // starts and two restart lines. SIGKILL counts as an ordinary failure with exit 1, while
    // SIGTERM gives 128 + 15 = 143.
    EXPECT_EQ(callsOf(r.calls, kTraining).size(), static_cast<std::size_t>(c.starts));
    EXPECT_EQ(count(r.result.out, kRestart), c.restarts);
    if (c.exitCode == 0) {
      // "Finished.\n" has 10 characters. The size is tested first because the subtraction would
      // wrap around on shorter output.
      EXPECT_TRUE(r.result.out.size() >= 10 && r.result.out.substr(r.result.out.size() - 10) == "Finished.\n");
      EXPECT_FALSE(contains(r.result.err, "Couldn't complete the training task"));
    } else if (c.exitCode == 143) {
      EXPECT_FALSE(contains(r.result.out, "Finished.\n"));
      EXPECT_TRUE(contains(r.result.err, "Interrupted by SIGTERM; stopping.\n")) << r.result.err;
      EXPECT_FALSE(contains(r.result.err, "Couldn't complete the training task"));
    } else {
      EXPECT_FALSE(contains(r.result.out, "Finished.\n"));
      EXPECT_TRUE(contains(r.result.err, "Couldn't complete the training task, please email ")) << r.result.err;
    }
  }
}

// A Hausdorff step that could not run gives its region no values at all (never the voxel diagonal as if
// measured), with the subject, the region and the reason; a region empty on one side keeps the diagonal.
TEST_F(HalvoTraining, AHausdorffStepThatCouldNotRunGivesNoDistance) {
  // The failing script prints a valid 0 before it exits with 3, so a distance is accepted only
  // together with a successful status.
  const struct {
    const char* name;
    const char* hausdorff;  // script body of the installation's Hausdorff95; "" for the real one
    bool unwritableHome;
    const char* reason;
  } cases[] = {
      {"HOME where no temporary folder can be made", "", true, "no temporary folder could be made at '"},
      {"the program fails", "echo 0; exit 3", false, "the program ended with status 3"},
      {"the program prints no number", "echo nan", false, "the program printed no distance ('nan')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::InstallTree tree;
    installWithHausdorff(tree, c.hausdorff);
    TempDir data("data");
    writeHausdorffSubject(data);
    // A regular file as HOME: its temporary folder cannot be made, even by root.
    const std::string home = m_scratch / "home-file";
    writeFile(home, "");
    std::map<std::string, std::string> env = {{"QUILLON_STANDIN_LOG", m_scratch / "calls.log"}};
    if (c.unwritableHome)
      env["HOME"] = home;
    const auto result = runProgram(tree.bin() + "Halvo_CLI", {"-d", data.path(), "-t", "1", "-c", "site"}, env);
    // A distance that cannot be measured is reported but does not fail the run.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Only these two regions have voxels on both sides and so need the program; TC keeps its label
    // 1 part in the left half.
    for (const std::string region : {"WT", "TC"}) {
      EXPECT_TRUE(
          contains(result.err, "The Hausdorff95 distance of region '" + region +
                                   "' of the deepscan result of subject 'B' could not be measured: " + c.reason))
          << result.err;
    }
    const YAML::Node validation = YAML::LoadFile(data / "validation.yaml");
    // The prediction has no ET: that region's distance is the voxel diagonal, measured or not.
    EXPECT_EQ(keysOf(validation["0"]["deepscan"]), (std::vector<std::string>{"ET"}));
    // The grid is 30 x 20 x 10 voxels, so the diagonal is the square root of 1400, about 37.42.
    EXPECT_NEAR(validation["0"]["deepscan"]["ET"]["Hausdorff95"].as<double>(), std::sqrt(30.0 * 30 + 20 * 20 + 10 * 10),
                1e-12);
    EXPECT_EQ(keysOf(YAML::LoadFile(data / "validation_internal.yaml")["B"]["deepscan"]),
              (std::vector<std::string>{"ET"}));
  }
}

// A Hausdorff step ended by SIGINT or SIGTERM stops the round with the shells' status, and the two masks
// written for it do not stay behind in the run's temporary folder.
TEST_F(HalvoTraining, AnInterruptedHausdorffStepStopsTheRoundAndLeavesNoTemporaryFiles) {
  // The first script really dies of the signal, the second merely exits with 128 + 15; both must
  // count as an interruption.
  const struct {
    const char* name;
    const char* hausdorff;  // script body of the installation's Hausdorff95
    int exitCode;
  } cases[] = {
      {"ended by SIGINT", "kill -INT $$", 130},
      {"ended with a shell's 143", "exit 143", 143},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::InstallTree tree;
    installWithHausdorff(tree, c.hausdorff);
    TempDir data("data");
    writeHausdorffSubject(data);
    // Each case gets its own HOME (home-130, home-143), so files left by one cannot fail the
    // other.
    const std::string home = m_scratch / ("home-" + std::to_string(c.exitCode));
    testsupport::sh("mkdir -p '" + home + "'");
    const auto result = runProgram(tree.bin() + "Halvo_CLI", {"-d", data.path(), "-t", "1", "-c", "site"},
                                   {{"HOME", home}, {"QUILLON_STANDIN_LOG", m_scratch / "calls.log"}});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_FALSE(contains(result.out, "Finished.")) << result.out;
    // grep ends with 1 when find lists no file, so an empty temporary folder passes, and so does a
    // missing one. The find in the message runs only on failure and lists what was left.
    EXPECT_EQ(testsupport::sh("find '" + home + "/.norvidTemp' -type f | grep -q ."), 1)
        << testsupport::sh("find '" + home + "' >&2");
  }
}

TEST_F(HalvoTraining, FailedSplitAndValidationScriptsLetTrainingGoOn) {
  TempDir data("data");
  // The variable takes several script names separated by commas. The folder holds neither a split
  // list nor a subject, so the failed split script leaves validation without a list.
  const TrainingRun r = run(data.path(), {{"QUILLON_STANDIN_FAIL", kSplit + "," + kValidation}});
  EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
  EXPECT_TRUE(contains(r.result.err, "Initialize split did not work, continuing with validation.\n"));
  EXPECT_TRUE(contains(r.result.err, "Couldn't complete the Glimra20 model validation task, please email "));
  EXPECT_FALSE(exists(data / "validation.yaml"));  // no split list: the step is skipped
  EXPECT_EQ(callsOf(r.calls, kTraining).size(), 1u);
}

TEST(HalvoTrainingInstall, WithoutTheFrameworkInterpreterNothingRuns) {
  testsupport::InstallTree tree;
  // Only the program itself is copied, so there is no OpenFederatedLearning folder beside it to
  // hold the interpreter.
  tree.copyFromBuild("bin/Halvo_CLI");
  tree.mkdir("data/halvo/deepmedic");
  TempDir data("data");
  writeSplitList(data, "subject\n");
  const auto result = runProgram(tree.bin() + "Halvo_CLI", {"-d", data.path(), "-t", "1", "-c", "site"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "The python virtual environment was not found, please refer to documentation to initialize it.\n");
  // With a split list in place the run could have gone on to measuring; no result file shows that
  // the interpreter is looked for before that.
  EXPECT_FALSE(exists(data / "validation.yaml"));
}
