/*
 * Counts subjects by looking at files alone, so the result does not depend on what a stage
 * reported. Both counters walk the folder list from subjectFolders and add one for each folder
 * that passes their test.
 */
#include "FullRunResults.h"

#include <vector>

#include "FileUtils.h"
#include "StringUtils.h"

namespace fullrun {

namespace {

std::vector<std::string> subjectFolders(const std::string& dataForHalvo) {
  // A missing tree becomes an empty list here, which is how both counters arrive at 0.
  if (!norvid::directoryExists(dataForHalvo))
    return {};
  std::vector<std::string> folders;
  for (const std::string& name : norvid::subdirectoriesInDirectory(dataForHalvo, false, false))
    folders.push_back(dataForHalvo + "/" + name);
  return folders;
}

bool holdsSegmentation(const std::string& folder) {
  if (!norvid::directoryExists(folder))
    return false;
  for (const std::string& path : norvid::filesInDirectory(folder, true)) {
    if (norvid::endsWith(path, "_seg.nii.gz") && norvid::regularFileExists(path))
      return true;
  }
  return false;
}

}  // namespace

std::size_t countPreparedSubjects(const std::string& dataForHalvo) {
  std::size_t count = 0;
  for (const std::string& folder : subjectFolders(dataForHalvo)) {
    // The folder name doubles as the prefix of the image names. subjectFolders put a slash before
    // it, so rfind finds one.
    const std::string id = folder.substr(folder.rfind('/') + 1);
    bool complete = true;
    for (const char* ending : {"_brain_t1ce.nii.gz", "_brain_t1.nii.gz", "_brain_t2.nii.gz", "_brain_flair.nii.gz"})
      complete = complete && norvid::regularFileExists(folder + "/" + id + ending);
    count += complete;
  }
  return count;
}

std::size_t countSegmentedSubjects(const std::string& dataForHalvo) {
  std::size_t count = 0;
  // The || yields one bool per subject, so maps in both folders still count once.
  for (const std::string& folder : subjectFolders(dataForHalvo))
    count += holdsSegmentation(folder) || holdsSegmentation(folder + "/SegmentationsForQC");
  return count;
}

}  // namespace fullrun
