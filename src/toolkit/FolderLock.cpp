#include "FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "StringUtils.h"
#include "SystemUtils.h"

namespace norvid {

namespace {

const char* const kLockFileName = ".quillon.lock";
const char* const kHeldLocksVariable = "NORVID_FOLDER_LOCKS";

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A descriptor named by the parent that is open on the very lock file and whose lock this process can
// take without blocking: it then shares the parent's lock. -1 when there is none.
int inheritedDescriptor(const struct stat& lockFile, int own) {
  for (const std::string& word : stringSplit(getEnvironmentVariableValue(kHeldLocksVariable), ",")) {
    char* end = nullptr;
    const long fd = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || fd < 0 || fd > 1 << 20 || fd == own)
      continue;
    struct stat info {};
    if (::fstat(static_cast<int>(fd), &info) == 0 && sameFile(info, lockFile) &&
        ::flock(static_cast<int>(fd), LOCK_EX | LOCK_NB) == 0)
      return static_cast<int>(fd);
  }
  return -1;
}

void announceToChildren(int fd) {
  std::string held = getEnvironmentVariableValue(kHeldLocksVariable);
  held += (held.empty() ? "" : ",") + std::to_string(fd);
  setEnvironmentVariable(kHeldLocksVariable, held);
}

}  // namespace

FolderLock::~FolderLock() {
  if (m_fd >= 0 && !m_inherited)
    ::close(m_fd);
}

bool FolderLock::lock(const std::string& folder, std::string& problem) {
  const std::string path = folder + "/" + kLockFileName;
  // Not close-on-exec: the children this run starts keep the lock alive and can find it.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
  if (fd < 0) {
    problem = "cannot lock the folder '" + folder + "': cannot open '" + path + "': " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    const int parents = inheritedDescriptor(info, fd);
    if (parents >= 0) {
      ::close(fd);
      m_fd = parents;
      m_inherited = true;
      return true;
    }
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    problem = error == EWOULDBLOCK ? folderInUseMessage(folder)
                                   : "cannot lock the folder '" + folder + "': " + std::string(std::strerror(error));
    return false;
  }
  m_fd = fd;
  announceToChildren(fd);
  return true;
}

std::string folderInUseMessage(const std::string& folder) {
  return "The folder '" + folder + "' is in use by another run; wait for it to end or choose another folder.";
}

}  // namespace norvid
