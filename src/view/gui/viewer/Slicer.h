#pragma once
// One 2-D slice view of one image in one orientation (0 YZ sagittal, 1 XZ coronal, 2 XY axial). The image
// is shown resliced through the image transform, with a 2-D cursor, corner annotations, the shared label
// mask in label colours, an optional overlay image and one point set drawn as crosses, numbers and circles.
#include <string>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCornerAnnotation.h>
#include <vtkCursor2D.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageMapToWindowLevelColors.h>
#include <vtkImageViewer2.h>
#include <vtkLookupTable.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "InteractorStyleNavigator.h"
#include "MaskLabelVisibility.h"

class InteractorStyleNavigator;
class Landmarks;
class vtkActor;
class vtkActor2D;
class vtkBox;
class vtkClipPolyData;
class vtkCornerAnnotation;
class vtkTextProperty;
class vtkCursor2D;
class vtkCursor3D;
class vtkGlyph3D;
class vtkImageActor;
class vtkImageData;
class vtkImageMapToColors;
class vtkImageMapToWindowLevelColors;
class vtkImageReslice;
class vtkLabeledDataMapper;
class vtkPolyDataMapper;
class vtkPolyDataMapper2D;
class vtkRegularPolygonSource;
class vtkRenderWindow;
class vtkTransform;
class vtkVertexGlyphFilter;

class Slicer : public vtkImageViewer2 {
 public:
  static Slicer* New();
  vtkTypeMacro(Slicer, vtkImageViewer2);

  // The style of the corner annotation's texts (the view's name, the image's name).
  static void StyleAnnotationText(vtkTextProperty* text);

  // Shows `image` through `transform`; nothing unless both are given.
  void SetImage(vtkImageData* image, vtkTransform* transform);
  vtkImageData* GetImage() const { return m_Image; }
  vtkTransform* GetTransform() const { return m_Transform; }

  // Attaches the view to a window (null only detaches) and takes the orientation 2 - view % 3.
  using vtkImageViewer2::SetRenderWindow;
  void SetRenderWindow(int view, vtkRenderWindow* window);
  // Installs the navigation style on the window's interactor; it is installed again after every attach.
  void SetInteractorStyle(InteractorStyleNavigator* style);
  InteractorStyleNavigator* GetNavigatorStyle() const { return m_NavigatorStyle; }
  // The renderer's Draw flag: only drawing views act on events.
  void SetDisplayMode(bool on);
  bool GetDisplayMode() const;

  void SetSlice(int slice) override;
  void SetSliceOrientation(int orientation) override;
  void UpdateDisplayExtent() override;
  void Render() override;
  void SetColorWindow(double window) override;
  void SetColorLevel(double level) override;
  void UpdateOrientation() override;

  // The extent of the view's input: the pipeline's whole extent (a computed slab may be smaller).
  void GetInputWholeExtent(int extent[6]);
  // Origin and spacing of the view's input (the resliced image).
  void GetInputOrigin(double origin[3]);
  void GetInputSpacing(double spacing[3]);

  void SetCurrentPosition(double x, double y, double z);
  const double* GetCurrentPosition() const { return m_CurrentPosition; }
  void SetCursorToImageCenter();
  // The cursor's coordinate along the slice axis becomes the shown slice's, so that the cross stays on it.
  void PlaceCursorOnSlice();
  void SetCurrentView(bool current);
  bool IsCurrentView() const { return m_IsCurrentView; }
  void SetCursorVisibility(bool visible);
  bool GetCursorVisibility() const;
  void SetCursorColor(double r, double g, double b);

  // The label mask (shared, not copied). Every call rebuilds the colour table with the current opacity.
  void SetMask(vtkImageData* mask);
  vtkImageData* GetMask() const { return m_Mask; }
  double GetMaskOpacity() const { return m_MaskOpacity; }
  void SetMaskOpacity(double opacity) { m_MaskOpacity = opacity; }
  vtkImageActor* GetMaskActor() const { return m_MaskActor; }
  vtkLookupTable* GetMaskLookupTable() const;
  // The window-wide set of shown labels; without one the view keeps a set of its own.
  void SetMaskLabelVisibility(MaskLabelVisibility* visibility);
  MaskLabelVisibility* GetMaskLabelVisibility();
  // Label isolation: changes which labels are shown, never the mask's voxels.
  void RestoreAllLabels();
  void RestoreLabel(int label);
  void KeepOnlyLabel(int label);

  void SetOverlay(vtkImageData* image);
  void RemoveOverlay();
  void SetOverlayOpacity(double opacity);
  double GetOverlayOpacity() const { return m_OverlayOpacity; }
  vtkImageData* GetOverlay() const { return m_Overlay; }
  vtkImageMapToWindowLevelColors* GetOverlayColorMap() const { return m_OverlayColorMap; }
  vtkImageActor* GetOverlayActor() const { return m_OverlayActor; }

  void SetLandmarks(Landmarks* set, int type);
  void UpdateLandmarks();
  Landmarks* GetLandmarks() const { return m_Landmarks; }
  int GetLandmarksType() const { return m_LandmarksType; }
  vtkActor* GetLandmarksActor() const { return m_MarkerActor; }

  void SetImageName(const std::string& name);
  vtkCornerAnnotation* GetAnnotation() const { return m_Annotation; }
  vtkActor2D* GetCursorActor() const { return m_CursorActor; }
  vtkCursor2D* GetCursorSource() const { return m_CursorSource; }

  void SetComparisonMode(int mode) { m_ComparisonMode = mode; }
  int GetComparisonMode() const { return m_ComparisonMode; }

  void ResetCamera();
  void ForceUpdateDisplayExtent() { UpdateDisplayExtent(); }

 protected:
  Slicer();
  ~Slicer() override;

 private:
  Slicer(const Slicer&) = delete;
  void operator=(const Slicer&) = delete;

  void AlignResliceGrid(vtkImageReslice* reslice);
  void ClipExtentToOutput(int extent[6], vtkAlgorithm* colourMap);
  void LayerDisplayExtent(const int imageExtent[6], vtkImageReslice* reslice, vtkAlgorithm* colourMap,
                          vtkImageActor* actor);
  void RebuildMaskTable();
  void InstallNavigatorStyle();
  // Places the cross at the cursor in display coordinates of the window's current size.
  void UpdateCursorGeometry();

  bool m_IsCurrentView = false;
  bool m_PointSetVisibility = true;
  vtkSmartPointer<vtkImageData> m_Image;
  vtkSmartPointer<vtkImageData> m_Overlay;
  vtkSmartPointer<vtkImageData> m_Mask;
  vtkSmartPointer<vtkTransform> m_Transform;
  Landmarks* m_Landmarks = nullptr;
  int m_LandmarksType = -1;
  int m_ComparisonMode = 0;
  vtkSmartPointer<InteractorStyleNavigator> m_NavigatorStyle;

  vtkSmartPointer<vtkImageReslice> m_ImageReslice;
  vtkSmartPointer<vtkCursor2D> m_CursorSource;
  vtkSmartPointer<vtkPolyDataMapper2D> m_CursorMapper;
  vtkSmartPointer<vtkActor2D> m_CursorActor;
  bool m_CursorOutlineShown = false;
  unsigned long m_CursorObserverTag = 0;

  vtkSmartPointer<vtkImageReslice> m_OverlayReslice;
  vtkSmartPointer<vtkImageMapToWindowLevelColors> m_OverlayColorMap;
  vtkSmartPointer<vtkImageActor> m_OverlayActor;
  double m_OverlayOpacity = 0.5;

  vtkSmartPointer<vtkImageReslice> m_MaskReslice;
  vtkSmartPointer<vtkImageMapToColors> m_MaskColorMap;
  vtkSmartPointer<vtkImageActor> m_MaskActor;
  double m_MaskOpacity = 0.5;
  double m_MaskTableAlpha = 0.5;  // alpha of the table the last SetMask built
  MaskLabelVisibility m_OwnLabelVisibility;
  MaskLabelVisibility* m_LabelVisibility = nullptr;
  unsigned long m_MaskTableVisibilityVersion = 0;

  vtkSmartPointer<vtkBox> m_ClipBox;
  vtkSmartPointer<vtkCursor3D> m_MarkerSource;
  vtkSmartPointer<vtkGlyph3D> m_MarkerGlyph;
  vtkSmartPointer<vtkClipPolyData> m_MarkerClipper;
  vtkSmartPointer<vtkPolyDataMapper> m_MarkerMapper;
  vtkSmartPointer<vtkActor> m_MarkerActor;
  vtkSmartPointer<vtkVertexGlyphFilter> m_LabelPoints;
  vtkSmartPointer<vtkClipPolyData> m_LabelClipper;
  vtkSmartPointer<vtkLabeledDataMapper> m_LabelMapper;
  vtkSmartPointer<vtkActor2D> m_LabelActor;
  vtkSmartPointer<vtkRegularPolygonSource> m_CircleSource;
  vtkSmartPointer<vtkGlyph3D> m_CircleGlyph;
  vtkSmartPointer<vtkClipPolyData> m_CircleClipper;
  vtkSmartPointer<vtkPolyDataMapper> m_CircleMapper;
  vtkSmartPointer<vtkActor> m_CircleActor;

  double m_CurrentPosition[3];
  vtkSmartPointer<vtkCornerAnnotation> m_Annotation;
};

// Value of `component` at the voxel nearest to the continuous index (x, y, z); the rounded indices are
// returned through i, j, k. Quiet NaN outside the image's extent.
double GetVoxelValue(vtkImageData* image, int& i, int& j, int& k, int component, double x, double y, double z);
