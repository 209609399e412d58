/*
 * Loads the image-format module on first use and forwards each request to its entry points. Both
 * entry points sit in one function-local static, so the requests share a single load attempt.
 */
#include "ImageFormats.h"

#include <iostream>

#include "ImageFormatModule.h"
#include "InstallationLookups.h"

namespace norvid {
namespace {

struct ImageFormatModule {
  CreateImageIOFunction createImageIO = nullptr;
  GdcmCanReadFunction gdcmCanRead = nullptr;
};

const ImageFormatModule& imageFormatModule() {
  // The static is initialised once, even when several threads ask at the same time. A failed load
  // is kept too: it is reported once and not tried again in this process.
  static const ImageFormatModule module = [] {
    ImageFormatModule loaded;
    std::string whyNot;
    if (void* entry = loadInstalledModuleEntry(kImageFormatModuleFile, kCreateImageIOEntry, whyNot)) {
      loaded.createImageIO = reinterpret_cast<CreateImageIOFunction>(entry);
      loaded.gdcmCanRead = reinterpret_cast<GdcmCanReadFunction>(
          loadInstalledModuleEntry(kImageFormatModuleFile, kGdcmCanReadEntry, whyNot));
    }
    if (!loaded.createImageIO || !loaded.gdcmCanRead)
      std::cerr << "The image-file formats could not be loaded; no image can be read or written through them:\n"
                << whyNot << std::endl;
    return loaded;
  }();
  return module;
}

}  // namespace

itk::LightObject::Pointer newImageIOObject(const char* format) {
  itk::LightObject::Pointer io;
  if (const CreateImageIOFunction create = imageFormatModule().createImageIO)
    create(format, &io);
  return io;
}

itk::ImageIOBase::Pointer newImageIO(const char* format) {
  // The temporary keeps the object alive until the returned pointer holds its own reference; a
  // null object casts to null.
  return dynamic_cast<itk::ImageIOBase*>(newImageIOObject(format).GetPointer());
}

bool gdcmCanRead(const std::string& fileName) {
  const GdcmCanReadFunction canRead = imageFormatModule().gdcmCanRead;
  return canRead && canRead(fileName.c_str());
}

}  // namespace norvid
