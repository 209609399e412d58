#include "WholeImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>

#include "NiftiHeader.h"

namespace norvid {

namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0)
      ::close(fd);
  }
};

bool readAt(int fd, unsigned char* bytes, std::size_t count, off_t offset) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::uint32_t littleEndian32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The first bytes of the inflated stream (at most `count`); the number inflated, 0 when the stream is
// broken before them.
std::size_t inflateStart(int fd, unsigned char* out, std::size_t count) {
  unsigned char in[4096];
  off_t offset = 0;
  bool damaged = false;
  const std::size_t inflated = inflateGzipStart(
      [&](const unsigned char*& chunk) -> std::size_t {
        const ssize_t got = ::pread(fd, in, sizeof(in), offset);
        if (got <= 0)
          return 0;
        offset += got;
        chunk = in;
        return static_cast<std::size_t>(got);
      },
      out, count, damaged);
  return damaged ? 0 : inflated;
}

// What makes a parsed header unusable for a size check: every number the data size is built from.
std::string headerProblem(const NiftiHeader& header) {
  if (!header.singleFile)
    return "it is the header of a two-file NIfTI image, not a single-file one";
  if (header.dim[0] < 1 || header.dim[0] > 7)
    return "its header gives " + std::to_string(header.dim[0]) + " axes";
  for (std::int64_t axis = 1; axis <= header.dim[0]; ++axis) {
    if (header.dim[axis] < 1)
      return "its header gives axis " + std::to_string(axis) + " the length " + std::to_string(header.dim[axis]);
  }
  if (header.voxelDataBytes() == 0)
    return "its header names an unknown voxel type";
  if (!std::isfinite(header.voxOffset) || header.voxOffset < 0 || header.voxOffset != std::floor(header.voxOffset))
    return "its header gives an unusable voxel offset";
  return "";
}

}  // namespace

std::string findWholeImageProblem(const std::string& fileName) {
  const Descriptor file{::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0)
    return std::string("it cannot be read: ") + std::strerror(errno);
  return findWholeImageProblem(file.fd);
}

std::string findWholeImageProblem(int fd) {
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0)
    return std::string("it cannot be read: ") + std::strerror(errno);
  if (!S_ISREG(info.st_mode))
    return "it is not a regular file";
  const std::uint64_t length = static_cast<std::uint64_t>(info.st_size);

  unsigned char start[kNiftiHeaderBytes];
  const bool gzipped = length >= 2 && readAt(fd, start, 2, 0) && start[0] == 0x1f && start[1] == 0x8b;
  std::size_t headerBytes = 0;
  if (gzipped) {
    headerBytes = inflateStart(fd, start, sizeof(start));
  } else {
    headerBytes = static_cast<std::size_t>(std::min<std::uint64_t>(length, sizeof(start)));
    if (!readAt(fd, start, headerBytes, 0))
      headerBytes = 0;
  }
  NiftiHeader header;
  if (!parseNiftiHeader(start, headerBytes, header))
    return headerBytes < 348 ? "it ends before the end of its NIfTI header" : "it does not start with a NIfTI header";
  if (const std::string problem = headerProblem(header); !problem.empty())
    return problem;
  const std::uint64_t dataBytes = header.voxelDataBytes();
  // Older writers leave the offset 0 in a single file: the data then follows the header and its four
  // extension bytes.
  const std::uint64_t minimumOffset = static_cast<std::uint64_t>(header.headerSize()) + 4;
  const std::uint64_t expected = std::max(static_cast<std::uint64_t>(header.voxOffset), minimumOffset) + dataBytes;
  const std::string announced = std::to_string(dataBytes) + " bytes of voxel data its header announces";

  if (!gzipped)
    return length >= expected ? "" : "it ends before the " + announced;

  // The gzip trailer: CRC-32, then the inflated size mod 2^32, both read from the file's real end. A file
  // cut short ends inside its compressed data, where these eight bytes are whatever the stream held.
  unsigned char trailer[8];
  // Deflate expands at most 1032-fold: a shorter file cannot hold the data, whatever its last bytes say.
  const std::uint64_t kMostInflation = 1032;
  if (length < 18 + 8 || length * kMostInflation < expected ||
      !readAt(fd, trailer, sizeof(trailer), static_cast<off_t>(length - 8)))
    return "it ends inside its compressed data";
  if (littleEndian32(trailer + 4) != static_cast<std::uint32_t>(expected & 0xffffffffu))
    return "it ends inside its compressed data, or holds other than the " + announced;
  return "";
}

bool keepWholeImage(const std::string& fileName, const std::string& kind) {
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  const std::string damage = findWholeImageProblem(fileName);
  if (damage.empty())
    return true;
  std::cerr << "The " << kind << " '" << fileName << "' is damaged (" << damage << "); it is made again.\n";
  ::unlink(fileName.c_str());
  return false;
}

}  // namespace norvid
