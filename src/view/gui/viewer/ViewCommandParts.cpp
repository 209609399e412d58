#include "ViewCommandParts.h"

#include <cmath>

#include <vtkImageData.h>
#include <vtkRenderWindow.h>

#include "InteractorStyleNavigator.h"
#include "SlicerManager.h"

namespace viewcommand {

void commitStroke(SlicerManager* manager, std::vector<PointVal>& shapePreview, std::vector<PointVal>& stroke) {
  // The stroke already holds every shape drawn during the drag, the final one last, each recorded after
  // the one before was taken back: undone from its end it brings the mask back to before the drag. The
  // preview is only the final shape again, so one user action is one undo step.
  if (stroke.empty())
    stroke.swap(shapePreview);
  if (!stroke.empty())
    manager->ActionAdded(stroke);
  stroke.clear();
  shapePreview.clear();
}

bool windowLevelAfterDrag(InteractorStyleNavigator* style, vtkRenderWindow* window, vtkImageData* image,
                          double initialWindow, double initialLevel, double& colourWindow, double& colourLevel) {
  const int* size = window->GetSize();
  if (size[0] <= 0 || size[1] <= 0)
    return false;
  const int* start = style->GetWindowLevelStartPosition();
  const int* now = style->GetWindowLevelCurrentPosition();
  // Fractions of the window crossed; the squares make long drags change faster than short ones.
  const double dx = static_cast<double>(now[0] - start[0]) / size[0];
  const double dy = static_cast<double>(start[1] - now[1]) / size[1];
  double range[2];
  image->GetScalarRange(range);
  colourWindow = initialWindow * std::exp(std::fabs(dx) * dx + dx);
  colourLevel = initialLevel - (range[1] - range[0]) * 0.15 * (std::fabs(dy) * dy + dy);
  return true;
}

}  // namespace viewcommand
