#pragma once
// The facts of a NIfTI-1 or NIfTI-2 header that the image layer checks before a file is handed to ITK:
// what the file is, how many bytes of voxel data it must hold, and whether its geometry is usable.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

struct gzFile_s;

namespace norvid {

// Closes a file opened with zlib's gzopen, for a std::unique_ptr<gzFile_s, GzFileCloser>.
struct GzFileCloser {
  void operator()(gzFile_s* file) const;
};

struct NiftiHeader {
  int version = 0;          // 1 (348-byte header) or 2 (540-byte header)
  bool swapped = false;     // stored in the other byte order than this machine's
  bool singleFile = false;  // voxels follow the header in the same file ("n+1", "n+2")
  bool compressed = false;  // the file holds gzip data (set by readNiftiHeader only)
  int datatype = 0;
  int bitpix = 0;
  std::int64_t dim[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  double pixdim[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  double voxOffset = 0;
  double sclSlope = 0;  // stored value * sclSlope + sclInter is the voxel value (no scaling when sclSlope is 0)
  double sclInter = 0;
  int qformCode = 0;
  int sformCode = 0;
  double quatern[3] = {0, 0, 0};  // b, c, d
  double qoffset[3] = {0, 0, 0};
  double srow[3][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};

  // Size of the header itself in bytes.
  int headerSize() const { return version == 2 ? 540 : 348; }
  // Bytes of voxel data the header announces: the stored type's size times every axis length (the stored
  // bytes, before any scaling by scl_slope/scl_inter).
  std::uint64_t voxelDataBytes() const;
  // Empty when every number the file's geometry is built from is finite; otherwise why it is not, e.g.
  // "its sform (the voxel-to-world matrix) holds a value that is not a finite number".
  std::string findNonFiniteGeometry() const;
};

// A value of type T stored at `at` (a header field or a voxel), in the other byte order than this machine's
// when `swapped`.
template <class T>
T loadStoredValue(const unsigned char* at, bool swapped) {
  unsigned char raw[sizeof(T)];
  std::memcpy(raw, at, sizeof(T));
  if (swapped) {
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
      std::swap(raw[i], raw[sizeof(T) - 1 - i]);
    }
  }
  T value;
  std::memcpy(&value, raw, sizeof(T));
  return value;
}

// Number of header bytes parseNiftiHeader needs at most.
constexpr std::size_t kNiftiHeaderBytes = 540;

// True when `bytes` (the first `count` bytes of a file) start with a NIfTI-1 or NIfTI-2 header, in
// either byte order and with its magic; `header` then holds its facts.
bool parseNiftiHeader(const unsigned char* bytes, std::size_t count, NiftiHeader& header);

// Inflates the first bytes of a gzip stream into `out` (at most `count`), for a header to be parsed from
// them. `nextChunk` hands over the next compressed bytes (sets the pointer, returns their number, 0 at the
// end of the input). Returns the number inflated: fewer when the input ends first, and those inflated before
// the damage when the stream is broken, which `damaged` then tells.
std::size_t inflateGzipStart(const std::function<std::size_t(const unsigned char*&)>& nextChunk, unsigned char* out,
                             std::size_t count, bool& damaged);

// The same for the start of a file (inflated first when it is gzip-compressed). False when the file
// cannot be read or does not start with a NIfTI header.
bool readNiftiHeader(const std::string& fileName, NiftiHeader& header);

// The whole content of a file, inflated when it is gzip-compressed (a plain file as it is). False when it
// cannot be read to its end.
bool readWholeInflated(const std::string& fileName, std::string& bytes);

// NIfTI readers take a negative pixdim[1..3] by its size: the sign of the orientation is in qfac
// (pixdim[0]). ITK reads it as a flipped axis, or refuses the file. True when the header has one.
bool hasNegativeSpacing(const NiftiHeader& header);

// For such a file, a temporary uncompressed copy with those spacings made positive, for ITK to read as
// every other NIfTI reader reads the file; the caller removes it. Empty when it could not be written.
std::string copyWithPositiveSpacing(const std::string& fileName);

}  // namespace norvid
