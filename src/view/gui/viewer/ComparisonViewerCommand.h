#pragma once
// Event handler of one comparison view. Each comparison view has its own navigation style and one of these
// commands, which keeps every comparison view in step (slice, zoom, cursor, window level), draws into the
// first image's label mask and reports to the main window through its slots rather than manager signals.
#include <vector>

#include <QPointer>
#include <vtkCommand.h>
#include <vtkSmartPointer.h>
#include <vtkWeakPointer.h>

#include "PointVal.h"
#include "Slicer.h"
#include "SlicerManager.h"

class ViewerHost;
class vtkRenderWindowInteractor;

class ComparisonViewerCommand : public vtkCommand {
 public:
  static ComparisonViewerCommand* New() { return new ComparisonViewerCommand; }
  vtkBaseTypeMacro(ComparisonViewerCommand, vtkCommand);

  // The first image's manager: its image's intensity range, its mask and its undo report.
  void SetSlicerManager(SlicerManager* manager) { m_SlicerManager = manager; }
  SlicerManager* GetSlicerManager() const { return m_SlicerManager; }
  void SetCurrentViewer(Slicer* viewer) { m_CurrentViewer = viewer; }
  Slicer* GetCurrentViewer() const { return m_CurrentViewer; }
  void SetComparisonViewers(const std::vector<vtkSmartPointer<Slicer>>& viewers);
  // Window used while no application window is active (a test, or a window that lost focus).
  void SetMainWindow(ViewerHost* host) { m_MainWindow = host; }

  void Execute(vtkObject* caller, unsigned long event, void* callData) override;
  // Display position to cursor (voxel centre) on every comparison view.
  void MoveCursor(double x, double y);
  // Paints with the main window's tool into the first image's mask at a display position of this view.
  void DrawAtPosition(double x, double y);
  // Every comparison view one slice forward (+1) or back (-1), when this view has that slice.
  void StepSlice(int step);
  // Every comparison view's camera zoomed by `factor`.
  void Zoom(double factor);

  double m_InitialWindow = 0;
  double m_InitialLevel = 0;
  int m_WindowLevelSlicer = -1;
  std::vector<PointVal> m_Stroke;
  std::vector<PointVal> m_ShapePreview;
  PointVal m_ShapeAnchor;

 protected:
  ComparisonViewerCommand() = default;
  ~ComparisonViewerCommand() override = default;

 private:
  void WindowLevelDrag(vtkRenderWindowInteractor* interactor, void* style);

  // The manager may be closed while a style still holds this command; the guard then reads null.
  QPointer<SlicerManager> m_SlicerManager;
  ViewerHost* m_MainWindow = nullptr;
  // Weak: each view holds its style and the style holds this command, so owning the views here would make
  // a cycle. The main window owns the views.
  std::vector<vtkWeakPointer<Slicer>> m_ComparisonViewers;
  vtkWeakPointer<Slicer> m_CurrentViewer;
};
