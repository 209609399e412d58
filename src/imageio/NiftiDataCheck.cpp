/*
 * Works out where the voxel data should end from the header, then compares that with the bytes the
 * file really yields. One zlib handle reads plain and gzipped files alike: the header is parsed
 * from the first read, after which a plain file is measured by its size on disk and a compressed
 * one is read to its end. An empty result stands both for a complete file and for one that is not
 * judged.
 */
#include "NiftiDataCheck.h"

#include <sys/stat.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "NiftiHeader.h"

namespace norvid {
namespace {

// Why the compressed stream stopped a read: cut short, or damaged in the words of zlib.
std::string streamProblem(gzFile_s* file) {
  int code = Z_OK;
  // The text belongs to the open handle, so it is copied into the returned string while the caller
  // still holds the file.
  const char* text = gzerror(file, &code);
  return code == Z_BUF_ERROR ? std::string("the file ends inside its compressed data")
                             : std::string("the compressed data is damaged (") + text + ")";
}

}  // namespace

std::string findNiftiDataProblem(const std::string& fileName) {
  std::unique_ptr<gzFile_s, GzFileCloser> file(gzopen(fileName.c_str(), "rb"));
  if (!file) {
    return "the file cannot be opened";
  }
  // zlib accepts a new buffer size only before the first read.
  gzbuffer(file.get(), 1 << 18);
  unsigned char start[kNiftiHeaderBytes];
  const int got = gzread(file.get(), start, static_cast<unsigned>(kNiftiHeaderBytes));
  if (got < 0) {
    return streamProblem(file.get());
  }
  NiftiHeader header;
  if (!parseNiftiHeader(start, static_cast<std::size_t>(got), header)) {
    return got < 348 ? "the file ends inside its header" : "";
  }
  if (!header.singleFile) {
    return "";
  }
  if (got < header.headerSize()) {
    return "the file ends inside its header";
  }
  // What the file must hold is the stored data (the header's datatype and axes), whatever type the
  // voxels have once scaled.
  const std::uint64_t voxelBytes = header.voxelDataBytes();
  const std::uint64_t headerSize = static_cast<std::uint64_t>(header.headerSize());
  // An offset that points inside the header, such as 0, is replaced by the header's size.
  const std::uint64_t dataStart =
      header.voxOffset > static_cast<double>(headerSize) ? static_cast<std::uint64_t>(header.voxOffset) : headerSize;
  const std::uint64_t needed = dataStart + voxelBytes;

  // The bytes of the first read are already consumed, so the loop below adds to them.
  std::uint64_t total = static_cast<std::uint64_t>(got);
  if (gzdirect(file.get())) {
    struct stat info;
    if (stat(fileName.c_str(), &info) != 0) {
      return "the file cannot be opened";
    }
    total = static_cast<std::uint64_t>(info.st_size);
  } else {
    std::vector<unsigned char> buffer(1 << 18);
    int chunk;
    while ((chunk = gzread(file.get(), buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
      total += static_cast<std::uint64_t>(chunk);
    }
    // A truncated stream may end with an ordinary 0 from gzread; only the error code then tells it
    // from a proper end.
    int code = Z_OK;
    gzerror(file.get(), &code);
    if (chunk < 0 || code == Z_BUF_ERROR) {
      return streamProblem(file.get());
    }
  }
  if (total < needed) {
    // With data starting at 352, 1000 bytes announced and 852 present, the message says 500 of
    // 1000.
    return "the file holds " + std::to_string(total > dataStart ? total - dataStart : 0) + " of the " +
           std::to_string(voxelBytes) + " bytes of voxel data its header announces";
  }
  return "";
}

}  // namespace norvid
