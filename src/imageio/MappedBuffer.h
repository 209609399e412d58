#pragma once
// One large block of memory (an image's voxels, a file's compressed bytes) taken straight from the system and
// handed back to it when released, whatever the allocator's thresholds are at that moment. Meant for blocks
// that are filled at once: the pages are mapped when the block is made, not one page fault at a time.

#include <cstddef>

namespace norvid {

class MappedBuffer {
 public:
  MappedBuffer() = default;
  // `bytes` of zero-filled memory; throws std::bad_alloc when there is none.
  explicit MappedBuffer(std::size_t bytes);
  MappedBuffer(MappedBuffer&& other) noexcept;
  MappedBuffer& operator=(MappedBuffer&& other) noexcept;
  MappedBuffer(const MappedBuffer&) = delete;
  MappedBuffer& operator=(const MappedBuffer&) = delete;
  ~MappedBuffer();

  unsigned char* data() const { return m_data; }
  std::size_t size() const { return m_size; }

  // Keeps the first `bytes` and gives the pages after them back.
  void shrink(std::size_t bytes);
  // The whole pages inside [from, to) are given back; they read as zeros if touched again.
  void discard(const unsigned char* from, const unsigned char* to);
  // Gives everything back now.
  void reset();

 private:
  unsigned char* m_data = nullptr;
  std::size_t m_size = 0;
};

}  // namespace norvid
