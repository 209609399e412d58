#pragma once
// Loading the views' annotation font, at every size their fit tries, on a thread of its own while the window
// is built and the images are read.
#include <string>
#include <thread>
#include <vector>

class AnnotationFontWarmUp {
 public:
  // Starts measuring `texts` (besides the orientation names) at every size a corner annotation tries when it
  // fits its texts to a view, for a window of `dpi` dots per inch. Nothing else may measure or draw VTK text
  // until wait() returned.
  AnnotationFontWarmUp(const std::vector<std::string>& texts, int dpi);
  // Waits for the thread.
  ~AnnotationFontWarmUp();
  AnnotationFontWarmUp(const AnnotationFontWarmUp&) = delete;
  AnnotationFontWarmUp& operator=(const AnnotationFontWarmUp&) = delete;

  // Before the first view renders: the first view's fit then finds every face and glyph it measures loaded.
  void wait();

 private:
  std::thread m_thread;
};
