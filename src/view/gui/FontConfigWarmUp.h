#pragma once
// Loads the system's font configuration (fontconfig's configuration files and its caches of the font
// folders) on a thread of its own while the GUI starts. Qt's font database asks fontconfig for it when the
// first widget measures a text; fontconfig keeps one configuration for the process, so the main thread then
// finds it loaded instead of parsing it while the window is being built. The fonts chosen are the same.
#include <thread>

class FontConfigWarmUp {
 public:
  // Before the QApplication: the X connection and the OpenGL driver it loads give the thread its time.
  FontConfigWarmUp();
  // Waits for the thread.
  ~FontConfigWarmUp();
  FontConfigWarmUp(const FontConfigWarmUp&) = delete;
  FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

 private:
  std::thread m_thread;
};
