#pragma once
// A DICOM file's structure as the file itself holds it, read without GDCM: the preamble and "DICM", the
// meta group, then the data set's elements (explicit or implicit VR, either byte order; a deflated data
// set is inflated first) up to and including the pixel data. GDCM ends the whole program (an assert) on
// some files whose structure is broken, and on sound ones when only selected tags are read (a deflated
// data set); a file goes to GDCM only after this reader has walked it, and a folder's series are listed
// from the tags read here.

#include <cstdint>
#include <map>
#include <string>

namespace norvid {

struct DicomStructure {
  // Empty when every element up to and including the pixel data lies whole inside the file; otherwise
  // what is broken and where ("element (0008,0060) runs past the end of the file", ...).
  std::string whyNot;
  std::string transferSyntax;  // (0002,0010), trailing padding removed; empty when the file has none
  bool hasPixelData = false;
  bool bigEndian = false;  // the data set's byte order, for binary values
  // Values of the data set's top-level elements of at most 64 KB but the pixel data, by tag
  // (group << 16 | element), as stored.
  std::map<std::uint32_t, std::string> values;

  bool has(std::uint16_t group, std::uint16_t element) const;
  // The value with trailing spaces and NULs removed; empty when the element is absent.
  std::string text(std::uint16_t group, std::uint16_t element) const;
  // A 16-bit unsigned value (US) in the data set's byte order; -1 when absent or of another size.
  long unsignedShort(std::uint16_t group, std::uint16_t element) const;
};

// Never throws; a file that cannot be opened has `whyNot` set.
DicomStructure readDicomStructure(const std::string& fileName);

// Empty when GDCM can be given the file to read as an image: its structure is sound, it holds pixel data,
// its pixel description is one GDCM's image reader takes (it asserts on others: samples per pixel other than
// 1, 3 or 4, bits stored beyond bits allocated or apart from the high bit, a palette without its tables, an
// RT dose grid without its number of frames or their offsets). Otherwise the reason, without the file's name.
std::string dicomImageProblem(const DicomStructure& structure);
std::string dicomImageProblem(const std::string& fileName);

}  // namespace norvid
