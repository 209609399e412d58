/*
 * Builds paths to sample images of two Python packages, runs a Python script that writes further
 * ones, and copies files.
 */
#include "OtherToolFiles.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace othertools {

std::string nibabelFile(const std::string& name) {
  return "/usr/lib/python3/dist-packages/nibabel/tests/data/" + name;
}

std::string pydicomFile(const std::string& name) {
  return "/usr/lib/python3/dist-packages/pydicom/data/test_files/" + name;
}

// The script path comes first, then the caller's words. The list must not be empty, since the
// failure message reads its front().
bool write(const std::vector<std::string>& arguments) {
  std::vector<std::string> all{OTHER_TOOL_FILES_SCRIPT};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const testsupport::ProcessResult result = testsupport::runProgram("/usr/bin/python3", all);
  if (result.exitCode != 0) {
    ADD_FAILURE() << "other_tool_files.py " << arguments.front() << " failed (" << result.exitCode << "):\n"
                  << result.err;
    return false;
  }
  return true;
}

bool copyFile(const std::string& from, const std::string& to) {
  std::error_code error;
  // With the error_code overload a failed copy comes back as false instead of an exception, and an
  // older destination is replaced.
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

}  // namespace othertools
