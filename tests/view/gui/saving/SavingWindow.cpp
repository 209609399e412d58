/*
 * Runs a real fMainWindow without a user: message boxes are logged in boxTexts and boxTitles, file
 * choosers are counted and answered with chooserAnswer. The other methods open files through the
 * window and read its mask, first image and status, or overwrite the mask, straight from its
 * members.
 */
#include "SavingWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <cstring>
#include <filesystem>

#include <vtkImageData.h>

#include "DialogHelpers.h"
#include "SlicerManager.h"
#include "StartupGlobals.h"

namespace saving {

SavingWindow::SavingWindow() {
  std::filesystem::create_directories(norvid::userVersionFolder);
  // Responders go in before the window is built, so a box raised during its construction is caught
  // too.
  norvid::setMessageBoxResponder([this](QMessageBox& box) {
    boxTexts << box.text();
    boxTitles << box.windowTitle();
  });
  norvid::setChooserResponder([this](const norvid::ChooserRequest&) {
    ++chooserCalls;
    return chooserAnswer;
  });
  m_window = std::make_unique<fMainWindow>();
  m_window->resize(1200, 900);
}

SavingWindow::~SavingWindow() {
  // The window goes first and pending events run while the responders, which capture `this`, are
  // still in place.
  m_window.reset();
  QApplication::processEvents();
  norvid::setChooserResponder({});
  norvid::setMessageBoxResponder({});
}

void SavingWindow::load(const std::vector<std::string>& files) {
  QStringList list;
  for (const auto& file : files)
    list << QString::fromStdString(file);
  m_window->openImages(list);
}

std::vector<float> SavingWindow::maskVoxels() {
  vtkImageData* mask = m_window->m_mask;
  const auto count = static_cast<size_t>(mask->GetNumberOfPoints());
  std::vector<float> voxels(count);
  // A raw byte copy, so the mask must hold one float per point.
  if (count > 0)
    std::memcpy(voxels.data(), mask->GetScalarPointer(), count * sizeof(float));
  return voxels;
}

void SavingWindow::setMaskVoxels(const std::vector<float>& voxels) {
  vtkImageData* mask = m_window->m_mask;
  ASSERT_EQ(voxels.size(), static_cast<size_t>(mask->GetNumberOfPoints()));
  std::memcpy(mask->GetScalarPointer(), voxels.data(), voxels.size() * sizeof(float));
  // memcpy bypasses VTK, which learns of the new voxels only through the modified time.
  mask->Modified();
}

ImageTypeFloat3D::Pointer SavingWindow::displayImage() {
  return m_window->m_slicerManagers.empty() ? nullptr : m_window->m_slicerManagers[0]->GetITKImage();
}

std::string SavingWindow::status() {
  return m_window->m_statusLabel->text().toStdString();
}

}  // namespace saving
