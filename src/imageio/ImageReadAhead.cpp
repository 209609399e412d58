#include "ImageReadAhead.h"

#include <algorithm>
#include <exception>

#include <itkDataObject.h>
#include <itkImageFileReader.h>
#include <itkObject.h>
#include <itkOrientImageFilter.h>

#include "FileUtils.h"
#include "ForkGate.h"
#include "GzipNiftiImageIO.h"
#include "ImageProbe.h"
#include "ImageTypes.h"
#include "NiftiHeader.h"
#include "PathUtils.h"
#include "StringUtils.h"
#include "ThreadCLocale.h"

namespace {

// ITK makes its globals when they are first used, in a registry without a lock: those a probe and a read
// use are made here, on the calling thread, so that no two threads ever make one at once.
void makeItkGlobalsOfARead() {
  itk::Object::GetGlobalWarningDisplay();
  itk::DataObject::GetGlobalReleaseDataFlag();
  ImageTypeFloat3D::New()->Modified();
  itk::ImageFileReader<ImageTypeFloat3D>::New();
  itk::OrientImageFilter<ImageTypeFloat3D, ImageTypeFloat3D>::New();
  norvid::GzipNiftiImageIO::New();
}

// A file whose probe and read this program's reader does alone (see the header): a single-file NIfTI-1 file
// named as it is stored (".nii.gz" compressed, ".nii" not), whose spacings need no corrected copy.
bool readByOwnReader(const std::string& path, norvid::NiftiHeader& header) {
  return norvid::readNiftiHeader(path, header) && header.version == 1 && header.singleFile &&
         norvid::endsWith(path, header.compressed ? ".nii.gz" : ".nii") && !norvid::hasNegativeSpacing(header);
}

}  // namespace

ImageReadAhead::ImageReadAhead(const std::vector<std::string>& paths) {
  std::vector<std::string> chosen;
  for (const std::string& given : paths) {
    const std::string path = norvid::normalizePath(given);
    if ((norvid::endsWith(path, ".nii.gz") || norvid::endsWith(path, ".nii")) && norvid::fileExists(path) &&
        !norvid::directoryExists(path) && std::find(chosen.begin(), chosen.end(), path) == chosen.end())
      chosen.push_back(path);
  }
  if (chosen.empty())
    return;
  makeItkGlobalsOfARead();
  m_entries.reserve(chosen.size());
  for (const std::string& path : chosen) {
    Entry entry;
    entry.path = path;
    entry.made = std::async(std::launch::async, [this, path]() -> std::shared_ptr<ImageProbe> {
      const ForkGate noForkMeanwhile;
      const ThreadCLocale locale;
      norvid::NiftiHeader header;
      if (!readByOwnReader(path, header))
        return nullptr;
      std::shared_ptr<ImageProbe> probe;
      {
        const std::lock_guard<std::mutex> lock(m_probing);
        probe = ImageProbe::ofNifti(path, header);
      }
      probe->startReading();
      return probe;
    });
    m_entries.push_back(std::move(entry));
  }
}

ImageReadAhead::~ImageReadAhead() {
  release();
}

void ImageReadAhead::waitForProbes() {
  for (Entry& entry : m_entries) {
    if (!entry.made.valid())
      continue;
    try {
      entry.probe = entry.made.get();
    } catch (const std::exception&) {
      entry.probe = nullptr;  // the load probes the file itself
    }
  }
}

std::shared_ptr<ImageProbe> ImageReadAhead::take(const std::string& path) {
  waitForProbes();
  for (Entry& entry : m_entries) {
    if (entry.path == path)
      return std::move(entry.probe);
  }
  return nullptr;
}

void ImageReadAhead::release() {
  waitForProbes();
  // A probe dropped here waits for its read, which frees its voxels.
  for (Entry& entry : m_entries)
    entry.probe.reset();
}
