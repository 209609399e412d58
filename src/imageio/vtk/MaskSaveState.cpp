#include "MaskSaveState.h"

#include <cstring>

#include "MaskVoxels.h"

namespace {

// FNV-1a over the voxels' bit patterns and their count: a brain-sized mask takes a few milliseconds.
std::uint64_t fingerprint(const float* voxels, vtkIdType count) {
  std::uint64_t hash = 1469598103934665603ull;
  for (vtkIdType i = 0; i < count; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &voxels[i], sizeof bits);
    hash = (hash ^ bits) * 1099511628211ull;
  }
  return (hash ^ static_cast<std::uint64_t>(count)) * 1099511628211ull;
}

bool holdsLabel(const float* voxels, vtkIdType count) {
  for (vtkIdType i = 0; i < count; ++i)
    if (voxels[i] > 0)
      return true;
  return false;
}

}  // namespace

void MaskSaveState::markSaved(vtkImageData* mask, unsigned long setup) {
  vtkIdType count = 0;
  const float* voxels = maskVoxels(mask, count);
  m_saved = voxels != nullptr;
  m_setup = setup;
  m_fingerprint = voxels ? fingerprint(voxels, count) : 0;
}

void MaskSaveState::markUnsaved() {
  m_saved = false;
  m_setup = 0;
  m_fingerprint = 0;
}

bool MaskSaveState::hasUnsavedEdits(vtkImageData* mask, unsigned long setup) const {
  vtkIdType count = 0;
  const float* voxels = maskVoxels(mask, count);
  // An empty mask cannot be saved, and a fresh set-up holds nothing but zeros.
  if (!voxels || !holdsLabel(voxels, count))
    return false;
  if (!m_saved || m_setup != setup)
    return true;
  return fingerprint(voxels, count) != m_fingerprint;
}
