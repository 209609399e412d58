#include "ResultFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "FileUtils.h"

namespace norvid {

namespace {

const char* const kPartMarker = ".part-";

std::string systemReason(int error) {
  return std::strerror(error);
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new, exclusively created file beside `path`; -1 with errno set when none can be made.
int createTemporary(const std::string& path, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  const std::string stem = folderOf(path) + "/." + nameOf(path) + kPartMarker + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = stem + std::to_string(counter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

std::string writeProblem(const std::string& path, int error) {
  return "cannot write '" + path + "': " + systemReason(error);
}

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0)
      ::close(fd);
  }
};

// Creates the temporary, lets `fill` write into it (it returns "" or the whole problem), flushes, closes
// and renames it over `path`. Every failure removes the temporary and sets `problem`.
bool writeThroughTemporary(const std::string& path, const std::function<std::string(int)>& fill, std::string& problem) {
  std::string temporary;
  const int fd = createTemporary(path, temporary);
  if (fd < 0) {
    problem = writeProblem(path, errno);
    return false;
  }
  problem = fill(fd);
  if (problem.empty() && ::fsync(fd) != 0)
    problem = writeProblem(path, errno);
  // Some file systems report a failed write only when the file is closed.
  if (::close(fd) != 0 && problem.empty())
    problem = writeProblem(path, errno);
  if (problem.empty() && ::rename(temporary.c_str(), path.c_str()) != 0)
    problem = writeProblem(path, errno);
  if (!problem.empty()) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename reaches the disk with the folder; a folder that cannot be synced still holds the file.
  const Descriptor folder{::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd >= 0)
    ::fsync(folder.fd);
  return true;
}

}  // namespace

bool writeResultFile(const std::string& path, const std::string& content, std::string& problem) {
  return writeThroughTemporary(
      path,
      [&](int fd) { return writeAll(fd, content.data(), content.size()) ? std::string() : writeProblem(path, errno); },
      problem);
}

bool copyResultFile(const std::string& source, const std::string& destination, std::string& problem) {
  const Descriptor in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) {
    problem = "cannot read '" + source + "': " + systemReason(errno);
    return false;
  }
  struct stat sourceInfo {};
  struct stat destinationInfo {};
  if (::fstat(in.fd, &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode)) {
    problem = "cannot read '" + source + "': it is not a regular file";
    return false;
  }
  if (::stat(destination.c_str(), &destinationInfo) == 0 && destinationInfo.st_dev == sourceInfo.st_dev &&
      destinationInfo.st_ino == sourceInfo.st_ino) {
    problem = "cannot copy '" + source + "' onto itself";
    return false;
  }
  return writeThroughTemporary(
      destination,
      [&](int out) {
        bool readFailed = false;
        if (copyBytes(in.fd, out, &readFailed))
          return std::string();
        return readFailed ? "cannot read '" + source + "': " + systemReason(errno) : writeProblem(destination, errno);
      },
      problem);
}

bool isTemporaryResultName(const std::string& name) {
  if (name.size() < 2 || name[0] != '.')
    return false;
  const std::size_t marker = name.rfind(kPartMarker);
  return marker != std::string::npos && marker > 1 && marker + std::strlen(kPartMarker) < name.size();
}

int removeTemporaryResultFiles(const std::string& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir)
    return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (!isTemporaryResultName(name))
      continue;
    const std::string path = folder + "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0)
      ++removed;
  }
  return removed;
}

}  // namespace norvid
