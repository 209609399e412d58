/*
 * Puts a size-limited tmpfs on a folder whose name joins the process id and the object's address,
 * and records each bind mount so that the destructor can take it off before the disk itself.
 * bindOnto and grow return false unless the first mount succeeded.
 */
#include "SmallDisk.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "TestSupport.h"

namespace testsupport {

namespace {

std::string sizeOption(std::size_t bytes) {
  return "size=" + std::to_string(bytes) + ",mode=0777";
}

}  // namespace

SmallDisk::SmallDisk(std::size_t bytes) {
  m_path = std::string(std::getenv("HOME")) + "/small-disk-" + std::to_string(::getpid()) + "-" +
           std::to_string(reinterpret_cast<std::uintptr_t>(this) % 100000);
  makeDirs(m_path);
  m_mounted = ::geteuid() == 0 && ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, sizeOption(bytes).c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  // MNT_DETACH takes a mount out of the tree even while a process still holds files on it.
  for (const std::string& folder : m_binds)
    ::umount2(folder.c_str(), MNT_DETACH);
  if (m_mounted)
    ::umount2(m_path.c_str(), MNT_DETACH);
  ::rmdir(m_path.c_str());
}

bool SmallDisk::bindOnto(const std::string& folder) {
  if (!m_mounted || ::mount(m_path.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
    return false;
  m_binds.push_back(folder);
  return true;
}

bool SmallDisk::grow(std::size_t bytes) {
  return m_mounted && ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT, sizeOption(bytes).c_str()) == 0;
}

}  // namespace testsupport
