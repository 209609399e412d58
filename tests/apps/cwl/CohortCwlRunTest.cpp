// cohortprep's and fullrun's own CWL descriptions, written by --cwl in an installation, run by cwltool and by
// toil-cwl-runner (single machine, file store bypassed: the programs write into their -o folder) over a
// one-subject sample cohort; the prepared images and the fused maps must appear in that folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "TestSupport.h"

using testsupport::exists;
using testsupport::InstallTree;
using testsupport::ProcessResult;
using testsupport::runProgram;
using testsupport::TempDir;

namespace {

struct Runner {
  std::string name;
  bool toil;
};

void PrintTo(const Runner& runner, std::ostream* os) {
  *os << runner.name;
}

class CohortCwlRun : public ::testing::TestWithParam<Runner> {
 protected:
  void SetUp() override {
    ASSERT_EQ(testsupport::sh("command -v " + GetParam().name + " >/dev/null 2>&1"), 0)
        << GetParam().name << " is not installed (tools/install-deps.sh installs it)";
    m_install.copyPrograms(
        {"fullrun", "cohortprep", "Halvo_CLI", "GlimraPipeline", "DeepMedic", "OpenFederatedLearning", "Quorvel"});
    m_install.copyFromBuild("data");
    const ProcessResult made =
        runProgram("make_sample_cohort", {"-o", m_work / "cohort", "-n", "1", "-size", "24x24x16"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    testsupport::makeDirs(m_out);
  }

  // Writes the program's description with --cwl, as a user does, and returns its path.
  std::string describe(const std::string& program) {
    const ProcessResult r = runProgram(m_install.bin() + program, {"--cwl"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return m_install.bin() + program + ".cwl";
  }

  // Runs the description with the job file under the runner of the test, with the installation on PATH
  // (the descriptions name their program without a folder).
  ProcessResult run(const std::string& cwl, const std::string& job) {
    const std::string jobFile = m_work / "job.yml";
    testsupport::writeFile(jobFile, job);
    // The sanitizer builds' settings reach the programs; both runners pass on only what they are told to.
    std::vector<std::string> args{GetParam().name, "--preserve-environment", "LSAN_OPTIONS"};
    if (GetParam().toil) {
      args.insert(args.end(), {"UBSAN_OPTIONS", "ASAN_OPTIONS", "--bypass-file-store", "--batchSystem",
                               "single_machine", "--jobStore", "file:" + (m_work / "jobstore")});
    } else {
      args.insert(args.end(), {"--preserve-environment", "UBSAN_OPTIONS", "--preserve-environment", "ASAN_OPTIONS"});
    }
    args.insert(args.end(), {"--outdir", m_work / "runner-out", cwl, jobFile});
    const char* path = getenv("PATH");
    return runProgram("/usr/bin/env", args, {{"PATH", m_install.bin() + ":" + (path ? path : "/usr/bin:/bin")}},
                      m_work.path());
  }

  std::string jobInputs() const {
    return "inputCSV: {class: File, path: " + (m_work / "cohort/cohort.csv") + "}\n" +
           "outputDir: {class: Directory, path: " + m_out + "}\n";
  }

  void expectPrepared() const {
    for (const std::string image : {"t1", "t1ce", "t2", "flair"}) {
      EXPECT_TRUE(exists(m_out + "/DataForHalvo/Subject001/Subject001_brain_" + image + ".nii.gz")) << image;
    }
    EXPECT_TRUE(exists(m_out + "/DataForQC/Subject001/log.txt"));
  }

  InstallTree m_install;
  TempDir m_work{"cwlrun"};
  std::string m_out = m_work / "prepared";
};

}  // namespace

TEST_P(CohortCwlRun, CohortprepDescriptionPreparesTheCohortInItsOutputFolder) {
  const ProcessResult r = run(describe("cohortprep"), jobInputs());
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  expectPrepared();
}

TEST_P(CohortCwlRun, FullrunDescriptionWritesTheFusedMapsInItsOutputFolder) {
  const ProcessResult r =
      run(describe("fullrun"), jobInputs() + "archs: deepmedic,nnunet\nlabelFuse: staple,majorityvoting\n");
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  expectPrepared();
  const std::string qc = m_out + "/DataForHalvo/Subject001/SegmentationsForQC/Subject001_";
  for (const std::string map : {"deepmedic_seg", "nnunet_seg", "fused_staple_seg", "fused_majorityvoting_seg"}) {
    EXPECT_TRUE(exists(qc + map + ".nii.gz")) << map << "\n" << r.err;
  }
}

// Names from a job file become the same options as on a command line, and are refused the same way, before
// anything is prepared.
TEST_P(CohortCwlRun, FullrunRefusesNamesOfAJobFileThatAreNotPlainWords) {
  const struct {
    const char* job;
    const char* refusal;
  } cases[] = {
      {"archs: deepmedic\nlabelFuse: x/../../EVIL\n", "The fusion method 'x/../../EVIL' is not a plain word"},
      {"archs: deepmedic,x/../../EVIL\n", "The architecture 'x/../../EVIL' is not a plain word"},
  };
  // The runner only hands the job's values on; one runner shows it, and Toil's start-up is slow.
  if (GetParam().toil)
    GTEST_SKIP() << "shown with cwltool";
  const std::string cwl = describe("fullrun");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    testsupport::removeAll(m_work / "jobstore");  // a failed workflow leaves Toil's behind
    const ProcessResult r = run(cwl, jobInputs() + c.job);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE((r.out + r.err).find(c.refusal), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(exists(m_out + "/DataForHalvo"));
    EXPECT_FALSE(exists(m_out + "/DataForQC"));
  }
}

INSTANTIATE_TEST_SUITE_P(Runners, CohortCwlRun,
                         ::testing::Values(Runner{"cwltool", false}, Runner{"toil-cwl-runner", true}),
                         [](const ::testing::TestParamInfo<Runner>& info) {
                           return info.param.toil ? "Toil" : "Cwltool";
                         });
