#pragma once
// Shared by the fullrun tests: the calls the children recorded, and throw-away installations in which
// fullrun's siblings are replaced by the recorder.
#include <map>
#include <string>
#include <vector>

#include "StandinCalls.h"
#include "TestSupport.h"

namespace fullruntest {

using Call = testsupport::StandinCall;

// Writes a whole one-voxel NIfTI image (uncompressed, which readers take under a ".nii.gz" name too); the
// folder must exist. With `cutShort` only its first 100 bytes, as a writer killed in the middle leaves it.
void writeOneVoxelImage(const std::string& path, bool cutShort = false);

// A cohort CSV with the one subject "rec" that the recorder's cohortprep prepares.
void writeRecorderCohort(const std::string& path);

// The calls recorded in the QUILLON_STANDIN_LOG file, in order; none when the file is missing.
std::vector<Call> readCalls(const std::string& logFile);
using testsupport::toolsOf;

// Folder of fullrun's installation in which the siblings record their calls. The folder names carry a
// blank, a quote and ".exe", so that every program path must reach the shell quoted.
class RecorderInstallation {
 public:
  // With data/halvo holding the given architecture folders (none: an empty folder).
  explicit RecorderInstallation(const std::vector<std::string>& architectures = {"alpha", "beta"});

  std::string root() const { return m_root; }
  std::string bin() const { return m_root + "/bin/"; }  // as the running fullrun sees it (links resolved)
  std::string program() const { return bin() + "fullrun"; }
  std::string interpreter() const { return bin() + "/OpenFederatedLearning/venv/bin/python"; }

  // Runs fullrun with the calls logged into a fresh log file.
  testsupport::ProcessResult run(const std::vector<std::string>& args, std::vector<Call>& calls,
                                 std::map<std::string, std::string> env = {}) const;

 private:
  testsupport::TempDir m_dir{"fullrun"};
  std::string m_root;
};

}  // namespace fullruntest
