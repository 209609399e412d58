#pragma once
// An image's pixel container whose voxels live in a MappedBuffer it owns, at an offset: a reader can fill the
// buffer in place (the file's header in front of the voxels) and hand it to the image without a copy.

#include <cstddef>
#include <utility>

#include <itkImportImageContainer.h>

#include "MappedBuffer.h"

namespace norvid {

template <class TPixel>
class MappedPixelContainer : public itk::ImportImageContainer<itk::SizeValueType, TPixel> {
 public:
  ITK_DISALLOW_COPY_AND_MOVE(MappedPixelContainer);

  using Self = MappedPixelContainer;
  using Superclass = itk::ImportImageContainer<itk::SizeValueType, TPixel>;
  using Pointer = itk::SmartPointer<Self>;

  itkNewMacro(Self);
  itkTypeMacro(MappedPixelContainer, ImportImageContainer);

  // Takes the buffer over; its `count` voxels start `offset` bytes in (aligned for TPixel).
  void Adopt(MappedBuffer buffer, std::size_t offset, itk::SizeValueType count) {
    m_buffer = std::move(buffer);
    this->SetImportPointer(reinterpret_cast<TPixel*>(m_buffer.data() + offset), count, false);
  }

 protected:
  MappedPixelContainer() = default;
  ~MappedPixelContainer() override = default;

 private:
  MappedBuffer m_buffer;
};

}  // namespace norvid
