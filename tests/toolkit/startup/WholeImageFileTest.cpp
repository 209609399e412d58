// The cheap whole-image check on files other tools wrote: complete files pass, and a file cut short at any
// point (as a killed writer or a full disk leaves it) is refused with the reason.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "OtherToolFiles.h"
#include "TestSupport.h"
#include "WholeImageFile.h"

using norvid::findWholeImageProblem;
using norvid::isWholeImageFile;
using namespace testsupport;

namespace {

// A copy of `source` cut to its first `length` bytes.
std::string cutCopy(const TempDir& dir, const std::string& source, std::size_t length, const std::string& name) {
  const std::string path = dir / name;
  writeFile(path, readFile(source).substr(0, length));
  return path;
}

// Whether gzip itself finds the file whole (a full read with its check sums).
bool gzipFindsWhole(const std::string& path) {
  return sh("gzip -t < '" + path + "' 2>/dev/null") == 0;
}

}  // namespace

TEST(WholeImageFile, FilesOfOtherToolsPass) {
  TempDir dir;
  ASSERT_TRUE(othertools::write({"endian", othertools::nibabelFile("anatomical.nii"), dir / "big2.nii.gz", ">", "2"}));
  ASSERT_TRUE(othertools::write({"endian", othertools::nibabelFile("anatomical.nii"), dir / "big1.nii", ">", "1"}));
  const std::vector<std::string> files = {othertools::nibabelFile("anatomical.nii"),
                                          othertools::nibabelFile("example4d.nii.gz"),
                                          othertools::nibabelFile("example_nifti2.nii.gz"),
                                          othertools::nibabelFile("standard.nii.gz"),
                                          dir / "big2.nii.gz",
                                          dir / "big1.nii"};
  for (const std::string& file : files)
    EXPECT_EQ(findWholeImageProblem(file), "") << file;
  // Bytes after the data do not make a plain file incomplete.
  writeFile(dir / "padded.nii", readFile(othertools::nibabelFile("anatomical.nii")) + std::string(10, '\0'));
  EXPECT_TRUE(isWholeImageFile(dir / "padded.nii"));
}

TEST(WholeImageFile, DamagedFilesAreRefusedWithTheReason) {
  TempDir dir;
  const std::string plain = othertools::nibabelFile("anatomical.nii");
  const std::string packed = othertools::nibabelFile("example4d.nii.gz");
  const std::size_t plainSize = readFile(plain).size();
  const std::size_t packedSize = readFile(packed).size();
  std::string zeroedTrailer = readFile(packed);
  zeroedTrailer.replace(zeroedTrailer.size() - 8, 8, std::string(8, '\0'));
  writeFile(dir / "zeroed.nii.gz", zeroedTrailer);
  writeFile(dir / "text.nii.gz", std::string(400, 't'));  // long enough for a header, but none
  makeDirs(dir / "folder.nii.gz");
  struct Case {
    const char* what;
    std::string file;
    std::string problem;
  };
  const Case cases[] = {
      {"plain, cut in the data", cutCopy(dir, plain, plainSize - 1, "a.nii"),
       "it ends before the 67650 bytes of voxel data its header announces"},
      {"plain, only the header", cutCopy(dir, plain, 352, "b.nii"),
       "it ends before the 67650 bytes of voxel data its header announces"},
      {"plain, cut in the header", cutCopy(dir, plain, 200, "c.nii"), "it ends before the end of its NIfTI header"},
      {"plain, empty", cutCopy(dir, plain, 0, "d.nii"), "it ends before the end of its NIfTI header"},
      {"gzip, cut before its last byte", cutCopy(dir, packed, packedSize - 1, "e.nii.gz"),
       "it ends inside its compressed data, or holds other than the 1179648 bytes of voxel data its header "
       "announces"},
      {"gzip, cut in the middle", cutCopy(dir, packed, packedSize / 2, "f.nii.gz"),
       "it ends inside its compressed data, or holds other than the 1179648 bytes of voxel data its header "
       "announces"},
      {"gzip, cut in the header", cutCopy(dir, packed, 20, "g.nii.gz"), "it ends before the end of its NIfTI header"},
      {"gzip, trailer zeroed", dir / "zeroed.nii.gz",
       "it ends inside its compressed data, or holds other than the 1179648 bytes of voxel data its header "
       "announces"},
      {"not a NIfTI file", dir / "text.nii.gz", "it does not start with a NIfTI header"},
      {"a folder", dir / "folder.nii.gz", "it is not a regular file"},
      {"missing", dir / "missing.nii.gz", "it cannot be read: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(findWholeImageProblem(c.file), c.problem);
    EXPECT_FALSE(isWholeImageFile(c.file));
  }
}

// Every cut of a compressed image is refused, where gzip's own full read refuses it too.
TEST(WholeImageFile, EveryCutOfACompressedImageIsRefused) {
  TempDir dir;
  for (const std::string name : {"example4d.nii.gz", "example_nifti2.nii.gz", "standard.nii.gz"}) {
    const std::string source = othertools::nibabelFile(name);
    const std::size_t size = readFile(source).size();
    const std::size_t step = size > 4000 ? size / 150 : 1;
    for (std::size_t length = 0; length < size; length += (size - length <= 64 ? 1 : step)) {
      const std::string cut = cutCopy(dir, source, length, "cut.nii.gz");
      ASSERT_FALSE(gzipFindsWhole(cut)) << name << " cut to " << length;
      EXPECT_FALSE(isWholeImageFile(cut)) << name << " cut to " << length;
    }
  }
}
