#pragma once
// ITK's NIfTI reader fills the voxels of a file that ends early with zeros and reports success. This scan
// tells such a file apart and says why: it reads a single-file NIfTI (".nii", or ".nii.gz" inflated to its
// end with the gzip check sums verified) and compares what it holds with what its header promises. It
// inflates the whole file: the read runs it only once a file is refused, or when the cheap whole-file check
// cannot judge the file.

#include <string>

namespace norvid {

// Empty when the file holds the voxel data its header announces (the stored bytes of the header's datatype
// and axes) after the header's voxel offset, or when it is not a single-file NIfTI; otherwise why it does
// not (e.g. "the file ends inside its compressed data").
std::string findNiftiDataProblem(const std::string& fileName);

}  // namespace norvid
