// The label mask: strokes and their undo, clearing, the drawing tool, the mask's opacity and the mask handed
// out as an image.
#include "fMainWindow.h"

#include <exception>

#include <QCursor>
#include <QVariant>
#include <vtkPointData.h>

#include "DrawingTools.h"
#include "MaskVoxels.h"
#include "SlicerManager.h"
#include "VtkToItkConversion.h"
#include "fDrawingPanel.h"

unsigned long fMainWindow::currentMaskSetup() {
  // Setting the mask up gives it a new voxel array. Holding the current one keeps it from being reused in
  // place, so a different array always means a new set-up.
  vtkDataArray* scalars = m_mask && m_mask->GetPointData() ? m_mask->GetPointData()->GetScalars() : nullptr;
  if (scalars != m_maskSetupScalars.Get()) {
    m_maskSetupScalars = scalars;
    ++m_maskSetup;
  }
  return m_maskSetup;
}

void fMainWindow::UpdateActionQ(QVariantList points) {
  const int pointValType = registerPointValMetaType();
  std::vector<PointVal> records;
  records.reserve(static_cast<size_t>(points.size()));
  for (const QVariant& point : points) {
    if (point.userType() == pointValType)
      records.push_back(point.value<PointVal>());
    else if (point.canConvert<PointVal>())
      records.push_back(point.value<PointVal>());
    else
      records.emplace_back(0, 0, 0, 0);
  }
  UpdateAction(std::move(records));
}

// Every user change of the mask (a stroke, a shape, a fill, a clearing) is recorded here, as one step.
void fMainWindow::UpdateAction(std::vector<PointVal> points) {
  MaskUndoStep step;
  step.points = std::move(points);
  step.maskSetup = currentMaskSetup();
  m_undoStack.push_back(std::move(step));
}

void fMainWindow::makeStroke(const std::vector<ImageTypeShort3D::IndexType>& indices, int value) {
  std::vector<PointVal> points;
  points.reserve(indices.size());
  int dims[3] = {0, 0, 0};
  m_mask->GetDimensions(dims);
  vtkIdType count = 0;
  float* voxels = maskVoxels(m_mask, count);
  for (const auto& index : indices) {
    const vtkIdType x = index[0], y = index[1], z = index[2];
    if (!voxels || x < 0 || y < 0 || z < 0 || x >= dims[0] || y >= dims[1] || z >= dims[2])
      continue;
    float& voxel = voxels[x + dims[0] * (y + dims[1] * z)];
    points.emplace_back(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z), static_cast<int>(voxel));
    voxel = static_cast<float>(value);
  }
  UpdateAction(std::move(points));
}

void fMainWindow::UndoFunctionality() {
  if (m_undoStack.empty())
    return;
  // Steps of an earlier set-up of the mask describe another image's voxels; they are dropped unwritten
  // (all steps below one of them are older still).
  const unsigned long setup = currentMaskSetup();
  if (m_undoStack.back().maskSetup != setup) {
    m_undoStack.clear();
    return;
  }
  if (m_slicerManagers.empty())
    return;
  drawing::restoreRecords(m_undoStack.back().points, m_mask);
  m_undoStack.pop_back();
  m_mask->Modified();
  UpdateRenderWindows();
}

void fMainWindow::clearMask(int label) {
  if (m_slicerManagers.empty())
    return;
  vtkIdType count = 0;
  const float* voxels = maskVoxels(m_mask, count);
  int dims[3] = {0, 0, 0};
  m_mask->GetDimensions(dims);
  std::vector<ImageTypeShort3D::IndexType> indices;
  if (voxels) {
    vtkIdType i = 0;
    for (int z = 0; z < dims[2]; ++z)
      for (int y = 0; y < dims[1]; ++y)
        for (int x = 0; x < dims[0]; ++x, ++i) {
          // Compared as the short label the mask is saved as.
          const short value = static_cast<short>(static_cast<int>(voxels[i]));
          if (label >= 0 ? value == label : value > 0)
            indices.push_back({{x, y, z}});
        }
  }
  makeStroke(indices, 0);
  m_mask->Modified();
  UpdateRenderWindows();
}

ImageTypeFloat3D::Pointer fMainWindow::getMaskImage() {
  if (m_slicerManagers.empty() || !m_slicerManagers[0]->GetMask())
    return nullptr;
  if (!m_slicerManagers[0]->GetMask()->GetPointData()->GetScalars())
    return nullptr;
  try {
    return ConvertVtkToItk<ImageTypeFloat3D>(m_slicerManagers[0]->GetMask());
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool fMainWindow::isMaskDefined() {
  if (m_slicerManagers.empty())
    return false;
  vtkIdType count = 0;
  const float* voxels = maskVoxels(m_mask, count);
  if (!voxels)
    return false;
  for (vtkIdType i = 0; i < count; ++i)
    if (voxels[i] > 0)
      return true;
  return false;
}

void fMainWindow::updateDrawMode(int mode) {
  if (mode >= 0)
    m_drawingMode = mode;
  for (QWidget* view : {static_cast<QWidget*>(m_axialView), static_cast<QWidget*>(m_coronalView),
                        static_cast<QWidget*>(m_sagittalView)}) {
    if (!view)
      continue;
    if (m_drawingMode != 0)
      view->setCursor(Qt::CrossCursor);
    else
      view->unsetCursor();
  }
}

void fMainWindow::ChangeBrushSize(int) {
  updateDrawMode(-1);
}

void fMainWindow::ChangeMaskOpacity(int opacity) {
  if (m_slicerManagers.empty())
    return;
  const double value = opacity * 0.1;
  for (SlicerManager* manager : m_slicerManagers)
    for (int i = 0; i < manager->GetNumberOfSlicers() && i < 3; ++i) {
      Slicer* view = manager->GetSlicer(i);
      view->SetMaskOpacity(value);
      if (view->GetMaskActor())
        view->GetMaskActor()->SetOpacity(value);
      if (m_mask)
        m_mask->Modified();
    }
  // The comparison views show the same mask in views of their own.
  if (m_comparisonMode)
    for (Slicer* viewer : GetComparisonViewers()) {
      viewer->SetMaskOpacity(value);
      if (viewer->GetMaskActor())
        viewer->GetMaskActor()->SetOpacity(value);
    }
  UpdateRenderWindows();
}

void fMainWindow::SetOpacity() {
  if (m_slicerManagers.empty() || m_slicerManagers[0]->GetNumberOfSlicers() < 1)
    return;
  if (m_slicerManagers[0]->GetSlicer(0)->GetMaskOpacity() != 0)
    ChangeMaskOpacity(0);
  else
    ChangeMaskOpacity(m_drawingPanel->getLastOpacityValue());
}
