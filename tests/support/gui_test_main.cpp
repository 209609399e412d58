// Main of every GUI test program: the QApplication exists for the whole run, under the display
// that the test command provides (xvfb-run). The machine-wide settings file is redirected into HOME.
#include <gtest/gtest.h>
#ifdef __SANITIZE_ADDRESS__
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>
#endif
#include <unistd.h>

#include <QApplication>
#include <QSettings>
#include <QSurfaceFormat>
#include <QVTKOpenGLNativeWidget.h>
#include <cstdlib>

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
#ifdef __SANITIZE_ADDRESS__
  // Mesa unloads its software driver whenever the last GL screen goes; pinned, its allocations keep a
  // library name that the leak suppressions can match.
  dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
  QApplication app(argc, argv);
  const int result = RUN_ALL_TESTS();
#ifdef __SANITIZE_ADDRESS__
  // Leaks are checked while the OpenGL driver modules are still loaded, so their own allocations can be
  // suppressed by library name; after the display closes they are unloaded and unattributable.
  __lsan_do_leak_check();
#endif
  return result;
}
