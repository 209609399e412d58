#pragma once
// Turning a cohort CSV into the quality-control tree "DataForQC" and the prepared data tree
// "DataForHalvo" by running the per-subject pipeline and collecting its four brain images.
#include <string>

#include "CohortCsv.h"

namespace cohortprep {

// Copies the pipeline's brain images from the subject's quality-control folder into its prepared-data
// folder under the names <id>_brain_t1ce/_t1/_t2/_flair.nii.gz. T1-Gd and T1 are kept when already
// there; T2 and FLAIR are copied again at every call. Returns true when at least one of the four
// prepared images is still missing afterwards (a failed copy counts as missing).
bool collectFinalOutputs(const std::string& qcFolder, const std::string& halvoFolder, const std::string& id);

// The pipeline's command line for one subject, every path and value quoted for the shell.
std::string pipelineCommandLine(const std::string& pipelinePath, const CohortRow& row, const std::string& qcFolder);

// False for identifiers that would not name a folder of the subject's own: "", ".", ".." and any with "/".
bool isUsableSubjectId(const std::string& id);

// The whole run after the command line has been read: returns the program's exit code (1 when the
// run cannot start, 0 otherwise, also when single subjects failed). Progress goes to standard output,
// failures to standard error. Throws std::runtime_error when the shell cannot be started.
int prepareCohort(const std::string& inputCsv, const std::string& outputDir, const std::string& pipelinePath);

}  // namespace cohortprep
