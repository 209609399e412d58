#include "ImageReading.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include <itkImageFileReader.h>
#include <itkNiftiImageIO.h>
#include <itkSpatialOrientation.h>
#include <itkSpatialOrientationAdapter.h>

#include "DicomReading.h"
#include "DisplayOrientation.h"
#include "FileUtils.h"
#include "GetImageReader.h"
#include "GzipNiftiImageIO.h"
#include "ImageInfo.h"
#include "MappedBuffer.h"
#include "MappedPixelContainer.h"
#include "NiftiDataCheck.h"
#include "NiftiHeader.h"
#include "PathUtils.h"
#include "StringUtils.h"
#include "WholeImageFile.h"

namespace {

template <class TImage>
using ReaderPointer = typename itk::ImageFileReader<TImage>::Pointer;

// The image of a file with as many axes as TImage and one value of TImage's type per voxel, read by the
// ImageIO that read its information, as ImageFileReader places it (a negative spacing flips its axis),
// without the reader testing the file and reading the information again.
template <class TImage>
typename TImage::Pointer readWithItsImageIO(itk::ImageIOBase& io) {
  constexpr unsigned int kAxes = TImage::ImageDimension;
  typename TImage::SizeType size;
  typename TImage::SpacingType spacing;
  typename TImage::PointType origin;
  typename TImage::DirectionType direction;
  itk::ImageIORegion ioRegion(kAxes);
  for (unsigned int i = 0; i < kAxes; ++i) {
    size[i] = io.GetDimensions(i);
    const double sign = io.GetSpacing(i) < 0 ? -1.0 : 1.0;
    spacing[i] = sign * io.GetSpacing(i);
    origin[i] = io.GetOrigin(i);
    const std::vector<double> axis = io.GetDirection(i);
    for (unsigned int j = 0; j < kAxes; ++j) {
      direction[j][i] = sign * axis[j];
    }
    ioRegion.SetIndex(i, 0);
    ioRegion.SetSize(i, size[i]);
  }
  auto image = TImage::New();
  image->SetRegions(typename TImage::RegionType(size));
  image->SetSpacing(spacing);
  image->SetOrigin(origin);
  image->SetDirection(direction);
  io.SetIORegion(ioRegion);
  // Read into memory the image then keeps, where the ImageIO can: no buffer of the file's voxels beside it.
  norvid::MappedBuffer voxels;
  std::size_t offset = 0;
  if (auto* gzipIo = dynamic_cast<norvid::GzipNiftiImageIO*>(&io); gzipIo && gzipIo->ReadWholeImage(voxels, offset)) {
    auto container = norvid::MappedPixelContainer<typename TImage::PixelType>::New();
    container->Adopt(std::move(voxels), offset, image->GetLargestPossibleRegion().GetNumberOfPixels());
    image->SetPixelContainer(container);
    return image;
  }
  image->Allocate();
  io.Read(image->GetBufferPointer());
  return image;
}

// The file a read takes from the ImageIO that read its header, opened once for the whole-file check and
// the voxels; closed, and forgotten by the ImageIO, when the read ends. Nothing without an ImageIO.
class OpenForRead {
 public:
  OpenForRead(const std::string& fileName, norvid::GzipNiftiImageIO* io)
      : m_io(io), m_fd(io ? ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC) : -1) {
    if (m_io) {
      m_io->SetOpenFile(m_fd);
    }
  }
  OpenForRead(const OpenForRead&) = delete;
  OpenForRead& operator=(const OpenForRead&) = delete;
  ~OpenForRead() {
    if (m_io) {
      m_io->SetOpenFile(-1);
    }
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  int fd() const { return m_fd; }

 private:
  norvid::GzipNiftiImageIO* m_io;
  int m_fd;
};

// Creates the reader and reads the file into it when that is possible. False (reader never updated, or its
// update failed) after the reason on standard error and in `reason`. Exceptions of the header inspection
// pass through.
// `probed` is the file's header when the caller has read it already (the file is then known not to be DICOM).
// When `read` is given and the ImageIO that read the header can give the voxels itself, they are in `*read`
// and the reader is not updated.
template <class TImage>
bool readImageFile(const std::string& fileName, ReaderPointer<TImage>& reader, std::string& reason,
                   const norvid::ImageInfo* probed = nullptr, typename TImage::Pointer* read = nullptr) {
  reader = itk::ImageFileReader<TImage>::New();
  // A file that starts with a NIfTI header is not DICOM; its header is read once, by the reader that then
  // reads the voxels.
  norvid::NiftiHeader ownHeader;
  const bool ownNifti = !probed && !norvid::directoryExists(fileName) && norvid::readNiftiHeader(fileName, ownHeader);
  if (!probed && !ownNifti && (IsDicomFile(fileName) || norvid::directoryExists(fileName))) {
    std::cerr << "Trying to read DICOM file. Please use ReadImage<>.\n";
    reason = "it is DICOM, not an image file";
    return false;
  }
  const unsigned int expected = TImage::ImageDimension;
  std::unique_ptr<norvid::ImageInfo> own;
  if (!probed) {
    own = ownNifti ? std::make_unique<norvid::ImageInfo>(fileName, ownHeader, norvid::GzipNiftiImageIO::New())
                   : std::make_unique<norvid::ImageInfo>(fileName);
  }
  const norvid::ImageInfo& info = probed ? *probed : *own;
  const unsigned int inFile = info.getImageDimensions();
  if (inFile != expected) {
    std::cerr << "Image Dimension mismatch. Return image is expected to be '" << expected
              << "'D and doesn't match the image dimension read from the input file, which is '" << inFile << "'.\n";
    reason = "it has " + std::to_string(inFile) + " dimensions instead of " + std::to_string(expected);
    return false;
  }
  const auto refuse = [&](const std::string& problem) {
    std::cerr << "Exception caught while reading the image '" << fileName << "': " << problem << "\n";
    reason = problem;
    return false;
  };
  // ITK's NIfTI reader gives a file cut short back padded with zeros. The cheap whole-file check (header
  // against the file's length or gzip trailer) runs before any memory is asked for; the one read inflates a
  // compressed file once and checks its sums. The slow scan runs only to name the reason of a refusal, and
  // clears a file the cheap check cannot judge (several gzip members).
  const itk::ImageIOBase::Pointer io = info.getImageIOBase();
  const bool nifti = io && dynamic_cast<itk::NiftiImageIO*>(io.GetPointer()) != nullptr;
  // The reader that read the header of a single-file NIfTI reads its voxels: the header is not read again.
  // Information read from a copy (a negative spacing) is not reused.
  auto* probedIo = dynamic_cast<norvid::GzipNiftiImageIO*>(io.GetPointer());
  const bool reuseIo = probedIo && (norvid::endsWith(fileName, ".gz") || norvid::endsWith(fileName, ".nii")) &&
                       probedIo->GetInformationFileName() == norvid::normalizePath(fileName);
  const OpenForRead openFile(fileName, reuseIo ? probedIo : nullptr);
  if (nifti) {
    if (!(openFile.fd() >= 0 ? norvid::findWholeImageProblem(openFile.fd()) : norvid::findWholeImageProblem(fileName))
             .empty()) {
      if (const std::string problem = norvid::findNiftiDataProblem(fileName); !problem.empty()) {
        return refuse(problem);
      }
    }
    if (reuseIo) {
      probedIo->SetVoxelType(itk::ImageIOBase::MapPixelType<typename TImage::PixelType>::CType);
      reader->SetImageIO(probedIo);
    } else if (norvid::endsWith(fileName, ".gz")) {
      auto gzipIo = norvid::GzipNiftiImageIO::New();
      gzipIo->SetVoxelType(itk::ImageIOBase::MapPixelType<typename TImage::PixelType>::CType);
      reader->SetImageIO(gzipIo);
    }
  }
  // A negative spacing is read from a copy with positive ones, as NIfTI readers read the file.
  norvid::NiftiHeader header;
  const std::string spacingCopy =
      nifti && !reuseIo && norvid::readNiftiHeader(fileName, header) && norvid::hasNegativeSpacing(header)
          ? norvid::copyWithPositiveSpacing(fileName)
          : std::string();
  const std::unique_ptr<const std::string, void (*)(const std::string*)> removeCopy(&spacingCopy,
                                                                                    [](const std::string* copy) {
                                                                                      if (!copy->empty())
                                                                                        std::remove(copy->c_str());
                                                                                    });
  if (!spacingCopy.empty()) {
    reader->SetImageIO(itk::NiftiImageIO::New());
  }
  reader->SetFileName(reuseIo ? probedIo->GetInformationFileName() : spacingCopy.empty() ? fileName : spacingCopy);
  const bool byItsImageIO =
      reuseIo && read && probedIo->GetNumberOfComponents() == 1 &&
      probedIo->GetComponentType() == itk::ImageIOBase::MapPixelType<typename TImage::PixelType>::CType;
  try {
    if (byItsImageIO) {
      *read = readWithItsImageIO<TImage>(*probedIo);
    } else {
      reader->Update();
    }
  } catch (const itk::ExceptionObject& e) {
    if (nifti) {
      if (const std::string problem = norvid::findNiftiDataProblem(fileName); !problem.empty()) {
        return refuse(problem);
      }
    }
    std::cerr << "Exception caught while reading the image '" << fileName << "': " << e.what() << "\n";
    reason = ReadErrorReason(e);
    return false;
  }
  return true;
}

void reportException(const std::string& fileName, const std::exception& e, std::string& reason) {
  std::cerr << "Exception caught while reading the image '" << fileName << "': " << e.what() << "\n";
  reason = ReadErrorReason(e);
}

// Where a caller asked for the reason of a failed read, it gets it.
void tell(std::string* whyNot, const std::string& reason) {
  if (whyNot) {
    *whyNot = reason;
  }
}

}  // namespace

std::string ReadErrorReason(const std::exception& error) {
  // For an ITK exception what() also carries the source file and line, so the plain description is
  // taken instead.
  const auto* itkError = dynamic_cast<const itk::ExceptionObject*>(&error);
  std::string text = itkError ? std::string(itkError->GetDescription()) : std::string(error.what());
  const std::string prefix = "itk::ERROR: ";
  // compare() copes with a text shorter than the prefix, which then just does not match. For
  // example "itk::ERROR: bad header\n" loses its first 12 characters here and its line end below,
  // leaving "bad header".
  if (text.compare(0, prefix.size(), prefix) == 0) {
    text.erase(0, prefix.size());
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

std::string ReducedPixelNote(const std::string& fileName, const itk::ImageIOBase& io) {
  const unsigned int components = io.GetNumberOfComponents();
  if (io.GetPixelType() == itk::IOPixelEnum::SCALAR || components <= 1) {
    return "";
  }
  const itk::IOPixelEnum pixel = io.GetPixelType();
  if (pixel == itk::IOPixelEnum::RGB || pixel == itk::IOPixelEnum::RGBA) {
    return "'" + fileName + "' is a colour (" + itk::ImageIOBase::GetPixelTypeAsString(pixel) +
           ") image; it is shown and saved as grey values.";
  }
  return "'" + fileName + "' holds " + std::to_string(components) + " values per voxel (" +
         itk::ImageIOBase::GetPixelTypeAsString(pixel) +
         " image); it is shown and saved with one value per voxel, the others are not loaded.";
}

template <class TImage>
typename itk::ImageFileReader<TImage>::Pointer GetImageReader(const std::string& fileName, const std::string&,
                                                              const std::string&) {
  ReaderPointer<TImage> reader;
  std::string reason;
  // The result is dropped on purpose: the caller gets the reader either way and the reason has
  // already been printed. With no try block here, a header that cannot be read throws out of this
  // function.
  readImageFile<TImage>(fileName, reader, reason);
  return reader;
}

template <class TImage>
typename TImage::Pointer ReadImage(const std::string& fileName, const std::string&, const std::string&,
                                   std::string* whyNot) {
  if (!norvid::pathExists(fileName)) {
    std::cerr << "The file name '" << fileName << "' was't found.\n";
    tell(whyNot, "the file was not found");
    return nullptr;
  }
  std::string reason;
  try {
    if (!norvid::directoryExists(fileName) && !IsDicomFile(fileName)) {
      ReaderPointer<TImage> reader;
      typename TImage::Pointer read;
      if (!readImageFile<TImage>(fileName, reader, reason, nullptr, &read)) {
        tell(whyNot, reason);
        return nullptr;
      }
      return read ? read : typename TImage::Pointer(reader->GetOutput());
    }
    // A folder, or a DICOM file standing for the series of its folder.
    DicomReadRecord<TImage> record;
    const bool namedFile = norvid::fileExists(fileName) && !norvid::directoryExists(fileName);
    record.folderPath = norvid::fileExists(fileName) ? norvid::getFilenamePath(fileName, false) : fileName;
    if (namedFile) {
      record.namedFile = fileName;
    }
    if (!ReadDicomImage<TImage>(record)) {
      tell(whyNot, record.whyNot);
      return nullptr;
    }
    return record.outputImage;
  } catch (const std::exception& e) {
    reportException(fileName, e, reason);
    tell(whyNot, reason);
    return nullptr;
  }
}

template <class TImage>
typename TImage::Pointer ReadImageFile(const std::string& fileName, const norvid::ImageInfo& info,
                                       std::string* whyNot) {
  std::string reason;
  try {
    ReaderPointer<TImage> reader;
    typename TImage::Pointer read;
    if (!readImageFile<TImage>(fileName, reader, reason, &info, &read)) {
      tell(whyNot, reason);
      return nullptr;
    }
    return read ? read : typename TImage::Pointer(reader->GetOutput());
  } catch (const std::exception& e) {
    reportException(fileName, e, reason);
    tell(whyNot, reason);
    return nullptr;
  }
}

template <class TImage>
typename TImage::Pointer ReadImageWithOrientFix(const std::string& fileName, const std::string&) {
  std::string reason;
  try {
    ReaderPointer<TImage> reader;
    typename TImage::Pointer read;
    if (!readImageFile<TImage>(fileName, reader, reason, nullptr, &read)) {
      return nullptr;
    }
    // An image stored in RAI order would come out of the re-orientation unchanged, as a copy.
    const typename TImage::Pointer image = read ? read : typename TImage::Pointer(reader->GetOutput());
    if (itk::SpatialOrientationAdapter().FromDirectionCosines(image->GetDirection()) ==
        itk::SpatialOrientation::ITK_COORDINATE_ORIENTATION_RAI) {
      return image;
    }
    return OrientToDisplayAxes<TImage>(image.GetPointer());
  } catch (const std::exception& e) {
    reportException(fileName, e, reason);
    return nullptr;
  }
}

template itk::ImageFileReader<ImageTypeFloat3D>::Pointer GetImageReader<ImageTypeFloat3D>(const std::string&,
                                                                                          const std::string&,
                                                                                          const std::string&);
template itk::ImageFileReader<ImageTypeFloat4D>::Pointer GetImageReader<ImageTypeFloat4D>(const std::string&,
                                                                                          const std::string&,
                                                                                          const std::string&);
template itk::ImageFileReader<ImageTypeUInt3D>::Pointer GetImageReader<ImageTypeUInt3D>(const std::string&,
                                                                                        const std::string&,
                                                                                        const std::string&);
template ImageTypeFloat3D::Pointer ReadImage<ImageTypeFloat3D>(const std::string&, const std::string&,
                                                               const std::string&, std::string*);
template ImageTypeFloat4D::Pointer ReadImage<ImageTypeFloat4D>(const std::string&, const std::string&,
                                                               const std::string&, std::string*);
template ImageTypeUInt3D::Pointer ReadImage<ImageTypeUInt3D>(const std::string&, const std::string&, const std::string&,
                                                             std::string*);
template ImageTypeFloat3D::Pointer ReadImageFile<ImageTypeFloat3D>(const std::string&, const norvid::ImageInfo&,
                                                                   std::string*);
template ImageTypeFloat4D::Pointer ReadImageFile<ImageTypeFloat4D>(const std::string&, const norvid::ImageInfo&,
                                                                   std::string*);
template ImageTypeFloat3D::Pointer ReadImageWithOrientFix<ImageTypeFloat3D>(const std::string&, const std::string&);
template ImageTypeUInt3D::Pointer ReadImageWithOrientFix<ImageTypeUInt3D>(const std::string&, const std::string&);
