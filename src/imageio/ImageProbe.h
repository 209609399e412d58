#pragma once
// What one image file is, found out once: the one place a load reads a file's header. A probe holds the
// path, what it is (a NIfTI file, one DICOM series with its files in slice order, a folder, something
// else), the parsed NIfTI header, the image information, the grid the file is shown on (after
// re-orientation to RAI) and, when the file cannot be read, why. Loading, the grid checks and mask loading
// take the probe instead of the path; a file that passed its checks can have its voxels read ahead on a
// worker thread, and the load then takes them from its probe.

#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ImageInfo.h"
#include "ImageTypes.h"
#include "NiftiHeader.h"

class ImageProbe {
 public:
  enum class Kind { Missing, Folder, Nifti, DicomSeries, Other };

  // Probes the file (or folder) at `path`; never throws: an unreadable file has a null grid and a reason.
  static std::shared_ptr<ImageProbe> of(const std::string& path);
  // The same for a file whose NIfTI header the caller has read (the file is not read for it again).
  static std::shared_ptr<ImageProbe> ofNifti(const std::string& path, const norvid::NiftiHeader& header);

  ImageProbe(const ImageProbe&) = delete;
  ImageProbe& operator=(const ImageProbe&) = delete;
  ~ImageProbe();

  const std::string& path() const { return m_path; }
  Kind kind() const { return m_kind; }
  // The files of the DICOM series the path names (slice order); empty for anything else.
  const std::vector<std::string>& dicomFiles() const { return m_dicomFiles; }
  // The NIfTI header, or null when the file is not NIfTI.
  const norvid::NiftiHeader* niftiHeader() const { return m_hasNifti ? &m_nifti : nullptr; }
  // The image information of a file that could be read; null for a DICOM series and unreadable files.
  const norvid::ImageInfo* info() const { return m_info.get(); }
  unsigned int dimensions() const { return m_info ? m_info->getImageDimensions() : (m_grid ? 3u : 0u); }
  // The grid the image is shown on, or null when it cannot be read (see whyNot).
  const ImageTypeFloat3D* grid() const { return m_grid.GetPointer(); }
  const std::string& whyNot() const { return m_whyNot; }

  // Starts reading the voxels of a 3-D file on a worker thread (once; nothing for other kinds).
  void startReading();
  // The 3-D image, from the read started ahead or read now; null with `whyNot` when it cannot be read.
  ImageTypeFloat3D::Pointer readVolume(std::string& whyNot);

 private:
  ImageProbe(const std::string& path, const norvid::NiftiHeader* header);
  using ReadResult = std::pair<ImageTypeFloat3D::Pointer, std::string>;
  ReadResult readNow() const;

  std::string m_path;
  Kind m_kind = Kind::Missing;
  std::vector<std::string> m_dicomFiles;
  bool m_hasNifti = false;
  norvid::NiftiHeader m_nifti;
  std::unique_ptr<norvid::ImageInfo> m_info;
  ImageTypeFloat3D::Pointer m_grid;
  std::string m_whyNot;
  std::future<ReadResult> m_reading;
};
