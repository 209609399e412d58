/*
 * Gives the drawing tests a real main window with an image they write themselves, and reads and
 * edits its label mask directly. The constructor prepares the folders and captures message boxes;
 * load() then writes a NIfTI file and opens it. Reading the mask or placing points needs a loaded
 * image, and strokes also need showActive() first, since points are computed through the views'
 * cameras.
 */
#include "DrawingFixtures.h"

#include <filesystem>

#include <QApplication>
#include <QTest>
#include <cmath>

#include <gtest/gtest.h>

#include <vtkImageData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include "DialogHelpers.h"
#include "FloatVolume.h"
#include "ImageTypes.h"
#include "ImageWriting.h"
#include "Slicer.h"
#include "SlicerManager.h"
#include "StartupGlobals.h"
#include "ViewPoints.h"
#include "ViewWaits.h"

namespace drawingtest {

namespace {
// Runs before the window: main creates the per-user folders before it builds the window.
bool makeUserFolders() {
  std::filesystem::create_directories(norvid::userVersionFolder);
  return true;
}
}  // namespace

std::string writeNifti(const std::string& fileName, const std::array<unsigned, 3>& size,
                       const std::array<double, 3>& spacing, const std::array<double, 3>& origin) {
  // Identity direction matrix and a ramp: voxel (2, 3, 4) holds 9.
  const auto image = guitest::makeFloatVolume(size, spacing, origin, {1, 0, 0, 0, 1, 0, 0, 0, 1},
                                              [](long x, long y, long z) { return static_cast<float>(x + y + z); });
  WriteImage<ImageTypeFloat3D>(image, fileName);
  return fileName;
}

// The comma expression runs makeUserFolders() first and still passes "drawing" on. It works
// because dir is declared before window, so it is initialized first; reordering the members would
// break this.
MaskWindow::MaskWindow() : dir((makeUserFolders(), "drawing")) {
  norvid::setMessageBoxResponder([this](QMessageBox& box) { boxes << box.text(); });
  window.resize(1200, 900);
}

MaskWindow::~MaskWindow() {
  // Runs before the members are destroyed, so the responder can't append to a dead boxes list.
  norvid::setMessageBoxResponder({});
}

void MaskWindow::load(const std::string& name, const std::array<unsigned, 3>& size,
                      const std::array<double, 3>& spacing, const std::array<double, 3>& origin) {
  window.LoadSlicerImages(writeNifti(dir / name, size, spacing, origin), false);
}

float MaskWindow::at(int x, int y, int z) {
  return mask()->GetScalarComponentAsFloat(x, y, z, 0);
}

void MaskWindow::put(int x, int y, int z, float value) {
  mask()->SetScalarComponentFromFloat(x, y, z, 0, value);
  // Raises the modification time, which tells the VTK pipeline that the voxel values changed.
  mask()->Modified();
}

// Copies the voxels, so a result taken before a stroke can be compared afterwards. The cast relies
// on one float per voxel. x runs fastest: in a 24x24x9 mask, voxel (8, 8, 4) is at 8 + 24 * (8 +
// 24 * 4) = 2504.
std::vector<float> MaskWindow::values() {
  auto* p = static_cast<float*>(mask()->GetScalarPointer());
  return std::vector<float>(p, p + mask()->GetNumberOfPoints());
}

std::set<Voxel> MaskWindow::labelled() {
  std::set<Voxel> out;
  int d[3];
  mask()->GetDimensions(d);
  for (int z = 0; z < d[2]; ++z)
    for (int y = 0; y < d[1]; ++y)
      for (int x = 0; x < d[0]; ++x)
        if (at(x, y, z) != 0)
          out.insert({x, y, z});
  return out;
}

void MaskWindow::showActive() {
  window.show();
  window.activateWindow();
  // Test programs share one X display without a window manager: another program's window may hold the
  // activation, and the views' commands serve only the active window.
  if (!QTest::qWaitForWindowActive(&window))
    QApplication::setActiveWindow(&window);
  // Strokes are placed through the views' cameras: the views first take their sizes and first frames.
  EXPECT_TRUE(guitest::waitForViewsSized({window.m_axialView, window.m_coronalView, window.m_sagittalView}));
  window.UpdateRenderWindows();
  QApplication::processEvents();
}

void MaskWindow::keepActive() {
  if (QApplication::activeWindow() != &window)
    QApplication::setActiveWindow(&window);
}

QWidget* MaskWindow::viewWidget(int view) {
  return view == 0 ? window.m_axialView : view == 1 ? window.m_coronalView : window.m_sagittalView;
}

QPoint MaskWindow::widgetPointOfVoxel(int view, int x, int y, int z) {
  return guitest::widgetPointOfVoxel(window.m_slicerManagers[0]->GetSlicer(view), x, y, z);
}

}  // namespace drawingtest
