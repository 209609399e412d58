#pragma once
// An advisory lock on the folder a batch program writes, so that a second run on the same folder is
// refused instead of mixing its files with the first one's. The kernel releases it when the holder dies,
// so a killed run never leaves a stale lock behind.
//
// The lock is an flock on the file ".quillon.lock" in the folder (created on first use and left there).
// Its descriptor is inherited by the children the holder starts, and its number is named in the
// environment variable NORVID_FOLDER_LOCKS: a child that locks the same folder finds the description its
// parent holds and works under it, instead of being refused by its own parent.
#include <string>

namespace norvid {

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Locks the existing folder `folder`. False when another run holds it (`problem` is then
  // folderInUseMessage(folder)) or when the lock file cannot be made (`problem` names it with the system's
  // reason). Either way the program stops without touching the folder.
  bool lock(const std::string& folder, std::string& problem);
  bool held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
  bool m_inherited = false;  // a parent's description, which this process must not close early
};

// "The folder '<folder>' is in use by another run; ...": what a second run on a folder is told.
std::string folderInUseMessage(const std::string& folder);

}  // namespace norvid
