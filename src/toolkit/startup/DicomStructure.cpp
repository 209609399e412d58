/*
 * Walks a DICOM file element by element, checking announced lengths against the bytes left, keeps
 * the short top-level values and then judges from them whether the pixel description is
 * consistent. readDicomStructure finds the extent of the meta group, takes the transfer syntax
 * from it, settles the data set's encoding and sends a second Walker over the data set, either in
 * the file or in its inflated copy. Inside a Walker, elements and sequence call each other for
 * nested data and share one position and one result. A fault is written to whyNot and passed up as
 * Stop::Broken. The checks in dicomImageProblem run on the finished result.
 */
#include "DicomStructure.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace norvid {
namespace {

// Tags are held as group << 16 | element, the same form as the keys of DicomStructure::values, so
// (7FE0,0010) is 0x7fe00010.
constexpr std::uint32_t kUndefinedLength = 0xffffffffu;
constexpr std::uint32_t kPixelData = 0x7fe00010u;
constexpr std::uint32_t kFloatPixelData = 0x7fe00008u;
constexpr std::uint32_t kDoublePixelData = 0x7fe00009u;
constexpr std::uint32_t kItem = 0xfffee000u;
constexpr std::uint32_t kItemEnd = 0xfffee00du;
constexpr std::uint32_t kSequenceEnd = 0xfffee0ddu;
// A top-level value of exactly this size is still kept. A longer one is stepped over, and has()
// then answers false for it.
constexpr std::size_t kKeptValue = 64 * 1024;
// Bounds the recursion between elements and sequence, so that a file cannot exhaust the stack. The
// data set itself is depth 0; items at depth 64 are still walked, those at 65 are refused.
constexpr int kDeepestNesting = 64;

// 0x00080060 becomes "(0008,0060)": 11 characters and the terminator, which fit the 16-byte
// buffer.
std::string tagName(std::uint32_t tag) {
  char text[16];
  std::snprintf(text, sizeof text, "(%04X,%04X)", tag >> 16, tag & 0xffffu);
  return text;
}

// VRs whose explicit form has two reserved bytes and a 32-bit length.
bool hasLongLength(const char* vr) {
  static const char* const longForms[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"};
  for (const char* form : longForms) {
    if (vr[0] == form[0] && vr[1] == form[1]) {
      return true;
    }
  }
  return false;
}

// Tests only for two capital letters, not for a known VR. In implicit VR the same two bytes are
// the low half of a 32-bit length: a length of 26 is stored as 1A 00 and fails the test.
bool looksLikeVr(const unsigned char* bytes) {
  return bytes[0] >= 'A' && bytes[0] <= 'Z' && bytes[1] >= 'A' && bytes[1] <= 'Z';
}

// Walks the elements of one stream (the file, or its inflated data set).
class Walker {
 public:
  // Stream and result are held by reference and must outlive the walker. `start` and `end` are
  // absolute stream positions, and `end` limits every read; the methods take a narrower end for
  // the sequence or item they are in.
  Walker(std::istream& in, std::uint64_t start, std::uint64_t end, DicomStructure& out)
      : m_in(in), m_position(start), m_end(end), m_out(out) {}

  // Tells the caller why a walk stopped. With Broken the reason is already in the result, so
  // callers only pass it on.
  enum class Stop { End, ItemEnd, SequenceEnd, PixelData, Broken };

  // Elements until the end, a delimiter, the pixel data (at the top level) or a fault.
  Stop elements(bool explicitVr, bool bigEndian, std::uint64_t end, int depth) {
    if (depth > kDeepestNesting) {
      return broken("its sequences are nested deeper than " + std::to_string(kDeepestNesting) + " levels");
    }
    while (m_position < end) {
      std::uint32_t tag = 0;
      if (!readTag(bigEndian, tag)) {
        return broken("the file ends inside an element's tag");
      }
      // Item and delimiter tags carry no VR even in explicit VR data: a 32-bit length follows the
      // tag directly. They must therefore be caught before the VR is read below.
      if ((tag >> 16) == 0xfffe) {
        std::uint32_t length = 0;
        if (!readU32(bigEndian, length)) {
          return broken("the file ends inside the header of " + tagName(tag));
        }
        if (tag == kItemEnd) {
          return Stop::ItemEnd;
        }
        if (tag == kSequenceEnd) {
          return Stop::SequenceEnd;
        }
        return broken("an item " + tagName(tag) + " stands outside any sequence");
      }
      std::uint32_t length = 0;
      char vr[2] = {0, 0};
      bool sequenceVr = false;
      bool unknownVr = false;
      // An explicit header takes 8 bytes with a 16-bit length (tag, VR, length) or 12 with a
      // 32-bit one (tag, VR, two reserved bytes, length). An implicit header is the tag and a
      // 32-bit length, with no VR to tell a sequence by.
      if (explicitVr) {
        unsigned char bytes[2];
        if (!readBytes(bytes, 2)) {
          return broken("the file ends inside the header of " + tagName(tag));
        }
        vr[0] = static_cast<char>(bytes[0]);
        vr[1] = static_cast<char>(bytes[1]);
        if (hasLongLength(vr)) {
          unsigned char reserved[2];
          if (!readBytes(reserved, 2) || !readU32(bigEndian, length)) {
            return broken("the file ends inside the header of " + tagName(tag));
          }
        } else {
          std::uint16_t shortLength = 0;
          if (!readU16(bigEndian, shortLength)) {
            return broken("the file ends inside the header of " + tagName(tag));
          }
          length = shortLength;
        }
        sequenceVr = vr[0] == 'S' && vr[1] == 'Q';
        unknownVr = vr[0] == 'U' && vr[1] == 'N';
      } else if (!readU32(bigEndian, length)) {
        return broken("the file ends inside the header of " + tagName(tag));
      }
      // Only top-level pixel data ends the walk. The same tag inside a sequence item, as in an
      // icon image, is one more element to pass.
      const bool pixelData = depth == 0 && (tag == kPixelData || tag == kFloatPixelData || tag == kDoublePixelData);
      if (length == kUndefinedLength) {
        if (pixelData) {
          return fragments(bigEndian, end, tag);
        }
        // An undefined length is a sequence; an unknown VR's items are implicit VR little endian.
        const bool itemsExplicit = explicitVr && !unknownVr;
        const bool itemsBigEndian = bigEndian && !unknownVr;
        // With an explicit VR other than SQ or UN, an undefined length means encapsulated
        // fragments instead of items holding elements. The walk goes on behind their delimiter.
        if (explicitVr && !sequenceVr && !unknownVr) {
          if (fragments(bigEndian, end, tag) == Stop::Broken) {
            return Stop::Broken;
          }
          continue;
        }
        if (sequence(itemsExplicit, itemsBigEndian, end, depth + 1, tag, true) == Stop::Broken) {
          return Stop::Broken;
        }
        continue;
      }
      if (length > end - m_position) {
        if (pixelData) {
          return broken("its pixel data is cut off: " + std::to_string(end - m_position) + " of " +
                        std::to_string(length) + " bytes present");
        }
        return broken("element " + tagName(tag) + " runs past the end of the file (" + std::to_string(length) +
                      " bytes announced, " + std::to_string(end - m_position) + " left)");
      }
      // An empty sequence falls through and is kept as an empty value at the top level, so has()
      // finds it. A sequence of defined length in implicit VR is not recognisable here and is
      // handled as a plain value, its items unwalked.
      if (sequenceVr && length > 0) {
        // A sequence of defined length: its items must fit inside it.
        const std::uint64_t sequenceEnd = m_position + length;
        if (sequence(explicitVr, bigEndian, sequenceEnd, depth + 1, tag, false) == Stop::Broken) {
          return Stop::Broken;
        }
        // Continues at the announced end even when a delimiter stopped the items earlier.
        m_position = sequenceEnd;
        continue;
      }
      if (depth == 0 && !pixelData && length <= kKeptValue) {
        std::string value(length, '\0');
        if (!readBytes(value.data(), length)) {
          return broken("element " + tagName(tag) + " cannot be read");
        }
        // A tag that occurs twice keeps its last value.
        m_out.values[tag] = std::move(value);
      } else {
        // Skipping only moves the position; no bytes are read, so large pixel data costs nothing
        // here.
        m_position += length;
      }
      // Whatever follows the pixel data is neither checked nor kept.
      if (pixelData) {
        m_out.hasPixelData = true;
        return Stop::PixelData;
      }
    }
    return Stop::End;
  }

 private:
  // The items of a sequence up to its delimiter (`delimited`: undefined length) or its end.
  Stop sequence(bool explicitVr, bool bigEndian, std::uint64_t end, int depth, std::uint32_t owner, bool delimited) {
    while (m_position < end) {
      std::uint32_t tag = 0, length = 0;
      if (!readTag(bigEndian, tag) || !readU32(bigEndian, length)) {
        return broken("the file ends inside sequence " + tagName(owner));
      }
      if (tag == kSequenceEnd) {
        return Stop::SequenceEnd;
      }
      if (tag != kItem) {
        return broken("sequence " + tagName(owner) + " holds " + tagName(tag) + " where an item should be");
      }
      if (length == kUndefinedLength) {
        // An item of undefined length has to stop at its own item delimiter. Running to the end,
        // or meeting the sequence delimiter first, is reported as a missing end. The depth is
        // passed on unchanged because it was raised when the sequence was entered.
        const Stop stop = elements(explicitVr, bigEndian, end, depth);
        if (stop == Stop::Broken) {
          return stop;
        }
        if (stop != Stop::ItemEnd) {
          return broken("an item of sequence " + tagName(owner) + " has no end");
        }
        continue;
      }
      if (length > end - m_position) {
        return broken("an item of sequence " + tagName(owner) + " runs past its end");
      }
      const std::uint64_t itemEnd = m_position + length;
      if (elements(explicitVr, bigEndian, itemEnd, depth) == Stop::Broken) {
        return Stop::Broken;
      }
      m_position = itemEnd;
    }
    if (!delimited) {
      return Stop::End;  // a sequence of defined length ends where its length says
    }
    return broken("sequence " + tagName(owner) + " has no end");
  }

  // Encapsulated data: items of defined length up to the sequence delimiter.
  Stop fragments(bool bigEndian, std::uint64_t end, std::uint32_t owner) {
    while (m_position < end) {
      std::uint32_t tag = 0, length = 0;
      if (!readTag(bigEndian, tag) || !readU32(bigEndian, length)) {
        break;
      }
      if (tag == kSequenceEnd) {
        if (owner == kPixelData || owner == kFloatPixelData || owner == kDoublePixelData) {
          m_out.hasPixelData = true;
          return Stop::PixelData;
        }
        return Stop::SequenceEnd;
      }
      // Each fragment must state its length; an undefined one would leave no way to find the next
      // item. The contents are stepped over unread.
      if (tag != kItem || length == kUndefinedLength || length > end - m_position) {
        return broken("the fragments of " + tagName(owner) + " are cut off or broken");
      }
      m_position += length;
    }
    return broken("the fragments of " + tagName(owner) + " are cut off");
  }

  // Keeps the first reason, so a later call cannot replace the message closest to the fault.
  Stop broken(const std::string& why) {
    if (m_out.whyNot.empty()) {
      m_out.whyNot = why;
    }
    return Stop::Broken;
  }

  bool readBytes(void* out, std::uint64_t count) {
    if (count > m_end - m_position) {
      return false;
    }
    // m_position, not the stream's own position, says where to read, which is why skips need no
    // seek. clear() comes first because seekg does nothing on a stream left in a failed state by
    // an earlier read.
    m_in.clear();
    m_in.seekg(static_cast<std::streamoff>(m_position));
    if (!m_in.read(static_cast<char*>(out), static_cast<std::streamsize>(count))) {
      return false;
    }
    m_position += count;
    return true;
  }
  bool readU16(bool bigEndian, std::uint16_t& value) {
    unsigned char b[2];
    if (!readBytes(b, 2)) {
      return false;
    }
    value = bigEndian ? static_cast<std::uint16_t>(b[0] << 8 | b[1]) : static_cast<std::uint16_t>(b[1] << 8 | b[0]);
    return true;
  }
  bool readU32(bool bigEndian, std::uint32_t& value) {
    unsigned char b[4];
    if (!readBytes(b, 4)) {
      return false;
    }
    // The bytes are widened to 32 unsigned bits before shifting; as plain int, a first byte of
    // 0x80 or more shifted by 24 would reach the sign bit.
    value = bigEndian ? (std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3])
                      : (std::uint32_t(b[3]) << 24 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[1]) << 8 | b[0]);
    return true;
  }
  // A tag is two 16-bit numbers, each in the data's byte order. Little endian E0 7F 10 00 gives
  // 7FE0 and 0010; read as one 32-bit number it would come out as 00107FE0.
  bool readTag(bool bigEndian, std::uint32_t& tag) {
    std::uint16_t group = 0, element = 0;
    if (!readU16(bigEndian, group) || !readU16(bigEndian, element)) {
      return false;
    }
    tag = std::uint32_t(group) << 16 | element;
    return true;
  }

  std::istream& m_in;
  std::uint64_t m_position;
  std::uint64_t m_end;
  DicomStructure& m_out;
};

// The raw deflate stream that follows the meta group, inflated; false when it is damaged.
bool inflateDataSet(std::istream& in, std::uint64_t start, std::string& out) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(start));
  const std::string packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  // Negative window bits tell zlib to expect raw deflate data without the zlib header and
  // checksum.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    return false;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  char chunk[1 << 16];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    // Appends only what this round produced: the chunk size less the room still free. The loop
    // repeats while zlib reports progress.
    out.append(chunk, sizeof chunk - stream.avail_out);
    if (status == Z_BUF_ERROR && stream.avail_in == 0) {
      break;  // no end marker: take what was inflated, the walk judges it
    }
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END || status == Z_BUF_ERROR;
}

// DICOM pads values to an even length, with a NUL for UIDs and a space for other texts. Without
// trimming, comparisons with literals would fail for values of odd length, such as the 13
// characters of "PALETTE COLOR". Leading spaces stay.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

// True for an element present with an empty value too.
bool DicomStructure::has(std::uint16_t group, std::uint16_t element) const {
  return values.count(std::uint32_t(group) << 16 | element) > 0;
}

std::string DicomStructure::text(std::uint16_t group, std::uint16_t element) const {
  const auto found = values.find(std::uint32_t(group) << 16 | element);
  return found == values.end() ? std::string() : trimmed(found->second);
}

long DicomStructure::unsignedShort(std::uint16_t group, std::uint16_t element) const {
  const auto found = values.find(std::uint32_t(group) << 16 | element);
  // A value holding several numbers is longer than two bytes and so also gives -1. The long result
  // keeps -1 apart from every real value, 0 to 65535.
  if (found == values.end() || found->second.size() != 2) {
    return -1;
  }
  const auto* b = reinterpret_cast<const unsigned char*>(found->second.data());
  return bigEndian ? (b[0] << 8 | b[1]) : (b[1] << 8 | b[0]);
}

DicomStructure readDicomStructure(const std::string& fileName) {
  DicomStructure result;
  std::ifstream file(fileName, std::ios::binary);
  if (!file) {
    result.whyNot = "it cannot be opened";
    return result;
  }
  file.seekg(0, std::ios::end);
  const std::uint64_t size = static_cast<std::uint64_t>(file.tellg());
  std::uint64_t position = 0;
  char magic[4] = {0, 0, 0, 0};
  file.seekg(128);
  // Without "DICM" at offset 128 the file is read from its first byte, as one without a preamble.
  if (size >= 132 && file.read(magic, 4) && std::memcmp(magic, "DICM", 4) == 0) {
    position = 132;
  }
  // The meta group: explicit VR little endian, whatever the data set's encoding.
  DicomStructure meta;
  {
    // The meta group goes into a result of its own, so its elements do not mix with the data set's
    // values; only the transfer syntax is copied over.
    Walker walker(file, position, size, meta);
    std::uint64_t end = position;
    // Only group 0002 belongs to the meta group: find where it ends by its elements' tags.
    while (end + 8 <= size) {
      file.clear();
      file.seekg(static_cast<std::streamoff>(end));
      unsigned char header[12];
      // 02 00 is group 0002 in little endian. The first element of another group ends the meta
      // group; with none at all, `end` stays at the start and the transfer syntax remains empty.
      if (!file.read(reinterpret_cast<char*>(header), 8) || header[0] != 0x02 || header[1] != 0x00) {
        break;
      }
      std::uint64_t length = 0;
      std::uint64_t headerSize = 8;
      if (hasLongLength(reinterpret_cast<const char*>(header + 4))) {
        if (!file.read(reinterpret_cast<char*>(header + 8), 4)) {
          result.whyNot = "the file ends inside its meta group";
          return result;
        }
        length = std::uint32_t(header[11]) << 24 | std::uint32_t(header[10]) << 16 | std::uint32_t(header[9]) << 8 |
                 header[8];
        headerSize = 12;
      } else {
        length = std::uint32_t(header[7]) << 8 | header[6];
      }
      if (!looksLikeVr(header + 4) || length == kUndefinedLength || end + headerSize + length > size) {
        result.whyNot =
            "its meta group is broken at element " + tagName(std::uint32_t(header[3]) << 8 | header[2] | 0x00020000u);
        return result;
      }
      // An element with a short header and a 20-byte value moves the end by 8 + 20 = 28 bytes.
      end += headerSize + length;
    }
    if (walker.elements(true, false, end, 0) == Walker::Stop::Broken) {
      result.whyNot = "its meta group is broken: " + meta.whyNot;
      return result;
    }
    position = end;
  }
  result.transferSyntax = meta.text(0x0002, 0x0010);
  if (position >= size) {
    result.whyNot = "it holds no data set after its meta group";
    return result;
  }

  // The data set's encoding: as the transfer syntax says, or as its first element shows.
  unsigned char first[6] = {0, 0, 0, 0, 0, 0};
  file.clear();
  file.seekg(static_cast<std::streamoff>(position));
  file.read(reinterpret_cast<char*>(first), 6);
  const std::string& syntax = result.transferSyntax;
  bool bigEndian = syntax == "1.2.840.10008.1.2.2";
  bool explicitVr = syntax != "1.2.840.10008.1.2";
  const bool deflated = syntax == "1.2.840.10008.1.2.1.99";
  if (!deflated) {
    if (syntax.empty()) {
      // Group numbers at the start of a data set are small, so the zero byte shows the order:
      // group 0008 is stored as 08 00 in little endian and as 00 08 in big endian.
      bigEndian = first[0] == 0 && first[1] != 0;
    }
    // Files that say explicit VR but store implicit VR are read as GDCM reads them.
    explicitVr = looksLikeVr(first + 4);
  }
  // The walker gets the byte order as an argument, but unsignedShort needs it later to decode the
  // stored bytes, so it is kept in the result.
  result.bigEndian = bigEndian && !deflated;
  if (deflated) {
    std::string inflated;
    if (!inflateDataSet(file, position, inflated)) {
      result.whyNot = "its deflated data set cannot be inflated";
      return result;
    }
    std::istringstream data(inflated);
    // Positions now count from the start of the inflated data, not of the file.
    Walker walker(data, 0, inflated.size(), result);
    if (walker.elements(true, false, inflated.size(), 0) == Walker::Stop::Broken) {
      return result;
    }
  } else {
    Walker walker(file, position, size, result);
    if (walker.elements(explicitVr, bigEndian, size, 0) == Walker::Stop::Broken) {
      return result;
    }
  }
  return result;
}

std::string dicomImageProblem(const DicomStructure& structure) {
  // Comes first because a broken walk leaves only part of the values, and the checks below would
  // judge an incomplete description.
  if (!structure.whyNot.empty()) {
    return "its DICOM structure is broken: " + structure.whyNot;
  }
  if (!structure.hasPixelData) {
    return "it holds no pixel data";
  }
  const long samples = structure.unsignedShort(0x0028, 0x0002);
  // Here and below, -1 (absent or not two bytes long) passes: only a value that is present can be
  // rejected.
  if (samples != -1 && samples != 1 && samples != 3 && samples != 4) {
    return "its pixel description is broken: " + std::to_string(samples) + " samples per pixel";
  }
  const long allocated = structure.unsignedShort(0x0028, 0x0100);
  const long stored = structure.unsignedShort(0x0028, 0x0101);
  const long highBit = structure.unsignedShort(0x0028, 0x0102);
  if (allocated != -1 && allocated != 1 && allocated != 8 && allocated != 16 && allocated != 32 && allocated != 64) {
    return "its pixel description is broken: " + std::to_string(allocated) + " bits allocated per value";
  }
  // The high bit counts from 0, so it must be one less than the bits stored: 16 allocated, 12
  // stored and high bit 11 pass, while high bit 15 is refused. An absent high bit is not held
  // against the file.
  if (allocated != -1 && stored != -1 &&
      (stored < 1 || stored > allocated || (highBit != -1 && highBit != stored - 1))) {
    return "its pixel description is broken: " + std::to_string(stored) + " bits stored of " +
           std::to_string(allocated) + " allocated, high bit " + std::to_string(highBit);
  }
  if (structure.text(0x0028, 0x0004) == "PALETTE COLOR" &&
      !(structure.has(0x0028, 0x1101) && structure.has(0x0028, 0x1102) && structure.has(0x0028, 0x1103))) {
    return "it is a palette colour image without its palette";
  }
  // Either the SOP class or the modality is enough to treat the file as a dose grid.
  const bool dose =
      structure.text(0x0008, 0x0016) == "1.2.840.10008.5.1.4.1.1.481.2" || structure.text(0x0008, 0x0060) == "RTDOSE";
  if (dose && !structure.has(0x0028, 0x0008)) {
    return "it is an RT dose grid without its number of frames";
  }
  if (dose) {
    // Text that does not start with a number gives 0, which skips the offset check below.
    const long frames = std::strtol(structure.text(0x0028, 0x0008).c_str(), nullptr, 10);
    const std::string offsets = structure.text(0x3004, 0x000c);
    // Values are separated by backslashes, so the count is the separators plus one: "0\3\6" has
    // two and lists 3 offsets. For 4 frames that is too few; a single frame needs none, and extra
    // offsets are accepted.
    const long listed = offsets.empty() ? 0 : 1 + static_cast<long>(std::count(offsets.begin(), offsets.end(), '\\'));
    if (frames > 1 && listed < frames) {
      return "it is an RT dose grid of " + std::to_string(frames) + " frames with " + std::to_string(listed) +
             " frame offsets";
    }
  }
  return "";
}

// Walks the file again on every call; a caller that already holds its structure can use the other
// overload without touching the disk.
std::string dicomImageProblem(const std::string& fileName) {
  return dicomImageProblem(readDicomStructure(fileName));
}

}  // namespace norvid
