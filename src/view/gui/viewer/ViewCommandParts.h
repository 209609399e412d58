#pragma once
// Event handling the view commands share: the events they observe on a view's navigation style, ending a
// stroke into the undo history and the window-level drag.
#include <vector>

#include <vtkCommand.h>

#include "PointVal.h"

class InteractorStyleNavigator;
class SlicerManager;
class vtkImageData;
class vtkRenderWindow;

namespace viewcommand {

// The navigation style's events a view command is attached to.
inline constexpr unsigned long kObservedEvents[] = {vtkCommand::KeyPressEvent,
                                                    vtkCommand::WindowLevelEvent,
                                                    vtkCommand::EndWindowLevelEvent,
                                                    vtkCommand::StartWindowLevelEvent,
                                                    vtkCommand::PickEvent,
                                                    vtkCommand::StartPickEvent,
                                                    vtkCommand::LeaveEvent,
                                                    vtkCommand::UserEvent,
                                                    vtkCommand::MouseWheelForwardEvent,
                                                    vtkCommand::MouseWheelBackwardEvent,
                                                    vtkCommand::LeftButtonReleaseEvent,
                                                    vtkCommand::EndPickEvent,
                                                    vtkCommand::EndInteractionEvent};

// Hands the pick's records to the manager's undo history as one step (the stroke, which also holds every
// shape preview) and empties both lists.
void commitStroke(SlicerManager* manager, std::vector<PointVal>& shapePreview, std::vector<PointVal>& stroke);

// Window and level after the style's window-level drag in `window`, from the values at the drag's start and
// the intensity range of `image`; false when the window has no size.
bool windowLevelAfterDrag(InteractorStyleNavigator* style, vtkRenderWindow* window, vtkImageData* image,
                          double initialWindow, double initialLevel, double& colourWindow, double& colourLevel);

}  // namespace viewcommand
