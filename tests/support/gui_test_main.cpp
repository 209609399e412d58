// Main of every GUI test program: the QApplication exists for the whole run, under the display
// that the test command provides (xvfb-run). The machine-wide settings file is redirected into HOME.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QSettings>
#include <QSurfaceFormat>
#include <QVTKOpenGLNativeWidget.h>
#include <cstdlib>

#include "SanitizerSupport.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (CTest's discovery) needs no display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  const char* home = getenv("HOME");
  QString settingsDir = QString::fromLocal8Bit(home ? home : "/tmp") + "/system-settings";
  QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settingsDir);
  QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, settingsDir);
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  norvid::pinSoftwareGlDriver();
  QApplication app(argc, argv);
  const int result = RUN_ALL_TESTS();
  norvid::checkLeaksNow();
  return result;
}
