#include "NiftiDataCheck.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

namespace norvid {
namespace {

constexpr int kHeaderSize = 348;

struct GzCloser {
  void operator()(gzFile_s* f) const { gzclose_r(f); }
};

std::uint32_t swap32(std::uint32_t v) {
  return ((v & 0xffu) << 24) | ((v & 0xff00u) << 8) | ((v >> 8) & 0xff00u) | (v >> 24);
}

}  // namespace

std::string findNiftiDataProblem(const std::string& fileName, std::uint64_t voxelBytes) {
  std::unique_ptr<gzFile_s, GzCloser> file(gzopen(fileName.c_str(), "rb"));
  if (!file) {
    return "the file cannot be opened";
  }
  gzbuffer(file.get(), 1 << 18);
  unsigned char header[kHeaderSize];
  if (gzread(file.get(), header, kHeaderSize) != kHeaderSize) {
    return "the file ends inside its header";
  }
  // Single-file NIfTI-1 only ("n+1"); the header says its own byte order through its size field.
  if (std::memcmp(header + 344, "n+1\0", 4) != 0) {
    return "";
  }
  std::uint32_t sizeField;
  std::memcpy(&sizeField, header, 4);
  const bool swapped = sizeField != kHeaderSize;
  std::uint32_t offsetBits;
  std::memcpy(&offsetBits, header + 108, 4);
  if (swapped) {
    offsetBits = swap32(offsetBits);
  }
  float voxOffset;
  std::memcpy(&voxOffset, &offsetBits, 4);
  const std::uint64_t dataStart = voxOffset > kHeaderSize ? static_cast<std::uint64_t>(voxOffset) : kHeaderSize;
  const std::uint64_t needed = dataStart + voxelBytes;

  std::uint64_t total = kHeaderSize;
  if (gzdirect(file.get())) {
    struct stat info;
    if (stat(fileName.c_str(), &info) != 0) {
      return "the file cannot be opened";
    }
    total = static_cast<std::uint64_t>(info.st_size);
  } else {
    std::vector<unsigned char> buffer(1 << 18);
    int got;
    while ((got = gzread(file.get(), buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
      total += static_cast<std::uint64_t>(got);
    }
    int code = Z_OK;
    const char* text = gzerror(file.get(), &code);
    if (got < 0 || code == Z_BUF_ERROR) {
      return code == Z_BUF_ERROR ? std::string("the file ends inside its compressed data")
                                 : std::string("the compressed data is damaged (") + text + ")";
    }
  }
  if (total < needed) {
    return "the file holds " + std::to_string(total > dataStart ? total - dataStart : 0) + " of the " +
           std::to_string(voxelBytes) + " bytes of voxel data its header announces";
  }
  return "";
}

}  // namespace norvid
