/*
 * Turns mouse input into interaction states and VTK events: a plain left drag picks, a Control
 * left drag pans, a plain right drag changes window/level, and the wheel dollies with Control
 * held. Panning and dollying move the camera here, while picking and window/level only send events
 * for observers to act on. Handlers first look up the drawing renderer, since later steps use
 * CurrentRenderer. A drag is opened by a Start method on press, fed by OnMouseMove and closed on
 * release according to State.
 */
#include "InteractorStyleNavigator.h"

#include <cmath>

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkObjectFactory.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

vtkStandardNewMacro(InteractorStyleNavigator);

// Drops the reference held on the current renderer.
InteractorStyleNavigator::~InteractorStyleNavigator() {
  SetCurrentRenderer(nullptr);
}

// Set in OnRightButtonDown before StartWindowLevelEvent is sent, so observers of that event can
// already read it.
void InteractorStyleNavigator::GetWindowLevelStartPosition(int& x, int& y) {
  x = m_WindowLevelStartPosition[0];
  y = m_WindowLevelStartPosition[1];
}

void InteractorStyleNavigator::GetWindowLevelStartPosition(int out[2]) {
  GetWindowLevelStartPosition(out[0], out[1]);
}

// Refreshed in WindowLevel(), not at the press: during StartWindowLevelEvent it still holds the
// value from before this drag.
void InteractorStyleNavigator::GetWindowLevelCurrentPosition(int& x, int& y) {
  x = m_WindowLevelCurrentPosition[0];
  y = m_WindowLevelCurrentPosition[1];
}

void InteractorStyleNavigator::GetWindowLevelCurrentPosition(int out[2]) {
  GetWindowLevelCurrentPosition(out[0], out[1]);
}

// Which view draws is decided by the views' Draw flags, not by the position.
void InteractorStyleNavigator::FindDrawingRenderer(int, int) {
  // Cleared first, so that finding no drawing renderer leaves CurrentRenderer null, which the
  // callers test. The first renderer with its Draw flag on wins.
  SetCurrentRenderer(nullptr);
  if (!Interactor || !Interactor->GetRenderWindow())
    return;
  vtkRendererCollection* renderers = Interactor->GetRenderWindow()->GetRenderers();
  // A local iterator keeps this walk independent of other traversals of the same collection.
  vtkCollectionSimpleIterator it;
  renderers->InitTraversal(it);
  while (vtkRenderer* renderer = renderers->GetNextRenderer(it)) {
    if (renderer->GetDraw()) {
      SetCurrentRenderer(renderer);
      return;
    }
  }
}

void InteractorStyleNavigator::OnMouseMove() {
  const int x = Interactor->GetEventPosition()[0];
  const int y = Interactor->GetEventPosition()[1];
  switch (State) {
    case VTKIS_PAN:
      FindDrawingRenderer(x, y);
      Pan();
      InvokeEvent(vtkCommand::InteractionEvent, nullptr);
      break;
    case VTKIS_DOLLY:
      FindDrawingRenderer(x, y);
      Dolly();
      InvokeEvent(vtkCommand::InteractionEvent, nullptr);
      break;
    case STATE_PICK:
      FindDrawingRenderer(x, y);
      Pick();
      InvokeEvent(vtkCommand::InteractionEvent, nullptr);
      break;
    case STATE_WINDOW_LEVEL:
      FindDrawingRenderer(x, y);
      WindowLevel();
      InvokeEvent(vtkCommand::InteractionEvent, nullptr);
      break;
    // With none of these drags running, the move is passed on as UserEvent and no renderer is
    // looked up.
    default:
      InvokeEvent(vtkCommand::UserEvent, nullptr);
  }
}

void InteractorStyleNavigator::OnLeftButtonDown() {
  const int x = Interactor->GetEventPosition()[0];
  const int y = Interactor->GetEventPosition()[1];
  // A press further than ResetPixelDistance from the previous one starts the count again at 1:
  // from (100, 100) to (103, 104) the distance is 5. This comes before the renderer test, so
  // presses count even when no view is drawing.
  ++NumberOfClicks;
  const double dx = x - PreviousPosition[0];
  const double dy = y - PreviousPosition[1];
  const int distance = static_cast<int>(std::sqrt(dx * dx + dy * dy));
  PreviousPosition[0] = x;
  PreviousPosition[1] = y;
  if (distance > ResetPixelDistance)
    NumberOfClicks = 1;

  FindDrawingRenderer(x, y);
  if (!CurrentRenderer)
    return;
  // Holding the focus directs the interactor's events to this style until the release handler
  // gives it up.
  GrabFocus(EventCallbackCommand);
  // Control is tested first, so a press with both Control and Shift pans.
  if (Interactor->GetControlKey()) {
    CurrentRenderer->GetRenderWindow()->SetCurrentCursor(VTK_CURSOR_SIZEALL);
    StartPan();
  } else if (Interactor->GetShiftKey()) {
    // nothing: Shift presses belong to the commands
  } else {
    StartPick();
  }
}

// State decides what ends, not the modifier keys, so letting go of Control before the button still
// ends the pan.
void InteractorStyleNavigator::OnLeftButtonUp() {
  if (State == VTKIS_PAN) {
    EndPan();
    if (Interactor && Interactor->GetRenderWindow())
      Interactor->GetRenderWindow()->SetCurrentCursor(VTK_CURSOR_DEFAULT);
    ReleaseFocus();
  } else if (State == STATE_PICK) {
    EndPick();
    if (Interactor)
      ReleaseFocus();
  }
}

void InteractorStyleNavigator::OnRightButtonDown() {
  const int x = Interactor->GetEventPosition()[0];
  const int y = Interactor->GetEventPosition()[1];
  FindDrawingRenderer(x, y);
  if (!CurrentRenderer)
    return;
  GrabFocus(EventCallbackCommand);
  if (!Interactor->GetShiftKey() && !Interactor->GetControlKey()) {
    // Stored before StartWindowLevel(), which sends its start event at once.
    m_WindowLevelStartPosition[0] = x;
    m_WindowLevelStartPosition[1] = y;
    StartWindowLevel();
  }
  // Sent whatever modifiers are held, so observers also hear of presses that start no window/level
  // drag.
  InvokeEvent(vtkCommand::RightButtonPressEvent, this);
}

void InteractorStyleNavigator::OnRightButtonUp() {
  if (State == STATE_WINDOW_LEVEL) {
    EndWindowLevel();
    if (Interactor)
      ReleaseFocus();
  }
}

void InteractorStyleNavigator::WheelStep(int sign, unsigned long event) {
  const int x = Interactor->GetEventPosition()[0];
  const int y = Interactor->GetEventPosition()[1];
  FindDrawingRenderer(x, y);
  if (!CurrentRenderer)
    return;
  GrabFocus(EventCallbackCommand);
  if (Interactor->GetControlKey()) {
    StartDolly();
    // With both factors at 1 the exponent is 0.2 forward and -0.2 backward, so a step each way
    // cancels out.
    Dolly(std::pow(1.1, sign * 0.2 * MotionFactor * MouseWheelMotionFactor));
    EndDolly();
  }
  // The focus is given back before the wheel event goes out; that event is sent with or without
  // Control.
  ReleaseFocus();
  InvokeEvent(event, this);
}

void InteractorStyleNavigator::OnMouseWheelForward() {
  WheelStep(+1, vtkCommand::MouseWheelForwardEvent);
}

void InteractorStyleNavigator::OnMouseWheelBackward() {
  WheelStep(-1, vtkCommand::MouseWheelBackwardEvent);
}

// Crossing the window border during a pan, pick or window/level drag is not reported, here or in
// OnLeave, so the drag is not disturbed.
void InteractorStyleNavigator::OnEnter() {
  if (State != VTKIS_PAN && State != STATE_PICK && State != STATE_WINDOW_LEVEL)
    InvokeEvent(vtkCommand::EnterEvent, nullptr);
}

void InteractorStyleNavigator::OnLeave() {
  if (State != VTKIS_PAN && State != STATE_PICK && State != STATE_WINDOW_LEVEL)
    InvokeEvent(vtkCommand::LeaveEvent, nullptr);
}

void InteractorStyleNavigator::WindowLevel() {
  // The position is stored before the event, so that observers read the new one through the
  // getters.
  m_WindowLevelCurrentPosition[0] = Interactor->GetEventPosition()[0];
  m_WindowLevelCurrentPosition[1] = Interactor->GetEventPosition()[1];
  InvokeEvent(vtkCommand::WindowLevelEvent, this);
}

void InteractorStyleNavigator::Pick() {
  InvokeEvent(vtkCommand::PickEvent, this);
}

void InteractorStyleNavigator::StartWindowLevel() {
  // A drag can start only from the idle state: a right press during a pick leaves STATE_PICK in
  // place, and the right release then ends nothing.
  if (State != VTKIS_NONE)
    return;
  StartState(STATE_WINDOW_LEVEL);
  InvokeEvent(vtkCommand::StartWindowLevelEvent, this);
}

void InteractorStyleNavigator::EndWindowLevel() {
  if (State != STATE_WINDOW_LEVEL)
    return;
  InvokeEvent(vtkCommand::EndWindowLevelEvent, this);
  StopState();
}

void InteractorStyleNavigator::StartPick() {
  if (State != VTKIS_NONE)
    return;
  StartState(STATE_PICK);
  InvokeEvent(vtkCommand::StartPickEvent, this);
}

void InteractorStyleNavigator::EndPick() {
  if (State != STATE_PICK)
    return;
  // Sent before StopState(), so observers still find STATE_PICK set.
  InvokeEvent(vtkCommand::EndPickEvent, this);
  StopState();
}

void InteractorStyleNavigator::Pan() {
  if (!CurrentRenderer)
    return;
  vtkCamera* camera = CurrentRenderer->GetActiveCamera();
  double focal[3], focalDisplay[3], now[4], last[4];
  camera->GetFocalPoint(focal);
  // Both mouse positions are converted to world points at the focal point's display depth, so the
  // scene keeps pace with the cursor at that depth.
  ComputeWorldToDisplay(focal[0], focal[1], focal[2], focalDisplay);
  const int* position = Interactor->GetEventPosition();
  const int* lastPosition = Interactor->GetLastEventPosition();
  ComputeDisplayToWorld(position[0], position[1], focalDisplay[2], now);
  ComputeDisplayToWorld(lastPosition[0], lastPosition[1], focalDisplay[2], last);
  double motion[3], cameraPosition[3];
  camera->GetPosition(cameraPosition);
  for (int a = 0; a < 3; ++a) {
    // Last minus now: the camera moves against the mouse and the scene follows it. Shifting focal
    // point and position equally keeps the view direction and distance.
    motion[a] = last[a] - now[a];
    focal[a] += motion[a];
    cameraPosition[a] += motion[a];
  }
  camera->SetFocalPoint(focal);
  camera->SetPosition(cameraPosition);
  if (Interactor->GetLightFollowCamera())
    CurrentRenderer->UpdateLightsGeometryToFollowCamera();
  InvokeEvent(vtkCommand::EndInteractionEvent, this);
}

void InteractorStyleNavigator::Dolly() {
  if (!CurrentRenderer)
    return;
  const double dy = Interactor->GetEventPosition()[1] - Interactor->GetLastEventPosition()[1];
  const double centreY = CurrentRenderer->GetCenter()[1];
  // Avoids a division by zero below. With centreY 250 and MotionFactor 10, moving up 50 pixels
  // gives 1.1 to the power 2, a factor of 1.21.
  if (centreY <= 0)
    return;
  Dolly(std::pow(1.1, dy * MotionFactor / centreY));
}

void InteractorStyleNavigator::Dolly(double factor) {
  if (!CurrentRenderer)
    return;
  vtkCamera* camera = CurrentRenderer->GetActiveCamera();
  // Under parallel projection distance does not change apparent size, so the scale is divided
  // instead: 100 with factor 1.21 becomes about 82.6. A factor above 1 enlarges in both branches.
  if (camera->GetParallelProjection()) {
    camera->SetParallelScale(camera->GetParallelScale() / factor);
  } else {
    camera->Dolly(factor);
    if (AutoAdjustCameraClippingRange)
      CurrentRenderer->ResetCameraClippingRange();
  }
  if (Interactor->GetLightFollowCamera())
    CurrentRenderer->UpdateLightsGeometryToFollowCamera();
  CurrentRenderer->ResetCameraClippingRange();
  InvokeEvent(vtkCommand::EndInteractionEvent, this);
}
