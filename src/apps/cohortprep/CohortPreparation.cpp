#include "CohortPreparation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

#include "FileUtils.h"
#include "FolderLock.h"
#include "PathUtils.h"
#include "ResultFile.h"
#include "ShellQuote.h"
#include "SystemUtils.h"
#include "WholeImageFile.h"

namespace cohortprep {

namespace {

const char* const kPipelineResults[] = {"brain_T1CE.nii.gz", "brain_T1GD.nii.gz", "brain_T1.nii.gz", "brain_T2.nii.gz",
                                        "brain_FL.nii.gz"};
const char* const kImageColumns[] = {"T1", "T1GD", "T2", "FLAIR"};

std::string cell(const CohortRow& row, const std::string& key) {
  const auto found = row.find(key);
  return found == row.end() ? std::string() : found->second;
}

// Copies the first source present, when it is whole; false when none is present, it is damaged (a killed
// pipeline's file, named on standard error) or the copy could not be written (the problem is added).
bool copyFirstPresent(const std::vector<std::string>& sources, const std::string& destination,
                      std::vector<std::string>& problems) {
  for (const std::string& source : sources) {
    if (!norvid::regularFileExists(source))
      continue;
    if (const std::string damage = norvid::findWholeImageProblem(source); !damage.empty()) {
      std::cerr << "The pipeline's image '" << source << "' is incomplete (" << damage << ").\n";
      return false;
    }
    std::string problem;
    if (norvid::copyResultFile(source, destination, problem))
      return true;
    problems.push_back(problem);
    return false;
  }
  return false;
}

// A kept prepared image counts only when it is whole; a damaged one is named and removed, to be made again.
bool keptWhole(const std::string& finalImage) {
  return norvid::keepWholeImage(finalImage, "prepared image");
}

// The images a subject is prepared from, one "column=absolute path" line each: kept beside its
// quality-control files so that a later run can tell whether the row still names the same images.
std::string sourceRecord(const CohortRow& row) {
  std::string record;
  for (const char* column : kImageColumns) {
    const std::string path = cell(row, column);
    record += std::string(column) + "=" +
              (path.empty() || norvid::isAbsolutePath(path) ? path : norvid::absolutePath(path)) + "\n";
  }
  return record;
}

bool readWhole(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream text;
  text << in.rdbuf();
  content = text.str();
  return true;
}

bool holdsEarlierPreparation(const std::string& qcFolder, const std::string& halvoFolder, const std::string& id) {
  for (const char* ending : kPreparedImageEndings) {
    if (norvid::pathExists(halvoFolder + "/" + id + ending))
      return true;
  }
  for (const char* name : kPipelineResults) {
    if (norvid::pathExists(qcFolder + "/" + name))
      return true;
  }
  return false;
}

// Removes what an earlier preparation left of the four images (prepared copies, the pipeline's results and
// the record), so that all four come from the run that follows.
void removeEarlierPreparation(const std::string& qcFolder, const std::string& halvoFolder, const std::string& id) {
  for (const char* ending : kPreparedImageEndings)
    ::unlink((halvoFolder + "/" + id + ending).c_str());
  for (const char* name : kPipelineResults)
    ::unlink((qcFolder + "/" + name).c_str());
  ::unlink((qcFolder + "/" + kSourceRecordName).c_str());
}

// One folder level; false with the problem when it is not a folder afterwards.
bool makeFolder(const std::string& folder, std::vector<std::string>& problems) {
  if (::mkdir(folder.c_str(), 0777) == 0 || norvid::directoryExists(folder))
    return true;
  problems.push_back("cannot create the folder '" + folder + "': " +
                     (errno == EEXIST ? std::string("a file of that name is in the way") : std::strerror(errno)));
  return false;
}

}  // namespace

bool collectFinalOutputs(const std::string& qcFolder, const std::string& halvoFolder, const std::string& id,
                         std::vector<std::string>* writeProblems) {
  const std::string qc = qcFolder + "/";
  const std::string final = halvoFolder + "/" + id;
  std::vector<std::string> problems;
  bool missing = false;

  // The contrast image keeps an existing whole copy; the pipeline names it T1CE or T1GD.
  if (!keptWhole(final + "_brain_t1ce.nii.gz") &&
      !copyFirstPresent({qc + "brain_T1CE.nii.gz", qc + "brain_T1GD.nii.gz"}, final + "_brain_t1ce.nii.gz", problems)) {
    missing = true;
  }
  if (!keptWhole(final + "_brain_t1.nii.gz") &&
      !copyFirstPresent({qc + "brain_T1.nii.gz"}, final + "_brain_t1.nii.gz", problems)) {
    missing = true;
  }
  // T2 and FLAIR are always taken from the pipeline's output, whatever the prepared folder holds.
  if (!copyFirstPresent({qc + "brain_T2.nii.gz"}, final + "_brain_t2.nii.gz", problems)) {
    missing = true;
  }
  if (!copyFirstPresent({qc + "brain_FL.nii.gz"}, final + "_brain_flair.nii.gz", problems)) {
    missing = true;
  }
  if (writeProblems)
    writeProblems->insert(writeProblems->end(), problems.begin(), problems.end());
  else
    for (const std::string& problem : problems)
      std::cerr << problem << "\n";
  return missing;
}

std::string pipelineCommandLine(const std::string& pipelinePath, const CohortRow& row, const std::string& qcFolder) {
  using norvid::shellQuote;
  return shellQuote(pipelinePath) + " -t1 " + shellQuote(cell(row, "T1")) + " -t1c " + shellQuote(cell(row, "T1GD")) +
         " -t2 " + shellQuote(cell(row, "T2")) + " -fl " + shellQuote(cell(row, "FLAIR")) + " -o " +
         shellQuote(qcFolder) + " -s " + shellQuote("1");
}

bool isUsableSubjectId(const std::string& id) {
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string::npos;
}

SubjectOutcome prepareSubject(const CohortRow& row, const std::string& qcFolder, const std::string& halvoFolder,
                              const std::string& pipelinePath) {
  const std::string id = cell(row, "ID");
  SubjectOutcome outcome;
  if (!makeFolder(qcFolder, outcome.writeProblems) || !makeFolder(halvoFolder, outcome.writeProblems))
    return outcome;
  // What a killed run was writing when it died; this run holds the folder's lock, so nobody else is.
  norvid::removeTemporaryResultFiles(qcFolder);
  norvid::removeTemporaryResultFiles(halvoFolder);

  const std::string record = sourceRecord(row);
  const std::string recordPath = qcFolder + "/" + kSourceRecordName;
  std::string earlierRecord;
  const bool recorded = readWhole(recordPath, earlierRecord);
  bool missing = true;
  std::string afresh;
  if (recorded && earlierRecord == record) {
    missing = collectFinalOutputs(qcFolder, halvoFolder, id, &outcome.writeProblems);
    afresh = "its prepared images are incomplete";
  } else if (recorded) {
    afresh = "its row names other images than those it was prepared from";
  } else {
    afresh = "there is no record of the images it was prepared from";
  }
  if (!missing || !outcome.writeProblems.empty())
    return outcome;

  // The four images of one subject always come from one pipeline run on the images its row names.
  if (holdsEarlierPreparation(qcFolder, halvoFolder, id))
    std::cout << "Preparing subject '" << id << "' afresh: " << afresh << "." << std::endl;
  removeEarlierPreparation(qcFolder, halvoFolder, id);
  const std::string output = norvid::getCommandOutput(pipelineCommandLine(pipelinePath, row, qcFolder));
  std::string problem;
  if (!norvid::writeResultFile(qcFolder + "/log.txt", output, problem))
    outcome.writeProblems.push_back(problem);
  missing = collectFinalOutputs(qcFolder, halvoFolder, id, &outcome.writeProblems);
  if (!missing && outcome.writeProblems.empty() && !norvid::writeResultFile(recordPath, record, problem))
    outcome.writeProblems.push_back(problem);
  outcome.pipelineFailed = missing;
  return outcome;
}

int prepareCohort(const std::string& inputCsv, const std::string& outputDir, const std::string& pipelinePath) {
  std::vector<std::size_t> lineNumbers;
  const std::vector<CohortRow> rows = parseCohortCsv(inputCsv, &lineNumbers);
  if (rows.empty()) {
    std::cerr << "Parsed CSV data structure is empty, cannot proceed.\n";
    return 1;
  }

  const std::string qcTree = norvid::normalizePath(outputDir + "/DataForQC");
  const std::string halvoTree = norvid::normalizePath(outputDir + "/DataForHalvo");
  // One run at a time in an output folder (and in its prepared tree, which Halvo_CLI locks on its own).
  norvid::FolderLock outputLock, halvoLock;
  std::string problem;
  // createDir reports nothing, so a missing parent of the output folder is only seen here.
  for (const std::string& folder : {outputDir, qcTree, halvoTree}) {
    norvid::createDir(folder);
    if (!norvid::directoryExists(folder)) {
      std::cerr << "Could not create the folder '" << folder << "', cannot proceed.\n";
      return 1;
    }
    if (folder == outputDir && !outputLock.lock(outputDir, problem)) {
      std::cerr << problem << "\n";
      return 1;
    }
  }
  if (!halvoLock.lock(halvoTree, problem)) {
    std::cerr << problem << "\n";
    return 1;
  }

  if (!norvid::fileExists(pipelinePath)) {
    std::cerr << "GlimraPipeline was not found in the installation, cannot proceed.\n";
    return 1;
  }

  bool writeFailed = false;
  std::map<std::string, std::size_t> firstLines;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const CohortRow& row = rows[r];
    const std::string id = cell(row, "ID");
    if (!isUsableSubjectId(id)) {
      // The identifier names the subject's folders; it must not lead out of the output tree.
      std::cerr << "The subject identifier '" << id << "' on line " << lineNumbers[r]
                << " of the CSV cannot be used as a folder name, skipping that row.\n";
      continue;
    }
    // A second row of one subject would share its folders and mix its images with the first row's.
    const auto first = firstLines.emplace(id, lineNumbers[r]);
    if (!first.second) {
      std::cerr << "The subject identifier '" << id << "' on line " << lineNumbers[r]
                << " of the CSV was already given on line " << first.first->second << ", skipping that row.\n";
      continue;
    }
    std::cout << "Started processing subject '" << id << "'" << std::endl;

    const SubjectOutcome outcome = prepareSubject(row, qcTree + "/" + id, halvoTree + "/" + id, pipelinePath);
    for (const std::string& writeProblem : outcome.writeProblems)
      std::cerr << "Could not prepare subject '" << id << "': " << writeProblem << "\n";
    writeFailed = writeFailed || !outcome.writeProblems.empty();
    if (outcome.pipelineFailed && outcome.writeProblems.empty())
      std::cerr << "GlimraPipeline failed for subject '" << id << "'" << std::endl;
  }
  // A result this run could not write is never a success; a subject the pipeline failed for is its own
  // report, as before.
  return writeFailed ? 1 : 0;
}

}  // namespace cohortprep
