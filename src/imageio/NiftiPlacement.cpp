/*
 * Patches the geometry fields of a written NIfTI-1 file with those of its source. Both headers are
 * parsed first, and a pair that does not qualify counts as success with nothing changed. Otherwise
 * the whole written file is held inflated in memory, its header bytes are overwritten at fixed
 * offsets, and the result is compressed again if the name calls for it before it goes to disk.
 */
#include "NiftiPlacement.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "NiftiHeader.h"
#include "PathUtils.h"
#include "ResultFile.h"

namespace {

bool gzipCompress(const std::string& plain, std::string& packed) {
  z_stream stream{};
  // 15 window bits plus 16: a gzip member, as the NIfTI writer makes it, at zlib's default level.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return false;
  }
  // The output must hold the whole stream, because deflate is called just once with Z_FINISH;
  // anything but Z_STREAM_END counts as failure.
  packed.resize(deflateBound(&stream, plain.size()) + 32);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = reinterpret_cast<Bytef*>(&packed[0]);
  stream.avail_out = static_cast<uInt>(packed.size());
  const int result = deflate(&stream, Z_FINISH);
  // Cuts the buffer from its upper bound to the bytes produced; the total is read before
  // deflateEnd releases the stream.
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END;
}

// NIfTI-1 stores these fields as 32-bit floats, so the double is narrowed first. The bytes go in
// machine order, which is right only because byte-swapped headers are turned away before any put.
void putFloat(std::string& bytes, size_t offset, double value) {
  const float single = static_cast<float>(value);
  std::memcpy(&bytes[offset], &single, sizeof single);
}

void putShort(std::string& bytes, size_t offset, int value) {
  const std::int16_t code = static_cast<std::int16_t>(value);
  std::memcpy(&bytes[offset], &code, sizeof code);
}

}  // namespace

bool KeepNiftiPlacement(const std::string& source, const std::string& written, std::string* reason) {
  norvid::NiftiHeader from;
  if (!norvid::readNiftiHeader(source, from)) {
    return true;  // not NIfTI: its placement is what ITK read
  }
  std::string bytes;
  norvid::NiftiHeader to;
  if (!norvid::readWholeInflated(written, bytes) ||
      !norvid::parseNiftiHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), to)) {
    if (reason) {
      *reason = "the written file '" + written + "' could not be read back";
    }
    return false;
  }
  // Only a header this machine wrote, on the source's own voxel grid.
  if (to.version != 1 || to.swapped || bytes.size() < 348) {
    return true;
  }
  for (int axis = 1; axis <= 3; ++axis) {
    // An unused axis may be stored as 0 or 1, so both count as length 1: a source of 64 x 64 x 0
    // matches a written 64 x 64 x 1.
    if (std::max<std::int64_t>(from.dim[axis], 1) != std::max<std::int64_t>(to.dim[axis], 1)) {
      return true;
    }
  }
  // NIfTI-1 offsets: pixdim at 76, qform_code 252, sform_code 254, quatern_b..qoffset_z 256-276, srow 280-324.
  putFloat(bytes, 76, from.pixdim[0] < 0 ? -1.0 : 1.0);
  putShort(bytes, 252, from.qformCode);
  putShort(bytes, 254, from.sformCode);
  // The last field written, srow[2][3], starts at 280 + 32 + 12 = 324 and ends at 328, within the
  // 348 bytes checked above. The quaternion's third value sits at 264, just before the first
  // offset at 268.
  for (int i = 0; i < 3; ++i) {
    putFloat(bytes, 256 + 4 * i, from.quatern[i]);
    putFloat(bytes, 268 + 4 * i, from.qoffset[i]);
    for (int j = 0; j < 4; ++j) {
      putFloat(bytes, 280 + 16 * i + 4 * j, from.srow[i][j]);
    }
  }
  std::string content;
  // The bytes were inflated on reading, so a compressed file has to be packed again to match its
  // name.
  if (norvid::getFilenameExtension(written, false) == ".nii.gz") {
    if (!gzipCompress(bytes, content)) {
      if (reason) {
        *reason = "the file '" + written + "' could not be compressed again";
      }
      return false;
    }
  } else {
    content.swap(bytes);
  }
  std::string problem;
  if (!norvid::writeResultFile(written, content, problem)) {
    if (reason) {
      *reason = problem;
    }
    return false;
  }
  return true;
}
