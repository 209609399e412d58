/*
 * Decodes NIfTI-1 and NIfTI-2 headers, in either byte order and from plain or gzip files, into one
 * NiftiHeader. File reading goes through zlib to parseNiftiHeader, which settles version and byte
 * order from the size field and the magic before any other field is read. The remaining functions
 * work from that result: they size the voxel data, check the geometry, and write a temporary copy
 * whose spacings are positive. inflateGzipStart stands apart and unpacks the beginning of a gzip
 * stream that its caller supplies in chunks.
 */
#include "NiftiHeader.h"

#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

namespace norvid {
namespace {

// Reads fixed-size fields of a header in the byte order the header was written in.
class FieldReader {
 public:
  FieldReader(const unsigned char* bytes, bool swapped) : m_bytes(bytes), m_swapped(swapped) {}

  template <class T>
  T get(std::size_t offset) const {
    // There is no bounds check: parseNiftiHeader makes sure enough bytes are present before a
    // reader is used.
    return loadStoredValue<T>(m_bytes + offset, m_swapped);
  }

 private:
  const unsigned char* m_bytes;
  bool m_swapped;
};

// The header size field (the first four bytes) in this machine's order and swapped.
bool sizeFieldIs(const unsigned char* bytes, std::int32_t size, bool& swapped) {
  std::int32_t native;
  std::memcpy(&native, bytes, 4);
  if (native == size) {
    swapped = false;
    return true;
  }
  // The size 348 is 0x0000015c; read in the wrong byte order it appears as 0x5c010000, so one
  // field tells both the version and the order. `swapped` is written only on a match.
  if (FieldReader(bytes, true).get<std::int32_t>(0) == size) {
    swapped = true;
    return true;
  }
  return false;
}

// Fields sit at fixed byte offsets and are widened into the types shared with version 2. The last
// one read, srow[2][3], starts at 280 + 32 + 12 = 324 and ends before the magic at 344.
void parseVersion1(const FieldReader& in, NiftiHeader& h) {
  for (int i = 0; i < 8; ++i) {
    h.dim[i] = in.get<std::int16_t>(40 + 2 * i);
    h.pixdim[i] = in.get<float>(76 + 4 * i);
  }
  h.datatype = in.get<std::int16_t>(70);
  h.bitpix = in.get<std::int16_t>(72);
  h.voxOffset = in.get<float>(108);
  h.sclSlope = in.get<float>(112);
  h.sclInter = in.get<float>(116);
  h.qformCode = in.get<std::int16_t>(252);
  h.sformCode = in.get<std::int16_t>(254);
  for (int i = 0; i < 3; ++i) {
    h.quatern[i] = in.get<float>(256 + 4 * i);
    h.qoffset[i] = in.get<float>(268 + 4 * i);
    for (int j = 0; j < 4; ++j) {
      h.srow[i][j] = in.get<float>(280 + 16 * i + 4 * j);
    }
  }
}

// Version 2 orders its fields differently and stores them wider, so no offset carries over from
// version 1. The last read ends at byte 496, within the 540 the caller has checked.
void parseVersion2(const FieldReader& in, NiftiHeader& h) {
  h.datatype = in.get<std::int16_t>(12);
  h.bitpix = in.get<std::int16_t>(14);
  for (int i = 0; i < 8; ++i) {
    h.dim[i] = in.get<std::int64_t>(16 + 8 * i);
    h.pixdim[i] = in.get<double>(104 + 8 * i);
  }
  h.voxOffset = static_cast<double>(in.get<std::int64_t>(168));
  h.sclSlope = in.get<double>(176);
  h.sclInter = in.get<double>(184);
  h.qformCode = in.get<std::int32_t>(344);
  h.sformCode = in.get<std::int32_t>(348);
  for (int i = 0; i < 3; ++i) {
    h.quatern[i] = in.get<double>(352 + 8 * i);
    h.qoffset[i] = in.get<double>(376 + 8 * i);
    for (int j = 0; j < 4; ++j) {
      h.srow[i][j] = in.get<double>(400 + 32 * i + 8 * j);
    }
  }
}

// Bytes per voxel of a NIfTI datatype code; 0 for a code the format does not define.
int bytesPerVoxel(int datatype) {
  switch (datatype) {
    case 2:    // uint8
    case 256:  // int8
      return 1;
    case 4:    // int16
    case 512:  // uint16
      return 2;
    case 128:  // RGB24
      return 3;
    case 8:     // int32
    case 16:    // float32
    case 768:   // uint32
    case 2304:  // RGBA32
      return 4;
    case 32:    // complex64
    case 64:    // float64
    case 1024:  // int64
    case 1280:  // uint64
      return 8;
    case 1536:  // float128
    case 1792:  // complex128
      return 16;
    case 2048:  // complex256
      return 32;
    default:
      return 0;
  }
}

// The array's length is taken from its type, so the three-element quaternion and the four-element
// matrix rows share this test.
template <std::size_t N>
bool allFinite(const double (&values)[N], std::size_t count = N) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

void GzFileCloser::operator()(gzFile_s* file) const {
  // gzclose_r accepts only files opened for reading, so this closer must not be given a gzFile
  // opened for writing.
  gzclose_r(file);
}

std::uint64_t NiftiHeader::voxelDataBytes() const {
  int perVoxel = bytesPerVoxel(datatype);
  if (perVoxel == 0) {
    // An unknown datatype falls back on the header's own bit count: 16 bits give 2 bytes, and
    // fewer than 8 give 0.
    perVoxel = bitpix > 0 ? bitpix / 8 : 0;
  }
  // dim[0] is the number of axes and comes from the file, so it is clamped to 0..7 to keep the
  // index inside the eight entries of dim.
  const std::int64_t axes = dim[0] < 1 ? 0 : (dim[0] > 7 ? 7 : dim[0]);
  std::uint64_t bytes = static_cast<std::uint64_t>(perVoxel);
  for (std::int64_t i = 1; i <= axes; ++i) {
    // For int16 data with dim = {3, 256, 256, 100} this gives 2 * 256 * 256 * 100 = 13107200
    // bytes. An axis of zero or negative length makes the whole result 0.
    bytes *= dim[i] > 0 ? static_cast<std::uint64_t>(dim[i]) : 0;
  }
  return axes == 0 ? 0 : bytes;
}

std::string NiftiHeader::findNonFiniteGeometry() const {
  // Only what the NIfTI rules build the geometry from: the spacing of every axis the image has, the
  // quaternion form when its code is set, the matrix form when its code is set.
  const std::size_t axes = dim[0] < 1 ? 0 : static_cast<std::size_t>(dim[0] > 7 ? 7 : dim[0]);
  // Starts at 1 because pixdim[0] is not a spacing: it holds the handedness sign of the quaternion
  // form.
  for (std::size_t i = 1; i <= axes; ++i) {
    if (!std::isfinite(pixdim[i])) {
      return "its voxel spacing (pixdim) holds a value that is not a finite number";
    }
  }
  if (sformCode > 0 && !(allFinite(srow[0]) && allFinite(srow[1]) && allFinite(srow[2]))) {
    return "its sform (the voxel-to-world matrix) holds a value that is not a finite number";
  }
  if (qformCode > 0 && !(allFinite(quatern) && allFinite(qoffset))) {
    return "its qform (the voxel-to-world rotation and offset) holds a value that is not a finite number";
  }
  return "";
}

bool parseNiftiHeader(const unsigned char* bytes, std::size_t count, NiftiHeader& header) {
  // The reset comes first and fields are filled only after the magic has matched, so a false
  // return leaves a default header and nothing from an earlier parse.
  header = NiftiHeader();
  if (count < 348) {
    return false;
  }
  bool swapped = false;
  if (sizeFieldIs(bytes, 348, swapped)) {
    const bool single = std::memcmp(bytes + 344, "n+1\0", 4) == 0;
    if (!single && std::memcmp(bytes + 344, "ni1\0", 4) != 0) {
      return false;
    }
    header.version = 1;
    header.swapped = swapped;
    header.singleFile = single;
    parseVersion1(FieldReader(bytes, swapped), header);
    return true;
  }
  if (count >= 540 && sizeFieldIs(bytes, 540, swapped)) {
    const bool single = std::memcmp(bytes + 4, "n+2\0", 4) == 0;
    // The line-ending bytes after the magic must match as well; a transfer that converts line
    // endings would alter them.
    if ((!single && std::memcmp(bytes + 4, "ni2\0", 4) != 0) || std::memcmp(bytes + 8, "\r\n\032\n", 4) != 0) {
      return false;
    }
    header.version = 2;
    header.swapped = swapped;
    header.singleFile = single;
    parseVersion2(FieldReader(bytes, swapped), header);
    return true;
  }
  return false;
}

std::size_t inflateGzipStart(const std::function<std::size_t(const unsigned char*&)>& nextChunk, unsigned char* out,
                             std::size_t count, bool& damaged) {
  damaged = false;
  z_stream stream{};
  // Adding 16 to the window bits makes zlib accept only the gzip wrapper, not a zlib or raw
  // deflate stream.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    damaged = true;
    return 0;
  }
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(count);
  int status = Z_OK;
  while (stream.avail_out > 0 && status == Z_OK) {
    if (stream.avail_in == 0) {
      const unsigned char* chunk = nullptr;
      const std::size_t size = nextChunk(chunk);
      if (size == 0) {
        // Running out of input leaves the status at Z_OK, so a stream that merely stops early
        // counts as short, not as damaged.
        break;
      }
      // zlib reads the chunk in place, so it must stay valid until nextChunk is called again. The
      // cast only satisfies the field's type; inflate does not write to its input.
      stream.next_in = const_cast<unsigned char*>(chunk);
      stream.avail_in = static_cast<uInt>(std::min<std::size_t>(size, std::numeric_limits<uInt>::max()));
    }
    status = inflate(&stream, Z_NO_FLUSH);
  }
  damaged = status != Z_OK && status != Z_STREAM_END;
  const std::size_t inflated = count - stream.avail_out;
  inflateEnd(&stream);
  return inflated;
}

bool readNiftiHeader(const std::string& fileName, NiftiHeader& header) {
  header = NiftiHeader();
  std::unique_ptr<gzFile_s, GzFileCloser> file(gzopen(fileName.c_str(), "rb"));
  if (!file) {
    return false;
  }
  unsigned char bytes[kNiftiHeaderBytes];
  // gzread passes a file that is not gzip through unchanged, so one path serves both kinds. A
  // short file gives a smaller count, which parseNiftiHeader judges.
  const int got = gzread(file.get(), bytes, static_cast<unsigned>(kNiftiHeaderBytes));
  if (got <= 0 || !parseNiftiHeader(bytes, static_cast<std::size_t>(got), header)) {
    return false;
  }
  // Set after parsing, because parseNiftiHeader resets the whole header.
  header.compressed = gzdirect(file.get()) == 0;
  return true;
}

bool readWholeInflated(const std::string& fileName, std::string& bytes) {
  std::unique_ptr<gzFile_s, GzFileCloser> in(gzopen(fileName.c_str(), "rb"));
  if (!in) {
    return false;
  }
  bytes.clear();
  char buffer[1 << 16];
  int count = 0;
  while ((count = gzread(in.get(), buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  // gzread returns 0 at the end and a negative number on an error; after an error `bytes` keeps
  // what was read until then.
  return count == 0;
}

bool hasNegativeSpacing(const NiftiHeader& header) {
  for (int axis = 1; axis <= 3 && axis <= header.dim[0]; ++axis) {
    // Negative zero and NaN both compare false here, so neither counts as a negative spacing.
    if (header.pixdim[axis] < 0) {
      return true;
    }
  }
  return false;
}

// The caller owns the returned file and must delete it, as ImageInfo::readHeader does; an empty
// name means no copy was made. The copy holds inflated bytes even when the source was compressed,
// which is why its name ends in plain ".nii".
std::string copyWithPositiveSpacing(const std::string& fileName) {
  NiftiHeader header;
  if (!readNiftiHeader(fileName, header) || !header.singleFile) {
    return "";
  }
  std::string bytes;
  if (!readWholeInflated(fileName, bytes) || bytes.size() < static_cast<std::size_t>(header.headerSize())) {
    return "";
  }
  // Clearing the sign bit makes the value positive in either byte order and either width.
  const std::uint16_t one = 1;
  unsigned char first = 0;
  std::memcpy(&first, &one, 1);
  // `swapped` is relative to this machine, so the file is little-endian when exactly one of
  // "little-endian machine" and "swapped" holds.
  const bool fileLittleEndian = (first == 1) != header.swapped;
  const std::size_t width = header.version == 2 ? 8 : 4;
  const std::size_t start = header.version == 2 ? 104 : 76;
  for (int axis = 1; axis <= 3; ++axis) {
    const std::size_t offset = start + width * static_cast<std::size_t>(axis);
    // The sign bit lies in the last byte of a little-endian value and the first of a big-endian
    // one. For axis 1 of a little-endian NIfTI-1 file the value starts at 80 and its sign byte is
    // 83: -2.0 ends in 0xc0, which becomes 0x40, giving 2.0.
    bytes[offset + (fileLittleEndian ? width - 1 : 0)] &= 0x7f;
  }
  std::string name = (std::filesystem::temp_directory_path() / "quillon-spacing-XXXXXX.nii").string();
  // The 4 is the length of ".nii", which mkstemps leaves in place while it fills in the X's and
  // creates the file under a name not yet taken.
  const int fd = mkstemps(&name[0], 4);
  if (fd < 0) {
    return "";
  }
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // close comes first in the condition so that the descriptor is released even after a short
  // write; either failure removes the partial copy.
  if (::close(fd) != 0 || !written) {
    std::remove(name.c_str());
    return "";
  }
  return name;
}

}  // namespace norvid
