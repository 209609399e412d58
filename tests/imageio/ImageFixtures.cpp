/*
 * Writes a 3-D image as a DICOM series, one file per slice, for the reading tests to load. Both
 * public overloads pass their pixel type to one template, which first builds a tag dictionary and
 * a file name for each slice and then hands them all to ITK's series writer in a single call.
 * Names and dictionaries are matched by position, so the two lists must grow together.
 */
#include "ImageFixtures.h"

#include <sstream>
#include <vector>

#include <itkGDCMImageIO.h>
#include <itkImageSeriesWriter.h>
#include <itkMetaDataObject.h>

#include "TestSupport.h"

namespace fixtures {
namespace {

template <class TPixel>
void writeSeries(const typename itk::Image<TPixel, 3>::Pointer& image, const std::string& folder) {
  using Image3D = itk::Image<TPixel, 3>;
  using Image2D = itk::Image<TPixel, 2>;
  testsupport::makeDirs(folder);

  auto io = itk::GDCMImageIO::New();
  // Without this, GDCM would generate new UIDs in place of those set below, and the slices would
  // lose their chosen series.
  io->KeepOriginalUIDOn();
  const auto size = image->GetLargestPossibleRegion().GetSize();
  const auto spacing = image->GetSpacing();
  const auto origin = image->GetOrigin();

  const std::string series = "1.2.826.0.1.3680043.2.1125.1.777." + std::to_string(size[2]);
  std::vector<itk::MetaDataDictionary*> dictionaries;
  // The writer takes raw pointers, so this vector must keep the dictionaries alive until Write()
  // returns. Holding them by unique_ptr keeps their addresses fixed as it grows.
  std::vector<std::unique_ptr<itk::MetaDataDictionary>> owned;
  std::vector<std::string> names;
  for (unsigned int z = 0; z < size[2]; ++z) {
    owned.push_back(std::make_unique<itk::MetaDataDictionary>());
    itk::MetaDataDictionary& d = *owned.back();
    std::ostringstream position;
    // With origin 40 and spacing 2, three slices lie at 40, 42 and 44.
    position << origin[0] << "\\" << origin[1] << "\\" << origin[2] + z * spacing[2];
    itk::EncapsulateMetaData<std::string>(d, "0008|0060", "MR");
    itk::EncapsulateMetaData<std::string>(d, "0008|0016", "1.2.840.10008.5.1.4.1.1.4");
    // Instance UIDs must differ between slices, while the study and series UIDs below are shared
    // so that the files group as one series.
    itk::EncapsulateMetaData<std::string>(d, "0008|0018", series + "." + std::to_string(z + 1));
    itk::EncapsulateMetaData<std::string>(d, "0020|000d", "1.2.826.0.1.3680043.2.1125.1.776");
    itk::EncapsulateMetaData<std::string>(d, "0020|000e", series);
    itk::EncapsulateMetaData<std::string>(d, "0020|0013", std::to_string(z + 1));
    itk::EncapsulateMetaData<std::string>(d, "0020|0032", position.str());
    itk::EncapsulateMetaData<std::string>(d, "0020|0037", "1\\0\\0\\0\\1\\0");
    itk::EncapsulateMetaData<std::string>(d, "0018|0050", std::to_string(spacing[2]));
    dictionaries.push_back(&d);
    names.push_back(folder + "/slice-" + std::to_string(z) + ".dcm");
  }

  auto writer = itk::ImageSeriesWriter<Image3D, Image2D>::New();
  writer->SetInput(image);
  writer->SetImageIO(io);
  writer->SetFileNames(names);
  writer->SetMetaDataDictionaryArray(&dictionaries);
  writer->Write();
}

}  // namespace

void writeDicomSeries(const itk::Image<short, 3>::Pointer& image, const std::string& folder) {
  writeSeries<short>(image, folder);
}

void writeDicomSeries(const itk::Image<unsigned char, 3>::Pointer& image, const std::string& folder) {
  writeSeries<unsigned char>(image, folder);
}

}  // namespace fixtures
