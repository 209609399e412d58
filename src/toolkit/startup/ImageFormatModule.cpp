/*
 * Builds ITK image IO objects by format name and runs GDCM's file test behind two C entry points.
 * A request walks the name table to a matching creator, which hands back the new IO as a plain
 * itk::LightObject pointer. The C linkage keeps the symbol names unmangled, so they match the
 * strings in the header by which ImageFormats.cpp looks them up at run time.
 */
#include "ImageFormatModule.h"

#include <cstring>

#include "gdcmReader.h"
#include "itkBMPImageIO.h"
#include "itkBioRadImageIO.h"
#include "itkBruker2dseqImageIO.h"
#include "itkGDCMImageIO.h"
#include "itkGE4ImageIO.h"
#include "itkGE5ImageIO.h"
#include "itkGiplImageIO.h"
#include "itkHDF5ImageIO.h"
#include "itkJPEGImageIO.h"
#include "itkLSMImageIO.h"
#include "itkMINCImageIO.h"
#include "itkMRCImageIO.h"
#include "itkMetaImageIO.h"
#include "itkNiftiImageIO.h"
#include "itkNrrdImageIO.h"
#include "itkPNGImageIO.h"
#include "itkStimulateImageIO.h"
#include "itkTIFFImageIO.h"
#include "itkVTKImageIO.h"

namespace {

template <typename IO>
itk::LightObject::Pointer make() {
  // The temporary smart pointer from New() lives until the returned pointer has taken its own
  // reference, so the object survives the conversion to the base type.
  return IO::New().GetPointer();
}

struct Format {
  const char* name;
  itk::LightObject::Pointer (*make)();
};

// The names must stay equal to those in kFormats of ImageIORegistration.cpp, which reach this
// table as plain strings. A name missing here yields no IO for a format that is still registered.
const Format kFormats[] = {{"BMP", make<itk::BMPImageIO>},
                           {"BioRad", make<itk::BioRadImageIO>},
                           {"Bruker2dseq", make<itk::Bruker2dseqImageIO>},
                           {"GDCM", make<itk::GDCMImageIO>},
                           {"GE4", make<itk::GE4ImageIO>},
                           {"GE5", make<itk::GE5ImageIO>},
                           {"Gipl", make<itk::GiplImageIO>},
                           {"HDF5", make<itk::HDF5ImageIO>},
                           {"JPEG", make<itk::JPEGImageIO>},
                           {"LSM", make<itk::LSMImageIO>},
                           {"MINC", make<itk::MINCImageIO>},
                           {"MRC", make<itk::MRCImageIO>},
                           {"Meta", make<itk::MetaImageIO>},
                           {"Nifti", make<itk::NiftiImageIO>},
                           {"Nrrd", make<itk::NrrdImageIO>},
                           {"PNG", make<itk::PNGImageIO>},
                           {"Stimulate", make<itk::StimulateImageIO>},
                           {"TIFF", make<itk::TIFFImageIO>},
                           {"VTK", make<itk::VTKImageIO>}};

}  // namespace

extern "C" void norvid_create_image_io(const char* format, itk::LightObject::Pointer* io) {
  for (const Format& candidate : kFormats) {
    // The match is exact and case-sensitive: "Nifti" is found, "NIFTI" is not. Without a match
    // `*io` is left untouched, so the caller has to pass it in as null.
    if (std::strcmp(candidate.name, format) == 0) {
      *io = candidate.make();
      return;
    }
  }
}

extern "C" bool norvid_gdcm_can_read(const char* fileName) {
  gdcm::Reader reader;
  reader.SetFileName(fileName);
  return reader.CanRead();
}
