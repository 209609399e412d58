#pragma once
// Small images written by the tests, and a main window with its message boxes recorded.
#include <QMessageBox>
#include <QStringList>
#include <array>
#include <memory>
#include <string>

#include "GuiImageFixtures.h"
#include "ImageTypes.h"
#include "TestSupport.h"
#include "fMainWindow.h"

namespace loading {

// Voxel value that tells every index apart, so a flipped or permuted axis shows.
inline float codeOf(long x, long y, long z, long t = 0) {
  return static_cast<float>(x + 100 * y + 10000 * z + 1000000 * t);
}

struct Geometry {
  std::array<unsigned, 3> size{8, 9, 5};
  std::array<double, 3> spacing{1, 1, 1};
  std::array<double, 3> origin{0, 0, 0};
  std::array<double, 9> direction{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major
};

ImageTypeFloat3D::Pointer makeImage(const Geometry& geometry);
// A float NIfTI file with codeOf values.
std::string writeNifti(const std::string& fileName, const Geometry& geometry = Geometry());
// A 4-D float NIfTI file with `timePoints` volumes of codeOf values.
std::string writeSeriesNifti(const std::string& fileName, const Geometry& geometry, unsigned timePoints);
// One DICOM file per slice (short values codeOf, which must fit) with the geometry's direction; returns the
// path of the first file.
std::string writeDicomSeries(const std::string& folder, const Geometry& geometry);

// Shows the window, renders the selected image and tells whether each of the three views shows it (enough
// bright pixels in its frame); the names of the views that do not are added to `blank`.
bool everyViewShowsAnImage(fMainWindow& window, std::string* blank = nullptr);

// Records the toolkit's message boxes instead of showing them.
using RecordedBoxes = guitest::RecordedBoxes;

// The per-user folders main creates before the window, and the window.
class WindowFixture {
 public:
  WindowFixture();
  ~WindowFixture();
  fMainWindow& window() { return *m_window; }
  testsupport::TempDir& dir() { return m_dir; }

 private:
  testsupport::TempDir m_dir{"images"};
  std::unique_ptr<fMainWindow> m_window;
};

}  // namespace loading

namespace loading {
// The window's form widgets. The form is a private base of the window; a C-style cast may name it.
inline Ui_fMainWindow& form(fMainWindow& window) {
  return *(Ui_fMainWindow*)(&window);
}
}  // namespace loading
