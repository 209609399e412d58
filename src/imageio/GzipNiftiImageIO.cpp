#include "GzipNiftiImageIO.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include <itkConvertPixelBuffer.h>
#include <itkDefaultConvertPixelTraits.h>
#include <libdeflate.h>

#include "MappedBuffer.h"
#include "NiftiHeader.h"

namespace norvid {
namespace {

using Component = itk::IOComponentEnum;

[[noreturn]] void throwReadError(const std::string& fileName, const std::string& text) {
  itk::ExceptionObject error(__FILE__, __LINE__);
  error.SetDescription("Cannot read the voxels of '" + fileName + "': " + text);
  throw error;
}

// A descriptor of the file: the caller's when it has opened it (read at offsets, left open), else the file
// opened by name and closed with this object.
class FileForRead {
 public:
  FileForRead(const std::string& fileName, int openFile)
      : m_fileName(fileName),
        m_own(openFile < 0),
        m_fd(m_own ? open(fileName.c_str(), O_RDONLY | O_CLOEXEC) : openFile) {
    if (m_fd < 0) {
      throwReadError(fileName, "the file cannot be opened");
    }
  }
  FileForRead(const FileForRead&) = delete;
  FileForRead& operator=(const FileForRead&) = delete;
  ~FileForRead() {
    if (m_own) {
      close(m_fd);
    }
  }

  // Up to `count` bytes from `offset` on; fewer only where the file ends. Throws on a read error.
  std::size_t readAt(unsigned char* bytes, std::size_t count, std::size_t offset) const {
    std::size_t done = 0;
    while (done < count) {
      const ssize_t got = ::pread(m_fd, bytes + done, count - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0) {
        throwReadError(m_fileName, std::string("the file cannot be read (") + std::strerror(errno) + ")");
      }
      if (got == 0) {
        break;
      }
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  const std::string& fileName() const { return m_fileName; }

  std::size_t size() const {
    struct stat info;
    if (fstat(m_fd, &info) != 0) {
      throwReadError(m_fileName, "the file cannot be opened");
    }
    return static_cast<std::size_t>(info.st_size);
  }

  // The whole file in memory. Read, not mapped: a file cut short while it is read fails the read instead of
  // the program.
  MappedBuffer readWhole() const {
    const std::size_t bytes = size();
    MappedBuffer whole(bytes);
    if (readAt(whole.data(), bytes, 0) != bytes) {
      throwReadError(m_fileName, "the file cannot be read to its end");
    }
    return whole;
  }

 private:
  std::string m_fileName;
  bool m_own;
  int m_fd;
};

bool isGzip(const unsigned char* bytes, std::size_t count) {
  return count >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
}

struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Inflates the gzip members of `in` into `out` until `out` is full. False when the data is damaged, ends
// first, or holds more in a member than `out` has room for; `why` then says which.
bool inflateInto(const unsigned char* in, std::size_t inSize, unsigned char* out, std::size_t outSize,
                 std::string& why) {
  std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> d(libdeflate_alloc_decompressor());
  if (!d) {
    why = "no memory for the decompressor";
    return false;
  }
  std::size_t inDone = 0, outDone = 0;
  while (outDone < outSize) {
    if (inDone >= inSize) {
      why = "the compressed data ends before the voxels";
      return false;
    }
    std::size_t usedIn = 0, madeOut = 0;
    const libdeflate_result result = libdeflate_gzip_decompress_ex(d.get(), in + inDone, inSize - inDone, out + outDone,
                                                                   outSize - outDone, &usedIn, &madeOut);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
      why = "the compressed data holds more than the header announces";
      return false;
    }
    if (result != LIBDEFLATE_SUCCESS) {
      why = "the compressed data is damaged or ends early";
      return false;
    }
    inDone += usedIn;
    outDone += madeOut;
  }
  return true;
}

// The scalar NIfTI datatypes as ITK names them; UNKNOWNCOMPONENTTYPE for any other code.
Component componentOf(int datatype) {
  switch (datatype) {
    case 2:
      return Component::UCHAR;
    case 256:
      return Component::CHAR;
    case 4:
      return Component::SHORT;
    case 512:
      return Component::USHORT;
    case 8:
      return Component::INT;
    case 768:
      return Component::UINT;
    case 1024:
      return Component::LONG;
    case 1280:
      return Component::ULONG;
    case 16:
      return Component::FLOAT;
    case 64:
      return Component::DOUBLE;
    default:
      return Component::UNKNOWNCOMPONENTTYPE;
  }
}

// A value as the file stores it, in this machine's byte order. A stored NaN or infinity of a file reads as 0, as
// ITK's NIfTI reader gives it; values that ITK's reader already gave are taken as they are.
template <class TStored>
TStored storedValue(const unsigned char* at, bool swapped, bool fromFile) {
  const TStored value = loadStoredValue<TStored>(at, swapped);
  if constexpr (std::is_floating_point_v<TStored>) {
    return !fromFile || std::isfinite(value) ? value : TStored(0);
  }
  return value;
}

// How the stored values become voxels of the buffer's type: in the file's byte order, scaled or not.
struct Conversion {
  bool swapped = false;
  bool fromFile = true;
  bool scaled = false;
  double slope = 1;
  double intercept = 0;
};

// The value ITK's NIfTI reader gives for a stored value: the stored value itself, or scaled, that value as
// float (double for stored doubles), then slope * value + intercept in double precision, narrowed again.
template <class TStored>
using ItkType = std::conditional_t<std::is_same_v<TStored, double>, double, float>;

template <class TStored, class TItk>
void itkValues(const unsigned char* data, std::size_t count, const Conversion& c, TItk* out) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto value = static_cast<TItk>(storedValue<TStored>(data + i * sizeof(TStored), c.swapped, c.fromFile));
    out[i] = c.scaled ? static_cast<TItk>(static_cast<double>(value) * c.slope + c.intercept) : value;
  }
}

// The voxels in the buffer's type. Values of another type than the buffer's go through ITK's own conversion,
// a few thousand at a time, so that they come out as the reader would give them (also where a cast is out of
// range, e.g. a large or negative float into an unsigned voxel). The buffer may overlap the data when no voxel
// is written over stored bytes not yet read: values are read, then written, front to back.
template <class TStored, class TItk, class TOut>
void convertThrough(const unsigned char* data, std::size_t count, const Conversion& c, void* buffer) {
  auto* out = static_cast<TOut*>(buffer);
  if constexpr (std::is_same_v<TItk, TOut>) {
    if (std::is_same_v<TStored, TOut> && !c.swapped && !c.scaled &&
        (!std::is_floating_point_v<TStored> || !c.fromFile)) {
      if (static_cast<const void*>(data) != buffer) {
        std::memcpy(buffer, data, count * sizeof(TStored));
      }
    } else {
      itkValues<TStored, TItk>(data, count, c, out);
    }
  } else {
    constexpr std::size_t kChunk = 4096;
    TItk chunk[kChunk];
    for (std::size_t done = 0; done < count; done += kChunk) {
      const std::size_t n = std::min(kChunk, count - done);
      itkValues<TStored, TItk>(data + done * sizeof(TStored), n, c, chunk);
      itk::ConvertPixelBuffer<TItk, TOut, itk::DefaultConvertPixelTraits<TOut>>::Convert(chunk, 1, out + done, n);
    }
  }
}

template <class TStored, class TOut>
void convertTo(const unsigned char* data, std::size_t count, const Conversion& c, void* buffer) {
  if (c.scaled) {
    convertThrough<TStored, ItkType<TStored>, TOut>(data, count, c, buffer);
  } else {
    convertThrough<TStored, TStored, TOut>(data, count, c, buffer);
  }
}

// The buffer types a read is asked for: those of the image types the programs read into, or the stored type.
template <class TStored>
void convert(const unsigned char* data, std::size_t count, const Conversion& c, Component outType, void* buffer) {
  switch (outType) {
    case Component::FLOAT:
      return convertTo<TStored, float>(data, count, c, buffer);
    case Component::DOUBLE:
      return convertTo<TStored, double>(data, count, c, buffer);
    case Component::UINT:
      return convertTo<TStored, std::uint32_t>(data, count, c, buffer);
    default:
      return convertTo<TStored, TStored>(data, count, c, buffer);
  }
}

void convertAny(Component stored, const unsigned char* data, std::size_t count, const Conversion& c, Component outType,
                void* buffer) {
  switch (stored) {
    case Component::UCHAR:
      return convert<std::uint8_t>(data, count, c, outType, buffer);
    case Component::CHAR:
      return convert<std::int8_t>(data, count, c, outType, buffer);
    case Component::SHORT:
      return convert<std::int16_t>(data, count, c, outType, buffer);
    case Component::USHORT:
      return convert<std::uint16_t>(data, count, c, outType, buffer);
    case Component::INT:
      return convert<std::int32_t>(data, count, c, outType, buffer);
    case Component::UINT:
      return convert<std::uint32_t>(data, count, c, outType, buffer);
    case Component::LONG:
      return convert<std::int64_t>(data, count, c, outType, buffer);
    case Component::ULONG:
      return convert<std::uint64_t>(data, count, c, outType, buffer);
    case Component::FLOAT:
      return convert<float>(data, count, c, outType, buffer);
    case Component::DOUBLE:
      return convert<double>(data, count, c, outType, buffer);
    default:
      return;
  }
}

bool isConvertible(Component type) {
  return type == Component::FLOAT || type == Component::DOUBLE || type == Component::UINT;
}

std::size_t storedBytes(Component type) {
  switch (type) {
    case Component::UCHAR:
    case Component::CHAR:
      return 1;
    case Component::SHORT:
    case Component::USHORT:
      return 2;
    case Component::INT:
    case Component::UINT:
    case Component::FLOAT:
      return 4;
    default:
      return 8;
  }
}

// A slope of 0 stands for 1, as ITK reads it: the intercept still applies.
double effectiveSlope(double slope) {
  return slope == 0 ? 1.0 : slope;
}

// Whether ITK applies scl_slope and scl_inter: not for the identity.
bool mustScale(double slope, double intercept) {
  const double eps = std::numeric_limits<double>::epsilon();
  return std::abs(effectiveSlope(slope) - 1.0) > eps || std::abs(intercept) > eps;
}

// The first bytes of the file's NIfTI content in `start` (inflated for a compressed file, whose bytes are
// then all in `compressed`); their number.
std::size_t readStart(const FileForRead& file, unsigned char (&start)[kNiftiHeaderBytes], MappedBuffer& compressed) {
  const std::size_t read = file.readAt(start, sizeof start, 0);
  if (!isGzip(start, read)) {
    return read;
  }
  compressed = file.readWhole();
  bool sent = false;
  bool damaged = false;
  return inflateGzipStart(
      [&](const unsigned char*& chunk) -> std::size_t {
        chunk = compressed.data();
        return std::exchange(sent, true) ? 0 : compressed.size();
      },
      start, sizeof start, damaged);
}

// The `count` values of an uncompressed file stored from `dataStart` on, as voxels of `outType` in `out`:
// read a part at a time into a small buffer and converted from there, so that the file's bytes never take
// memory of the image's size beside the voxels. Throws where the file ends first.
void readStoredVoxels(const FileForRead& file, Component stored, const Conversion& conversion, std::size_t dataStart,
                      std::size_t count, Component outType, std::size_t outStep, unsigned char* out) {
  const std::size_t inStep = storedBytes(stored);
  constexpr std::size_t kPartBytes = std::size_t(1) << 20;
  const std::size_t partVoxels = kPartBytes / inStep;
  const std::unique_ptr<unsigned char[]> part(new unsigned char[partVoxels * inStep]);
  for (std::size_t done = 0; done < count; done += partVoxels) {
    const std::size_t n = std::min(partVoxels, count - done);
    if (file.readAt(part.get(), n * inStep, dataStart + done * inStep) != n * inStep) {
      throwReadError(file.fileName(), "the file ends before the voxels its header announces");
    }
    convertAny(stored, part.get(), n, conversion, outType, out + done * outStep);
  }
}

}  // namespace

void GzipNiftiImageIO::SetVoxelType(itk::IOComponentEnum type) {
  m_voxelType = isConvertible(type) ? type : Component::UNKNOWNCOMPONENTTYPE;
  applyVoxelType();
}

void GzipNiftiImageIO::ReadImageInformation() {
  if (m_informationFileName.empty() || m_informationFileName != GetFileName()) {
    m_informationFileName.clear();
    Superclass::ReadImageInformation();
    m_itkComponentType = GetComponentType();
    m_informationFileName = GetFileName();
  }
  applyVoxelType();
}

void GzipNiftiImageIO::applyVoxelType() {
  if (m_informationFileName.empty()) {
    return;
  }
  const bool scalar = GetNumberOfComponents() == 1 && GetPixelType() == itk::IOPixelEnum::SCALAR;
  SetComponentType(m_voxelType != Component::UNKNOWNCOMPONENTTYPE && scalar ? m_voxelType : m_itkComponentType);
}

void GzipNiftiImageIO::readAsItkDoes(void* buffer) {
  if (GetComponentType() == m_itkComponentType) {
    Superclass::Read(buffer);
    return;
  }
  // What ITK reads: the voxels of the region asked for (a conversion happens only for one value per voxel).
  const std::size_t voxels = GetIORegion().GetNumberOfPixels();
  const Component wanted = GetComponentType();
  SetComponentType(m_itkComponentType);
  const std::size_t bytes = voxels * GetComponentSize();
  const MappedBuffer itkVoxels(bytes);
  try {
    Superclass::Read(itkVoxels.data());
  } catch (...) {
    SetComponentType(wanted);
    throw;
  }
  SetComponentType(wanted);
  Conversion asRead;
  asRead.fromFile = false;
  convertAny(m_itkComponentType, itkVoxels.data(), voxels, asRead, wanted, buffer);
}

std::size_t GzipNiftiImageIO::wholeImageVoxels() const {
  std::size_t voxels = 1;
  for (unsigned int d = 0; d < GetNumberOfDimensions(); ++d) {
    voxels *= GetDimensions(d);
  }
  const bool whole = GetIORegion().GetNumberOfPixels() == voxels;
  return GetNumberOfComponents() == 1 && GetPixelType() == itk::IOPixelEnum::SCALAR && whole ? voxels : 0;
}

// What the file's header says of its voxels, when this reader reads them as ITK would.
struct GzipNiftiImageIO::VoxelPlan {
  Component stored = Component::UNKNOWNCOMPONENTTYPE;
  Conversion conversion;
  std::size_t dataStart = 0;  // bytes of header and extensions before the voxels
  std::size_t voxels = 0;
  std::size_t storedBytes() const { return voxels * norvid::storedBytes(stored); }
};

bool GzipNiftiImageIO::planVoxels(const unsigned char* start, std::size_t startBytes, std::size_t voxels,
                                  VoxelPlan& plan) const {
  NiftiHeader header;
  if (!parseNiftiHeader(start, startBytes, header) || !header.singleFile) {
    return false;
  }
  plan.stored = componentOf(header.datatype);
  plan.conversion.swapped = header.swapped;
  plan.conversion.scaled = mustScale(header.sclSlope, header.sclInter);
  plan.conversion.slope = effectiveSlope(header.sclSlope);
  plan.conversion.intercept = header.sclInter;
  const Component itkType =
      !plan.conversion.scaled || plan.stored == Component::DOUBLE ? plan.stored : Component::FLOAT;
  // Only what ITK would read the same way: its voxel type, its voxel count and finite scaling factors.
  if (plan.stored == Component::UNKNOWNCOMPONENTTYPE || m_itkComponentType != itkType ||
      header.voxelDataBytes() != voxels * norvid::storedBytes(plan.stored) || !std::isfinite(header.sclSlope) ||
      !std::isfinite(header.sclInter)) {
    return false;
  }
  const std::size_t headerSize = static_cast<std::size_t>(header.headerSize());
  plan.dataStart =
      header.voxOffset > static_cast<double>(headerSize) ? static_cast<std::size_t>(header.voxOffset) : headerSize;
  plan.voxels = voxels;
  return true;
}

void GzipNiftiImageIO::Read(void* buffer) {
  const std::size_t voxels = wholeImageVoxels();
  if (voxels == 0) {
    readAsItkDoes(buffer);
    return;
  }
  const FileForRead file(GetFileName(), m_openFile);
  unsigned char start[kNiftiHeaderBytes];
  MappedBuffer in;
  const std::size_t startBytes = readStart(file, start, in);
  VoxelPlan plan;
  if (!planVoxels(start, startBytes, voxels, plan)) {
    readAsItkDoes(buffer);
    return;
  }
  auto* voxelOut = static_cast<unsigned char*>(buffer);
  const std::size_t outStep = GetComponentSize();
  if (!in.data()) {
    readStoredVoxels(file, plan.stored, plan.conversion, plan.dataStart, voxels, GetComponentType(), outStep, voxelOut);
    return;
  }
  MappedBuffer out(plan.dataStart + plan.storedBytes());
  std::string why;
  if (!inflateInto(in.data(), in.size(), out.data(), out.size(), why)) {
    throwReadError(GetFileName(), why);
  }
  in.reset();
  // Converted a slice at a time, each slice's inflated pages handed back to the system once used: a large
  // image never holds its inflated bytes and its voxels in memory at once.
  const unsigned char* data = out.data() + plan.dataStart;
  const std::size_t inStep = storedBytes(plan.stored);
  constexpr std::size_t kSliceVoxels = std::size_t(1) << 22;
  for (std::size_t done = 0; done < voxels; done += kSliceVoxels) {
    const std::size_t n = std::min(kSliceVoxels, voxels - done);
    convertAny(plan.stored, data + done * inStep, n, plan.conversion, GetComponentType(), voxelOut + done * outStep);
    out.discard(data, data + (done + n) * inStep);
  }
}

bool GzipNiftiImageIO::ReadWholeImage(MappedBuffer& voxels, std::size_t& offset) {
  const std::size_t count = wholeImageVoxels();
  if (count == 0) {
    return false;
  }
  const FileForRead file(GetFileName(), m_openFile);
  unsigned char start[kNiftiHeaderBytes];
  MappedBuffer in;
  const std::size_t startBytes = readStart(file, start, in);
  VoxelPlan plan;
  if (!planVoxels(start, startBytes, count, plan)) {
    return false;
  }
  const std::size_t stored = storedBytes(plan.stored);
  const std::size_t voxel = GetComponentSize();
  if (!in.data()) {
    MappedBuffer block(count * voxel);
    readStoredVoxels(file, plan.stored, plan.conversion, plan.dataStart, count, GetComponentType(), voxel,
                     block.data());
    voxels = std::move(block);
    offset = 0;
    return true;
  }
  // One block holds the voxels as they end up; the file's bytes are inflated into it so that converting them
  // runs forward in place: at its end when a stored value is no larger than a voxel (each voxel is written
  // over bytes already read), at its start when it is larger (the block is cut down afterwards).
  constexpr std::size_t kAlignment = 64;
  const std::size_t front = (plan.dataStart + kAlignment - 1) / kAlignment * kAlignment;
  MappedBuffer block(front + count * std::max(stored, voxel));
  unsigned char* inflated = block.data() + front - plan.dataStart + (stored <= voxel ? count * (voxel - stored) : 0);
  std::string why;
  if (!inflateInto(in.data(), in.size(), inflated, plan.dataStart + plan.storedBytes(), why)) {
    throwReadError(GetFileName(), why);
  }
  in.reset();
  convertAny(plan.stored, inflated + plan.dataStart, count, plan.conversion, GetComponentType(), block.data() + front);
  block.shrink(front + count * voxel);
  voxels = std::move(block);
  offset = front;
  return true;
}

}  // namespace norvid
