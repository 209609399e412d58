#include "MappedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <utility>

namespace norvid {
namespace {

std::size_t pageSize() {
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

std::size_t roundUpToPage(std::size_t bytes) {
  return (bytes + pageSize() - 1) / pageSize() * pageSize();
}

}  // namespace

MappedBuffer::MappedBuffer(std::size_t bytes) : m_size(bytes) {
  const std::size_t mapped = roundUpToPage(bytes > 0 ? bytes : 1);
  // Populated in one call: every byte is written soon after, and mapping the pages at once is faster than a
  // page fault per 4 KiB. No transparent huge pages: asked for, they made the read of a large image three
  // times slower here.
  void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (start == MAP_FAILED) {
    throw std::bad_alloc();
  }
  m_data = static_cast<unsigned char*>(start);
}

MappedBuffer::MappedBuffer(MappedBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

MappedBuffer& MappedBuffer::operator=(MappedBuffer&& other) noexcept {
  if (this != &other) {
    reset();
    m_data = std::exchange(other.m_data, nullptr);
    m_size = std::exchange(other.m_size, 0);
  }
  return *this;
}

MappedBuffer::~MappedBuffer() {
  reset();
}

void MappedBuffer::shrink(std::size_t bytes) {
  if (!m_data || bytes >= m_size) {
    return;
  }
  const std::size_t kept = roundUpToPage(bytes > 0 ? bytes : 1);
  const std::size_t mapped = roundUpToPage(m_size);
  if (kept < mapped) {
    munmap(m_data + kept, mapped - kept);
  }
  m_size = bytes;
}

void MappedBuffer::discard(const unsigned char* from, const unsigned char* to) {
  const std::uintptr_t page = pageSize();
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(from) + page - 1) / page * page;
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(to) / page * page;
  if (m_data && last > first) {
    madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
  }
}

void MappedBuffer::reset() {
  if (m_data) {
    munmap(m_data, roundUpToPage(m_size > 0 ? m_size : 1));
  }
  m_data = nullptr;
  m_size = 0;
}

}  // namespace norvid
