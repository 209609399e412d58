#include "ImageIORegistration.h"

#include <mutex>

#include "itkBMPImageIOFactory.h"
#include "itkBioRadImageIOFactory.h"
#include "itkBruker2dseqImageIOFactory.h"
#include "itkGDCMImageIOFactory.h"
#include "itkGE4ImageIOFactory.h"
#include "itkGE5ImageIOFactory.h"
#include "itkGiplImageIOFactory.h"
#include "itkHDF5ImageIOFactory.h"
#include "itkJPEGImageIOFactory.h"
#include "itkLSMImageIOFactory.h"
#include "itkMINCImageIOFactory.h"
#include "itkMRCImageIOFactory.h"
#include "itkMetaImageIOFactory.h"
#include "itkNiftiImageIOFactory.h"
#include "itkNrrdImageIOFactory.h"
#include "itkObjectFactoryBase.h"
#include "itkPNGImageIOFactory.h"
#include "itkStimulateImageIOFactory.h"
#include "itkTIFFImageIOFactory.h"
#include "itkVTKImageIOFactory.h"

namespace norvid {
namespace {

template <typename Factory>
void registerOne() {
  itk::ObjectFactoryBase::RegisterFactory(Factory::New());
}

// Registration before main; the object of this file is linked into every program directly.
struct RegisterAtStartup {
  RegisterAtStartup() { registerImageIOFactories(); }
};
const RegisterAtStartup registerAtStartup;

}  // namespace

void registerImageIOFactories() {
  static std::once_flag once;
  std::call_once(once, [] {
    // MGH would sit between LSM and MINC.
    registerOne<itk::BMPImageIOFactory>();
    registerOne<itk::BioRadImageIOFactory>();
    registerOne<itk::Bruker2dseqImageIOFactory>();
    registerOne<itk::GDCMImageIOFactory>();
    registerOne<itk::GE4ImageIOFactory>();
    registerOne<itk::GE5ImageIOFactory>();
    registerOne<itk::GiplImageIOFactory>();
    registerOne<itk::HDF5ImageIOFactory>();
    registerOne<itk::JPEGImageIOFactory>();
    registerOne<itk::LSMImageIOFactory>();
    registerOne<itk::MINCImageIOFactory>();
    registerOne<itk::MRCImageIOFactory>();
    registerOne<itk::MetaImageIOFactory>();
    registerOne<itk::NiftiImageIOFactory>();
    registerOne<itk::NrrdImageIOFactory>();
    registerOne<itk::PNGImageIOFactory>();
    registerOne<itk::StimulateImageIOFactory>();
    registerOne<itk::TIFFImageIOFactory>();
    registerOne<itk::VTKImageIOFactory>();
  });
}

}  // namespace norvid
