#pragma once
// Turning a cohort CSV into the quality-control tree "DataForQC" and the prepared data tree
// "DataForHalvo" by running the per-subject pipeline and collecting its four brain images.
#include <string>
#include <vector>

#include "CohortCsv.h"

namespace cohortprep {

// Endings of the four prepared images of a subject <id> in its prepared-data folder: <id><ending>.
inline constexpr const char* kPreparedImageEndings[] = {"_brain_t1ce.nii.gz", "_brain_t1.nii.gz", "_brain_t2.nii.gz",
                                                        "_brain_flair.nii.gz"};

// Name of the record, in a subject's quality-control folder, of the images the subject was prepared from.
constexpr const char* kSourceRecordName = "source_images.txt";

// Copies the pipeline's brain images from the subject's quality-control folder into its prepared-data
// folder under the names <id>_brain_t1ce/_t1/_t2/_flair.nii.gz. T1-Gd and T1 are kept when already there
// and whole; T2 and FLAIR are copied again at every call. Only whole images count: a damaged kept image or
// pipeline result is named on standard error (a damaged kept one is removed). Copies are written whole or
// not at all; the problem of one that could not be written goes to `writeProblems` (standard error when
// null). Returns true when at least one of the four prepared images is still missing afterwards.
bool collectFinalOutputs(const std::string& qcFolder, const std::string& halvoFolder, const std::string& id,
                         std::vector<std::string>* writeProblems = nullptr);

struct SubjectOutcome {
  bool pipelineFailed = false;             // the pipeline ran and did not leave all four
  std::vector<std::string> writeProblems;  // results that could not be written, each with the reason
};

// One subject: takes its prepared images as done when the record shows they were made from the images
// its row names and all four are whole; otherwise prepares it afresh as a whole (a line says so when an
// earlier preparation was there): runs the pipeline, keeps its output as "log.txt", collects the four
// images and writes the record.
SubjectOutcome prepareSubject(const CohortRow& row, const std::string& qcFolder, const std::string& halvoFolder,
                              const std::string& pipelinePath);

// The pipeline's command line for one subject, every path and value quoted for the shell.
std::string pipelineCommandLine(const std::string& pipelinePath, const CohortRow& row, const std::string& qcFolder);

// False for identifiers that would not name a folder of the subject's own: "", ".", ".." and any with "/".
bool isUsableSubjectId(const std::string& id);

// The whole run after the command line has been read: returns the program's exit code (1 when the
// run cannot start, when the output folder is in use by another run, or when a result could not be
// written; 0 otherwise, also when the pipeline failed for single subjects). A repeated identifier is
// refused with its line and the line of the first. Progress goes to standard output,
// failures to standard error. Throws std::runtime_error when the shell cannot be started.
int prepareCohort(const std::string& inputCsv, const std::string& outputDir, const std::string& pipelinePath);

}  // namespace cohortprep
