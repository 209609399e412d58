#include "ViewerVoxelBuffers.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <new>

#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>

namespace viewervoxels {

namespace {

using PixelContainer = ImageTypeFloat3D::PixelContainer;

// Which pixel containers the visualisation arrays hold, by buffer address: VTK's free callback gets only
// the address. One entry per array, so two arrays on one buffer each hold their own reference.
std::mutex& holdsMutex() {
  static std::mutex mutex;
  return mutex;
}
std::multimap<void*, PixelContainer::Pointer>& holds() {
  static auto* map = new std::multimap<void*, PixelContainer::Pointer>();  // used until the last array goes
  return *map;
}

void releaseHold(void* buffer) {
  PixelContainer::Pointer released;  // let go outside the lock
  {
    const std::lock_guard<std::mutex> lock(holdsMutex());
    auto found = holds().find(buffer);
    if (found == holds().end())
      return;
    released = found->second;
    holds().erase(found);
  }
}

}  // namespace

void shareImageVoxels(vtkImageData* data, ImageTypeFloat3D* image) {
  PixelContainer* container = image ? image->GetPixelContainer() : nullptr;
  const vtkIdType count = data->GetNumberOfPoints();
  if (!container || !image->GetBufferPointer() || count <= 0 || static_cast<vtkIdType>(container->Size()) < count) {
    data->AllocateScalars(VTK_FLOAT, 1);
    return;
  }
  float* voxels = image->GetBufferPointer();
  {
    const std::lock_guard<std::mutex> lock(holdsMutex());
    holds().emplace(voxels, PixelContainer::Pointer(container));
  }
  auto scalars = vtkSmartPointer<vtkFloatArray>::New();
  scalars->SetName("ImageScalars");
  scalars->SetNumberOfComponents(1);
  scalars->SetArray(voxels, count, 1);
  scalars->SetArrayFreeFunction(releaseHold);
  data->GetPointData()->SetScalars(scalars);
}

void allocateZeroFloatScalars(vtkImageData* data) {
  const vtkIdType count = data->GetNumberOfPoints();
  if (count <= 0) {
    data->AllocateScalars(VTK_FLOAT, 1);
    return;
  }
  // calloc hands out fresh mappings for large blocks without writing them.
  auto* voxels = static_cast<float*>(std::calloc(static_cast<size_t>(count), sizeof(float)));
  if (!voxels)
    throw std::bad_alloc();
  auto scalars = vtkSmartPointer<vtkFloatArray>::New();
  scalars->SetName("ImageScalars");
  scalars->SetNumberOfComponents(1);
  scalars->SetArray(voxels, count, 0, vtkFloatArray::VTK_DATA_ARRAY_FREE);
  data->GetPointData()->SetScalars(scalars);
}

}  // namespace viewervoxels
