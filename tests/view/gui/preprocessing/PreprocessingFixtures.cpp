/*
 * Supplies the synthetic NIfTI files, the scripted file choosers and the shown main window that
 * the preprocessing tests share. Voxels come from a function of the grid index, pass through
 * makeImage and are written to the path that the caller then loads. ScriptedChoosers and
 * WindowFixture tie their set-up to their lifetime, so a test declares them before it calls the
 * window.
 */
#include "PreprocessingFixtures.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <filesystem>

#include <itkImageFileWriter.h>

#include "ImageWriting.h"
#include "StartupGlobals.h"

namespace preproc {

float rampValue(long x, long y, long z) {
  // The remainder term makes the ramp slightly uneven: (2, 2, 0) gives 6 + 34 + 0 + 4 = 44.
  return static_cast<float>(3 * x + 17 * y + 101 * z + (x * y) % 5);
}

ImageTypeFloat3D::Pointer makeImage(const Geometry& g, const VoxelValue& value) {
  return guitest::makeFloatVolume(g.size, g.spacing, g.origin, g.direction, value);
}

std::string writeNifti(const std::string& fileName, const Geometry& geometry, const VoxelValue& value) {
  if (!WriteImage<ImageTypeFloat3D>(makeImage(geometry, value), fileName))
    throw std::runtime_error("fixture not written: " + fileName);
  return fileName;
}

std::string writeSeriesNifti(const std::string& fileName, const Geometry& g) {
  using Series = itk::Image<float, 4>;
  auto image = Series::New();
  Series::RegionType region;
  Series::SizeType size;
  // Only the size is taken from the geometry; spacing, origin and direction keep ITK's defaults.
  for (unsigned a = 0; a < 3; ++a)
    size[a] = g.size[a];
  size[3] = 2;
  region.SetSize(size);
  image->SetRegions(region);
  image->Allocate();
  image->FillBuffer(7.0f);
  auto writer = itk::ImageFileWriter<Series>::New();
  writer->SetInput(image);
  writer->SetFileName(fileName);
  writer->Update();
  return fileName;
}

ScriptedChoosers::ScriptedChoosers(QStringList answersInOrder) : answers(std::move(answersInOrder)) {
  norvid::setChooserResponder([this](const norvid::ChooserRequest& request) {
    requests.push_back(request);
    return answers.isEmpty() ? QString() : answers.takeFirst();
  });
}

ScriptedChoosers::~ScriptedChoosers() {
  // The installed responder captures this object, so it must not outlive it.
  norvid::setChooserResponder({});
}

WindowFixture::WindowFixture() {
  // The N3 run logs its failures to the day's log file, which lives in this folder.
  std::filesystem::create_directories(norvid::userVersionFolder);
  m_window = std::make_unique<fMainWindow>();
  m_window->resize(1200, 900);
  m_window->show();
  // Rendering needs the window on the screen; a slow display only makes the first load wait.
  static_cast<void>(QTest::qWaitForWindowExposed(m_window.get()));
}

WindowFixture::~WindowFixture() {
  // The window goes first, while the temporary folder still exists; events left behind by its
  // destruction are then handled.
  m_window.reset();
  QApplication::processEvents();
}

int WindowFixture::rows() const {
  return m_window->m_imagesTable->rowCount();
}

std::string WindowFixture::status() const {
  return m_window->m_statusLabel->text().toStdString();
}

}  // namespace preproc
