/*
 * Sorts a path into folder, NIfTI, DICOM or other when the probe is built, and keeps what a later
 * voxel read needs: the series' file list or the image information. The voxels then come through
 * one function, run either on a worker thread started ahead or on the caller's thread when the
 * volume is asked for. Failures while probing end as a stored reason beside a null grid.
 */
#include "ImageProbe.h"

#include <exception>

#include "DicomReading.h"
#include "DisplayGrid.h"
#include "FileUtils.h"
#include "ForkGate.h"
#include "GzipNiftiImageIO.h"
#include "ImageReading.h"
#include "PathUtils.h"
#include "ThreadCLocale.h"

std::shared_ptr<ImageProbe> ImageProbe::of(const std::string& path) {
  return std::shared_ptr<ImageProbe>(new ImageProbe(path, nullptr));
}

std::shared_ptr<ImageProbe> ImageProbe::ofNifti(const std::string& path, const norvid::NiftiHeader& header) {
  return std::shared_ptr<ImageProbe>(new ImageProbe(path, &header));
}

ImageProbe::ImageProbe(const std::string& path, const norvid::NiftiHeader* header) : m_path(path) {
  if (!norvid::pathExists(path)) {
    m_whyNot = "the file was not found";
    return;
  }
  try {
    if (norvid::directoryExists(path)) {
      m_kind = Kind::Folder;
      m_dicomFiles = DicomSeriesFiles(path);
      m_grid = ReadDicomSeriesGrid(path, m_dicomFiles, m_whyNot);
      return;
    }
    // The NIfTI header is read first and once: a file that starts with one is not DICOM, and its reader
    // (which holds the header's information for the read of the voxels) is given the header.
    if (header)
      m_nifti = *header;
    m_hasNifti = header || norvid::readNiftiHeader(path, m_nifti);
    if (!m_hasNifti && norvid::isDicomFile(path)) {
      m_kind = Kind::DicomSeries;
      m_dicomFiles = DicomSeriesFiles(norvid::getFilenamePath(path, false), path);
      m_grid = ReadDicomSeriesGrid(path, m_dicomFiles, m_whyNot);
      return;
    }
    m_kind = m_hasNifti ? Kind::Nifti : Kind::Other;
    m_info = m_hasNifti ? std::make_unique<norvid::ImageInfo>(path, m_nifti, norvid::GzipNiftiImageIO::New())
                        : std::make_unique<norvid::ImageInfo>(path);
    if (!m_info->getImageIOBase()) {
      m_info.reset();
      m_whyNot = "its header could not be read";
      return;
    }
    m_grid = DisplayGridOf(*m_info, m_whyNot);
  } catch (const std::exception& error) {
    // Dropping the information together with the grid keeps startReading from starting a worker,
    // and makes readNow return the stored reason for a file that is not DICOM.
    m_info.reset();
    m_grid = nullptr;
    m_whyNot = ReadErrorReason(error);
  }
}

ImageProbe::~ImageProbe() {
  // Waiting, unlike get, does not rethrow what the worker threw, so no read error can leave the
  // destructor.
  if (m_reading.valid()) {
    m_reading.wait();  // the worker reads into this probe's result
  }
}

// Sets either the image or the reason in the pair. It assigns to no member, but the worker uses
// the probe's path and information, so the probe must outlive it.
ImageProbe::ReadResult ImageProbe::readNow() const {
  ReadResult result;
  if (m_kind == Kind::DicomSeries || m_kind == Kind::Folder) {
    DicomReadRecord<ImageTypeFloat3D> record;
    record.folderPath = m_kind == Kind::Folder ? m_path : norvid::getFilenamePath(m_path, false);
    record.namedFile = m_kind == Kind::Folder ? std::string() : m_path;
    record.files = m_dicomFiles;
    try {
      if (ReadDicomImage<ImageTypeFloat3D>(record)) {
        result.first = record.outputImage;
      } else {
        result.second = record.whyNot;
      }
    } catch (const std::exception& error) {
      result.second = ReadErrorReason(error);
    }
    return result;
  }
  if (!m_info) {
    result.second = m_whyNot;
    return result;
  }
  result.first = ReadImageFile<ImageTypeFloat3D>(m_path, *m_info, &result.second);
  return result;
}

void ImageProbe::startReading() {
  // DICOM files and folders have no image information, so they are never read ahead; readVolume
  // reads them when called.
  if (m_reading.valid() || !m_grid || !m_info || m_info->getImageDimensions() != 3) {
    return;
  }
  m_reading = std::async(std::launch::async, [this] {
    const ForkGate noForkMeanwhile;
    const ThreadCLocale locale;
    return readNow();
  });
}

ImageTypeFloat3D::Pointer ImageProbe::readVolume(std::string& whyNot) {
  ReadResult result;
  if (m_reading.valid()) {
    try {
      // Taking the result empties the future, so a second readVolume call goes to readNow and
      // reads the file again. An exception from the worker surfaces here and becomes the reason.
      result = m_reading.get();
    } catch (const std::exception& error) {
      result = {nullptr, error.what()};
    }
  } else {
    result = readNow();
  }
  whyNot = result.second;
  return result.first;
}
