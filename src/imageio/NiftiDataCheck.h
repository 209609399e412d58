#pragma once
// ITK's NIfTI reader fills the voxels of a file that ends early with zeros and reports success. This check
// tells such a file apart: it reads a single-file NIfTI (".nii", or ".nii.gz" inflated to its end with the
// gzip check sums verified) and compares what it holds with what its header promises.

#include <string>

namespace norvid {

// Empty when the file holds the voxel data its header announces (the stored bytes of the header's datatype
// and axes) after the header's voxel offset, or when it is not a single-file NIfTI; otherwise why it does
// not (e.g. "the file ends inside its compressed data").
std::string findNiftiDataProblem(const std::string& fileName);

// False when a single-file NIfTI is too small to hold the voxel data its header announces even inflated
// (deflate expands at most 1032-fold): such a header is refused before any memory is asked for it.
bool fileMayHoldItsVoxels(const std::string& fileName);

}  // namespace norvid
