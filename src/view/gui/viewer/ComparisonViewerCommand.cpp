/*
 * Handles the mouse and key events of the comparison views and applies each result to the whole
 * list, so the views keep the same slice, zoom factor, grey window and cursor position. Execute
 * checks its preconditions, then sends the event to StepSlice, Zoom, WindowLevelDrag, MoveCursor
 * or DrawAtPosition. These compute from m_CurrentViewer or the first image, update and render the
 * listed views, and where a value is displayed elsewhere report it to the main window. Drags and
 * strokes span several events, so their state is kept in members between calls.
 */
#include "ComparisonViewerCommand.h"

#include <cmath>
#include <string>

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "InteractorStyleNavigator.h"
#include "ViewCommandParts.h"
#include "ViewDrawing.h"
#include "ViewerHost.h"

void ComparisonViewerCommand::SetComparisonViewers(const std::vector<vtkSmartPointer<Slicer>>& viewers) {
  // Replaces the previous list as a whole. Entries may be null: the loops over the list skip them.
  m_ComparisonViewers.assign(viewers.begin(), viewers.end());
}

void ComparisonViewerCommand::Execute(vtkObject* caller, unsigned long event, void*) {
  auto* style = InteractorStyleNavigator::SafeDownCast(caller);
  Slicer* current = m_CurrentViewer;
  if (!style || !m_SlicerManager || !current)
    return;
  vtkRenderWindowInteractor* interactor = style->GetInteractor();
  if (!interactor)
    return;
  // Once comparison mode is off its views stop drawing; a style left on a window must not act for them.
  if (!current->GetDisplayMode())
    return;
  // Looked up at each event; when no host is active, the one found earlier stays in use.
  if (ViewerHost* host = ViewerHost::FindActive())
    m_MainWindow = host;
  if (!m_MainWindow)
    return;
  const int x = interactor->GetEventPosition()[0];
  const int y = interactor->GetEventPosition()[1];
  const bool control = interactor->GetControlKey() != 0;

  switch (event) {
    case vtkCommand::EndPickEvent:
      viewcommand::commitStroke(m_SlicerManager, m_ShapePreview, m_Stroke);
      return;
    case vtkCommand::StartWindowLevelEvent:
      // The values at the start of the drag are kept because WindowLevelDrag computes each move
      // from them, not from the result of the previous move.
      m_WindowLevelSlicer = -1;
      m_InitialWindow = current->GetColorWindow();
      m_InitialLevel = current->GetColorLevel();
      return;
    case vtkCommand::EndWindowLevelEvent:
      m_WindowLevelSlicer = -1;
      return;
    case vtkCommand::LeftButtonReleaseEvent:
      // No double-click action here: points are placed in the images' own views.
      style->OnLeftButtonUp();
      return;
    case vtkCommand::MouseWheelForwardEvent:
    case vtkCommand::MouseWheelBackwardEvent: {
      const bool forward = event == vtkCommand::MouseWheelForwardEvent;
      // One notch enlarges by 1.21 or shrinks by 1 / 1.21, about 0.826, so a notch forward and one
      // back cancel out.
      if (control)
        Zoom(forward ? 1.1 * 1.1 : 1.0 / (1.1 * 1.1));
      else
        StepSlice(forward ? 1 : -1);
      return;
    }
    case vtkCommand::KeyPressEvent: {
      const char* symbol = interactor->GetKeySym();
      const std::string key = symbol ? symbol : "";
      if (key == "Up")
        StepSlice(1);
      else if (key == "Down")
        StepSlice(-1);
      return;
    }
    case vtkCommand::PickEvent:
    case vtkCommand::StartPickEvent:
      // Drawing needs both a drawing mode other than 0 and tool tab 1; with either one missing,
      // the same drag moves the cursor.
      if (m_MainWindow->GetDrawingMode() != 0 && m_MainWindow->GetToolTabIndex() == 1)
        DrawAtPosition(x, y);
      else
        MoveCursor(x, y);
      return;
    case vtkCommand::WindowLevelEvent:
      WindowLevelDrag(interactor, style);
      return;
    default:
      return;  // EndInteractionEvent, LeaveEvent, UserEvent
  }
}

void ComparisonViewerCommand::StepSlice(int step) {
  Slicer* current = m_CurrentViewer;
  if (!current)
    return;
  const int slice = current->GetSlice() + step;
  int extent[6];
  current->GetInputWholeExtent(extent);
  // The comparison views are all axial: the slice runs along the third axis.
  if (slice < extent[4] || slice > extent[5])
    return;
  for (Slicer* viewer : m_ComparisonViewers) {
    if (!viewer)
      continue;
    viewer->SetSlice(slice);
    viewer->PlaceCursorOnSlice();
    viewer->Render();
  }
  if (m_MainWindow) {
    m_MainWindow->OnSliderMovedInComparisonMode(slice);
    m_MainWindow->SetImageInfoZSlicePosition(slice);
  }
}

void ComparisonViewerCommand::Zoom(double factor) {
  for (Slicer* viewer : m_ComparisonViewers) {
    if (!viewer || !viewer->GetRenderer())
      continue;
    // The camera's own zoom: a parallel camera divides its parallel scale by the factor.
    viewer->GetRenderer()->GetActiveCamera()->Zoom(factor);
    viewer->Render();
  }
}

void ComparisonViewerCommand::WindowLevelDrag(vtkRenderWindowInteractor* interactor, void* styleObject) {
  vtkRenderWindow* window = interactor->GetRenderWindow();
  vtkImageData* image = m_SlicerManager->GetImage();
  if (!window || !image)
    return;
  // The cast is unchecked, so styleObject must be an InteractorStyleNavigator, as the one Execute
  // passes is.
  auto* style = static_cast<InteractorStyleNavigator*>(styleObject);
  double colourWindow = 0, colourLevel = 0;
  // On false the views and the main window keep their present values.
  if (!viewcommand::windowLevelAfterDrag(style, window, image, m_InitialWindow, m_InitialLevel, colourWindow,
                                         colourLevel))
    return;
  // Comparison views show plain grey values, so a drag applies whatever preset the first image has.
  for (Slicer* viewer : m_ComparisonViewers) {
    if (!viewer)
      continue;
    viewer->SetColorWindow(colourWindow);
    viewer->SetColorLevel(colourLevel);
    viewer->Render();
  }
  if (m_MainWindow)
    m_MainWindow->SetWindowLevel(colourWindow, colourLevel);
}

void ComparisonViewerCommand::MoveCursor(double x, double y) {
  Slicer* current = m_CurrentViewer;
  if (!current || !current->GetRenderer())
    return;
  int voxel[3];
  drawing::displayToVoxel(current, x, y, voxel);
  double origin[3], spacing[3];
  current->GetInputOrigin(origin);
  current->GetInputSpacing(spacing);
  double centre[3];
  // Turns the voxel index into a position along each axis: index 10 with spacing 2 and origin -90
  // gives 10 * 2 - 90 = -70. The views are given this position rather than the index.
  for (int a = 0; a < 3; ++a)
    centre[a] = voxel[a] * spacing[a] + origin[a];
  for (Slicer* viewer : m_ComparisonViewers) {
    if (!viewer)
      continue;
    viewer->SetCurrentPosition(centre[0], centre[1], centre[2]);
    viewer->Render();
  }
  // The resliced grid keeps the image's voxel indices (the image transform only shifts it), so the value is
  // read from the whole image rather than from the displayed slab.
  int i, j, k;
  const double value = GetVoxelValue(current->GetImage(), i, j, k, 0, voxel[0], voxel[1], voxel[2]);
  if (m_MainWindow)
    m_MainWindow->SetImageInfoIntensityValue(value);
}

void ComparisonViewerCommand::DrawAtPosition(double x, double y) {
  Slicer* current = m_CurrentViewer;
  if (!current || !m_SlicerManager)
    return;
  vtkImageData* mask = m_SlicerManager->GetMask();
  // The stroke and shape preview handed over here are the ones Execute passes to commitStroke at
  // EndPickEvent.
  drawing::drawAtDisplayPosition(current, mask, m_MainWindow, {m_Stroke, m_ShapePreview, m_ShapeAnchor}, x, y);
  // VTK filters run again only when their input's modification time has risen, and writing voxels
  // directly does not raise it. Without this call the renders below could show the old mask.
  if (mask)
    mask->Modified();
  for (Slicer* viewer : m_ComparisonViewers) {
    if (!viewer)
      continue;
    viewer->UpdateDisplayExtent();
    viewer->Render();
  }
}
