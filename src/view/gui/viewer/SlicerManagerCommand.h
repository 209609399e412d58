#pragma once
// Event handler of one view of one image: turns the navigation style's events (keys, wheel, picks,
// window-level drags) into calls on its SlicerManager. It acts on most events only when they come from its
// own view while that view draws.
#include <string>
#include <vector>

#include <vtkCommand.h>

#include "PointVal.h"

class SlicerManager;
class ViewerHost;
class vtkRenderWindow;
class vtkRenderWindowInteractor;

class SlicerManagerCommand : public vtkCommand {
 public:
  static SlicerManagerCommand* New() { return new SlicerManagerCommand; }
  vtkBaseTypeMacro(SlicerManagerCommand, vtkCommand);

  void SetSlicerManager(SlicerManager* manager) { m_SlicerManager = manager; }
  void SetSlicerNumber(int number) { m_SlicerNumber = number; }
  int GetSlicerNumber() const { return m_SlicerNumber; }

  // The view this command serves when `window` is its window and the view draws; otherwise -1.
  int FindSlicerNumber(vtkRenderWindow* window);
  void Execute(vtkObject* caller, unsigned long event, void* callData) override;
  // Display position to cursor (voxel centre) on view `slicer`.
  void MoveCursor(int slicer, double x, double y);
  void Zoom(vtkRenderWindowInteractor* interactor, double factor);
  // Paints with the main window's tool, label and brush size at a display position of view `slicer`; the
  // records go to m_Stroke (and m_ShapePreview for shapes) until the pick ends.
  void DrawAtPosition(int slicer, double x, double y);
  // Moves the cursor of view `slicer` one slice forward (+1) or back (-1).
  void StepSlice(int slicer, int step);

  // Host used when no active window is a host (a test or a window that lost focus).
  static void SetFallbackHost(ViewerHost* host);

  double m_InitialWindow = 0;
  double m_InitialLevel = 0;
  int m_WindowLevelSlicer = -1;
  std::vector<PointVal> m_Stroke;
  std::vector<PointVal> m_ShapePreview;
  PointVal m_ShapeAnchor;

 protected:
  SlicerManagerCommand() = default;
  ~SlicerManagerCommand() override = default;

 private:
  void HandleKey(int n, const std::string& key, bool control, bool shift, bool alt);
  void WindowLevelDrag(vtkRenderWindowInteractor* interactor, void* style);

  SlicerManager* m_SlicerManager = nullptr;
  int m_SlicerNumber = -1;
  ViewerHost* m_MainWindow = nullptr;
};
