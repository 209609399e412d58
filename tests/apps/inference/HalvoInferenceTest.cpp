// Halvo_CLI in inference mode, end to end as a real process with the stand-ins of the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LabelMapFixtures.h"
#include "StandinLog.h"
#include "TestSupport.h"

using namespace inferencetest;
using testsupport::contains;
using testsupport::binDir;
using testsupport::exists;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

// Keeps what the process returned and printed together with the outside programs it started, so
// that a test can check the one against the other.
struct HalvoRun {
  testsupport::ProcessResult result;
  std::vector<StandinCall> calls;
};

// GoogleTest makes a new fixture object for each test, so the scratch folder is never shared
// between tests. Several runs within one test do share it.
class HalvoInference : public ::testing::Test {
 protected:
  // Deletes the log before starting, so the returned calls belong to this run alone; tests that
  // run twice depend on it. The environment is taken by value, and a log path set by the caller is
  // overwritten. The scratch folder is the working folder, so a file written under a relative name
  // lands there and not in the data folder.
  HalvoRun run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {},
               const std::string& program = "Halvo_CLI") {
    const std::string log = m_scratch / "calls.log";
    testsupport::removeAll(log);
    env["QUILLON_STANDIN_LOG"] = log;
    HalvoRun run;
    run.result = testsupport::runProgram(program, args, env, m_scratch.path());
    run.calls = readStandinLog(log);
    return run;
  }

  // Installation paths as the program builds them (plain appending, doubled "/" included).
  std::string models() const { return binDir() + "../data/" + "/halvo"; }
  // Ends in a slash, and the expected words append "/venv/bin/python", which gives
  // "OpenFederatedLearning//venv/bin/python". Arguments are compared as text, so tidying the slash
  // here would break the comparison.
  std::string framework() const { return binDir() + "/OpenFederatedLearning/"; }

  TempDir m_scratch{"scratch"};
};

// Checks that no other label turns up, not that all four are present: a map holding just 0 and 2
// passes. When the map is missing, the ASSERT leaves this helper only, and the calling test goes
// on with the failure recorded.
void expectLabelsSubset(const std::string& map) {
  ASSERT_TRUE(exists(map)) << map;
  for (unsigned v : labelValues(map))
    EXPECT_TRUE(v == 0 || v == 1 || v == 2 || v == 4) << map << ": " << v;
}

// Returns the word after the first "-i", or an empty string when there is no "-i" or nothing
// follows it. The words "-md", "m", "-i", "a,b" give "a,b".
std::string deepMedicInputOf(const StandinCall& call) {
  const auto it = std::find(call.argv.begin(), call.argv.end(), "-i");
  return it != call.argv.end() && it + 1 != call.argv.end() ? *(it + 1) : "";
}

}  // namespace

TEST_F(HalvoInference, FindsImagesByTheirEndingsAndReportsMissingOnes) {
  TempDir data("data");
  writeSubjectImages(data / "A", "A", {"_t1.nii.gz", "_t1gd.nii.gz", "_t2.nii.gz", "_fl.nii.gz"});
  // The two empty endings leave B without T2 and FLAIR, which is why exactly "B,t2" and "B,flair"
  // are expected in the report. B must then be skipped without failing the run.
  writeSubjectImages(data / "B", "B", {"_brain_t1.nii.gz", "_brain_t1ce.nii.gz", "", ""});
  writeSubjectImages(data / "C", "C", preparedEndings());
  // This folder has a full set of images, so only its name can keep it from being treated as a
  // subject.
  writeSubjectImages(data / "catalogs", "catalogs", preparedEndings());

  const HalvoRun r = run({"-d", data.path(), "-t", "0", "-a", "deepmedic", "-lF", "majorityvoting"});
  ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
  EXPECT_TRUE(exists(data / "logs"));
  EXPECT_TRUE(contains(r.result.out, "Using the following directory as logging directory: " + data.path() + "/logs\n"));
  EXPECT_TRUE(contains(r.result.err,
                       "\nThe following subjects did not have all the 4 structural modalities to proceed with "
                       "preprocessing:\nSubjectID,Modality\nB,t2\nB,flair\n"));
  EXPECT_FALSE(contains(r.result.err, "problematic"));
  EXPECT_TRUE(contains(r.result.out, "= Starting inference for subject: A\n"));
  EXPECT_FALSE(contains(r.result.out, "subject: B\n"));
  EXPECT_FALSE(contains(r.result.out, "subject: catalogs\n"));

  // Collected in a set so that the test does not depend on the order in which the subjects are
  // processed.
  std::set<std::string> inputs;
  for (const StandinCall& call : callsOf(r.calls, "DeepMedic"))
    inputs.insert(deepMedicInputOf(call));
  // Joins the images as T1, T1GD, T2, FLAIR with commas. "/" binds tighter than "+", so data / s
  // is formed first: subject A starts with its folder, then "/A_t1.nii.gz,".
  const auto four = [&](const std::string& s, const std::vector<std::string>& e) {
    return data / s + "/" + s + e[0] + "," + data / s + "/" + s + e[1] + "," + data / s + "/" + s + e[2] + "," +
           data / s + "/" + s + e[3];
  };
  EXPECT_EQ(inputs, (std::set<std::string>{four("A", {"_t1.nii.gz", "_t1gd.nii.gz", "_t2.nii.gz", "_fl.nii.gz"}),
                                           four("C", preparedEndings())}));
  // One fusion method for two complete subjects, A and C, makes two calls.
  EXPECT_EQ(callsOf(r.calls, "fusion_run").size(), 2u);
  EXPECT_TRUE(exists(data / "A/SegmentationsForQC/A_fused_majorityvoting_seg.nii.gz"));
  EXPECT_FALSE(exists(data / "B/SegmentationsForQC"));
  EXPECT_TRUE(contains(r.result.out, "Finished.\n"));
}

TEST_F(HalvoInference, HandsEveryPathAndNameToTheOutsideProgramsAsOneWord) {
  TempDir data("data dir");
  // Blank, quote and command substitution in one name. If it reached a shell unquoted, "touch x"
  // could run and leave a file x, which is looked for below in the working folder and in the
  // subject's folder.
  const std::string s = "a b'$(touch x)";
  writeSubjectImages(data / s, s, preparedEndings());
  const std::string logs = m_scratch / "log dir";

  const HalvoRun r = run(
      {"-d", data.path(), "-t", "0", "-a", "DeepMedic,nnUNet", "-lF", "STAPLE,MajorityVoting", "-g", "1", "-L", logs});
  ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
  EXPECT_FALSE(exists(m_scratch / "x"));
  EXPECT_FALSE(exists(data / s + "/x"));
  EXPECT_FALSE(exists(logs));  // -L is used as given, not created
  EXPECT_FALSE(contains(r.result.out, "Using the following directory"));
  EXPECT_FALSE(contains(r.result.err, "problematic")) << r.result.err;

  const std::string subject = data / s;
  const std::vector<StandinCall> deepMedic = callsOf(r.calls, "DeepMedic");
  ASSERT_EQ(deepMedic.size(), 1u);
  // The whole argument vector is compared, so a path split at its blank would show up as extra
  // words. The four images travel as a single word joined by commas.
  EXPECT_EQ(deepMedic[0].argv,
            (std::vector<std::string>{
                binDir() + "DeepMedic", "-md", models() + "/deepMedic/saved_models/brainTumorSegmentation/", "-i",
                subject + "/" + s + "_brain_t1.nii.gz," + subject + "/" + s + "_brain_t1ce.nii.gz," + subject + "/" +
                    s + "_brain_t2.nii.gz," + subject + "/" + s + "_brain_flair.nii.gz",
                "-o", subject + "/dmOut/mask.nii.gz"}));

  const std::vector<StandinCall> inference = callsOf(r.calls, "run_inference_from_flplan.py");
  ASSERT_EQ(inference.size(), 1u);
  // The subject is passed by name after "-ip", apart from the data folder after "-d". The folder
  // given with -L has to arrive after "-ld", and "-g 1" is expected to show as "cuda".
  EXPECT_EQ(inference[0].argv, (std::vector<std::string>{
                                   framework() + "/venv/bin/python", framework() + "/bin/run_inference_from_flplan.py",
                                   "-d", data.path(), "-md", "cuda", "-ld", logs, "-ip", s, "-nmwf",
                                   models() + "/nnunet", "-p", "nnunet_inference.yaml", "-pwai"}));
  EXPECT_TRUE(contains(r.result.err, "=== \n=== Command to run: \n"));

  const std::string qc = subject + "/SegmentationsForQC/";
  const std::vector<StandinCall> fusion = callsOf(r.calls, "fusion_run");
  ASSERT_EQ(fusion.size(), 2u);
  // Lower case although the command line says "STAPLE,MajorityVoting", and in the order requested,
  // since index i pairs each method with its call.
  const std::vector<std::string> methods = {"staple", "majorityvoting"};
  for (std::size_t i = 0; i < fusion.size(); ++i) {
    // qc already ends in a slash, so the output path holds "SegmentationsForQC//" while the inputs
    // have a single slash. Both spellings are part of the expected text.
    EXPECT_EQ(fusion[i].argv,
              (std::vector<std::string>{binDir() + "/Quorvel/venv/bin/python", binDir() + "/Quorvel/fusion_run",
                                        "-inputs", qc + s + "_deepmedic_seg.nii.gz," + qc + s + "_nnunet_seg.nii.gz",
                                        "-classes", "0,1,2,4", "-method", methods[i], "-output",
                                        qc + "/" + s + "_fused_" + methods[i] + "_seg.nii.gz"}));
    expectLabelsSubset(qc + s + "_fused_" + methods[i] + "_seg.nii.gz");
  }
  // After the fusion the single maps are found only in SegmentationsForQC, and DeepMedic's own
  // output folder is gone.
  EXPECT_FALSE(exists(subject + "/" + s + "_deepmedic_seg.nii.gz"));
  EXPECT_FALSE(exists(subject + "/" + s + "_nnunet_seg.nii.gz"));
  EXPECT_FALSE(exists(subject + "/dmOut"));
}

TEST_F(HalvoInference, ASecondRunStartsNoInferenceAndFusesTheMovedMapsAgain) {
  TempDir data("data");
  writeSubjectImages(data / "s", "s", preparedEndings());
  const std::vector<std::string> args = {"-d", data.path(), "-t", "0", "-a", "deepmedic,nnunet", "-lF", "staple"};
  const HalvoRun first = run(args);
  ASSERT_EQ(first.result.exitCode, 0) << first.result.err;
  ASSERT_EQ(callsOf(first.calls, "fusion_run").size(), 1u);

  // The data folder now holds the maps that the first run moved into SegmentationsForQC. Finding
  // them there must be enough to skip both inference programs.
  const HalvoRun second = run(args);
  ASSERT_EQ(second.result.exitCode, 0) << second.result.err;
  EXPECT_TRUE(callsOf(second.calls, "DeepMedic").empty());
  EXPECT_TRUE(callsOf(second.calls, "run_inference_from_flplan.py").empty());
  // The headings are printed even though nothing is started, so the output cannot tell whether
  // inference ran; only the call log can.
  EXPECT_TRUE(contains(second.result.out, "== Starting inference using DeepMedic...\n"));
  EXPECT_TRUE(contains(second.result.out, "== Starting inference using nnUNet...\n"));
  const std::vector<StandinCall> fusion = callsOf(second.calls, "fusion_run");
  ASSERT_EQ(fusion.size(), 1u);
  // The same words as in the first run: the moved maps are gathered again, and the fused map from
  // the first run is not among the inputs.
  EXPECT_EQ(fusion[0].argv, callsOf(first.calls, "fusion_run")[0].argv);
  EXPECT_FALSE(contains(second.result.err, "problematic"));
}

// A folder where a label map would be is no result: the inference runs instead of being skipped as already
// done, and the map it cannot write there fails the run with the file and the reason.
TEST_F(HalvoInference, AFolderAtALabelMapsPathIsNoResult) {
  // An empty place puts the folders directly into the subject's folder, where inference leaves its
  // map; the other puts them where the map is moved to afterwards.
  for (const std::string place : {"", "SegmentationsForQC/"}) {
    SCOPED_TRACE("folders in '" + place + "'");
    TempDir data("data");
    writeSubjectImages(data / "s", "s", preparedEndings());
    for (const std::string result : {"deepmedic", "nnunet"})
      testsupport::makeDirs(data / ("s/" + place + "s_" + result + "_seg.nii.gz"));
    const HalvoRun r = run({"-d", data.path(), "-t", "0", "-a", "deepmedic,nnunet", "-lF", "staple"});
    // A map that cannot be written gives exit code 1, unlike an outside program that fails by
    // itself, which is only listed at the end of a run that returns 0.
    EXPECT_EQ(r.result.exitCode, 1) << r.result.err;
    EXPECT_TRUE(contains(r.result.err, "s_deepmedic_seg.nii.gz': Is a directory\n")) << r.result.err;
    EXPECT_FALSE(contains(r.result.out, "Finished."));
    // Both counts are 1, so the trouble with one architecture's map does not keep the other's
    // program from being started.
    EXPECT_EQ(callsOf(r.calls, "DeepMedic").size(), 1u);
    EXPECT_EQ(callsOf(r.calls, "run_inference_from_flplan.py").size(), 1u);
    if (place.empty()) {
      EXPECT_TRUE(contains(r.result.err, "Couldn't complete the inference for deepmedic for subject s."))
          << r.result.err;
    }
  }
}

TEST_F(HalvoInference, FusionGathersEachMapOnceAndLeavesGroundTruthAndFusedMapsAlone) {
  TempDir data("data");
  writeSubjectImages(data / "s", "s", preparedEndings());
  Grid grid;
  // Three maps lie ready before the run: the ground truth in the subject's folder, and a deepscan
  // map and an older fused map in SegmentationsForQC. Of these only the deepscan map may join the
  // new DeepMedic map as fusion input.
  writeLabelMap(data / "s/s_final_seg.nii.gz", grid, [](unsigned x, unsigned, unsigned) { return x < 10 ? 2u : 0u; });
  writeLabelMap(data / "s/SegmentationsForQC/s_deepscan_seg.nii.gz", grid,
                [](unsigned, unsigned y, unsigned) { return y < 10 ? 4u : 0u; });
  writeLabelMap(data / "s/SegmentationsForQC/s_fused_old_seg.nii.gz", grid,
                [](unsigned, unsigned, unsigned) { return 1u; });
  const std::string truth = readFile(data / "s/s_final_seg.nii.gz");

  // Two methods are needed here: the second fusion must not pick up the map that the first has
  // just written.
  const HalvoRun r = run({"-d", data.path(), "-t", "0", "-a", "deepmedic", "-lF", "staple,majorityvoting"});
  ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
  const std::string qc = data / "s/SegmentationsForQC/";
  const std::vector<StandinCall> fusion = callsOf(r.calls, "fusion_run");
  ASSERT_EQ(fusion.size(), 2u);
  for (const StandinCall& call : fusion) {
    // Words 0 to 2 are the interpreter, the script and "-inputs", so the list of maps is word 3.
    // The size check keeps a shorter call from being read past its end.
    ASSERT_GE(call.argv.size(), 4u);
    EXPECT_EQ(call.argv[3], qc + "s_deepmedic_seg.nii.gz," + qc + "s_deepscan_seg.nii.gz");
  }
  // Compared byte by byte with the copy read before the run, so rewriting the ground truth would
  // be noticed even if its labels stayed the same.
  EXPECT_EQ(readFile(data / "s/s_final_seg.nii.gz"), truth);
  EXPECT_FALSE(exists(qc + "s_final_seg.nii.gz"));
  EXPECT_TRUE(exists(qc + "s_fused_old_seg.nii.gz"));
  expectLabelsSubset(qc + "s_fused_staple_seg.nii.gz");
  expectLabelsSubset(qc + "s_fused_majorityvoting_seg.nii.gz");
  EXPECT_TRUE(exists(qc + "s_deepmedic_seg.nii.gz"));
  EXPECT_FALSE(exists(data / "s/s_deepmedic_seg.nii.gz"));
}

TEST_F(HalvoInference, AFailedStepIsReportedAtTheEndAndTheRunStillSucceeds) {
  struct Case {
    std::string name;
    std::map<std::string, std::string> env;
    std::string archs;
    std::string problems;
  };
  const std::vector<Case> cases = {
      {"DeepMedic fails", {{"QUILLON_STANDIN_FAIL", "DeepMedic"}}, "deepmedic", "s,inference,deepmedic\n"},
      {"DeepMedic leaves no map", {{"QUILLON_STANDIN_NOOUTPUT", "DeepMedic"}}, "deepmedic", "s,inference,deepmedic\n"},
      {"framework inference fails",
       {{"QUILLON_STANDIN_FAIL", "run_inference_from_flplan.py"}},
       "nnunet_v2",
       "s,inference,nnunet_v2\n"},
      {"framework inference leaves no map",
       {{"QUILLON_STANDIN_NOOUTPUT", "run_inference_from_flplan.py"}},
       "deepscan",
       "s,inference,deepscan\n"},
      {"fusion fails", {{"QUILLON_STANDIN_FAIL", "fusion_run"}}, "deepmedic", "s,fusion,staple\ns,fusion,simple\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data("data");
    writeSubjectImages(data / "s", "s", preparedEndings());
    const HalvoRun r = run({"-d", data.path(), "-t", "0", "-a", c.archs, "-lF", "staple,simple"}, c.env);
    EXPECT_EQ(r.result.exitCode, 0);
    // The rows are joined to the heading, so the first has to follow it directly. A failing fusion
    // gives one row for each of the two methods.
    EXPECT_TRUE(contains(r.result.err,
                         "\nThe following subjects were problematic:\nSubjectID,Application,Algorithm\n" + c.problems))
        << r.result.err;
    // "Finished." and its line end are 10 characters. The size is tested first because subtracting
    // 10 from a shorter length would wrap around and make compare throw.
    EXPECT_TRUE(r.result.out.size() >= 10 && r.result.out.compare(r.result.out.size() - 10, 10, "Finished.\n") == 0);
  }
}

TEST_F(HalvoInference, WithoutArchitecturesTheDisabledDefaultSegmentsNothing) {
  TempDir data("data");
  writeSubjectImages(data / "s", "s", preparedEndings());
  // Neither -a nor -lF is given. The request for architectures goes to the error output, yet the
  // run carries on with its default and ends with exit code 0.
  const HalvoRun r = run({"-d", data.path(), "-t", "0"});
  EXPECT_EQ(r.result.exitCode, 0);
  EXPECT_TRUE(contains(r.result.err, "Please specify at least 2 architectures on which to perform inference.\n"));
  EXPECT_TRUE(contains(r.result.out, "3DResUNet inference is disabled for this release.\n"));
  EXPECT_TRUE(callsOf(r.calls, "DeepMedic").empty());
  EXPECT_TRUE(callsOf(r.calls, "run_inference_from_flplan.py").empty());
  EXPECT_TRUE(contains(r.result.out, "Finished.\n"));
}

TEST_F(HalvoInference, AMissingDataDirectoryEndsTheRun) {
  const std::string missing = m_scratch / "nowhere";
  const HalvoRun r = run({"-d", missing, "-t", "0", "-a", "deepmedic"});
  EXPECT_EQ(r.result.exitCode, 1);
  EXPECT_TRUE(contains(r.result.err, "Supplied directory name wasn't found: " + missing + "\n")) << r.result.err;
}

TEST_F(HalvoInference, WithoutTheFrameworkOnlyDeepMedicRunsAndNothingIsFused) {
  // Only the program, DeepMedic and the models are copied into this tree, neither the
  // OpenFederatedLearning folder nor the Quorvel one.
  testsupport::InstallTree tree;
  tree.copyFromBuild("bin/Halvo_CLI");
  tree.copyFromBuild("bin/DeepMedic");
  tree.copyFromBuild("data/halvo");
  TempDir data("data");
  writeSubjectImages(data / "s", "s", preparedEndings());
  const HalvoRun r =
      run({"-d", data.path(), "-t", "0", "-a", "deepmedic,nnunet,3dresunet"}, {}, tree.bin() + "Halvo_CLI");
  ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
  EXPECT_EQ(callsOf(r.calls, "DeepMedic").size(), 1u);
  // The stages that lack their programs are left out without even a heading, although both
  // architectures were asked for.
  EXPECT_FALSE(contains(r.result.out, "nnUNet"));
  EXPECT_FALSE(contains(r.result.out, "3DResUNet"));
  EXPECT_FALSE(contains(r.result.out, "label fusion"));
  // With no fusion the map stays where inference put it, and SegmentationsForQC is not created.
  EXPECT_TRUE(exists(data / "s/s_deepmedic_seg.nii.gz"));
  EXPECT_FALSE(exists(data / "s/SegmentationsForQC"));
}
