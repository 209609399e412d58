#pragma once
// Measuring earlier segmentations of the validation subjects against their ground truth, and the two
// result files: "validation.yaml" keyed by the subject's position in the split list (rebuilt every run)
// and "validation_internal.yaml" keyed by subject name (kept across runs: it is the only store of
// subjects measured earlier).
#include <string>
#include <vector>

namespace halvo {

struct ValidationFiles {
  std::string splitList;     // <data>/split_info/halvo_phase2_split_1/val.csv
  std::string results;       // <data>/validation.yaml
  std::string internalFile;  // <data>/validation_internal.yaml
};

ValidationFiles validationFiles(const std::string& dataDir);

// The subject names of a split list text: lines at "\n" without their carriage returns, cells at ",",
// the first cell of the text skipped. An empty line gives no cell, a trailing "," no empty last cell.
std::vector<std::string> splitListSubjects(const std::string& text);

// A metric value as written into the result files: at most 16 significant digits, ".nan" for not a
// number, ".inf" / "-.inf" for infinities.
std::string formatMetricValue(double value);

// Measures "deepmedic", "deepscan" and "nnunet" results of every subject of the split list and writes
// both result files, each whole or not at all. Unreadable or mismatched images are reported on standard
// error and skipped. False, after a line naming the file and the reason, when a result file could not be
// written; the validation result file is then not written either.
bool runValidationStep(const std::string& dataDir, const ValidationFiles& files);

}  // namespace halvo
