/*
 * Takes paths apart and rebuilds them, mostly as plain text; only the existence checks, the
 * working folder, the executable link and realPath ask the system. The getFilename functions rest
 * on splitFileName, which peels off the extension and leaves the rest to divide. normalizePath
 * cuts a path at "/" and rebuilds it through joinPath, and absolutePath, relativePath and realPath
 * build on it. The functions about the running program start from executableLink.
 */
#include "PathUtils.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "FileUtils.h"
#include "StringUtils.h"

namespace norvid {

namespace {

std::string backslashesToSlashes(std::string text) {
  for (char& c : text) {
    if (c == '\\') {
      c = '/';
    }
  }
  return text;
}

// POSIX dirname and basename, without touching their argument.
void divide(const std::string& name, std::string& folder, std::string& base) {
  std::string trimmed = name;
  // Trailing slashes go first, so "a/b/" divides like "a/b" into "a" and "b"; the size test keeps
  // one slash of "/" or "//".
  while (trimmed.size() > 1 && trimmed.back() == '/') {
    trimmed.pop_back();
  }
  if (trimmed.empty()) {
    folder = ".";
    base = ".";
    return;
  }
  if (trimmed == "/") {
    folder = "/";
    base = "/";
    return;
  }
  const auto slash = trimmed.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    base = trimmed;
    return;
  }
  base = trimmed.substr(slash + 1);
  folder = trimmed.substr(0, slash);
  // Repeated slashes before the base go too: "a//b" gives the folder "a", while "/b" leaves an
  // empty folder, which then becomes "/".
  while (folder.size() > 1 && folder.back() == '/') {
    folder.pop_back();
  }
  if (folder.empty()) {
    folder = "/";
  }
}

// Drops empty pieces, so the leading "/" of an absolute path yields no component and relativePath
// compares names only.
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  for (const std::string& part : stringSplit(path, "/")) {
    if (!part.empty()) {
      parts.push_back(part);
    }
  }
  return parts;
}

[[noreturn]] void missingName(const char* function, const std::string& name) {
  std::cerr << "[" << function << "()] Supplied file name'" << name << "'wasn't found.\n";
  std::exit(1);
}

// Target of /proc/self/exe; empty when the link cannot be read.
std::string executableLink() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) {
      return std::string();
    }
    // readlink cuts a long target silently and adds no zero byte, so a result that fills the whole
    // buffer may be incomplete and is read again into one twice as large.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

bool splitFileName(const std::string& name, std::string& path, std::string& base, std::string& extension) {
  static const char* const compoundEndings[] = {".gz", ".bz", ".zip", ".bz2"};
  for (const char* ending : compoundEndings) {
    if (endsWith(name, ending)) {
      std::string restExtension;
      // The name without its ending goes through the same split: "a/b.nii.gz" is handled as
      // "a/b.nii", whose ".nii" is then put in front of ".gz". Stacked endings work the same way,
      // so "a.zip.gz" gives ".zip.gz".
      splitFileName(name.substr(0, name.size() - std::strlen(ending)), path, base, restExtension);
      extension = restExtension + ending;
      return true;
    }
  }
  extension.clear();
  const auto dot = name.rfind('.');
  // A dot with a "/" after it belongs to a folder name, so "run.1/data" has no extension.
  if (dot != std::string::npos && name.find('/', dot) == std::string::npos) {
    extension = name.substr(dot);
  }
  std::string folder;
  divide(name.substr(0, name.size() - extension.size()), folder, base);
  path = backslashesToSlashes(folder);
  if (path.empty() || path.back() != '/') {
    path += '/';
  }
  return true;
}

std::string getFilenameBase(const std::string& name, bool checkExists) {
  if (checkExists && !fileExists(name) && !directoryExists(name)) {
    missingName("getFilenameBase", name);
  }
  std::string path, base, extension;
  splitFileName(name, path, base, extension);
  return base;
}

std::string getFilenameExtension(const std::string& name, bool checkExists) {
  if (checkExists && !fileExists(name)) {
    missingName("getFilenameExtension", name);
  }
  std::string path, base, extension;
  splitFileName(name, path, base, extension);
  return extension;
}

std::string getFilenamePath(const std::string& name, bool checkExists) {
  // The folder test comes first because splitting "a/b" would give "a/" even where "a/b" is itself
  // a folder.
  if (directoryExists(name)) {
    return name;
  }
  if (checkExists && !fileExists(name)) {
    missingName("getFilenamePath", name);
  }
  std::string path, base, extension;
  splitFileName(name, path, base, extension);
  return path;
}

std::string normalizePath(const std::string& path) {
  if (path.empty()) {
    return std::string();
  }
  const bool absolute = path[0] == '/';
  std::vector<std::string> kept;
  for (const std::string& part : stringSplit(path, "/")) {
    if (part.empty() || part == ".") {
      continue;
    }
    if (part == "..") {
      // Nothing lies above the root, so "/../a" becomes "/a". A relative path keeps each ".." it
      // cannot cancel, so "a/../../b" becomes "../b".
      if (absolute) {
        if (!kept.empty()) {
          kept.pop_back();
        }
      } else if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else {
        kept.push_back(part);
      }
      continue;
    }
    kept.push_back(part);
  }
  std::string result = absolute ? "/" : "";
  for (const std::string& part : kept) {
    result = joinPath(result, part);
  }
  result = backslashesToSlashes(result);
  return result.empty() ? "." : result;
}

std::string joinPath(const std::string& first, const std::string& second) {
  // An absolute second path replaces the first, which lets absolutePath and realPath put the
  // working folder in front without testing the path themselves.
  if (first.empty() || (!second.empty() && second[0] == '/')) {
    return second;
  }
  if (first.back() == '/') {
    return first + second;
  }
  return first + "/" + second;
}

bool isAbsolutePath(const std::string& path) {
  return !path.empty() && path[0] == '/';
}

std::string getCWD() {
  std::vector<char> buffer(PATH_MAX);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means only that the buffer was too small; another error would not go away with a
    // larger one.
    if (errno != ERANGE) {
      return std::string();
    }
    buffer.resize(buffer.size() * 2);
  }
  std::string cwd = backslashesToSlashes(buffer.data());
  if (cwd.empty() || cwd.back() != '/') {
    cwd += '/';
  }
  return cwd;
}

std::string absolutePath(const std::string& path) {
  return normalizePath(joinPath(getCWD(), path));
}

std::string relativePath(const std::string& target, const std::string& base) {
  if (target.empty() || target[0] != '/') {
    return target;
  }
  std::vector<std::string> t = components(normalizePath(target));
  // Both sides are normalised because the comparison goes component by component, and a relative
  // base is first resolved against the working folder.
  std::vector<std::string> b = components(absolutePath(base));
  std::size_t common = 0;
  while (common < t.size() && common < b.size() && t[common] == b[common]) {
    ++common;
  }
  // One ".." climbs out of each base component past the shared start, then the rest of the target
  // follows: from "/a/d" to "/a/b/c" one component is shared, which gives "../b/c".
  std::vector<std::string> parts(b.size() - common, "..");
  parts.insert(parts.end(), t.begin() + static_cast<std::ptrdiff_t>(common), t.end());
  if (parts.empty()) {
    return ".";
  }
  std::string result = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) {
    result += "/" + parts[i];
  }
  return result;
}

std::string realPath(const std::string& path) {
  const std::string joined = joinPath(getCWD(), path);
  // With a null buffer realpath allocates the result itself, so it is copied into a string and
  // then released with free.
  char* resolved = ::realpath(joined.c_str(), nullptr);
  if (!resolved) {
    throw std::runtime_error("cannot resolve '" + joined + "': " + std::strerror(errno));
  }
  const std::string result = resolved;
  std::free(resolved);
  return normalizePath(result);
}

std::string getFullPath() {
  const std::string target = executableLink();
  if (target.empty()) {
    std::cerr << "[getFullPath()] Error during getting full path..";
  }
  return target;
}

std::string getExecutablePath() {
  std::string path, base, extension;
  splitFileName(getFullPath(), path, base, extension);
  const std::string folder = normalizePath(path);
  // splitFileName ends the path with "/", so the normalised folder is not empty and back() is
  // valid. Only the root still has its slash at this point; other folders get it back here.
  return folder.back() == '/' ? folder : folder + "/";
}

std::string getExecutableName() {
  // No existence check: the installed program may have been replaced while this one runs, and the
  // kernel then reports its old name with " (deleted)" appended.
  std::string target = executableLink();
  static const std::string deleted = " (deleted)";
  if (endsWith(target, deleted)) {
    target.erase(target.size() - deleted.size());
  }
  return getFilenameBase(target, false);
}

}  // namespace norvid
