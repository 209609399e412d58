#pragma once
// What the two stages left in the prepared data tree for the subjects of this run: a zero status of a stage
// says nothing about whether it prepared or segmented anything, and the tree may also hold subjects of
// earlier runs, so fullrun looks at this run's subjects in the tree itself.
#include <cstddef>
#include <string>
#include <vector>

namespace fullrun {

// The identifiers of the cohort CSV that name a subject folder, each once, in file order; none when the
// file cannot be read. The reader's messages are not repeated here (cohortprep gives them).
std::vector<std::string> cohortSubjects(const std::string& inputCsv);

// Subjects of `ids` whose folder in the tree holds all four prepared images (<ID>_brain_t1ce, _t1, _t2
// and _flair .nii.gz), each a whole image.
std::size_t countPreparedSubjects(const std::string& dataForHalvo, const std::vector<std::string>& ids);

// Subjects of `ids` with at least one whole segmentation: an image whose name ends in "_seg.nii.gz", in
// the subject's folder or in its "SegmentationsForQC" folder.
std::size_t countSegmentedSubjects(const std::string& dataForHalvo, const std::vector<std::string>& ids);

}  // namespace fullrun
