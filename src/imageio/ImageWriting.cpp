#include "ImageWriting.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include <itkCastImageFilter.h>
#include <itkImageFileWriter.h>

#include "FileUtils.h"
#include "PathUtils.h"

namespace {

// `why` goes to standard error, `shown` (the same by default) to the caller.
bool fail(const std::string& fileName, const std::string& why, std::string* reason, const char* shown = nullptr) {
  std::cerr << "Error occurred while trying to write the image '" << fileName << "': " << why << "\n";
  if (reason)
    *reason = shown ? shown : why;
  return false;
}

// Why the system refuses a file at the path, when it does: the file or its folder not writable, and so on.
std::string systemRefusal(const std::string& fileName, const std::string& folder) {
  const bool exists = access(fileName.c_str(), F_OK) == 0;
  if (access(exists ? fileName.c_str() : folder.c_str(), exists ? W_OK : W_OK | X_OK) != 0)
    return std::strerror(errno);
  return std::string();
}

}  // namespace

template <class TImage>
bool WriteImage(itk::SmartPointer<TImage> image, const std::string& fileName, std::string* reason) {
  const std::string folder = norvid::getFilenamePath(fileName, false);
  if (!norvid::directoryExists(folder)) {
    norvid::createDir(folder);
  }
  if (!norvid::directoryExists(folder))
    return fail(fileName, "the folder '" + folder + "' does not exist and could not be created", reason);
  // The writer works on a copy, so the caller's image and the pipeline it came from are left alone.
  auto copier = itk::CastImageFilter<TImage, TImage>::New();
  copier->SetInput(image);
  copier->Update();

  // What stood at the path before, so that an old file left by a failed write is not taken for the new one.
  struct stat before {};
  const bool existedBefore = stat(fileName.c_str(), &before) == 0;

  auto writer = itk::ImageFileWriter<TImage>::New();
  writer->SetInput(copier->GetOutput());
  writer->SetFileName(fileName);
  try {
    writer->Write();
  } catch (const itk::ExceptionObject& e) {
    // The description without the source location.
    return fail(fileName, e.what(), reason, e.GetDescription());
  }
  // Some formats (NIfTI among them) only print a file they could not create; they do not throw.
  struct stat after {};
  const bool regularFile = stat(fileName.c_str(), &after) == 0 && S_ISREG(after.st_mode);
  const bool touched = !existedBefore || after.st_ino != before.st_ino ||
                       after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
  if (!regularFile || !touched) {
    const std::string refusal = systemRefusal(fileName, folder);
    return fail(fileName, refusal.empty() ? "the file was not created" : refusal, reason);
  }
  return true;
}

std::string WriteFailureMessage(const std::string& fileName, const std::string& reason) {
  return "Couldn't write to file: " + fileName + (reason.empty() ? "" : "\n\n" + reason);
}

#define NORVID_WRITE_IMAGE(TPixel)                                                                              \
  template bool WriteImage<itk::Image<TPixel, 3>>(itk::SmartPointer<itk::Image<TPixel, 3>>, const std::string&, \
                                                  std::string*);
NORVID_WRITE_IMAGE(float)
NORVID_WRITE_IMAGE(short)
NORVID_WRITE_IMAGE(unsigned short)
NORVID_WRITE_IMAGE(int)
NORVID_WRITE_IMAGE(unsigned int)
NORVID_WRITE_IMAGE(char)
NORVID_WRITE_IMAGE(unsigned char)
NORVID_WRITE_IMAGE(double)
#undef NORVID_WRITE_IMAGE
