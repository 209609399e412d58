#pragma once
// The real main window for the saving tests, with its message boxes and choosers answered by the test.
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "ImageTypes.h"
#include "TestSupport.h"
#include "fMainWindow.h"

namespace saving {

class SavingWindow {
 public:
  SavingWindow();
  ~SavingWindow();
  fMainWindow& window() { return *m_window; }
  testsupport::TempDir& dir() { return m_dir; }
  std::string path(const std::string& name) { return m_dir / name; }

  // Loads files as the File menu does.
  void load(const std::vector<std::string>& files);
  // The label mask's voxels (x fastest), and writing them.
  std::vector<float> maskVoxels();
  void setMaskVoxels(const std::vector<float>& voxels);
  // The first image as the views hold it.
  ImageTypeFloat3D::Pointer displayImage();
  std::string status();

  // What the toolkit's boxes showed, and the chooser calls with the names they are answered with.
  QStringList boxTexts;
  QStringList boxTitles;
  int chooserCalls = 0;
  QString chooserAnswer;

 private:
  testsupport::TempDir m_dir{"saving"};
  std::unique_ptr<fMainWindow> m_window;
};

}  // namespace saving
