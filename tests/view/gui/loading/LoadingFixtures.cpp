/*
 * Writes small images with known voxels to disk, and opens and inspects the main window that loads
 * them. Voxels take their value from codeOf, so a test can work out what a voxel must hold from
 * its index in the file. The 3-D NIfTI and DICOM writers share makeImage, while the 4-D writer
 * fills its own image because time enters the value. An ITK exception from a failed write passes
 * through to the test.
 */
#include "LoadingFixtures.h"

#include <QApplication>
#include <QImage>
#include "ViewWidget.h"
#include <QtTest/QTest>
#include <filesystem>
#include <sstream>
#include <vector>

#include <itkGDCMImageIO.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionIteratorWithIndex.h>
#include <itkImageSeriesWriter.h>
#include <itkMetaDataObject.h>

#include "DialogHelpers.h"
#include "ImageWriting.h"
#include "SlicerManager.h"
#include "StartupGlobals.h"

namespace loading {

ImageTypeFloat3D::Pointer makeImage(const Geometry& g) {
  return guitest::makeFloatVolume(g.size, g.spacing, g.origin, g.direction,
                                  [](long x, long y, long z) { return codeOf(x, y, z); });
}

std::string writeNifti(const std::string& fileName, const Geometry& geometry) {
  WriteImage<ImageTypeFloat3D>(makeImage(geometry), fileName);
  return fileName;
}

std::string writeSeriesNifti(const std::string& fileName, const Geometry& g, unsigned timePoints) {
  auto image = ImageTypeFloat4D::New();
  ImageTypeFloat4D::RegionType region;
  ImageTypeFloat4D::SizeType size;
  ImageTypeFloat4D::SpacingType spacing;
  ImageTypeFloat4D::PointType origin;
  ImageTypeFloat4D::DirectionType direction;
  // The loop below fills only the 3 x 3 spatial part; identity supplies the row and column of the
  // time axis, without which the matrix would be singular.
  direction.SetIdentity();
  for (unsigned a = 0; a < 3; ++a) {
    size[a] = g.size[a];
    spacing[a] = g.spacing[a];
    origin[a] = g.origin[a];
    for (unsigned b = 0; b < 3; ++b)
      direction[a][b] = g.direction[3 * a + b];
  }
  size[3] = timePoints;
  spacing[3] = 1;
  origin[3] = 0;
  region.SetSize(size);
  image->SetRegions(region);
  image->SetSpacing(spacing);
  image->SetOrigin(origin);
  image->SetDirection(direction);
  image->Allocate();
  itk::ImageRegionIteratorWithIndex<ImageTypeFloat4D> it(image, region);
  for (; !it.IsAtEnd(); ++it) {
    const auto i = it.GetIndex();
    it.Set(codeOf(i[0], i[1], i[2], i[3]));
  }
  auto writer = itk::ImageFileWriter<ImageTypeFloat4D>::New();
  writer->SetInput(image);
  writer->SetFileName(fileName);
  writer->Update();
  return fileName;
}

// A short ends at 32767: a 6 x 7 x 4 grid reaches 5 + 600 + 30000 = 30605, but a fifth slice would
// start at 40000. At least one slice is needed, since the first name is returned.
std::string writeDicomSeries(const std::string& folder, const Geometry& g) {
  using Image3D = itk::Image<short, 3>;
  using Image2D = itk::Image<short, 2>;
  std::filesystem::create_directories(folder);
  ImageTypeFloat3D::Pointer source = makeImage(g);
  auto image = Image3D::New();
  image->SetRegions(source->GetLargestPossibleRegion());
  image->SetSpacing(source->GetSpacing());
  image->SetOrigin(source->GetOrigin());
  image->SetDirection(source->GetDirection());
  image->Allocate();
  itk::ImageRegionIteratorWithIndex<Image3D> it(image, image->GetLargestPossibleRegion());
  for (; !it.IsAtEnd(); ++it)
    it.Set(static_cast<short>(source->GetPixel(it.GetIndex())));

  // Image Orientation (Patient): the row and column axes; positions step along their cross product.
  const double* d = g.direction.data();
  // The image axes are the columns of the row-major matrix, so their elements lie three apart.
  const double row[3] = {d[0], d[3], d[6]};
  const double column[3] = {d[1], d[4], d[7]};
  const double normal[3] = {d[2], d[5], d[8]};
  std::ostringstream orientation;
  orientation << row[0] << "\\" << row[1] << "\\" << row[2] << "\\" << column[0] << "\\" << column[1] << "\\"
              << column[2];

  auto io = itk::GDCMImageIO::New();
  // Without this, GDCMImageIO generates its own UIDs instead of writing those set below.
  io->KeepOriginalUIDOn();
  const std::string series = "1.2.826.0.1.3680043.2.1125.1.888." + std::to_string(g.size[2]);
  // The writer gets raw pointers, so the dictionaries must live until Write returns; holding each
  // by unique_ptr also keeps its address when the vector grows.
  std::vector<std::unique_ptr<itk::MetaDataDictionary>> owned;
  std::vector<itk::MetaDataDictionary*> dictionaries;
  std::vector<std::string> names;
  for (unsigned z = 0; z < g.size[2]; ++z) {
    owned.push_back(std::make_unique<itk::MetaDataDictionary>());
    itk::MetaDataDictionary& dict = *owned.back();
    std::ostringstream position;
    position << g.origin[0] + z * g.spacing[2] * normal[0] << "\\" << g.origin[1] + z * g.spacing[2] * normal[1] << "\\"
             << g.origin[2] + z * g.spacing[2] * normal[2];
    std::ostringstream pixelSpacing;
    // DICOM puts the distance between rows (y) before the distance between columns (x).
    pixelSpacing << g.spacing[1] << "\\" << g.spacing[0];
    itk::EncapsulateMetaData<std::string>(dict, "0008|0060", "MR");
    itk::EncapsulateMetaData<std::string>(dict, "0008|0016", "1.2.840.10008.5.1.4.1.1.4");
    itk::EncapsulateMetaData<std::string>(dict, "0008|0018", series + "." + std::to_string(z + 1));
    itk::EncapsulateMetaData<std::string>(dict, "0020|000d", "1.2.826.0.1.3680043.2.1125.1.887");
    itk::EncapsulateMetaData<std::string>(dict, "0020|000e", series);
    itk::EncapsulateMetaData<std::string>(dict, "0020|0013", std::to_string(z + 1));
    itk::EncapsulateMetaData<std::string>(dict, "0020|0032", position.str());
    itk::EncapsulateMetaData<std::string>(dict, "0020|0037", orientation.str());
    itk::EncapsulateMetaData<std::string>(dict, "0028|0030", pixelSpacing.str());
    itk::EncapsulateMetaData<std::string>(dict, "0018|0050", std::to_string(g.spacing[2]));
    dictionaries.push_back(&dict);
    names.push_back(folder + "/slice-" + std::to_string(z) + ".dcm");
  }
  auto writer = itk::ImageSeriesWriter<Image3D, Image2D>::New();
  writer->SetInput(image);
  writer->SetImageIO(io);
  writer->SetFileNames(names);
  writer->SetMetaDataDictionaryArray(&dictionaries);
  writer->Write();
  return names.front();
}

// Returns false with `blank` untouched when the window is not exposed in time, so a failure that
// names no view means the window never appeared.
bool everyViewShowsAnImage(fMainWindow& window, std::string* blank) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window))
    return false;
  for (SlicerManager* manager : window.m_slicerManagers)
    manager->Render();
  QApplication::processEvents();
  bool all = true;
  const std::pair<const char*, ViewWidget*> views[] = {
      {"axial", window.m_axialView}, {"coronal", window.m_coronalView}, {"sagittal", window.m_sagittalView}};
  for (const auto& view : views) {
    const QImage frame = view.second->grabFramebuffer();
    int bright = 0;
    // Every second pixel in both directions is sampled, so more than 50 bright samples stand for
    // roughly 200 bright pixels.
    for (int y = 0; y < frame.height(); y += 2)
      for (int x = 0; x < frame.width(); x += 2)
        bright += qGray(frame.pixel(x, y)) > 60;
    if (frame.isNull() || bright <= 50) {
      all = false;
      if (blank)
        *blank += std::string(view.first) + " ";
    }
  }
  return all;
}

WindowFixture::WindowFixture() {
  // The folder has to exist before the window's constructor runs; creating it again for a later
  // test does nothing.
  std::filesystem::create_directories(norvid::userVersionFolder);
  m_window = std::make_unique<fMainWindow>();
  m_window->resize(1200, 900);
}

WindowFixture::~WindowFixture() {
  // The window goes first, so events still queued are handled while the temporary folder exists;
  // m_dir is destroyed after this body.
  m_window.reset();
  QApplication::processEvents();
}

}  // namespace loading
