/*
 * Shows one slice of a volume, with a label mask, an overlay and a point set laid over it, on top
 * of VTK's image viewer. Image, mask and overlay each run through a reslice filter sharing one
 * transform, then a colour filter, into an image actor, so SetImage has to come before SetMask and
 * SetOverlay. Slice and SliceOrientation are the shared state: changing either leads to
 * UpdateDisplayExtent, which picks the slab of each layer, moves the clip box of the points and
 * sets the camera's clipping range. Render then colours just those slabs, and the cursor, kept in
 * world coordinates, is turned into display coordinates as the renderer starts. The setters for
 * slice, orientation and cursor do not draw; the caller follows them with Render.
 */
#include "Slicer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkAlgorithmOutput.h>
#include <vtkBox.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkClipPolyData.h>
#include <vtkCornerAnnotation.h>
#include <vtkCursor2D.h>
#include <vtkCursor3D.h>
#include <vtkGlyph3D.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageMapToColors.h>
#include <vtkImageMapToWindowLevelColors.h>
#include <vtkImageMapper3D.h>
#include <vtkImageReslice.h>
#include <vtkInteractorStyleImage.h>
#include <vtkInformation.h>
#include <vtkLabeledDataMapper.h>
#include <vtkLookupTable.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkProperty.h>
#include <vtkProperty2D.h>
#include <vtkRegularPolygonSource.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkStreamingDemandDrivenPipeline.h>
#include <vtkTextProperty.h>
#include <vtkTransform.h>
#include <vtkVertexGlyphFilter.h>

#include "InteractorStyleNavigator.h"
#include "Landmarks.h"
#include "WindowLevelPresets.h"

vtkStandardNewMacro(Slicer);

namespace {

// Index arithmetic on world positions: a hair of tolerance so that k * spacing / spacing stays k.
constexpr double kIndexTolerance = 1e-4;

// Colour of a point set by its type: green for 0, magenta for 1, yellow for 2, black for anything
// else.
void pointSetColour(int type, double rgb[3]) {
  switch (type) {
    case 0:
      rgb[0] = 0.1, rgb[1] = 1, rgb[2] = 0.1;
      break;
    case 1:
      rgb[0] = 1, rgb[1] = 0.1, rgb[2] = 1;
      break;
    case 2:
      rgb[0] = 1, rgb[1] = 1, rgb[2] = 0.1;
      break;
    default:
      rgb[0] = rgb[1] = rgb[2] = 0;
  }
}

// Runs the information pass alone, so no voxel is computed. On failure `extent` is left untouched,
// which lets a caller fill in a fallback first, as GetInputWholeExtent does.
bool wholeExtentOf(vtkAlgorithm* algorithm, int extent[6]) {
  if (!algorithm)
    return false;
  algorithm->UpdateInformation();
  vtkInformation* info = algorithm->GetOutputInformation(0);
  if (!info || !info->Has(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT()))
    return false;
  info->Get(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT(), extent);
  return true;
}

// Falls back to origin 0 and spacing 1 when there is no algorithm or it reports no geometry, so
// callers can divide by the spacing without a check for a missing input.
void outputGeometry(vtkAlgorithm* algorithm, double origin[3], double spacing[3]) {
  for (int a = 0; a < 3; ++a)
    origin[a] = 0, spacing[a] = 1;
  if (!algorithm)
    return;
  algorithm->UpdateInformation();
  vtkInformation* info = algorithm->GetOutputInformation(0);
  if (info && info->Has(vtkDataObject::ORIGIN()))
    info->Get(vtkDataObject::ORIGIN(), origin);
  if (info && info->Has(vtkDataObject::SPACING()))
    info->Get(vtkDataObject::SPACING(), spacing);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
double roundHalfAway(double v) {
  return std::round(v);
}

// The layers of a view (image, labels, overlay) are laid each over the ones under it, in the order they
// were added, with their own alpha. Drawn as translucent geometry they would go to VTK's order-independent
// pass instead, which averages them by weight whatever their order (an opaque overlay let 43 % of the
// image through) and keeps two colour textures, a depth texture and a program of its own in every view.
// The layers write no depth, so that what is drawn after them (the point sets) shows wherever in the slice's
// slab it lies.
void drawInOrder(vtkImageActor* layer) {
  layer->ForceOpaqueOn();
  layer->SetStackedImagePass(1);  // colour only
}

// Puts `prop` last in the renderer's drawing order when the renderer holds it.
void moveToTop(vtkRenderer* renderer, vtkProp* prop) {
  // A renderer ignores a prop it already holds, so adding alone would not change the order; the
  // prop has to be removed first. Props the renderer does not hold are left out rather than added.
  if (!renderer || !prop || !renderer->HasViewProp(prop))
    return;
  renderer->RemoveViewProp(prop);
  renderer->AddViewProp(prop);
}

}  // namespace

// The pipeline the base class has connected is taken down while the view's own parts are set up,
// and connected again further down.
Slicer::Slicer() {
  UnInstallPipeline();
  // A start value far from any image. PlaceCursorOnSlice replaces one coordinate of it, so a full
  // position has to come from SetCurrentPosition or SetCursorToImageCenter.
  m_CurrentPosition[0] = m_CurrentPosition[1] = m_CurrentPosition[2] = -1e299;

  m_CursorSource = vtkSmartPointer<vtkCursor2D>::New();
  // Axes alone at first; UpdateCursorGeometry turns the outline on once the cursor has been on the
  // displayed slice.
  m_CursorSource->AllOff();
  m_CursorSource->AxesOn();
  // With translation mode off, moving the focal point slides the cross inside fixed bounds instead
  // of carrying the bounds along.
  m_CursorSource->TranslationModeOff();
  // A radius above 0 would erase the lines around the focal point; 0 lets them meet at the cursor.
  m_CursorSource->SetRadius(0);
  m_CursorMapper = vtkSmartPointer<vtkPolyDataMapper2D>::New();
  m_CursorMapper->SetInputConnection(m_CursorSource->GetOutputPort());
  m_CursorActor = vtkSmartPointer<vtkActor2D>::New();
  m_CursorActor->SetMapper(m_CursorMapper);
  m_CursorActor->GetProperty()->SetColor(1, 0.1, 0.1);
  m_CursorActor->GetProperty()->SetOpacity(0.5);
  m_CursorActor->SetVisibility(1);
  m_CursorActor->SetPickable(0);

  InstallPipeline();
  // The border extends the drawn image by half a voxel on each side, so edge voxels appear whole
  // instead of being cut at their centres. The mask and overlay actors use the same setting to
  // line up with it.
  ImageActor->GetMapper()->SetBorder(1);
  ImageActor->InterpolateOff();  // whole voxels, as the labels over them
  drawInOrder(ImageActor);
  Renderer->GetActiveCamera()->ParallelProjectionOn();

  // The cross is drawn in display coordinates: they are worked out again at the start of every render of
  // the view, whoever asks for it (a resize or an expose repaints without this view's Render), so the cross
  // always sits at the cursor for the window's size at that moment.
  auto cursorUpdate = vtkSmartPointer<vtkCallbackCommand>::New();
  // The callback gets a bare pointer that holds no reference to the view, so the observer must not
  // outlive it; the tag kept below is what the destructor removes it by.
  cursorUpdate->SetClientData(this);
  cursorUpdate->SetCallback(
      [](vtkObject*, unsigned long, void* slicer, void*) { static_cast<Slicer*>(slicer)->UpdateCursorGeometry(); });
  m_CursorObserverTag = Renderer->AddObserver(vtkCommand::StartEvent, cursorUpdate);

  m_Annotation = vtkSmartPointer<vtkCornerAnnotation>::New();
  StyleAnnotationText(m_Annotation->GetTextProperty());
  Renderer->AddViewProp(m_Annotation);
}

void Slicer::StyleAnnotationText(vtkTextProperty* text) {
  text->ShadowOff();
  text->SetColor(1, 1, 1);
}

Slicer::~Slicer() {
  // Someone else may still hold the renderer; its next render would otherwise call into a
  // destroyed view.
  if (Renderer)
    Renderer->RemoveObserver(m_CursorObserverTag);
}

// Without an input the result is the empty extent {0, -1, 0, -1, 0, -1}, whose upper ends lie
// below the lower ones.
void Slicer::GetInputWholeExtent(int extent[6]) {
  for (int i = 0; i < 6; ++i)
    extent[i] = (i % 2) ? -1 : 0;
  wholeExtentOf(GetInputAlgorithm(), extent);
}

void Slicer::GetInputOrigin(double origin[3]) {
  double spacing[3];
  outputGeometry(GetInputAlgorithm(), origin, spacing);
}

void Slicer::GetInputSpacing(double spacing[3]) {
  double origin[3];
  outputGeometry(GetInputAlgorithm(), origin, spacing);
}

// Does nothing when either argument is null. The transform is kept for SetMask and SetOverlay,
// which hand it to their own filters; after a change of transform those layers take it up when
// they are set again.
void Slicer::SetImage(vtkImageData* image, vtkTransform* transform) {
  if (!image || !transform)
    return;
  m_Image = image;
  m_Transform = transform;
  if (!m_ImageReslice) {
    m_ImageReslice = vtkSmartPointer<vtkImageReslice>::New();
    m_ImageReslice->SetInterpolationModeToNearestNeighbor();
    // The output extent is sized to hold the whole transformed input, so a rotated image does not
    // lose its corners.
    m_ImageReslice->AutoCropOutputOn();
    m_ImageReslice->SetBackgroundColor(0, 0, 0, 1);
  }
  m_ImageReslice->SetResliceTransform(transform);
  m_ImageReslice->SetInputData(image);
  // Only the geometry here: the views compute the slab they show, never the whole resliced volume.
  m_ImageReslice->UpdateInformation();
  SetInputConnection(m_ImageReslice->GetOutputPort());

  int extent[6];
  GetInputWholeExtent(extent);
  const int o = SliceOrientation;
  // A slice beyond the new image is replaced by the middle one: with an extent of 0 to 9, slice 12
  // becomes (0 + 9) / 2 = 4.
  if (Slice < extent[2 * o] || Slice >= extent[2 * o + 1])
    Slice = (extent[2 * o] + extent[2 * o + 1]) / 2;
  int slab[6];
  std::copy(extent, extent + 6, slab);
  // Collapsing the across axis to the current slice makes the update below compute a single slice.
  slab[2 * o] = slab[2 * o + 1] = Slice;
  m_ImageReslice->UpdateExtent(slab);
  UpdateDisplayExtent();
}

// Attaches the view to a window, or detaches it when `window` is null. The attaching half depends
// on its order: base class, interactor style, layers back on top, then orientation and camera.
void Slicer::SetRenderWindow(int view, vtkRenderWindow* window) {
  if (!window) {
    // Detach without touching the interactor the window shares with the other images' views.
    if (RenderWindow) {
      // The renderer leaves the window before this view gives up its reference, since the window
      // may live on for other views.
      if (Renderer)
        RenderWindow->RemoveRenderer(Renderer);
      RenderWindow->UnRegister(this);
      RenderWindow = nullptr;
    }
    if (Interactor) {
      Interactor->UnRegister(this);
      Interactor = nullptr;
    }
    return;
  }
  vtkRenderWindowInteractor* interactor = window->GetInteractor();
  vtkInteractorObserver* previousStyle = interactor ? interactor->GetInteractorStyle() : nullptr;
  // Setting up the interactor may replace its style and drop the last reference to the old one;
  // this one keeps it alive so that it can be put back below.
  vtkSmartPointer<vtkInteractorObserver> keepPrevious = previousStyle;
  vtkImageViewer2::SetRenderWindow(window);
  if (interactor)
    SetupInteractor(interactor);
  if (interactor && !m_NavigatorStyle && InteractorStyleNavigator::SafeDownCast(previousStyle))
    interactor->SetInteractorStyle(previousStyle);  // the other images' navigation stays in place
  InstallNavigatorStyle();
  // Attaching (and setting up the interactor) puts the image back last; what lies over it goes back over it.
  for (vtkProp* layer : std::initializer_list<vtkProp*>{m_MaskActor, m_OverlayActor, m_MarkerActor, m_CircleActor})
    moveToTop(Renderer, layer);

  Renderer->AddViewProp(m_CursorActor);
  Renderer->ResetCamera();
  // Views 0, 1 and 2 become orientations 2 (axial), 1 (coronal) and 0 (sagittal), and the pattern
  // repeats from view 3. A thin volume ends up axial whatever the view.
  SetSliceOrientation(2 - view % 3);
  // SetSliceOrientation restores the zoom it found, so the camera is fitted once more for the new
  // orientation.
  Renderer->ResetCamera();
  vtkCamera* camera = Renderer->GetActiveCamera();
  // A smaller parallel scale magnifies: 100 becomes 80, which draws the image 1.25 times larger
  // than the plain fit.
  camera->SetParallelScale(camera->GetParallelScale() * 0.8);
}

// Quietly does nothing until the style, the window and its interactor are all there.
// SetInteractorStyle may therefore be called before a window is attached; SetRenderWindow calls
// this again.
void Slicer::InstallNavigatorStyle() {
  if (!m_NavigatorStyle || !RenderWindow || !RenderWindow->GetInteractor())
    return;
  RenderWindow->GetInteractor()->SetInteractorStyle(m_NavigatorStyle);
}

void Slicer::SetInteractorStyle(InteractorStyleNavigator* style) {
  m_NavigatorStyle = style;
  InstallNavigatorStyle();
}

// Switches the renderer's drawing as a whole, which leaves the visibility of the separate layers
// as it was.
void Slicer::SetDisplayMode(bool on) {
  Renderer->SetDraw(on);
  if (on)
    UpdateDisplayExtent();
}

bool Slicer::GetDisplayMode() const {
  return Renderer->GetDraw() != 0;
}

// Clamps to the input's range, so slice 12 of 0 to 9 becomes 9; with no input the number is stored
// as given. An unchanged slice returns early without marking the view modified.
void Slicer::SetSlice(int slice) {
  int range[2] = {slice, slice};
  if (GetInputAlgorithm())
    GetSliceRange(range);
  slice = std::max(range[0], std::min(range[1], slice));
  if (slice == Slice)
    return;
  Slice = slice;
  Modified();
  UpdateDisplayExtent();
}

// Without an input a valid orientation is just remembered. With one, the view also goes to the
// middle slice and turns its camera.
void Slicer::SetSliceOrientation(int orientation) {
  if (!GetInputAlgorithm()) {
    if (orientation >= 0 && orientation <= 2)
      SliceOrientation = orientation;
    return;
  }
  int extent[6];
  GetInputWholeExtent(extent);
  // A difference of 2 means three slices, so volumes of up to three slices stay axial. The test
  // comes before the range check, so for them even an invalid orientation ends as 2.
  if (extent[5] - extent[4] <= 2) {
    orientation = 2;  // a thin volume is shown in its own plane
  } else if (orientation < 0 || orientation > 2) {
    vtkErrorMacro("Error - invalid slice orientation " << orientation);
    return;
  }
  SliceOrientation = orientation;
  int range[2];
  GetSliceRange(range);
  Slice = (range[0] + range[1]) / 2;
  UpdateOrientation();
  UpdateDisplayExtent();
  if (Renderer && GetInput()) {
    vtkCamera* camera = Renderer->GetActiveCamera();
    // ResetCamera recentres the view but also refits the zoom; saving the scale and putting it
    // back keeps the user's zoom across the change.
    const double scale = camera->GetParallelScale();
    Renderer->ResetCamera();
    camera->SetParallelScale(scale);
  }
}

// The focal point and position give a viewing direction only; the ResetCamera calls that follow
// set the distance.
void Slicer::UpdateOrientation() {
  if (!Renderer)
    return;
  vtkCamera* camera = Renderer->GetActiveCamera();
  if (!camera)
    return;
  camera->SetFocalPoint(0, 0, 0);
  switch (SliceOrientation) {
    // Seen from +x with z up, so y grows to the right.
    case 0:
      m_Annotation->SetText(0, "Sagittal");
      camera->SetPosition(1, 0, 0);
      camera->SetViewUp(0, 0, 1);
      break;
    // Seen from -y with z up, so x grows to the right.
    case 1:
      m_Annotation->SetText(0, "Coronal");
      camera->SetPosition(0, -1, 0);
      camera->SetViewUp(0, 0, 1);
      break;
    // Seen from -z with -y up, so x grows to the right and y downwards.
    case 2:
      m_Annotation->SetText(0, "Axial");
      camera->SetPosition(0, 0, -1);
      camera->SetViewUp(0, -1, 0);
      break;
  }
}

// Gives a layer the image's slice spacing along the across axis and moves its origin onto the
// image's slice planes, while in the plane it keeps its own resolution. It depends on
// SliceOrientation, so LayerDisplayExtent repeats it at each update.
void Slicer::AlignResliceGrid(vtkImageReslice* reslice) {
  if (!reslice || !m_ImageReslice)
    return;
  // Back to the defaults first, or the geometry read below would be what an earlier call had set,
  // perhaps for another orientation.
  reslice->SetOutputOriginToDefault();
  reslice->SetOutputSpacingToDefault();
  double origin[3], spacing[3], imageOrigin[3], imageSpacing[3];
  outputGeometry(reslice, origin, spacing);
  outputGeometry(m_ImageReslice, imageOrigin, imageSpacing);
  const int o = SliceOrientation;
  spacing[o] = imageSpacing[o];
  // Rounds up to the next image plane. With image origin 0 and spacing 2, a layer origin of 3
  // gives ceil(1.5) = 2 and moves to 4, while 4 stays at 4; the tolerance stops rounding noise
  // just above a plane from skipping to the next one.
  origin[o] =
      imageOrigin[o] + imageSpacing[o] * std::ceil((origin[o] - imageOrigin[o]) / imageSpacing[o] - kIndexTolerance);
  reslice->SetOutputOrigin(origin);
  reslice->SetOutputSpacing(spacing);
  reslice->UpdateInformation();
}

// Limits a wanted extent to what the colour filter can deliver: 5 to 14 against an output of 0 to
// 9 becomes 5 to 9. The extent stays as it is when the filter reports none.
void Slicer::ClipExtentToOutput(int extent[6], vtkAlgorithm* colourMap) {
  int w[6];
  if (!wholeExtentOf(colourMap, w))
    return;
  int tested = 3;
  // A layer with a single z slice is pinned to that slice and z is not tested, so in the axial
  // view it shows on every image slice.
  if (w[4] == w[5]) {
    extent[4] = extent[5] = w[4];
    tested = 2;
  }
  bool overlaps = true;
  for (int a = 0; a < tested; ++a) {
    if (extent[2 * a + 1] >= w[2 * a] && extent[2 * a] <= w[2 * a + 1]) {
      extent[2 * a] = std::max(w[2 * a], std::min(w[2 * a + 1], extent[2 * a]));
      extent[2 * a + 1] = std::max(w[2 * a], std::min(w[2 * a + 1], extent[2 * a + 1]));
    } else {
      overlaps = false;
    }
  }
  // No overlap on some axis: the layer shrinks to the one voxel at its lower corner, because the
  // pipeline still needs an extent that lies within the output.
  if (!overlaps) {
    const int single[6] = {w[0], w[0], w[2], w[2], w[4], w[4]};
    std::copy(single, single + 6, extent);
  }
}

// Carries the image's displayed extent over to the layer's own grid, from index to world to index.
// A hidden layer is skipped and keeps its old extent until an update runs while it is visible.
void Slicer::LayerDisplayExtent(const int imageExtent[6], vtkImageReslice* reslice, vtkAlgorithm* colourMap,
                                vtkImageActor* actor) {
  if (!reslice || !colourMap || !actor || !actor->GetVisibility())
    return;
  AlignResliceGrid(reslice);
  double origin[3], spacing[3], layerOrigin[3], layerSpacing[3];
  GetInputOrigin(origin);
  GetInputSpacing(spacing);
  outputGeometry(reslice, layerOrigin, layerSpacing);
  int extent[6];
  for (int i = 0; i < 6; ++i) {
    const int a = i / 2;
    const double w = imageExtent[i] * spacing[a] + origin[a];
    // With both origins 0, image spacing 1 and layer spacing 2, image index 7 lies at 3.5 and
    // gives layer index 3. The tolerance lifts a result such as 2.99999 to 3 before the floor
    // would turn it into 2.
    extent[i] = static_cast<int>(std::floor((w - layerOrigin[a]) / layerSpacing[a] + kIndexTolerance));
  }
  ClipExtentToOutput(extent, colourMap);
  actor->SetDisplayExtent(extent);
}

// Brings all that depends on the current slice up to date without rendering. It must run after any
// change of slice, orientation or layer.
void Slicer::UpdateDisplayExtent() {
  if (!GetInputAlgorithm() || !ImageActor)
    return;
  int extent[6];
  GetInputWholeExtent(extent);
  const int o = SliceOrientation;
  // Both ends of the across axis take the current slice, held at the last one the input has.
  extent[2 * o] = extent[2 * o + 1] = std::min(extent[2 * o + 1], Slice);
  ImageActor->SetDisplayExtent(extent);

  if (m_Overlay)
    LayerDisplayExtent(extent, m_OverlayReslice, m_OverlayColorMap, m_OverlayActor);
  if (m_Mask)
    LayerDisplayExtent(extent, m_MaskReslice, m_MaskColorMap, m_MaskActor);

  double bounds[6];
  ImageActor->GetBounds(bounds);
  vtkCamera* camera = Renderer ? Renderer->GetActiveCamera() : nullptr;
  double position[3] = {0, 0, 0};
  if (camera)
    camera->GetPosition(position);
  // The direction along the across axis that leads from the slice to the camera: -1 in the axial
  // view, whose camera sits below the slice in z.
  const double side = position[o] < bounds[2 * o] ? -1.0 : 1.0;
  double spacing[3];
  GetInputSpacing(spacing);

  if (m_MarkerActor) {
    if (m_ClipBox) {
      double box[6];
      std::copy(bounds, bounds + 6, box);
      // Half a slice spacing on either side makes the box one slice thick: a slice at 10 with
      // spacing 2 keeps what lies between 9 and 11.
      box[2 * o] -= std::fabs(spacing[o]) / 2;
      box[2 * o + 1] += std::fabs(spacing[o]) / 2;
      m_ClipBox->SetBounds(box);
      UpdateLandmarks();
    }
    // One world unit towards the camera keeps the crosses in front of the slice. The shift is on
    // the actor, after the clipping, so it does not change which points are kept.
    double shift[3] = {0, 0, 0};
    shift[o] = side;
    m_MarkerActor->SetPosition(shift);
  }

  if (InteractorStyle && InteractorStyle->GetAutoAdjustCameraClippingRange()) {
    Renderer->ResetCameraClippingRange();
  } else if (camera) {
    // The depth range is centred on the slice, with the sum of the three spacings as margin: at
    // distance 500 with spacings 1, 1 and 2 it runs from 496 to 504.
    const double d = std::fabs(bounds[2 * o] - position[o]);
    const double t = spacing[0] + spacing[1] + spacing[2];
    camera->SetClippingRange(d - t, d + t);
  }
}

// Runs at the start of each render of this renderer. It snaps the world cursor to a voxel centre
// and sets the 2D cross and its outline in display coordinates.
void Slicer::UpdateCursorGeometry() {
  if (!GetInputAlgorithm() || !ImageActor->GetVisibility() || !Renderer || !RenderWindow)
    return;
  int* d = ImageActor->GetDisplayExtent();
  double sp[3], og[3];
  GetInputSpacing(sp);
  GetInputOrigin(og);
  double a[3], c[3], centre[3];
  int index[3];
  for (int axis = 0; axis < 3; ++axis) {
    a[axis] = d[2 * axis] * sp[axis] + og[axis];
    c[axis] = d[2 * axis + 1] * sp[axis] + og[axis];
    // Nearest voxel: with origin 0 and spacing 2, position 7 gives 3.5, rounds to index 4 and puts
    // the cross at 8.
    index[axis] = static_cast<int>(roundHalfAway((m_CurrentPosition[axis] - og[axis]) / sp[axis]));
    centre[axis] = index[axis] * sp[axis] + og[axis];
  }
  auto toDisplay = [this](const double world[3], double display[3]) {
    Renderer->SetWorldPoint(world[0], world[1], world[2], 1.0);
    Renderer->WorldToDisplay();
    Renderer->GetDisplayPoint(display);
  };
  // The across axis is tested too, so a cursor that belongs to another slice counts as outside.
  const bool inside = d[0] <= index[0] && index[0] <= d[1] && d[2] <= index[1] && index[1] <= d[3] &&
                      d[4] <= index[2] && index[2] <= d[5];
  if (inside) {
    double da[3], dc[3], dcentre[3];
    toDisplay(centre, dcentre);
    toDisplay(a, da);
    toDisplay(c, dc);
    // The camera may flip an axis (y runs downwards in the axial view), so the two corners are
    // sorted before they serve as bounds.
    m_CursorSource->SetModelBounds(std::min(da[0], dc[0]), std::max(da[0], dc[0]), std::min(da[1], dc[1]),
                                   std::max(da[1], dc[1]), std::min(da[2], dc[2]), std::max(da[2], dc[2]));
    m_CursorSource->OutlineOn();
    m_CursorSource->SetFocalPoint(dcentre);
    m_CursorOutlineShown = true;
  } else {
    // The focal point goes to a position off the display; bounds and outline stay as they were
    // last set.
    m_CursorSource->SetFocalPoint(-1, -1, centre[2]);
  }
}

// Refreshes what the layers show before the window draws. Without an input nothing is drawn.
void Slicer::Render() {
  if (!GetInputAlgorithm())
    return;
  // The visibility set can be shared, so another view may have changed it since this table was
  // built; comparing versions catches that without rebuilding at each render.
  if (m_Mask && m_MaskColorMap && GetMaskLabelVisibility()->GetVersion() != m_MaskTableVisibilityVersion)
    RebuildMaskTable();
  // Only the displayed slab is coloured: a move never recolours a whole volume.
  if (m_Overlay && m_OverlayActor && m_OverlayActor->GetVisibility())
    m_OverlayColorMap->UpdateExtent(m_OverlayActor->GetDisplayExtent());
  if (m_Mask && m_MaskActor && m_MaskActor->GetVisibility())
    m_MaskColorMap->UpdateExtent(m_MaskActor->GetDisplayExtent());
  if (m_MarkerMapper)
    UpdateLandmarks();
  if (RenderWindow)
    RenderWindow->Render();
}

// Keeps the range of a lookup table, when there is one, in step with the window: level 40 and
// window 400 give -160 to 240. The absolute value keeps the range in ascending order for a
// negative window.
void Slicer::SetColorWindow(double window) {
  if (vtkScalarsToColors* table = WindowLevel->GetLookupTable()) {
    const double level = WindowLevel->GetLevel();
    table->SetRange(level - std::fabs(window) / 2, level + std::fabs(window) / 2);
    table->Build();
  }
  vtkImageViewer2::SetColorWindow(window);
}

// Counterpart of SetColorWindow: each reads the other's current value from the filter, so calling
// both ends at the same range in either order.
void Slicer::SetColorLevel(double level) {
  if (vtkScalarsToColors* table = WindowLevel->GetLookupTable()) {
    const double window = WindowLevel->GetWindow();
    table->SetRange(level - std::fabs(window) / 2, level + std::fabs(window) / 2);
    table->Build();
  }
  vtkImageViewer2::SetColorLevel(level);
}

void Slicer::SetCurrentPosition(double x, double y, double z) {
  m_CurrentPosition[0] = x;
  m_CurrentPosition[1] = y;
  m_CurrentPosition[2] = z;
}

// Moves the cursor onto the current slice by changing its across coordinate alone: slice 5 with
// spacing 2 and origin -10 lies at 0.
void Slicer::PlaceCursorOnSlice() {
  if (!GetInputAlgorithm())
    return;
  double origin[3], spacing[3];
  GetInputOrigin(origin);
  GetInputSpacing(spacing);
  const int o = SliceOrientation;
  m_CurrentPosition[o] = Slice * spacing[o] + origin[o];
}

// The integer division picks a whole index, so the cursor lands on a voxel centre: a displayed
// extent of 0 to 9 gives index 4. Across the slice both ends are equal, which gives the displayed
// slice.
void Slicer::SetCursorToImageCenter() {
  if (!GetInputAlgorithm())
    return;
  int* d = ImageActor->GetDisplayExtent();
  double sp[3], og[3];
  GetInputSpacing(sp);
  GetInputOrigin(og);
  for (int a = 0; a < 3; ++a)
    m_CurrentPosition[a] = ((d[2 * a] + d[2 * a + 1]) / 2) * sp[a] + og[a];
}

// Green marks the current view and red the others. This overwrites any colour given through
// SetCursorColor.
void Slicer::SetCurrentView(bool current) {
  m_IsCurrentView = current;
  if (current)
    m_CursorActor->GetProperty()->SetColor(0.1, 1, 0.1);
  else
    m_CursorActor->GetProperty()->SetColor(1, 0.1, 0.1);
}

void Slicer::SetCursorVisibility(bool visible) {
  m_CursorActor->SetVisibility(visible);
}

bool Slicer::GetCursorVisibility() const {
  return m_CursorActor->GetVisibility() != 0;
}

void Slicer::SetCursorColor(double r, double g, double b) {
  m_CursorActor->GetProperty()->SetColor(r, g, b);
}

// Null returns the view to its own set. The table is rebuilt at once because versions of two
// different sets may be equal, and Render would then miss the switch.
void Slicer::SetMaskLabelVisibility(MaskLabelVisibility* visibility) {
  m_LabelVisibility = visibility;
  RebuildMaskTable();
}

MaskLabelVisibility* Slicer::GetMaskLabelVisibility() {
  return m_LabelVisibility ? m_LabelVisibility : &m_OwnLabelVisibility;
}

// Null until SetMask has created the colour filter.
vtkLookupTable* Slicer::GetMaskLookupTable() const {
  return m_MaskColorMap ? vtkLookupTable::SafeDownCast(m_MaskColorMap->GetLookupTable()) : nullptr;
}

// Stores the version the table was built from, which is what Render compares against; a table
// changed without this would be rebuilt or kept wrongly.
void Slicer::RebuildMaskTable() {
  if (!m_MaskColorMap)
    return;
  MaskLabelVisibility* visibility = GetMaskLabelVisibility();
  m_MaskColorMap->SetLookupTable(BuildMaskLookupTable(m_MaskTableAlpha, visibility));
  m_MaskTableVisibilityVersion = visibility->GetVersion();
}

// Filters and actor are created at the first mask and reused afterwards, with the current
// transform and input put in at each call.
void Slicer::SetMask(vtkImageData* mask) {
  if (!mask)
    return;
  m_Mask = mask;
  if (!m_MaskReslice) {
    m_MaskReslice = vtkSmartPointer<vtkImageReslice>::New();
    m_MaskReslice->SetInterpolationModeToNearestNeighbor();
    m_MaskReslice->AutoCropOutputOn();
    m_MaskReslice->SetBackgroundColor(0, 0, 0, 0);
  }
  m_MaskReslice->SetResliceTransform(m_Transform);
  m_MaskReslice->SetInputData(mask);
  m_MaskReslice->UpdateInformation();

  // The opacity enters the table here, and later rebuilds for a change of visibility reuse this
  // value.
  m_MaskTableAlpha = m_MaskOpacity;
  if (!m_MaskColorMap) {
    m_MaskColorMap = vtkSmartPointer<vtkImageMapToColors>::New();
    // RGBA output carries the table's alpha through to the actor, so transparent labels let the
    // image show.
    m_MaskColorMap->SetOutputFormatToRGBA();
  }
  RebuildMaskTable();
  m_MaskColorMap->PassAlphaToOutputOn();
  m_MaskColorMap->SetInputConnection(m_MaskReslice->GetOutputPort());
  m_MaskColorMap->UpdateInformation();

  if (!m_MaskActor) {
    m_MaskActor = vtkSmartPointer<vtkImageActor>::New();
    m_MaskActor->GetMapper()->SetInputConnection(m_MaskColorMap->GetOutputPort());
    m_MaskActor->SetPickable(0);
    m_MaskActor->SetVisibility(1);
    m_MaskActor->InterpolateOff();
    m_MaskActor->GetMapper()->SetBorder(1);
    drawInOrder(m_MaskActor);
    ImageActor->SetOpacity(0.75);  // the image shows through the labels
  }
  Renderer->AddViewProp(m_MaskActor);
  AlignResliceGrid(m_MaskReslice);
  UpdateDisplayExtent();
}

// This and the next two methods change the visibility set and rebuild this view's table. Other
// views sharing the set notice the new version at their next Render.
void Slicer::RestoreAllLabels() {
  GetMaskLabelVisibility()->ShowAll();
  RebuildMaskTable();
}

void Slicer::RestoreLabel(int label) {
  GetMaskLabelVisibility()->Show(label);
  RebuildMaskTable();
}

void Slicer::KeepOnlyLabel(int label) {
  GetMaskLabelVisibility()->KeepOnly(label);
  RebuildMaskTable();
}

void Slicer::SetOverlay(vtkImageData* image) {
  if (!image)
    return;
  m_Overlay = image;
  if (!m_OverlayReslice) {
    m_OverlayReslice = vtkSmartPointer<vtkImageReslice>::New();
    m_OverlayReslice->SetInterpolationModeToNearestNeighbor();
    m_OverlayReslice->AutoCropOutputOn();
    m_OverlayReslice->SetBackgroundColor(0, 0, 0, 1);
  }
  // The same transform as the image's, so that the overlay stays lined up with it.
  m_OverlayReslice->SetResliceTransform(m_Transform);
  m_OverlayReslice->SetInputData(image);
  m_OverlayReslice->UpdateInformation();
  if (!m_OverlayColorMap) {
    // A second instance of the viewer's own window-level filter, made through the base class so that
    // the program needs no direct link to the filter's library.
    vtkAlgorithm* viewerFilter = WindowLevel;
    // NewInstance returns an object the caller already owns; Take adopts that reference, where a
    // plain assignment would add a second and leak the filter.
    m_OverlayColorMap = vtkSmartPointer<vtkImageMapToWindowLevelColors>::Take(
        vtkImageMapToWindowLevelColors::SafeDownCast(viewerFilter->NewInstance()));
  }
  m_OverlayColorMap->PassAlphaToOutputOn();
  m_OverlayColorMap->SetInputConnection(m_OverlayReslice->GetOutputPort());
  m_OverlayColorMap->UpdateInformation();
  if (!m_OverlayActor) {
    m_OverlayActor = vtkSmartPointer<vtkImageActor>::New();
    m_OverlayActor->GetMapper()->SetInputConnection(m_OverlayColorMap->GetOutputPort());
    m_OverlayActor->SetPickable(0);
    m_OverlayActor->SetVisibility(1);
    m_OverlayActor->InterpolateOff();
    m_OverlayActor->GetMapper()->SetBorder(1);
    drawInOrder(m_OverlayActor);
  }
  // Applied at each call, since SetOverlayOpacity may have stored a value before there was an
  // actor.
  m_OverlayActor->SetOpacity(m_OverlayOpacity);
  Renderer->AddViewProp(m_OverlayActor);
  AlignResliceGrid(m_OverlayReslice);
  UpdateDisplayExtent();
}

// The colour filter and the actor go together: the actor is connected to the filter only when it
// is created, so keeping one of them would leave the next overlay half connected. The reslice
// filter stays for reuse.
void Slicer::RemoveOverlay() {
  if (!m_OverlayActor)
    return;
  Renderer->RemoveViewProp(m_OverlayActor);
  m_Overlay = nullptr;
  m_OverlayColorMap = nullptr;
  m_OverlayActor = nullptr;
}

void Slicer::SetOverlayOpacity(double opacity) {
  m_OverlayOpacity = opacity;
  if (m_OverlayActor)
    m_OverlayActor->SetOpacity(opacity);
  if (RenderWindow)
    RenderWindow->Render();
}

// Builds three chains from one point set: crosses, numbers and circles, all clipped by one box
// around the current slice. A null set or type -1 changes nothing.
void Slicer::SetLandmarks(Landmarks* set, int type) {
  if (!set || type == -1)
    return;
  m_Landmarks = set;
  m_LandmarksType = type;
  double colour[3];
  pointSetColour(type, colour);
  if (!m_ClipBox)
    m_ClipBox = vtkSmartPointer<vtkBox>::New();

  if (!m_MarkerSource) {
    m_MarkerSource = vtkSmartPointer<vtkCursor3D>::New();
    m_MarkerGlyph = vtkSmartPointer<vtkGlyph3D>::New();
    m_MarkerClipper = vtkSmartPointer<vtkClipPolyData>::New();
    m_MarkerMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    m_MarkerActor = vtkSmartPointer<vtkActor>::New();
  }
  m_MarkerSource->SetFocalPoint(0, 0, 0);
  // Each cross spans 6 world units; with data scaling off below, the label scalars do not change
  // its size.
  m_MarkerSource->SetModelBounds(-3, 3, -3, 3, -3, 3);
  m_MarkerSource->AllOff();
  m_MarkerSource->AxesOn();
  m_MarkerGlyph->SetSourceConnection(m_MarkerSource->GetOutputPort());
  m_MarkerGlyph->SetInputData(set->GetLabelPolyData());
  m_MarkerGlyph->SetScaleModeToDataScalingOff();
  m_MarkerClipper->SetInputConnection(m_MarkerGlyph->GetOutputPort());
  m_MarkerClipper->SetClipFunction(m_ClipBox);
  // Keeps the part inside the box; by default the clipper keeps what lies outside it.
  m_MarkerClipper->InsideOutOn();
  m_MarkerMapper->SetInputConnection(m_MarkerClipper->GetOutputPort());
  // Otherwise the label numbers would be mapped to colours in place of the set's own.
  m_MarkerMapper->ScalarVisibilityOff();
  m_MarkerActor->SetMapper(m_MarkerMapper);
  m_MarkerActor->GetProperty()->SetColor(colour);
  m_MarkerActor->GetProperty()->SetOpacity(0.7);
  m_MarkerActor->ForceOpaqueOn();  // in order over the slice, as the layers
  m_MarkerActor->SetPickable(0);
  m_MarkerActor->SetVisibility(m_PointSetVisibility);

  if (!m_LabelPoints) {
    m_LabelPoints = vtkSmartPointer<vtkVertexGlyphFilter>::New();
    m_LabelClipper = vtkSmartPointer<vtkClipPolyData>::New();
    m_LabelMapper = vtkSmartPointer<vtkLabeledDataMapper>::New();
    m_LabelActor = vtkSmartPointer<vtkActor2D>::New();
  }
  // Gives each point a vertex cell, because the clipper works on cells and not on loose points.
  m_LabelPoints->SetInputData(set->GetLabelPolyData());
  m_LabelClipper->SetInputConnection(m_LabelPoints->GetOutputPort());
  m_LabelClipper->SetClipFunction(m_ClipBox);
  m_LabelClipper->InsideOutOn();
  m_LabelMapper->SetInputConnection(m_LabelClipper->GetOutputPort());
  // The labels are stored as floats; this prints 3.0 as 3.
  m_LabelMapper->SetLabelFormat("%.0f");
  m_LabelMapper->SetLabelModeToLabelScalars();
  m_LabelMapper->SetFieldDataName("index");
  vtkTextProperty* text = m_LabelMapper->GetLabelTextProperty();
  text->SetColor(colour);
  text->SetFontSize(10);
  text->ShadowOff();
  text->SetOpacity(0.7);
  auto labelShift = vtkSmartPointer<vtkTransform>::New();
  // The offsets place the number up and to the right of its cross in all three orientations; in
  // the axial view up is -y. Offset and circle normal follow the orientation at the time of this
  // call.
  const int o = SliceOrientation;
  if (o == 0)
    labelShift->Translate(0, 3, 3);
  else if (o == 1)
    labelShift->Translate(3, 0, 3);
  else
    labelShift->Translate(3, -3, 0);
  m_LabelMapper->SetTransform(labelShift);
  m_LabelActor->SetMapper(m_LabelMapper);
  m_LabelActor->SetVisibility(m_PointSetVisibility);

  if (!m_CircleSource) {
    m_CircleSource = vtkSmartPointer<vtkRegularPolygonSource>::New();
    m_CircleGlyph = vtkSmartPointer<vtkGlyph3D>::New();
    m_CircleClipper = vtkSmartPointer<vtkClipPolyData>::New();
    m_CircleMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    m_CircleActor = vtkSmartPointer<vtkActor>::New();
  }
  m_CircleSource->SetNumberOfSides(50);
  // A unit circle scaled by the radius array: a stored radius of 5 draws a circle of radius 5 in
  // world units.
  m_CircleSource->SetRadius(1);
  m_CircleSource->SetCenter(0, 0, 0);
  m_CircleSource->GeneratePolygonOff();
  // The normal points along the across axis, so the circles lie in the slice plane.
  m_CircleSource->SetNormal(o == 0 ? 1 : 0, o == 1 ? 1 : 0, o == 2 ? 1 : 0);
  m_CircleSource->Update();
  m_CircleGlyph->SetSourceConnection(m_CircleSource->GetOutputPort());
  m_CircleGlyph->SetInputData(set->GetRadiusPolyData());
  m_CircleGlyph->SetScaleModeToScaleByScalar();
  m_CircleClipper->SetInputConnection(m_CircleGlyph->GetOutputPort());
  m_CircleClipper->SetClipFunction(m_ClipBox);
  m_CircleClipper->InsideOutOn();
  m_CircleMapper->SetInputConnection(m_CircleClipper->GetOutputPort());
  m_CircleMapper->ScalarVisibilityOff();
  m_CircleActor->SetMapper(m_CircleMapper);
  m_CircleActor->GetProperty()->SetColor(colour);
  m_CircleActor->SetPickable(0);
  m_CircleActor->SetVisibility(m_PointSetVisibility);

  // Sets the clip box to the current slice before the actors join the renderer.
  UpdateDisplayExtent();
  Renderer->AddViewProp(m_MarkerActor);
  Renderer->AddViewProp(m_LabelActor);
  Renderer->AddViewProp(m_CircleActor);
}

// Does nothing before SetLandmarks has connected the chain. Marking the glyph filter modified
// forces the crosses to be made again from the current points.
void Slicer::UpdateLandmarks() {
  if (!m_MarkerClipper || m_MarkerClipper->GetNumberOfInputConnections(0) == 0)
    return;
  m_MarkerGlyph->Modified();
  m_MarkerGlyph->Update();
  m_MarkerClipper->Update();
  m_MarkerMapper->Update();
}

void Slicer::SetImageName(const std::string& name) {
  // Slot 2 is the upper left corner; UpdateOrientation writes the plane's name into slot 0, the
  // lower left.
  m_Annotation->SetText(2, name.c_str());
}

void Slicer::ResetCamera() {
  if (Renderer)
    Renderer->ResetCamera();
}

// Takes x, y and z as fractional voxel indices and reads the nearest voxel: with an extent from 0,
// -0.4 reads voxel 0 while -0.5 rounds to -1 and is outside. The indices i, j and k are set even
// when there is no value. NaN stands for no value and has to be tested with isnan, since it
// compares unequal to itself.
double GetVoxelValue(vtkImageData* image, int& i, int& j, int& k, int component, double x, double y, double z) {
  i = static_cast<int>(std::round(x));
  j = static_cast<int>(std::round(y));
  k = static_cast<int>(std::round(z));
  if (!image)
    return std::numeric_limits<double>::quiet_NaN();
  int* e = image->GetExtent();
  if (i < e[0] || i > e[1] || j < e[2] || j > e[3] || k < e[4] || k > e[5] || !image->GetPointData() ||
      !image->GetPointData()->GetScalars())
    return std::numeric_limits<double>::quiet_NaN();
  if (component < 0 || component >= image->GetNumberOfScalarComponents())
    return std::numeric_limits<double>::quiet_NaN();
  return image->GetScalarComponentAsDouble(i, j, k, component);
}
