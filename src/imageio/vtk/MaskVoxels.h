#pragma once
// Direct access to the label mask's voxels, as the main window keeps them (one float per voxel).
#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>

#include <algorithm>

// The mask's float voxels and how many of them there are; null (count 0) when it has none (before the
// first image).
inline float* maskVoxels(vtkImageData* mask, vtkIdType& count) {
  count = 0;
  vtkDataArray* scalars = mask && mask->GetPointData() ? mask->GetPointData()->GetScalars() : nullptr;
  if (!scalars || scalars->GetDataType() != VTK_FLOAT || scalars->GetNumberOfComponents() != 1)
    return nullptr;
  count = std::min<vtkIdType>(scalars->GetNumberOfTuples(), mask->GetNumberOfPoints());
  return static_cast<float*>(scalars->GetVoidPointer(0));
}
