#pragma once
// A small file system of its own for tests of what a full disk does: a tmpfs of a given size mounted on a
// fresh folder under the test's HOME, unmounted again on destruction. Mounting needs root (CI runs as root);
// available() is false elsewhere and the test skips.
#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

class SmallDisk {
 public:
  explicit SmallDisk(std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool available() const { return m_mounted; }
  const std::string& path() const { return m_path; }  // no trailing "/"
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }
  // Mounts the disk also on `folder` (which must exist), as the place a program writes; undone on destruction.
  bool bindOnto(const std::string& folder);
  // "Frees space": the same file system, its files kept, with a larger size.
  bool grow(std::size_t bytes);

 private:
  std::string m_path;
  bool m_mounted = false;
  std::vector<std::string> m_binds;
};

}  // namespace testsupport
