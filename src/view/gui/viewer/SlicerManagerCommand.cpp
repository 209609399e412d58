/*
 * Routes each event of a navigation style through Execute, which first settles which view and
 * which main window it concerns. Key presses, pick ends and the start of a window-level drag are
 * handled and finished at once; the remaining events first announce the image as current and then
 * act. Cursor moves and slice steps end in the same sequence of manager calls, so views, linked
 * images and the displayed information follow. Drawing collects its records in the command until
 * the pick ends, and window-level drags work from the values saved at their start.
 */
#include "SlicerManagerCommand.h"

#include <algorithm>
#include <cmath>

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "InteractorStyleNavigator.h"
#include "Slicer.h"
#include "SlicerManager.h"
#include "ViewCommandParts.h"
#include "ViewDrawing.h"
#include "ViewerHost.h"
#include "WindowLevelPresets.h"

namespace {
// One host shared by all commands. A command that already remembers a host does not look here
// again, so setting it later changes nothing for that command.
ViewerHost* g_FallbackHost = nullptr;

// The length test rejects named keys such as "space", so callers can use key[0] - '0' directly.
bool isDigit(const std::string& key) {
  return key.size() == 1 && key[0] >= '0' && key[0] <= '9';
}
}  // namespace

void SlicerManagerCommand::SetFallbackHost(ViewerHost* host) {
  g_FallbackHost = host;
}

// Gives -1 for a missing manager, a view number out of range, another window or a view that is not
// drawing. Code that passes its n >= 0 test may therefore call GetSlicer(n) unchecked.
int SlicerManagerCommand::FindSlicerNumber(vtkRenderWindow* window) {
  if (!m_SlicerManager || m_SlicerNumber < 0 || m_SlicerNumber >= m_SlicerManager->GetNumberOfSlicers())
    return -1;
  Slicer* view = m_SlicerManager->GetSlicer(m_SlicerNumber);
  if (window && view->GetRenderWindow() == window && view->GetDisplayMode())
    return m_SlicerNumber;
  return -1;
}

void SlicerManagerCommand::Execute(vtkObject* caller, unsigned long event, void* callData) {
  auto* style = InteractorStyleNavigator::SafeDownCast(caller);
  if (!style || !m_SlicerManager)
    return;
  vtkRenderWindowInteractor* interactor = style->GetInteractor();
  if (!interactor)
    return;
  const int n = FindSlicerNumber(interactor->GetRenderWindow());
  // An active host replaces the remembered one at each event. Without one, the last host found
  // stays in use, and the fallback serves only while none is remembered. The pointer is kept
  // between events, so the host has to outlive them.
  if (ViewerHost* host = ViewerHost::FindActive())
    m_MainWindow = host;
  else if (!m_MainWindow)
    m_MainWindow = g_FallbackHost;
  if (!m_MainWindow)
    return;
  const int x = interactor->GetEventPosition()[0];
  const int y = interactor->GetEventPosition()[1];
  const bool control = interactor->GetControlKey() != 0;
  const bool shift = interactor->GetShiftKey() != 0;
  const bool alt = interactor->GetAltKey() != 0;

  // The event comes from a window this command does not serve. A pick starting there hides this
  // image's cursors unless it has links, since linked images go on showing theirs; a window-level
  // drag begun here still goes on.
  if (n < 0) {
    if (event == vtkCommand::StartPickEvent) {
      if (m_SlicerManager->GetLinks().empty())
        for (int i = 0; i < m_SlicerManager->GetNumberOfSlicers(); ++i) {
          Slicer* view = m_SlicerManager->GetSlicer(i);
          if (view->GetCursorVisibility()) {
            view->SetCursorVisibility(false);
            view->Render();
          }
        }
    } else if (event == vtkCommand::WindowLevelEvent) {
      WindowLevelDrag(interactor, style);
    }
    return;
  }

  switch (event) {
    case vtkCommand::KeyPressEvent: {
      const char* symbol = interactor->GetKeySym();
      HandleKey(n, symbol ? symbol : "", control, shift, alt);
      return;
    }
    case vtkCommand::EndPickEvent:
      viewcommand::commitStroke(m_SlicerManager, m_ShapePreview, m_Stroke);
      emit m_SlicerManager->LeftButtonReleaseSignal(n);
      return;
    case vtkCommand::StartWindowLevelEvent:
      // A value of 0 or more marks a drag as running, and WindowLevelDrag does nothing without it.
      // The window and level saved here are the base for every later step of the drag.
      m_WindowLevelSlicer = -1;
      m_InitialWindow = m_SlicerManager->GetColorWindow();
      m_InitialLevel = m_SlicerManager->GetColorLevel();
      m_WindowLevelSlicer = n;
      return;
    case vtkCommand::EndInteractionEvent:
      m_SlicerManager->Picked();
      m_MainWindow->UpdateLinkedNavigation(m_SlicerManager->GetSlicer(n));
      m_SlicerManager->Render();
      return;
    case vtkCommand::EndWindowLevelEvent:
      m_WindowLevelSlicer = -1;
      break;
    default:
      break;
  }

  // Reached only by events that did not return above, so the image is announced as current before
  // the wheel, pick or drag acts on it. The local copy is needed because the signal takes a
  // non-const reference.
  std::string id = m_SlicerManager->GetId();
  emit m_SlicerManager->currentImageChanged(id);
  switch (event) {
    case vtkCommand::LeftButtonReleaseEvent:
      // A VTK interactor style skips its own handler for an event that has an observer, so the
      // release has to be passed on by hand for the style to end its interaction.
      style->OnLeftButtonUp();
      if (style->NumberOfClicks > 1) {
        // Reset so that a third click starts a new count instead of passing for another double
        // click.
        style->NumberOfClicks = 0;
        if (m_MainWindow->GetToolTabIndex() == 1) {
          const double* p = m_SlicerManager->GetSlicer(n)->GetCurrentPosition();
          m_SlicerManager->AddLandmark(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
          m_SlicerManager->GetSlicer(n)->UpdateLandmarks();
          m_SlicerManager->Render();
        }
      }
      break;
    case vtkCommand::MouseWheelForwardEvent:
    case vtkCommand::MouseWheelBackwardEvent: {
      const bool forward = event == vtkCommand::MouseWheelForwardEvent;
      if (control) {
        Zoom(interactor, forward ? 1.1 * 1.1 : 1.0 / (1.1 * 1.1));
        // Zoom does not render. Running the end-of-interaction case does that and passes the new
        // camera on to linked images; that case returns early, so the nesting stops at one level.
        Execute(caller, vtkCommand::EndInteractionEvent, callData);
      } else {
        StepSlice(n, forward ? 1 : -1);
      }
      break;
    }
    case vtkCommand::PickEvent:
    case vtkCommand::StartPickEvent:
      if (m_MainWindow->GetDrawingMode() != 0 && m_MainWindow->GetToolTabIndex() == 1)
        DrawAtPosition(n, x, y);
      else
        MoveCursor(n, x, y);
      break;
    case vtkCommand::WindowLevelEvent:
      WindowLevelDrag(interactor, style);
      break;
    default:
      break;
  }
}

void SlicerManagerCommand::HandleKey(int n, const std::string& key, bool control, bool shift, bool alt) {
  // The first view stands in for all of them when labels are shown or hidden, because the views
  // share one label set. Marking the mask modified then makes the pipeline run again at the next
  // render, although no voxel changed.
  Slicer* first = m_SlicerManager->GetSlicer(0);
  // Label isolation changes which labels are shown; the mask itself is left as drawn.
  if (shift || alt) {
    if (key == "0")
      first->RestoreAllLabels();
    else if (isDigit(key))
      first->RestoreLabel(key[0] - '0');
    if (isDigit(key)) {
      if (vtkImageData* mask = m_SlicerManager->GetMask())
        mask->Modified();
      m_SlicerManager->Render();
    }
  }
  if (control) {
    if (key == "0")
      first->RestoreAllLabels();
    else if (isDigit(key))
      first->KeepOnlyLabel(key[0] - '0');
    if (isDigit(key)) {
      if (vtkImageData* mask = m_SlicerManager->GetMask())
        mask->Modified();
      m_SlicerManager->Render();
    }
  }
  Slicer* view = m_SlicerManager->GetSlicer(n);
  if (key == "l") {
    m_SlicerManager->ToggleInterpolation();
    m_SlicerManager->Render();
    return;
  }
  if (key == "h") {
    for (int i = 0; i < m_SlicerManager->GetNumberOfSlicers(); ++i) {
      Slicer* each = m_SlicerManager->GetSlicer(i);
      // Each view flips its own state, so views that differed before still differ afterwards.
      each->SetCursorVisibility(!each->GetCursorVisibility());
    }
    m_SlicerManager->Render();
    return;
  }
  if (key == "m")
    m_MainWindow->SetOpacity();
  if (key == "r") {
    view->ResetCamera();
    vtkCamera* camera = view->GetRenderer()->GetActiveCamera();
    // Parallel scale is half the visible height in world units, so 0.8 zooms in: 100 becomes 80
    // and the image looks 1.25 times larger. This must follow ResetCamera, which sets the scale
    // anew.
    camera->SetParallelScale(camera->GetParallelScale() * 0.8);
    view->Render();
    m_MainWindow->UpdateLinkedNavigation(view);
    m_SlicerManager->Render();
    return;
  }
  if (key == "a") {
    m_SlicerManager->SetPreset(PRESET_AUTO_SCALE);
    emit m_SlicerManager->WindowLevelChanged();
    m_SlicerManager->Render();
    return;
  }
  // With a drawing tool chosen, digits no longer switch images and space no longer touches
  // landmarks.
  if (m_MainWindow->GetDrawingMode() == 0) {
    if (isDigit(key) && key != "0") {
      emit m_SlicerManager->ChangeImageWithOrder(m_SlicerManager, key[0] - '1');
      return;
    }
    if (key == "space") {
      const double* p = view->GetCurrentPosition();
      const float x = static_cast<float>(p[0]), y = static_cast<float>(p[1]), z = static_cast<float>(p[2]);
      if (shift)
        m_SlicerManager->AddLandmark(x, y, z);
      else if (control)
        m_SlicerManager->SetLandmarkRadius(x, y, z);
      else
        m_SlicerManager->PlaceLandmark(x, y, z);
      view->UpdateLandmarks();
      m_SlicerManager->Render();
      return;
    }
  }
  std::string id = m_SlicerManager->GetId();
  emit m_SlicerManager->currentImageChanged(id);
  if (key == "Up")
    StepSlice(n, 1);
  else if (key == "Down")
    StepSlice(n, -1);
}

void SlicerManagerCommand::WindowLevelDrag(vtkRenderWindowInteractor* interactor, void* styleObject) {
  // Presets beyond the user scale keep their own colouring, so a drag leaves them alone.
  if (m_WindowLevelSlicer < 0 || m_SlicerManager->GetPreset() > PRESET_USER_SCALE)
    return;
  // Unchecked cast: the caller must pass exactly an InteractorStyleNavigator pointer, as Execute
  // does.
  auto* style = static_cast<InteractorStyleNavigator*>(styleObject);
  double window = 0, level = 0;
  // Each step is computed from the drag's start, so events do not accumulate. Dragging right
  // across half the window turns a window of 400 into 400 * exp(0.75), about 847; dragging down
  // half of it with an intensity range of 1000 lowers the level by 112.5.
  if (!viewcommand::windowLevelAfterDrag(style, interactor->GetRenderWindow(), m_SlicerManager->GetImage(),
                                         m_InitialWindow, m_InitialLevel, window, level))
    return;
  m_SlicerManager->SetColorWindow(window);
  m_SlicerManager->SetColorLevel(level);
  m_SlicerManager->SetPreset(PRESET_USER_SCALE);
  m_SlicerManager->Render();
  emit m_SlicerManager->WindowLevelChanged();
}

void SlicerManagerCommand::MoveCursor(int slicer, double x, double y) {
  Slicer* view = m_SlicerManager->GetSlicer(slicer);
  int index[3];
  drawing::displayToVoxel(view, x, y, index);
  double origin[3], spacing[3];
  view->GetInputOrigin(origin);
  view->GetInputSpacing(spacing);
  // Going through the index snaps the cursor to a voxel centre: index 7 with spacing 0.5 and
  // origin 10 gives 13.5.
  view->SetCurrentPosition(index[0] * spacing[0] + origin[0], index[1] * spacing[1] + origin[1],
                           index[2] * spacing[2] + origin[2]);
  m_SlicerManager->Picked();
  m_SlicerManager->UpdateViews(slicer);
  m_SlicerManager->UpdateLinked(slicer);
  m_SlicerManager->UpdateInfoOnCursorPosition(slicer);
}

void SlicerManagerCommand::Zoom(vtkRenderWindowInteractor* interactor, double factor) {
  const int v = FindSlicerNumber(interactor->GetRenderWindow());
  if (v < 0)
    return;
  vtkRenderer* renderer = m_SlicerManager->GetSlicer(v)->GetRenderer();
  vtkCamera* camera = renderer->GetActiveCamera();
  if (camera->GetParallelProjection())
    camera->SetParallelScale(camera->GetParallelScale() / factor);
  else
    camera->Dolly(factor);
  if (interactor->GetLightFollowCamera())
    renderer->UpdateLightsGeometryToFollowCamera();
  renderer->ResetCameraClippingRange();
}

void SlicerManagerCommand::DrawAtPosition(int slicer, double x, double y) {
  if (slicer < 0 || slicer >= m_SlicerManager->GetNumberOfSlicers())
    return;
  // The tools append to this command's own lists, which persist across the pick events of one drag
  // until commitStroke empties them.
  drawing::drawAtDisplayPosition(m_SlicerManager->GetSlicer(slicer), m_SlicerManager->GetMask(), m_MainWindow,
                                 drawing::StrokeState{m_Stroke, m_ShapePreview, m_ShapeAnchor}, x, y);
}

void SlicerManagerCommand::StepSlice(int slicer, int step) {
  Slicer* view = m_SlicerManager->GetSlicer(slicer);
  double p[3], origin[3], spacing[3];
  std::copy(view->GetCurrentPosition(), view->GetCurrentPosition() + 3, p);
  view->GetInputOrigin(origin);
  view->GetInputSpacing(spacing);
  const int o = view->GetSliceOrientation();
  const int slice = view->GetSlice() + step;
  // Past the first or last slice the step is refused before the cursor moves: a cursor set outside the
  // image would be refused by the manager too, but would stay there, pinned to the slab's corner.
  int extent[6];
  view->GetInputWholeExtent(extent);
  if (slice < extent[2 * o] || slice > extent[2 * o + 1])
    return;
  // Only the coordinate across the slices changes. From slice 10, one step forward with spacing
  // 2.5 and origin -50 gives 11 * 2.5 - 50 = -22.5. It is derived from the slice number, so a
  // cursor lying off the slice's centre lands on the new slice's centre.
  p[o] = slice * spacing[o] + origin[o];
  view->SetCurrentPosition(p[0], p[1], p[2]);
  m_SlicerManager->Picked();
  m_SlicerManager->UpdateViews(slicer);
  m_SlicerManager->UpdateLinked(slicer);
  m_SlicerManager->UpdateInfoOnCursorPosition(slicer);
}
