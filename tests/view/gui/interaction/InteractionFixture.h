#pragma once
// A shown, active main window with small images loaded, and input sent to its native view widgets the
// way the windowing system delivers it (press, move, release, double click, wheel, keys).
#include <QPoint>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "fMainWindow.h"

class ViewWidget;
class SlicerManager;
class Slicer;

namespace interaction {

// Image size, spacing and voxel values; by default every voxel holds x + 2y + 3z, so the intensity range is
// known.
struct Volume {
  std::vector<unsigned> size{21, 17, 13};
  std::vector<double> spacing{1, 1, 1};
  std::function<float(long x, long y, long z)> value;
};

class WindowTest : public ::testing::Test {
 protected:
  WindowTest();
  ~WindowTest() override;

  fMainWindow& window() { return *m_window; }
  // Writes one NIfTI file per name and loads them all; the last one is shown.
  void load(const std::vector<std::string>& names, const Volume& volume = Volume());
  // The same with one volume per name.
  void load(const std::vector<std::string>& names, const std::vector<Volume>& volumes);
  SlicerManager* image(int i) { return window().m_slicerManagers.at(static_cast<size_t>(i)); }
  // The view widget of view index 0 (axial), 1 (coronal) or 2 (sagittal).
  ViewWidget* widget(int view);
  // The widget position (Qt coordinates) at which `view` of `manager` shows the world point `world`.
  QPoint widgetPointOf(SlicerManager* manager, int view, const double world[3]);
  // World centre of voxel `index` in the input of `view` of `manager`.
  std::vector<double> voxelCentre(SlicerManager* manager, int view, const int index[3]);

  void press(int view, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void move(int view, QPoint to, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void release(int view, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void click(int view, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void doubleClick(int view, QPoint at);
  // One wheel notch (120 eighths of a degree) forward (+1) or backward (-1) over the widget's centre.
  void wheel(int view, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void key(int view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  // Makes the window the active one again when it lost that (every input helper does it first).
  void keepActive();

  // Message boxes shown during the test (none is expected).
  QStringList m_boxes;

 private:
  testsupport::TempDir m_dir{"interaction"};
  std::unique_ptr<fMainWindow> m_window;
};

}  // namespace interaction
