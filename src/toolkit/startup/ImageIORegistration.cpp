#include "ImageIORegistration.h"

#include <list>
#include <mutex>
#include <string>

#include "ImageFormats.h"
#include "itkCreateObjectFunction.h"
#include "itkObjectFactoryBase.h"
#include "itkVersion.h"

namespace norvid {
namespace {

// The formats in registration order, named as in ITK's classes: "<name>ImageIOFactory" makes
// "itk<name>ImageIO". MGH would sit between LSM and MINC.
const char* const kFormats[] = {"BMP",  "BioRad", "Bruker2dseq", "GDCM", "GE4", "GE5",  "Gipl",
                                "HDF5", "JPEG",   "LSM",         "MINC", "MRC", "Meta", "Nifti",
                                "Nrrd", "PNG",    "Stimulate",   "TIFF", "VTK"};

// Makes one format's IO through the module.
class ModuleImageIOCreator : public itk::CreateObjectFunctionBase {
 public:
  using Pointer = itk::SmartPointer<ModuleImageIOCreator>;
  static Pointer New(const char* format) {
    Pointer creator = new ModuleImageIOCreator(format);
    creator->UnRegister();
    return creator;
  }
  itk::LightObject::Pointer CreateObject() override { return newImageIOObject(m_format); }

 private:
  explicit ModuleImageIOCreator(const char* format) : m_format(format) {}
  const char* m_format;
};

// Stands in for ITK's factory of one format under that factory's name, so that the registered list reads as
// ITK's own; the format's library is loaded only when an IO is first asked for.
class DeferredImageIOFactory : public itk::ObjectFactoryBase {
 public:
  using Pointer = itk::SmartPointer<DeferredImageIOFactory>;
  static Pointer New(const char* format) {
    Pointer factory = new DeferredImageIOFactory(format);
    factory->UnRegister();
    return factory;
  }
  const char* GetITKSourceVersion() const override { return ITK_SOURCE_VERSION; }
  const char* GetDescription() const override { return m_description.c_str(); }
  const char* GetNameOfClass() const override { return m_name.c_str(); }

 protected:
  // Without the module there is no IO: ITK expects no null among the objects a factory makes.
  std::list<itk::LightObject::Pointer> CreateAllObject(const char* className) override {
    std::list<itk::LightObject::Pointer> made = ObjectFactoryBase::CreateAllObject(className);
    made.remove(nullptr);
    return made;
  }

 private:
  explicit DeferredImageIOFactory(const char* format)
      : m_name(std::string(format) + "ImageIOFactory"),
        m_description(std::string(format) + " ImageIO Factory, allows the loading of " + format + " images") {
    RegisterOverride("itkImageIOBase", ("itk" + std::string(format) + "ImageIO").c_str(),
                     (std::string(format) + " Image IO").c_str(), true, ModuleImageIOCreator::New(format));
  }
  std::string m_name;
  std::string m_description;
};

// Registration before main; the object of this file is linked into every program directly.
struct RegisterAtStartup {
  // Running during static initialisation works because the function depends on no other global
  // object of this file.
  RegisterAtStartup() { registerImageIOFactories(); }
};
// Exists only for its constructor. No other code refers to it, so a linker taking this object from
// a static archive could leave it out, and registration with it.
const RegisterAtStartup registerAtStartup;

}  // namespace

void registerImageIOFactories() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const char* format : kFormats)
      itk::ObjectFactoryBase::RegisterFactory(DeferredImageIOFactory::New(format));
  });
}

}  // namespace norvid
