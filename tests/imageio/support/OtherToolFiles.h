#pragma once
// Image files as other tools write them: the test files that Debian's python3-nibabel and python3-pydicom
// install, and files written by those libraries through support/other_tool_files.py (see its commands).
#include <string>
#include <vector>

namespace othertools {

// A test file of nibabel ("anatomical.nii") or pydicom ("MR_small.dcm").
std::string nibabelFile(const std::string& name);
std::string pydicomFile(const std::string& name);

// Runs one command of other_tool_files.py with Debian's python3; fails the calling test (ADD_FAILURE) with
// the script's error output and returns false when it does not succeed.
bool write(const std::vector<std::string>& arguments);

// Copies a file; false on failure.
bool copyFile(const std::string& from, const std::string& to);

}  // namespace othertools
