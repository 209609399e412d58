/*
 * Reads the subject identifiers from the cohort CSV and checks, subject by subject, which results
 * lie in the data tree. Both counts take the list from cohortSubjects, so an empty list gives 0.
 */
#include "FullRunResults.h"

#include <set>
#include <sstream>

#include "CohortCsv.h"
#include "CohortPreparation.h"
#include "FileUtils.h"
#include "StringUtils.h"
#include "WholeImageFile.h"

namespace fullrun {

namespace {

bool holdsSegmentation(const std::string& folder) {
  if (!norvid::directoryExists(folder))
    return false;
  for (const std::string& path : norvid::filesInDirectory(folder, true)) {
    // The name is tested first, so only files with the right ending are examined as images.
    if (norvid::endsWith(path, "_seg.nii.gz") && norvid::isWholeImageFile(path))
      return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> cohortSubjects(const std::string& inputCsv) {
  std::ostringstream quiet;
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const cohortprep::CohortRow& row : cohortprep::parseCohortCsv(inputCsv, nullptr, quiet)) {
    const auto id = row.find("ID");
    // insert reports false for an identifier already seen, so a repeated row adds nothing; the
    // vector keeps file order, which the set would lose.
    if (id != row.end() && cohortprep::isUsableSubjectId(id->second) && seen.insert(id->second).second)
      ids.push_back(id->second);
  }
  return ids;
}

std::size_t countPreparedSubjects(const std::string& dataForHalvo, const std::vector<std::string>& ids) {
  std::size_t count = 0;
  for (const std::string& id : ids) {
    bool complete = true;
    for (const char* ending : cohortprep::kPreparedImageEndings)
      complete = complete && norvid::isWholeImageFile(dataForHalvo + "/" + id + "/" + id + ending);
    // Adds 1 only when no ending failed; one missing or damaged image leaves the subject out.
    count += complete;
  }
  return count;
}

std::size_t countSegmentedSubjects(const std::string& dataForHalvo, const std::vector<std::string>& ids) {
  std::size_t count = 0;
  for (const std::string& id : ids) {
    const std::string folder = dataForHalvo + "/" + id;
    // The QC folder is searched only when the subject's own folder has no match, and a subject
    // with both still counts once.
    count += holdsSegmentation(folder) || holdsSegmentation(folder + "/SegmentationsForQC");
  }
  return count;
}

}  // namespace fullrun
