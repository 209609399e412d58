// The image-file formats registered before main: which, in what order, and that the order decides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageIORegistration.h"
#include "TestSupport.h"
#include "itkImageFileReader.h"
#include "itkImageFileWriter.h"
#include "itkImageIOFactory.h"
#include "itkImageRegionIteratorWithIndex.h"
#include "itkObjectFactoryBase.h"

namespace {

// Walks ITK's factory list in its own order and keeps the factories that override itkImageIOBase,
// so the result shows registration order and not a sorted copy.
std::vector<std::string> registeredImageIOFactories() {
  std::vector<std::string> names;
  for (itk::ObjectFactoryBase* factory : itk::ObjectFactoryBase::GetRegisteredFactories()) {
    for (const std::string& overridden : factory->GetClassOverrideNames()) {
      if (overridden == "itkImageIOBase") {
        names.push_back(factory->GetNameOfClass());
        // One match is enough: a factory adds its name once however many overrides it lists, so a
        // repeated name means a repeated registration.
        break;
      }
    }
  }
  return names;
}

// The names stand in byte order, capitals before small letters, which is why MRC precedes Meta.
// Vector equality checks length as well as position.
const std::vector<std::string> kExpectedOrder = {
    "BMPImageIOFactory",       "BioRadImageIOFactory", "Bruker2dseqImageIOFactory", "GDCMImageIOFactory",
    "GE4ImageIOFactory",       "GE5ImageIOFactory",    "GiplImageIOFactory",        "HDF5ImageIOFactory",
    "JPEGImageIOFactory",      "LSMImageIOFactory",    "MINCImageIOFactory",        "MRCImageIOFactory",
    "MetaImageIOFactory",      "NiftiImageIOFactory",  "NrrdImageIOFactory",        "PNGImageIOFactory",
    "StimulateImageIOFactory", "TIFFImageIOFactory",   "VTKImageIOFactory"};

TEST(ImageIORegistration, RegistersTheFormatsInFixedOrderBeforeMain) {
  EXPECT_EQ(registeredImageIOFactories(), kExpectedOrder);
}

// A file of every format ITK writes is written and read back through the registered formats: each goes to its
// own reader and keeps its voxels. (ITK's BMP, LSM and Stimulate writers give an 8-bit slice that ITK's own
// readers of those formats refuse, so they are not among the cases.)
TEST(ImageIORegistration, EveryWritableFormatIsReadBackByItsOwnReader) {
  using Slice = itk::Image<unsigned char, 2>;
  auto image = Slice::New();
  image->SetRegions(Slice::SizeType{{8, 6}});
  image->Allocate();
  for (itk::ImageRegionIteratorWithIndex<Slice> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it) {
    it.Set(static_cast<unsigned char>(it.GetIndex()[0] + 10 * it.GetIndex()[1]));
  }
  const struct {
    const char* file;
    const char* io;
    bool lossless;
  } cases[] = {{"a.dcm", "GDCMImageIO", true},  {"a.gipl", "GiplImageIO", true},    {"a.hdf5", "HDF5ImageIO", true},
               {"a.jpg", "JPEGImageIO", false}, {"a.mnc", "MINCImageIO", true},     {"a.mrc", "MRCImageIO", true},
               {"a.mha", "MetaImageIO", true},  {"a.nii.gz", "NiftiImageIO", true}, {"a.nii", "NiftiImageIO", true},
               {"a.nrrd", "NrrdImageIO", true}, {"a.png", "PNGImageIO", true},      {"a.tif", "TIFFImageIO", true},
               {"a.vtk", "VTKImageIO", true}};
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = dir / c.file;
    auto writer = itk::ImageFileWriter<Slice>::New();
    writer->SetInput(image);
    writer->SetFileName(file);
    ASSERT_NO_THROW(writer->Update());
    auto reader = itk::ImageFileReader<Slice>::New();
    reader->SetFileName(file);
    ASSERT_NO_THROW(reader->Update());
    EXPECT_STREQ(reader->GetImageIO()->GetNameOfClass(), c.io);
    const Slice* read = reader->GetOutput();
    ASSERT_EQ(read->GetLargestPossibleRegion().GetSize(), image->GetLargestPossibleRegion().GetSize());
    if (c.lossless) {
      EXPECT_EQ(read->GetPixel({{7, 5}}), 57);
      EXPECT_EQ(read->GetPixel({{3, 2}}), 23);
    }
  }
}

TEST(ImageIORegistration, RegisteringAgainAddsNothing) {
  // A second registration would lengthen the list and break the equality.
  norvid::registerImageIOFactories();
  EXPECT_EQ(registeredImageIOFactories(), kExpectedOrder);
}

TEST(ImageIORegistration, WriterIsChosenByName) {
  // Each name goes to the format that claims it; MGH files have no reader or writer in this build.
  const struct {
    const char* file;
    const char* io;
  } cases[] = {{"x.dcm", "GDCMImageIO"}, {"x.nii.gz", "NiftiImageIO"}, {"x.nrrd", "NrrdImageIO"},
               {"x.mha", "MetaImageIO"}, {"x.png", "PNGImageIO"},      {"x.vtk", "VTKImageIO"}};
  for (const auto& c : cases) {
    // WriteMode asks about the name alone, so none of these files has to exist.
    auto io = itk::ImageIOFactory::CreateImageIO(c.file, itk::ImageIOFactory::WriteMode);
    // Stops here on a null pointer, before the next line dereferences it.
    ASSERT_TRUE(io) << c.file;
    EXPECT_STREQ(io->GetNameOfClass(), c.io) << c.file;
  }
  EXPECT_FALSE(itk::ImageIOFactory::CreateImageIO("x.mgz", itk::ImageIOFactory::WriteMode));
}

}  // namespace
