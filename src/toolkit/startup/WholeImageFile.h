#pragma once
// A cheap test whether a NIfTI file (".nii" or ".nii.gz") is all there: what a batch program asks before
// it takes an existing image as done. It reads the header and the file's last bytes, never the voxels.
//
// It catches a file cut short anywhere (a killed writer, a full disk): for ".nii" the file must be at least
// vox_offset plus the data size the header announces; for ".nii.gz" the gzip trailer, read from the true
// end of the file, must give that same size (mod 2^32), and the file must be long enough to inflate to it.
// It cannot catch damage that keeps the length: bytes changed or zeroed inside the data, or a compressed
// stream whose middle is broken but whose end is intact; only a full read (the image layer's data check,
// with its check sums) sees those. A gzip file of several members is refused (its trailer gives only the
// last member's size); the writers of NIfTI files write one.
#include <string>

namespace norvid {

// Empty when the file is a sound, complete single-file NIfTI image; otherwise why not, e.g.
// "it ends before the 17856000 bytes of voxel data its header announces".
std::string findWholeImageProblem(const std::string& fileName);
// The same for a file the caller has opened for reading (read at offsets: the descriptor's position stays).
std::string findWholeImageProblem(int fd);

inline bool isWholeImageFile(const std::string& fileName) {
  return findWholeImageProblem(fileName).empty();
}

// For an image a program takes as done when it is there: true when `fileName` is a regular file and whole.
// A damaged one is named on standard error ("The <kind> '<file>' is damaged (<reason>); it is made
// again.") and removed, so that the program makes it again.
bool keepWholeImage(const std::string& fileName, const std::string& kind);

}  // namespace norvid
