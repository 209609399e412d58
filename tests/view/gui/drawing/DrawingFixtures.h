#pragma once
// A main window with small images written by the test, and direct access to its label mask.
#include <QMessageBox>
#include <QPoint>
#include <QStringList>
#include <array>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "TestSupport.h"
#include "fMainWindow.h"

namespace drawingtest {

using Voxel = std::tuple<int, int, int>;

// A float NIfTI file of the given geometry with a ramp of values.
std::string writeNifti(const std::string& fileName, const std::array<unsigned, 3>& size,
                       const std::array<double, 3>& spacing = {1, 1, 1},
                       const std::array<double, 3>& origin = {0, 0, 0});

struct MaskWindow {
  MaskWindow();
  ~MaskWindow();

  // Writes and loads an image as the File menu would (any box it shows is recorded, not run).
  void load(const std::string& name, const std::array<unsigned, 3>& size,
            const std::array<double, 3>& spacing = {1, 1, 1}, const std::array<double, 3>& origin = {0, 0, 0});
  vtkImageData* mask() { return window.m_mask; }
  float at(int x, int y, int z);
  void put(int x, int y, int z, float value);
  std::vector<float> values();
  std::set<Voxel> labelled();

  // Shows the window and makes it the active window (the view commands find it so), then lets the views
  // take their sizes and first frames.
  void showActive();
  // Makes the window the active one again if another test program's window took the activation.
  void keepActive();
  // The widget position of a voxel's centre in view `view` of the first image (0 axial, 1 coronal, 2 sagittal).
  QPoint widgetPointOfVoxel(int view, int x, int y, int z);
  QWidget* viewWidget(int view);

  testsupport::TempDir dir{"drawing"};
  QStringList boxes;
  fMainWindow window;
};

}  // namespace drawingtest
