#pragma once
// What the two stages left in the prepared data tree: a zero status of a stage says nothing about
// whether it prepared or segmented anything, so fullrun looks at the tree itself.
#include <cstddef>
#include <string>

namespace fullrun {

// Subject folders of the tree that hold all four prepared images (<ID>_brain_t1ce, _t1, _t2 and _flair
// .nii.gz, each a regular file). 0 when the tree is missing.
std::size_t countPreparedSubjects(const std::string& dataForHalvo);

// Subject folders of the tree that hold at least one segmentation: a regular file whose name ends in
// "_seg.nii.gz", in the subject's folder or in its "SegmentationsForQC" folder. 0 when the tree is missing.
std::size_t countSegmentedSubjects(const std::string& dataForHalvo);

}  // namespace fullrun
