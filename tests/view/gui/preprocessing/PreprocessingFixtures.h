#pragma once
// Small images written by the tests, recorded message boxes and choosers, and a main window.
#include <QMessageBox>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogHelpers.h"
#include "GuiImageFixtures.h"
#include "ImageTypes.h"
#include "TestSupport.h"
#include "fMainWindow.h"

namespace preproc {

struct Geometry {
  std::array<unsigned, 3> size{12, 10, 8};
  std::array<double, 3> spacing{1, 1, 1};
  std::array<double, 3> origin{0, 0, 0};
  std::array<double, 9> direction{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major
};

using VoxelValue = std::function<float(long x, long y, long z)>;

// A value that differs along every axis, so a flipped or permuted axis shows.
float rampValue(long x, long y, long z);

ImageTypeFloat3D::Pointer makeImage(const Geometry& geometry, const VoxelValue& value = rampValue);
std::string writeNifti(const std::string& fileName, const Geometry& geometry, const VoxelValue& value = rampValue);
// A 4-D float NIfTI file of two volumes.
std::string writeSeriesNifti(const std::string& fileName, const Geometry& geometry);

// Records the toolkit's message boxes instead of showing them.
using RecordedBoxes = guitest::RecordedBoxes;

// Answers the toolkit's choosers in turn with the given paths (an empty path is a cancel; past the end
// every chooser is cancelled) and records what each one asked.
struct ScriptedChoosers {
  std::vector<norvid::ChooserRequest> requests;
  QStringList answers;
  explicit ScriptedChoosers(QStringList answersInOrder = {});
  ~ScriptedChoosers();
};

// The per-user folders main creates before the window, a temporary folder and the window, shown.
class WindowFixture {
 public:
  WindowFixture();
  ~WindowFixture();
  fMainWindow& window() { return *m_window; }
  const testsupport::TempDir& dir() const { return m_dir; }
  int rows() const;
  std::string status() const;

 private:
  testsupport::TempDir m_dir{"preprocessing"};
  std::unique_ptr<fMainWindow> m_window;
};

}  // namespace preproc
