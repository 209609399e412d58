#pragma once
// Measures the views' corner-annotation texts, at every size a view's fit tries, on a thread of its own
// while the GUI starts. Each size of VTK's font is a face of its own that FreeType decrypts and parses
// again (its fonts are Type 1): done here, the first view finds them in the font cache instead of loading
// some 70 of them while the user waits for the first frame. The measures and pixels are the same.
#include <string>
#include <thread>
#include <vector>

class AnnotationFontWarmUp {
 public:
  // The texts the views will show besides their names (the images' names); nothing when empty. Call after
  // the font cache's limits are set, before the window is built.
  explicit AnnotationFontWarmUp(const std::vector<std::string>& imageNames);
  // Waits for the thread.
  ~AnnotationFontWarmUp();
  AnnotationFontWarmUp(const AnnotationFontWarmUp&) = delete;
  AnnotationFontWarmUp& operator=(const AnnotationFontWarmUp&) = delete;

  // Before the first view draws: VTK's font tools are not to be used from two threads at once.
  void wait();

 private:
  std::thread m_thread;
};
