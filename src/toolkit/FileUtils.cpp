#include "FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>

#include "PathUtils.h"
#include "ShellQuote.h"
#include "StringUtils.h"
#include "SystemUtils.h"
#include "TimeUtils.h"

namespace norvid {

namespace {

const char* const copyFailedMessage =
    "Something went wrong when trying to do the copy. Ensure you have write access to destination.\n";

// Callers rely on this never returning and go straight on with the folder afterwards. The exit
// does not unwind the stack, so destructors of the callers' local objects do not run.
[[noreturn]] void missingFolder(const std::string& folder) {
  std::cerr << "Supplied directory name wasn't found: " << folder << "\n";
  std::exit(1);
}

using DirHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

// A failed opendir gives an empty handle, and unique_ptr does not call its deleter on null, so
// closedir only ever sees an open folder. Test the handle before reading from it.
DirHandle openFolder(const std::string& folder) {
  return DirHandle(::opendir(folder.c_str()), ::closedir);
}

// Runs a command line through the shell; true when it exited with status 0.
bool runShell(const std::string& command) {
  const int status = std::system(command.c_str());
  // A status of -1 means no child could be started, and WIFEXITED rules out a command killed by a
  // signal, for which WEXITSTATUS has no meaning.
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Entry names of an existing folder, or an empty list after the listing-error message.
std::vector<std::string> folderEntries(const std::string& folder, const std::string& shownName) {
  std::vector<std::string> names;
  DirHandle dir = openFolder(folder);
  if (!dir) {
    std::cerr << "Error(" << errno << ") occurred while opening directory '" << shownName << "'\n";
    return names;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name != "~") {
      names.push_back(name);
    }
  }
  // readdir returns entries in no defined order; sorting makes listings repeatable between runs.
  std::sort(names.begin(), names.end());
  return names;
}

// The per-run folders this process made. A program ends without leaving them behind empty: at exit each
// is removed when it holds nothing but empty folders (a file in it, such as a log, keeps it).
std::mutex& temporaryFoldersMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::string>& temporaryFolders() {
  static auto* folders = new std::vector<std::string>;  // never destroyed: used by the exit handler
  return *folders;
}

// Removes the folder when it and every folder below it hold no other entry; false when something is left.
bool removeIfOnlyEmptyFolders(const std::string& folder) {
  bool empty = true;
  if (DirHandle dir = openFolder(folder)) {
    while (const dirent* entry = ::readdir(dir.get())) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..")
        continue;
      struct stat info {};
      const std::string path = folder + "/" + name;
      empty = ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && removeIfOnlyEmptyFolders(path) && empty;
    }
  }
  return empty && ::rmdir(folder.c_str()) == 0;
}

void removeEmptyTemporaryFolders() {
  std::lock_guard<std::mutex> lock(temporaryFoldersMutex());
  for (const std::string& folder : temporaryFolders())
    removeIfOnlyEmptyFolders(folder);
}

void rememberTemporaryFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(temporaryFoldersMutex());
  if (temporaryFolders().empty())
    std::atexit(removeEmptyTemporaryFolders);
  temporaryFolders().push_back(folder);
}

}  // namespace

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool copyBytes(int in, int out, bool* readFailed) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t count = ::read(in, buffer, sizeof(buffer));
    if (count == 0) {
      return true;
    }
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (readFailed != nullptr) {
        *readFailed = true;
      }
      return false;
    }
    if (!writeAll(out, buffer, static_cast<std::size_t>(count))) {
      return false;
    }
  }
}

bool regularFileExists(const std::string& name) {
  struct stat info;
  // The type test comes first, so devices, pipes and folders are turned down without being opened;
  // fileExists then adds that the file can be read.
  return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && fileExists(name);
}

bool fileExists(const std::string& name) {
  // Asked without opening the file: callers test paths before the one read that opens them.
  return ::access(name.c_str(), R_OK) == 0;
}

bool directoryExists(const std::string& name) {
  if (name.empty()) {
    return false;
  }
  std::string path = name;
  // One trailing slash is dropped, so "/data/" is tested as "/data"; the length check keeps the
  // root "/" from becoming empty.
  if (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool pathExists(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0;
}

// lstat looks at the link itself, so a link whose target is gone still gives true here, while
// pathExists follows it and gives false.
bool isSymbolicLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool createDir(const std::string& folder) {
  // mkdir makes one level only, so the parent must already exist; the process umask narrows the
  // 0777 mode.
  if (!openFolder(folder)) {
    ::mkdir(folder.c_str(), 0777);
  }
  return true;
}

bool deleteDir(const std::string& folder) {
  if (!directoryExists(folder)) {
    missingFolder(folder);
  }
  // The "--" stops rm from reading a folder name that begins with "-" as an option, and quoting
  // keeps the name one shell word.
  if (!runShell("rm -rf -- " + shellQuote(folder))) {
    std::cerr << "Error during delete.\n";
    return false;
  }
  return true;
}

// rmdir refuses a folder that still has entries, so unlike deleteDir this cannot remove content.
bool removeEmptyDir(const std::string& folder) {
  return runShell("rmdir -- " + shellQuote(folder));
}

bool makeSymbolicLink(const std::string& file, const std::string& link) {
  if (!fileExists(file)) {
    std::cerr << "Supplied file name wasn't found.\n";
    std::exit(1);
  }
  // An existing entry at the link path is not replaced; symlink fails and the result is false.
  return ::symlink(file.c_str(), link.c_str()) == 0;
}

bool copyFile(const std::string& source, const std::string& destination) {
  if (!fileExists(source)) {
    std::cerr << "The input file '" << source << "' cannot be verified as a file.\n";
    return false;
  }
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat sourceInfo {};
  struct stat destinationInfo {};
  if (in < 0 || ::fstat(in, &sourceInfo) != 0) {
    if (in >= 0) {
      ::close(in);
    }
    std::cerr << copyFailedMessage;
    return false;
  }
  // Truncating the destination would destroy a source that is the same file.
  if (::stat(destination.c_str(), &destinationInfo) == 0 && destinationInfo.st_dev == sourceInfo.st_dev &&
      destinationInfo.st_ino == sourceInfo.st_ino) {
    ::close(in);
    std::cerr << copyFailedMessage;
    return false;
  }
  // O_TRUNC empties the destination at once, which is why the source is opened and compared by
  // device and inode before this point.
  const int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    std::cerr << copyFailedMessage;
    return false;
  }
  struct stat writtenInfo {};
  // Only a regular file this call truncated may be removed again; never a device such as /dev/full.
  const bool removable = ::fstat(out, &writtenInfo) == 0 && S_ISREG(writtenInfo.st_mode);
  bool ok = copyBytes(in, out);
  ::close(in);
  // Some file systems report a delayed write error only on close, so its result decides success
  // too.
  if (::close(out) != 0) {
    ok = false;
  }
  if (!ok) {
    struct stat nowInfo {};
    // The path is looked up again because another file may have taken the name during the copy;
    // only the inode written here is unlinked.
    if (removable && ::stat(destination.c_str(), &nowInfo) == 0 && nowInfo.st_dev == writtenInfo.st_dev &&
        nowInfo.st_ino == writtenInfo.st_ino) {
      ::unlink(destination.c_str());
    }
    std::cerr << copyFailedMessage;
    return false;
  }
  return true;
}

bool copyDir(const std::string& source, const std::string& destination) {
  if (!directoryExists(source)) {
    std::cerr << "The input folder '" << source << "' cannot be verified as a folder.\n";
    return false;
  }
  if (!directoryExists(destination)) {
    createDir(destination);
  }
  if (DirHandle dir = openFolder(source)) {
    while (const dirent* entry = ::readdir(dir.get())) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") {
        continue;
      }
      const std::string path = joinPath(source, name);
      const std::string target = joinPath(destination, name);
      struct stat info {};
      // stat follows links, so a linked file is copied as its content and a linked folder is
      // descended into. Dangling links are passed over, as are pipes, sockets and devices further
      // down.
      if (::stat(path.c_str(), &info) != 0) {
        continue;
      }
      if (S_ISDIR(info.st_mode)) {
        copyDir(path, target);
      } else if (S_ISREG(info.st_mode)) {
        copyFile(path, target);
      }
    }
  }
  if (!directoryExists(destination)) {
    std::cerr << copyFailedMessage;
    return false;
  }
  return true;
}

void createFile(const std::string& source, const std::string& destination) {
  getFilenameBase(source);  // ends the process when the source is missing
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::cerr << "Error: could not open '" << source << "'\n";
    return;
  }
  if (fileExists(destination)) {
    std::cerr << "File '" << destination << "' already exists, please try another.\n";
    return;
  }
  std::ofstream out(destination, std::ios::binary | std::ios::trunc);
  char buffer[1 << 16];
  // The last read usually comes up short and sets the fail state, yet gcount still holds its
  // bytes. For 70000 bytes the rounds bring 65536, then 4464, then 0, which ends the loop.
  while (in.read(buffer, sizeof(buffer)) || in.gcount() > 0) {
    const std::streamsize count = in.gcount();
    std::string kept;
    kept.reserve(static_cast<std::size_t>(count));
    for (std::streamsize i = 0; i < count; ++i) {
      // Every carriage return goes, not just one before a newline: "a\rb\r\n" becomes "ab\n".
      if (buffer[i] != '\r') {
        kept += buffer[i];
      }
    }
    out.write(kept.data(), static_cast<std::streamsize>(kept.size()));
  }
}

std::string dos2unix(const std::string& file, const std::string& outputFolder) {
  const std::string base = getFilenameBase(file);
  std::string path, splitBase, extension;
  splitFileName(file, path, splitBase, extension);
  const std::string output =
      outputFolder + "/" + base + "_" + threadIdString() + "-" + getDateTimeStamp() + "_dos2unix" + extension;
  createFile(file, output);
  return output;
}

std::size_t getFileSize(const std::string& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) {
    return 0;
  }
  // Opening with ate places the position at the end, so tellg is the size. A result of 0 stands
  // for an empty file as well as one that cannot be opened.
  const std::streamoff end = in.tellg();
  return end > 0 ? static_cast<std::size_t>(end) : 0;
}

std::size_t getFolderSize() {
  DirHandle dir = openFolder(".");
  if (!dir) {
    std::perror("prsize");
    std::exit(1);
  }
  std::size_t total = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    struct stat info {};
    // Entry names are relative to the folder read, which is the working folder here, so they can
    // go to stat without a prefix.
    if (::stat(entry->d_name, &info) != 0) {
      std::fprintf(stderr, "Couldn't stat %s\n", entry->d_name);
      continue;
    }
    total += static_cast<std::size_t>(info.st_size);
  }
  return total;
}

std::vector<std::string> filesInDirectory(const std::string& folder, bool fullPath) {
  if (!directoryExists(folder)) {
    missingFolder(folder);
  }
  std::vector<std::string> names = folderEntries(folder, folder);
  if (fullPath) {
    std::string prefix = normalizePath(folder);
    if (prefix.back() != '/') {
      prefix += '/';
    }
    for (std::string& name : names) {
      name = prefix + name;
    }
  }
  return names;
}

std::vector<std::string> subdirectoriesInDirectory(const std::string& folder, bool recursive, bool fullPath) {
  if (!directoryExists(folder)) {
    missingFolder(folder);
  }
  std::vector<std::string> result;
  DirHandle dir = openFolder(folder);
  if (!dir) {
    std::cerr << "Error(" << errno << ") occurred while opening directory '" << folder << "'\n";
    return result;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    // A symbolic link has its own entry type and is skipped, so the recursion cannot loop through
    // links.
    if (entry->d_type != DT_DIR) {
      continue;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    // Hidden folders are listed but not entered. Nested results go in before their parent: for "r"
    // holding "a" holding "b", full paths come out as "r/a/b", then "r/a".
    if (recursive && name[0] != '.') {
      const std::vector<std::string> nested = subdirectoriesInDirectoryRecursive(folder + "/" + name, fullPath);
      result.insert(result.end(), nested.begin(), nested.end());
    }
    result.push_back(fullPath ? folder + "/" + name : name);
  }
  return result;
}

std::vector<std::string> subdirectoriesInDirectoryRecursive(const std::string& folder, bool fullPath) {
  return subdirectoriesInDirectory(folder, true, fullPath);
}

std::vector<std::string> filesWithExtension(const std::string& folder, const std::string& filter,
                                            const std::string& extension, bool recursive) {
  std::vector<std::string> folders{folder};
  if (recursive) {
    // Full paths are requested because each result is opened as a folder below; bare names would
    // lose their parents.
    const std::vector<std::string> nested = subdirectoriesInDirectory(folder, true, true);
    folders.insert(folders.end(), nested.begin(), nested.end());
  }
  std::vector<std::string> result;
  for (const std::string& f : folders) {
    const std::string n = normalizePath(f);
    if (!directoryExists(n)) {
      missingFolder(n);
    }
    const std::string prefix = n.back() == '/' ? n : n + "/";
    for (const std::string& name : folderEntries(n, n)) {
      const std::string full = prefix + name;
      const std::string found = getFilenameExtension(full);  // ends the process when unreadable
      // The filter is matched against the whole path, so a folder name containing it lets through
      // everything beneath. An empty filter accepts all.
      if (!filter.empty() && full.find(filter) == std::string::npos) {
        continue;
      }
      if (found == extension) {
        result.push_back(full);
      }
    }
  }
  return result;
}

std::string createTemporaryDirectory() {
  const std::string base = getEnvironmentVariableValue("HOME") + "/.norvidTemp/";
  if (!directoryExists(base)) {
    createDir(base);
  }
  std::string candidate = base + "/tmp_" + threadIdString();
  if (directoryExists(candidate)) {
    std::string stamp;
    for (const std::string& part : stringSplit(getCurrentLocalTime(), ":")) {
      stamp += part;
    }
    candidate += stamp + "/";
  }
  std::string result = candidate;
  if (directoryExists(candidate)) {
    for (int n = 1; n <= 4096; ++n) {
      result = candidate + std::to_string(n);
      if (!directoryExists(result)) {
        break;
      }
    }
  }
  result += "/";
  createDir(result);
  if (directoryExists(result))
    rememberTemporaryFolder(result);
  return result;
}

}  // namespace norvid
