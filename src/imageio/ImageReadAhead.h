#pragma once
// The images named at start-up, probed and read on worker threads of their own from before the GUI exists,
// so that reading them overlaps the start of the GUI. The load later takes each probe by its path instead of
// probing the file again; every other file goes the usual way.
//
// Only single-file NIfTI-1 files (".nii.gz" or ".nii") are read ahead: their probe and read go through this
// program's own reader alone, never through ITK's format registry, the image-format module, GDCM or VTK, so
// they share nothing with what the GUI thread does meanwhile but ITK's globals, which are made here first.

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ImageProbe;

class ImageReadAhead {
 public:
  // Starts a worker for each path (once per path) that names such a file; others get none. Call it after the
  // ITK output window is set and before any other thread uses ITK.
  explicit ImageReadAhead(const std::vector<std::string>& paths);
  // Waits for the workers; what was not taken is dropped.
  ~ImageReadAhead();
  ImageReadAhead(const ImageReadAhead&) = delete;
  ImageReadAhead& operator=(const ImageReadAhead&) = delete;

  // The probe made ahead for `path` (normalised as the load normalises it), its voxels read or being read;
  // null when none was made or it was taken already. Waits until every worker has made its probe.
  std::shared_ptr<ImageProbe> take(const std::string& path);
  // Drops every probe not taken, after its read has ended, so that nothing read ahead stays in memory.
  void release();

 private:
  struct Entry {
    std::string path;
    std::future<std::shared_ptr<ImageProbe>> made;
    std::shared_ptr<ImageProbe> probe;
  };
  void waitForProbes();

  std::vector<Entry> m_entries;
  // One probe at a time: making ITK's NIfTI reader sets the NIfTI library's global options.
  std::mutex m_probing;
};
