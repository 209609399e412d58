// The outside-program stand-ins as real processes: what they write, what they record, how they fail.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "LabelMapFixtures.h"
#include "OtherToolFiles.h"
#include "StandinLog.h"
#include "TestSupport.h"

using namespace inferencetest;
using testsupport::binPath;
using testsupport::exists;
using testsupport::runProgram;
using testsupport::TempDir;

namespace {

// Both paths go through binPath before use. The tests start these programs as interpreters, with
// the script to run as the first argument.
const std::string kFusionPython = "Quorvel/venv/bin/python";
const std::string kFrameworkPython = "OpenFederatedLearning/venv/bin/python";

std::string fusionEntry() {
  return binPath("Quorvel/fusion_run");
}

testsupport::ProcessResult runFusion(const std::string& inputs, const std::string& method, const std::string& output,
                                     const std::map<std::string, std::string>& env = {}) {
  return runProgram(binPath(kFusionPython),
                    {fusionEntry(), "-inputs", inputs, "-classes", "0,1,2,4", "-method", method, "-output", output},
                    env);
}

}  // namespace

// The unequal spacing and non-zero origin matter here: an output written with unit spacing at the
// world origin would fail the comparisons below, even with the right size and labels.
TEST(DeepMedicStandin, WritesTumourLabelsOnTheGridOfItsFirstImage) {
  TempDir dir;
  Grid grid;
  grid.spacing = {1.5, 1.5, 3.0};
  grid.origin = {-10.0, 5.0, 2.0};
  writeSubjectImages(dir.path(), "s", preparedEndings(), grid);
  // `/` binds tighter than `+`, so each full path is built first and the commas then join the four
  // into a single argument.
  const std::string inputs = dir / "s_brain_t1.nii.gz" + "," + dir / "s_brain_t1ce.nii.gz" + "," +
                             dir / "s_brain_t2.nii.gz" + "," + dir / "s_brain_flair.nii.gz";
  // The test does not create `nested/dmOut`, so the program itself has to make the missing parent
  // folders.
  const std::string output = dir / "nested/dmOut/mask.nii.gz";
  const std::string log = dir / "calls.log";
  const auto result =
      runProgram("DeepMedic", {"-md", dir.path(), "-i", inputs, "-o", output}, {{"QUILLON_STANDIN_LOG", log}});
  // These two are ASSERTs because the label and grid checks below need a readable output file.
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_TRUE(exists(output));
  // Equality of sets demands that each of the four labels occurs at least once and that no other
  // value does.
  EXPECT_EQ(labelValues(output), (std::set<unsigned>{0, 1, 2, 4}));
  const Grid written = gridOf(output);
  EXPECT_EQ(written.size, grid.size);
  EXPECT_EQ(written.spacing, grid.spacing);
  EXPECT_EQ(written.origin, grid.origin);

  const auto calls = readStandinLog(log);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].tool, "DeepMedic");
  // The program was started by its bare name, yet the recorded first argument must be the full
  // path. The other arguments must come back unchanged and in order, including the comma-joined
  // list as one entry.
  EXPECT_EQ(calls[0].argv,
            (std::vector<std::string>{binPath("DeepMedic"), "-md", dir.path(), "-i", inputs, "-o", output}));
}

// Here `-o` names a folder rather than a .nii.gz file, and it is given twice with the same value.
// The call must accept the repetition and put the segmentation in the fixed session path below
// that folder.
TEST(DeepMedicStandin, SessionFolderOutputGoesWhereTheRealProgramPutsIt) {
  TempDir dir;
  writeSubjectImages(dir.path(), "s", {"_t1.nii.gz"});
  const auto result =
      runProgram("DeepMedic", {"-md", dir.path(), "-o", dir / "out", "-i", dir / "s_t1.nii.gz", "-o", dir / "out"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(exists(dir / "out/predictions/testApiSession/predictions/Segm.nii.gz"));
}

// Failure and missing output are separate switches: one gives a non-zero exit, the other a
// successful exit with no file, which a caller can notice only by looking for the output.
TEST(DeepMedicStandin, SwitchesMakeItFailOrLeaveNothing) {
  TempDir dir;
  writeSubjectImages(dir.path(), "s", {"_t1.nii.gz"});
  struct Case {
    std::map<std::string, std::string> env;
    int exitCode;
  };
  // A forced failure exits with 1 unless the status variable gives another number, such as 7. The
  // switch takes a comma-separated list of tools, and `DeepMedic=s_t1` limits the failure to calls
  // with an argument containing `s_t1`, which the input path here does.
  const std::vector<Case> cases = {
      {{{"QUILLON_STANDIN_FAIL", "DeepMedic"}}, 1},
      {{{"QUILLON_STANDIN_FAIL", "DeepMedic"}, {"QUILLON_STANDIN_FAIL_STATUS", "7"}}, 7},
      {{{"QUILLON_STANDIN_FAIL", "fusion_run,DeepMedic=s_t1"}}, 1},
      {{{"QUILLON_STANDIN_NOOUTPUT", "DeepMedic"}}, 0},
  };
  for (const Case& c : cases) {
    // The cases can share one output path because none of them may create it. A file left by one
    // case would also fail the cases after it.
    const std::string output = dir / "o/mask.nii.gz";
    const auto result = runProgram("DeepMedic", {"-md", dir.path(), "-i", dir / "s_t1.nii.gz", "-o", output}, c.env);
    // The map is ordered by key, so the text printed on failure is the value of the alphabetically
    // first variable, for example `DeepMedic` in the case that expects 7.
    EXPECT_EQ(result.exitCode, c.exitCode) << c.env.begin()->second;
    EXPECT_FALSE(exists(output));
  }
  // A switch naming a text no argument holds leaves the call alone.
  const auto result = runProgram("DeepMedic", {"-md", dir.path(), "-i", dir / "s_t1.nii.gz", "-o", dir / "m.nii.gz"},
                                 {{"QUILLON_STANDIN_FAIL", "DeepMedic=other_subject"}});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(exists(dir / "m.nii.gz"));
}

TEST(FusionStandin, FusesByMethodWithUndecidedVoxelsAsBackground) {
  TempDir dir;
  Grid grid;
  // The four rows in y match the four columns of the table below. x and z only repeat the pattern,
  // so any x and z may be sampled for a given row.
  grid.size = {6, 4, 2};
  // Row y = 0: all three agree on 2. Row 1: two of three say 4. Row 2: three different labels. Row 3: background.
  const unsigned table[3][4] = {{2, 4, 1, 0}, {2, 4, 2, 0}, {2, 1, 4, 0}};
  // The first table index is the map and the second is y, so the votes for one image row are read
  // down a column: y = 1 gives 4, 4, 1 and y = 2 gives 1, 2, 4.
  for (unsigned i = 0; i < 3; ++i) {
    writeLabelMap(dir / ("m" + std::to_string(i) + ".nii.gz"), grid,
                  [&](unsigned, unsigned y, unsigned) { return table[i][y]; });
  }
  const std::string inputs = dir / "m0.nii.gz" + "," + dir / "m1.nii.gz" + "," + dir / "m2.nii.gz";

  // `exactVotes` marks the methods whose result on split rows is fixed by counting. STAPLE weighs
  // each input by its estimated performance, so for it only the unanimous rows and the range of
  // labels are checked.
  struct Case {
    std::string method;
    bool exactVotes;
  };
  for (const Case& c :
       std::vector<Case>{{"majorityvoting", true}, {"itkvoting", true}, {"simple", true}, {"staple", false}}) {
    SCOPED_TRACE(c.method);
    const std::string output = dir / ("fused_" + c.method + ".nii.gz");
    const auto result = runFusion(inputs, c.method, output);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::set<unsigned> values = labelValues(output);
    // This loop runs for every method, so even where the winner is left open, fusion may not
    // invent a label outside the classes.
    for (unsigned v : values)
      EXPECT_TRUE(v == 0 || v == 1 || v == 2 || v == 4) << v;
    // All three maps agree at these two voxels, on 2 at y = 0 and on 0 at y = 3, so every method
    // has to give the same answer. They are sampled in the second slice, which shows that fusion
    // covers more than the first.
    EXPECT_EQ(labelAt(output, 3, 0, 1), 2u);
    EXPECT_EQ(labelAt(output, 3, 3, 1), 0u);
    if (c.exactVotes) {
      // Two votes for 4 against one for 1 make a majority.
      EXPECT_EQ(labelAt(output, 0, 1, 0), 4u);
      EXPECT_EQ(labelAt(output, 0, 2, 0), 0u);  // a three-way tie is undecided
    }
  }
}

// Values outside the classes are no class whatever their low byte: 260 must not become 4 (ET), 257 not 1.
TEST(FusionStandin, ValuesAboveTheByteRangeAreNoClass) {
  TempDir dir;
  Grid grid;
  grid.size = {4, 4, 2};
  // Both maps carry this same row, so their votes agree at each voxel and a 0 in the result cannot
  // come from a tie. Cut to a byte, 260 would be 4 and 257 would be 1. The real 4 at x = 2 shows
  // that a valid class still passes.
  const unsigned row[4] = {260, 257, 4, 0};
  for (unsigned i = 0; i < 2; ++i) {
    writeLabelMap(dir / ("m" + std::to_string(i) + ".nii.gz"), grid,
                  [&](unsigned x, unsigned, unsigned) { return row[x]; });
  }
  const std::string inputs = dir / "m0.nii.gz" + "," + dir / "m1.nii.gz";
  for (const std::string method : {"majorityvoting", "staple"}) {
    SCOPED_TRACE(method);
    const auto result = runFusion(inputs, method, dir / "fused.nii.gz");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(labelAt(dir / "fused.nii.gz", 0, 1, 0), 0u);
    EXPECT_EQ(labelAt(dir / "fused.nii.gz", 1, 1, 0), 0u);
    EXPECT_EQ(labelAt(dir / "fused.nii.gz", 2, 1, 0), 4u);
  }
}

// One list names a file that does not exist and another pairs a map 4 voxels wide with one 5 wide.
// In both the first file is good, so a check of the first input alone would not be enough.
TEST(FusionStandin, RefusesMissingOrMismatchedInputs) {
  TempDir dir;
  Grid small;
  small.size = {4, 4, 2};
  Grid other;
  other.size = {5, 4, 2};
  writeLabelMap(dir / "a.nii.gz", small, [](unsigned, unsigned, unsigned) { return 2u; });
  writeLabelMap(dir / "b.nii.gz", other, [](unsigned, unsigned, unsigned) { return 2u; });
  for (const std::string& inputs :
       {std::string(), dir / "a.nii.gz," + dir / "missing.nii.gz", dir / "a.nii.gz," + dir / "b.nii.gz"}) {
    const auto result = runFusion(inputs, "staple", dir / "out.nii.gz");
    EXPECT_EQ(result.exitCode, 1) << inputs;
    EXPECT_FALSE(exists(dir / "out.nii.gz"));
  }
}

TEST(InterpreterStandins, AMissingScriptFailsLikePython) {
  for (const std::string& python : {kFusionPython, kFrameworkPython}) {
    const auto result = runProgram(binPath(python), {binPath("no/such/script.py")});
    EXPECT_EQ(result.exitCode, 2) << python;
    EXPECT_NE(result.err.find("can't open file"), std::string::npos);
  }
}

TEST(FrameworkStandin, InferenceWritesTheAlgorithmsLabelMapInTheSubjectFolder) {
  TempDir data;
  writeSubjectImages(data / "s1", "s1", preparedEndings());
  const std::string script = binPath("OpenFederatedLearning/bin/run_inference_from_flplan.py");
  // The subject is given by folder name, and no output path is passed: the program derives it from
  // the data folder, the subject and the plan file.
  const std::vector<std::string> args = {script,
                                         "-d",
                                         data.path(),
                                         "-md",
                                         "cpu",
                                         "-ld",
                                         data / "logs",
                                         "-ip",
                                         "s1",
                                         "-nmwf",
                                         data.path(),
                                         "-p",
                                         "deepscan_inference.yaml",
                                         "-pwai"};
  auto result = runProgram(binPath(kFrameworkPython), args);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The middle of the name comes from the plan: `deepscan_inference.yaml` gives
  // `s1_deepscan_seg.nii.gz`.
  const std::string map = data / "s1/s1_deepscan_seg.nii.gz";
  ASSERT_TRUE(exists(map));
  for (unsigned v : labelValues(map))
    EXPECT_TRUE(v == 0 || v == 1 || v == 2 || v == 4) << v;

  std::vector<std::string> badDevice = args;
  // Index 4 is the value that follows `-md`. The replacement packs a flag and its value into one
  // argument with a leading space, which must be refused as a usage error with status 2. The map
  // of the first run is still on disk, so only the status is checked.
  badDevice[4] = " -md cpu";
  result = runProgram(binPath(kFrameworkPython), badDevice);
  EXPECT_EQ(result.exitCode, 2);
}

// Every stand-in that reads images refuses one whose geometry is not finite (a NaN in the sform, as a
// broken converter writes it): a message naming the file and the reason and a non-zero exit, never ITK's
// abort, and nothing written.
TEST(Standins, RefuseAnImageWithNonFiniteGeometry) {
  TempDir dir;
  writeSubjectImages(dir / "s1", "s1", preparedEndings());
  const std::string good = dir / "s1/s1_brain_t1.nii.gz";
  // This image comes last in the input list, after three good ones, so a program must check each
  // image it reads and not just the one that supplies the grid.
  const std::string bad = dir / "s1/s1_brain_flair.nii.gz";
  // The patch also sets `sform_code` to 1, so the sform counts as present and the NaN in its first
  // row belongs to the geometry in use.
  ASSERT_TRUE(othertools::write({"patch", bad, dir / "nan.nii.gz", "srow_x=nan,0,0,0", "sform_code=1"}));
  // The damaged copy replaces the original under its own name, because the framework case passes
  // only the data folder and subject, never the image's path.
  ASSERT_TRUE(othertools::copyFile(dir / "nan.nii.gz", bad));
  writeLabelMap(dir / "map.nii.gz", Grid(), [](unsigned x, unsigned, unsigned) { return x < 5 ? 2u : 0u; });
  const std::string inputs =
      good + "," + dir / "s1/s1_brain_t1ce.nii.gz" + "," + dir / "s1/s1_brain_t2.nii.gz" + "," + bad;
  // Each case pairs a command line with the file it would have written. The bad image takes a
  // different role in each, including both sides of a registration, since either side can bring in
  // the broken geometry.
  const struct {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {"DeepMedic",
       binPath("DeepMedic"),
       {"-md", dir.path(), "-i", inputs, "-o", dir / "dm.nii.gz"},
       dir / "dm.nii.gz"},
      {"registration, moving image",
       binPath("Preprocessing"),
       {"-i", bad, "-o", dir / "moved.nii.gz", "-rIA", dir / "m.txt", "-rFI", good},
       dir / "moved.nii.gz"},
      {"registration, fixed image",
       binPath("Preprocessing"),
       {"-i", good, "-o", dir / "moved.nii.gz", "-rIA", dir / "m.txt", "-rFI", bad},
       dir / "moved.nii.gz"},
      {"label fusion",
       binPath(kFusionPython),
       {fusionEntry(), "-inputs", dir / "map.nii.gz," + bad, "-classes", "0,1,2,4", "-method", "staple", "-output",
        dir / "fused.nii.gz"},
       dir / "fused.nii.gz"},
      {"framework inference",
       binPath(kFrameworkPython),
       {binPath("OpenFederatedLearning/bin/run_inference_from_flplan.py"), "-d", dir.path(), "-md", "cpu", "-ld",
        dir / "logs", "-ip", "s1", "-nmwf", dir.path(), "-p", "nnunet_inference.yaml", "-pwai"},
       dir / "s1/s1_nnunet_seg.nii.gz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = runProgram(c.program, c.args);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // Matching the full path as well as the reason keeps a case from passing when the program
    // fails over some other file or option.
    EXPECT_NE(result.err.find("Cannot read '" + bad + "': its sform (the voxel-to-world matrix) holds a value"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(exists(c.output));
  }
}
