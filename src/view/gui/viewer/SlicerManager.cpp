/*
 * Ties one image to a set of 2-D views: it turns an ITK volume into a VTK image plus a transform,
 * hands both to the views, and keeps slice, cursor, colours and cameras in step. An image setter
 * runs ConvertImage, which feeds the views. Navigation starts from one view's cursor in
 * UpdateViews, moves the other views to it, then reports changed slices through signals. Point
 * placement goes through PointToPlace, which snaps to the voxel grid, and the active landmarks
 * type picks the set that is changed. An image, an origin and a type must therefore be set before
 * points are placed.
 */
#include "SlicerManager.h"

#include <algorithm>
#include <cmath>

#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageMapToWindowLevelColors.h>
#include <vtkLookupTable.h>
#include <vtkMatrix4x4.h>
#include <vtkPointData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "DisplayOrientation.h"
#include "InteractorStyleNavigator.h"
#include "Landmarks.h"
#include "MaskLabelVisibility.h"
#include "PathUtils.h"
#include "SlicerManagerCommand.h"
#include "ViewCommandParts.h"
#include "ViewerVoxelBuffers.h"
#include "WindowLevelPresets.h"

namespace {

// The volume keeps the series' geometry whichever time point is shown; the series is in the display
// frame, shown in voxel order.
ImageTypeFloat3D::Pointer extractTimePoint(ImageTypeFloat4D* series, int t) {
  return ExtractVolume(series, static_cast<unsigned int>(t), true);
}

}  // namespace

SlicerManager::SlicerManager(int numberOfViews, Landmarks* landmarks, Landmarks* seedPoints, Landmarks* tissuePoints)
    : QObject(nullptr),
      m_ImageData(vtkSmartPointer<vtkImageData>::New()),
      m_Transform(vtkSmartPointer<vtkTransform>::New()) {
  // New returns an object that already holds one reference; Take adopts it, where a plain
  // assignment would add a second one and leak the view.
  for (int i = 0; i < numberOfViews; ++i)
    m_Slicers.push_back(vtkSmartPointer<Slicer>::Take(Slicer::New()));
  // Holds the slice last reported per view. UpdateSlice and UpdateViews compare against it, so it
  // must keep the same length as m_Slicers.
  m_PreviousSlice.assign(m_Slicers.size(), 0);
  m_Landmarks = landmarks;
  m_SeedPoints = seedPoints;
  m_TissuePoints = tissuePoints;
}

// Each registered command points back to this manager, so one left on a living style would call
// into a destroyed object. A subject that reads as null is skipped.
SlicerManager::~SlicerManager() {
  // The styles are shared with other images and outlive this manager: take its commands off them.
  for (auto& observation : m_Observations)
    if (vtkObject* subject = observation.subject)
      for (unsigned long tag : observation.tags)
        subject->RemoveObserver(tag);
}

void SlicerManager::SetImage(ImageTypeFloat3D::Pointer image) {
  m_ITKImage = image;
  ConvertImage();
}

// Starts a series at time point 0. A null series is stored too, which makes SetTimePoint do
// nothing, while the volume already shown stays.
void SlicerManager::SetImage(ImageTypeFloat4D::Pointer image) {
  m_ITKImage4D = image;
  if (!image)
    return;
  m_ITKImage = extractTimePoint(image, 0);
  ConvertImage();
}

// Shows time point t, valid from 0 to size[3] - 1; any other value leaves the views as they are.
void SlicerManager::SetTimePoint(int t) {
  if (!m_ITKImage4D)
    return;
  const auto size = m_ITKImage4D->GetLargestPossibleRegion().GetSize();
  if (t < 0 || t >= static_cast<int>(size[3]))
    return;
  ImageTypeFloat3D::Pointer volume = extractTimePoint(m_ITKImage4D, t);
  // Grafting puts the new volume's voxels and geometry into the existing image object, so holders
  // of that pointer see the new time point too.
  if (m_ITKImage)
    m_ITKImage->Graft(volume);
  else
    m_ITKImage = volume;
  ConvertImage();
  Render();
}

// Rebuilds the VTK side from m_ITKImage and passes it to every view. It has to run after each
// change of the volume, because the VTK image and the matrix are computed here and do not follow
// the ITK image's geometry by themselves. Without a volume the views keep what they show.
void SlicerManager::ConvertImage() {
  if (!m_ITKImage)
    return;
  // The image's own float voxels with origin and spacing, not a copy; the direction lives in the transform.
  const auto region = m_ITKImage->GetBufferedRegion();
  const auto size = region.GetSize();
  const auto index = region.GetIndex();
  const auto spacing = m_ITKImage->GetSpacing();
  const auto origin = m_ITKImage->GetOrigin();
  auto data = vtkSmartPointer<vtkImageData>::New();
  // VTK extents include their last index: start 0 and size 512 give 0 to 511. The cast comes
  // before the subtraction because sizes are unsigned; a size of 0 gives an end of -1, an empty
  // extent, instead of wrapping round.
  data->SetExtent(static_cast<int>(index[0]), static_cast<int>(index[0] + size[0]) - 1, static_cast<int>(index[1]),
                  static_cast<int>(index[1] + size[1]) - 1, static_cast<int>(index[2]),
                  static_cast<int>(index[2] + size[2]) - 1);
  data->SetSpacing(spacing[0], spacing[1], spacing[2]);
  data->SetOrigin(origin[0], origin[1], origin[2]);
  viewervoxels::shareImageVoxels(data, m_ITKImage);
  m_ImageData = data;

  // Rotation by the direction about the origin; the translation accumulator starts at 0, so the identity
  // direction gives the identity transform and world positions stay the image's physical positions.
  const auto direction = m_ITKImage->GetDirection();
  auto matrix = vtkSmartPointer<vtkMatrix4x4>::New();
  matrix->Identity();
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      matrix->SetElement(i, j, direction[i][j]);
    // Computes origin - R * origin, which keeps the image origin fixed under the rotation. With
    // origin (10, 0, 0) and a half turn about z, R * origin is (-10, 0, 0), so the x translation
    // is 10 + 10 = 20 and x = 10 maps to -10 + 20 = 10 again.
    float t = 0.0f;
    for (int j = 0; j < 3; ++j)
      t = static_cast<float>(t - matrix->GetElement(i, j) * origin[j]);
    matrix->SetElement(i, 3, static_cast<float>(t + origin[i]));
  }
  // The same transform object is kept and refilled, so a new conversion also replaces an identity
  // set by ResetTransformationToIdentity.
  m_Transform->SetMatrix(matrix);

  for (auto& view : m_Slicers) {
    view->SetImage(m_ImageData, m_Transform);
    view->GetImageActor()->InterpolateOff();
  }
}

// Call it before SetRenderWindow, which copies the base name into the view's annotation; a later
// change of name is not passed on from here.
void SlicerManager::SetFilename(const std::string& fileName) {
  m_FileName = fileName;
  std::string path, base, extension;
  norvid::splitFileName(fileName, path, base, extension);
  m_Name = base + extension;
  m_BaseName = base;
}

// Takes two or three components, with z = 0 for two; a shorter vector is ignored. PointToPlace
// measures its voxel grid from this origin, not from the views' own.
void SlicerManager::SetOrigin(const std::vector<double>& origin) {
  if (origin.size() < 2)
    return;
  m_Origin[0] = origin[0];
  m_Origin[1] = origin[1];
  m_Origin[2] = origin.size() >= 3 ? origin[2] : 0.0;
}

void SlicerManager::SetOrigin(const double origin[3]) {
  for (int a = 0; a < 3; ++a)
    m_Origin[a] = origin[a];
}

// Only stores the pointer; unlike the label visibility, the mask is not handed to the views here.
void SlicerManager::SetMask(vtkImageData* mask) {
  m_Mask = mask;
}

void SlicerManager::SetMaskLabelVisibility(MaskLabelVisibility* visibility) {
  m_LabelVisibility = visibility;
  for (auto& view : m_Slicers)
    view->SetMaskLabelVisibility(visibility);
}

void SlicerManager::SetComparisonMode(int mode) {
  m_ComparisonMode = mode;
  for (auto& view : m_Slicers)
    view->SetComparisonMode(mode);
}

// The index serves both as position in m_Slicers and as view number, so view 0 becomes axial, 1
// coronal and 2 sagittal. It is not range-checked.
void SlicerManager::SetRenderWindow(int i, vtkRenderWindow* window) {
  m_Slicers[i]->SetRenderWindow(i, window);
  m_Slicers[i]->SetImageName(m_BaseName);
}

// Each call gives the style one more command, bound to this manager and view i. The style holds
// its own reference to the command, so the local pointer may go; the tags are kept because the
// destructor needs them to remove the observers.
void SlicerManager::SetInteractorStyleNavigator(int i, InteractorStyleNavigator* style) {
  if (!style)
    return;
  auto command = vtkSmartPointer<SlicerManagerCommand>::New();
  command->SetSlicerManager(this);
  command->SetSlicerNumber(i);
  m_Slicers[i]->SetInteractorStyle(style);
  Observation observation;
  observation.subject = style;
  for (unsigned long event : viewcommand::kObservedEvents)
    observation.tags.push_back(style->AddObserver(event, command, 0));
  m_Observations.push_back(observation);

  // No border widget, whatever the modality: at its default place it is an empty square over the view name
  // that marks nothing (nothing reads its place) and takes the clicks within it.
}

void SlicerManager::SetDisplayMode(int i, bool on) {
  if (m_Slicers[i]->GetImage())
    m_Slicers[i]->SetDisplayMode(on);
}

void SlicerManager::SetColorWindow(double window) {
  for (auto& view : m_Slicers)
    view->SetColorWindow(window);
}

void SlicerManager::SetColorLevel(double level) {
  for (auto& view : m_Slicers)
    view->SetColorLevel(level);
}

// The first view speaks for all, since the setters write the same value to every view; -1 means
// there are no views.
double SlicerManager::GetColorWindow() const {
  return m_Slicers.empty() ? -1 : m_Slicers[0]->GetColorWindow();
}

double SlicerManager::GetColorLevel() const {
  return m_Slicers.empty() ? -1 : m_Slicers[0]->GetColorLevel();
}

// Applies a colour preset to all views. The two scale presets work with window and level alone,
// the others colour through a lookup table. A preset outside both groups changes no colours but is
// still remembered.
void SlicerManager::SetPreset(int preset) {
  if (m_Slicers.empty()) {
    m_Preset = preset;
    return;
  }
  const double window0 = GetColorWindow();
  const double level0 = GetColorLevel();
  double range[2] = {0, 0};
  if (m_ImageData->GetPointData() && m_ImageData->GetPointData()->GetScalars())
    m_ImageData->GetScalarRange(range);

  // The table is taken off first, as it would otherwise keep colouring the voxels. Auto scale
  // spans the data: a range of -1000 to 3000 gives window 4000 and level 1000. User scale puts
  // back the values read on entry.
  if (preset == PRESET_AUTO_SCALE || preset == PRESET_USER_SCALE) {
    for (auto& view : m_Slicers)
      view->GetWindowLevel()->SetLookupTable(nullptr);
    const double window = preset == PRESET_AUTO_SCALE ? range[1] - range[0] : window0;
    const double level = preset == PRESET_AUTO_SCALE ? (range[0] + range[1]) / 2 : level0;
    for (auto& view : m_Slicers)
      view->SetColorWindow(window);
    for (auto& view : m_Slicers)
      view->SetColorLevel(level);
  } else if (preset >= PRESET_LABEL_MAP && preset <= PRESET_PROBABILITY) {
    // Window/level still modulates the brightness of table colours. Window 1 at level -1 ends at
    // -0.5, so voxels from 0 upwards get the table's colours at full brightness.
    for (auto& view : m_Slicers) {
      view->SetColorLevel(-1);
      view->SetColorWindow(1);
    }
    vtkSmartPointer<vtkLookupTable> table;
    switch (preset) {
      case PRESET_LABEL_MAP:
        table = BuildLabelMapTable();
        break;
      case PRESET_LABEL_MAP_2:
        table = BuildLabelMap2Table();
        break;
      case PRESET_THRESHOLD: {
        // The threshold slider runs in 255 steps from the minimum to 40 % of the maximum. For a
        // range of 0 to 1000 and a count of 51, high is 400 and the threshold value 400 * 51 / 255
        // = 80.
        const double high = 0.4 * range[1];
        m_ZThresholdValue = range[0] + (high - range[0]) * m_ZThresholdCount / 255.0;
        table = BuildThresholdTable(range[0], high, m_ZThresholdCount);
        break;
      }
      default:
        table = BuildProbabilityTable(range[0], range[1]);
    }
    for (auto& view : m_Slicers)
      view->GetWindowLevel()->SetLookupTable(table);
  }
  m_Preset = preset;
}

// The first view's state decides for all, so views that differed end up with the same setting.
void SlicerManager::ToggleInterpolation() {
  if (m_Slicers.empty())
    return;
  const bool interpolate = m_Slicers[0]->GetImageActor()->GetInterpolate() != 0;
  for (auto& view : m_Slicers)
    view->GetImageActor()->SetInterpolate(!interpolate);
}

void SlicerManager::Render() {
  for (auto& view : m_Slicers)
    view->Render();
}

void SlicerManager::RemoveActors() {
  for (auto& view : m_Slicers) {
    view->SetDisplayMode(false);
    view->GetRenderer()->RemoveViewProp(view->GetImageActor());
  }
}

// One transform serves all views, so a single reset is enough, but each view must then recompute
// its extent before the camera is fitted to it.
void SlicerManager::ResetTransformationToIdentity() {
  m_Transform->Identity();
  for (auto& view : m_Slicers) {
    view->UpdateDisplayExtent();
    view->ResetCamera();
    view->Render();
  }
}

// Converts a position to a continuous or rounded voxel index and tells whether it lies in the
// view's extent. All three indices are filled even when it is outside. Rounding widens the
// accepted area by half a voxel: with an extent starting at 0, -0.3 is outside unrounded but
// becomes 0 and inside when rounded.
bool SlicerManager::InsideExtent(Slicer* view, const double position[3], bool rounded, double index[3]) {
  double origin[3], spacing[3];
  int extent[6];
  view->GetInputOrigin(origin);
  view->GetInputSpacing(spacing);
  view->GetInputWholeExtent(extent);
  bool inside = true;
  for (int a = 0; a < 3; ++a) {
    index[a] = (position[a] - origin[a]) / spacing[a];
    if (rounded)
      index[a] = std::round(index[a]);
    // Written as a negated test so that a NaN index, for which both comparisons are false, counts
    // as outside.
    if (!(index[a] >= extent[2 * a] && index[a] <= extent[2 * a + 1]))
      inside = false;
  }
  return inside;
}

// The orientation number is also the axis number of the slice normal. With origin -100, spacing
// 2.5 and position 12 the result is 112 / 2.5 = 44.8, so slice 45. The result is not limited to
// the extent.
int SlicerManager::WantedSlice(Slicer* view, const double position[3]) {
  double origin[3], spacing[3];
  view->GetInputOrigin(origin);
  view->GetInputSpacing(spacing);
  const int o = view->GetSliceOrientation();
  return static_cast<int>(std::round((position[o] - origin[o]) / spacing[o]));
}

// Brings all views to the cursor of view `current`. If that cursor is outside the image, it
// returns before any view is marked current or moved.
void SlicerManager::UpdateViews(int current) {
  if (current < 0 || current >= GetNumberOfSlicers())
    return;
  Slicer* view = m_Slicers[current];
  double position[3], index[3];
  // GetCurrentPosition points into the view itself; the copy gives all views the same position
  // while slices are being set.
  std::copy(view->GetCurrentPosition(), view->GetCurrentPosition() + 3, position);
  if (!InsideExtent(view, position, false, index))
    return;
  view->SetCurrentView(true);
  // A view whose slice changes is rendered once, by UpdateSlice below, not twice.
  auto renderUnlessReported = [this](int i) {
    // m_PreviousSlice is not updated until the closing loop. Equal values mean UpdateSlice will
    // return early, so the view has to be drawn here for its moved cursor to show.
    if (m_Slicers[i]->GetSlice() == m_PreviousSlice[i])
      m_Slicers[i]->Render();
  };
  int wanted = WantedSlice(view, position);
  if (wanted != view->GetSlice())
    view->SetSlice(wanted);
  renderUnlessReported(current);
  for (int i = 0; i < GetNumberOfSlicers(); ++i) {
    if (i == current)
      continue;
    Slicer* other = m_Slicers[i];
    other->SetCurrentView(false);
    if (!other->GetDisplayMode() || !other->GetRenderWindow())
      continue;
    const int* size = other->GetRenderWindow()->GetSize();
    // A window of 2 pixels or less in either direction is treated as collapsed, and its view keeps
    // its old cursor and slice.
    if (size[0] <= 2 || size[1] <= 2)
      continue;
    other->SetCurrentPosition(position[0], position[1], position[2]);
    wanted = WantedSlice(other, position);
    if (wanted != other->GetSlice())
      other->SetSlice(wanted);
    renderUnlessReported(i);
  }
  // Slices are reported after all views have moved, so a receiver of the signal finds them already
  // in step.
  for (int i = 0; i < GetNumberOfSlicers(); ++i)
    UpdateSlice(i);
}

// Reports and draws a view only if its slice differs from the last reported one, so repeated calls
// cost nothing. The two-argument UpdateSlice it emits is the signal.
void SlicerManager::UpdateSlice(int slicer) {
  if (slicer < 0 || slicer >= GetNumberOfSlicers())
    return;
  const int slice = m_Slicers[slicer]->GetSlice();
  if (slice == m_PreviousSlice[slicer])
    return;
  emit UpdateSlice(slicer, slice);
  m_Slicers[slicer]->Render();
  m_PreviousSlice[slicer] = slice;
}

// Reports the voxel under the cursor, not the exact cursor position. With origin 0 and spacing 2,
// a cursor at 5.2 has index 2.6, rounded to 3, and is reported as 6. Nothing is emitted outside
// the extent.
void SlicerManager::UpdateInfoOnCursorPosition(int slicer) {
  if (slicer < 0 || slicer >= GetNumberOfSlicers())
    return;
  Slicer* view = m_Slicers[slicer];
  double index[3], origin[3], spacing[3];
  if (!InsideExtent(view, view->GetCurrentPosition(), true, index))
    return;
  view->GetInputOrigin(origin);
  view->GetInputSpacing(spacing);
  int i, j, k;
  const double value = GetVoxelValue(m_ImageData, i, j, k, 0, index[0], index[1], index[2]);
  emit UpdatePosition(view->GetCursorVisibility() ? 1 : 0, origin[0] + spacing[0] * index[0],
                      origin[1] + spacing[1] * index[1], origin[2] + spacing[2] * index[2], index[0], index[1],
                      index[2], value);
}

void SlicerManager::UpdateLinked(int slicer) {
  if (slicer < 0 || slicer >= GetNumberOfSlicers())
    return;
  Slicer* view = m_Slicers[slicer];
  const double* p = view->GetCurrentPosition();
  double index[3];
  if (!InsideExtent(view, p, false, index))
    return;
  const std::vector<std::string> links = m_Links;  // a receiver may change the list
  for (const auto& id : links)
    emit UpdateLinkManager(id, slicer, p[0], p[1], p[2]);
}

// Copies zoom and pan from the reference view to all views of this manager. Views of the same
// orientation take over its whole camera placement, the others just the one coordinate both planes
// contain. Render is not called here, and each view needs a renderer.
void SlicerManager::UpdateLinkedNavigation(Slicer* reference) {
  if (!reference || !reference->GetRenderer())
    return;
  vtkCamera* referenceCamera = reference->GetRenderer()->GetActiveCamera();
  double r[3], f[3];
  referenceCamera->GetPosition(r);
  referenceCamera->GetFocalPoint(f);
  const int ro = reference->GetSliceOrientation();
  for (auto& view : m_Slicers) {
    vtkCamera* camera = view->GetRenderer()->GetActiveCamera();
    camera->SetParallelScale(referenceCamera->GetParallelScale());
    double ri[3], fi[3];
    camera->GetPosition(ri);
    camera->GetFocalPoint(fi);
    const int vo = view->GetSliceOrientation();
    if (vo == ro) {
      std::copy(r, r + 3, ri);
      std::copy(f, f + 3, fi);
    } else {
      // The coordinate along the axis the two planes share.
      int shared = -1;
      // Of the three axes, the shared one is neither plane's normal: axial (2) and coronal (1)
      // share x (0), axial and sagittal (0) share y (1), coronal and sagittal share z (2).
      if (ro == 2)
        shared = vo == 1 ? 0 : 1;
      else if (ro == 1)
        shared = vo == 0 ? 2 : 0;
      else if (ro == 0)
        shared = vo == 2 ? 1 : 2;
      if (shared >= 0) {
        // Position and focal point get their coordinate together; changing one alone would tilt
        // the camera instead of shifting it.
        ri[shared] = r[shared];
        fi[shared] = f[shared];
      }
    }
    camera->SetFocalPoint(fi);
    camera->SetPosition(ri);
    view->UpdateDisplayExtent();
  }
}

void SlicerManager::AddLink(const std::string& id) {
  m_Links.push_back(id);
  m_Links.erase(std::unique(m_Links.begin(), m_Links.end()), m_Links.end());
}

// Removes every entry equal to id; an unknown id changes nothing.
void SlicerManager::RemoveLink(const std::string& id) {
  m_Links.erase(std::remove(m_Links.begin(), m_Links.end(), id), m_Links.end());
}

void SlicerManager::Picked() {
  emit currentPickedImageChanged(m_Id);
}

void SlicerManager::VerticalSliderHasChanged(int slicer, int slice) {
  emit AVerticalSliderHasChanged(slicer, slice);
}

// Wraps each point in a QVariant so that the signal carries a generic list; the vector passed in
// is not changed.
void SlicerManager::ActionAdded(std::vector<PointVal>& points) {
  registerPointValMetaType();
  QVariantList list;
  list.reserve(static_cast<int>(points.size()));
  for (const auto& point : points)
    list.append(QVariant::fromValue(point));
  emit UpdateActionInMain(list);
}

// Types 0, 1 and 2 select landmarks, seed points and tissue points. With another type, or a set
// that is null, the views keep their current set, yet type, row and column are still stored and
// steer the later placement calls.
void SlicerManager::SetActiveLandmarksType(int type, int row, int col) {
  Landmarks* set = type == 0 ? m_Landmarks : type == 1 ? m_SeedPoints : type == 2 ? m_TissuePoints : nullptr;
  if (set)
    for (auto& view : m_Slicers)
      view->SetLandmarks(set, type);
  m_ActiveLandmarksType = type;
  m_ActiveLandmarksRow = row;
  m_ActiveLandmarksColumn = col;
}

// Snaps a world position to the nearest voxel centre. With origin 10 and spacing 2, x = 15.2 has
// index 2.6, rounded to 3, and is placed at 16. On false, `placed` may be partly written and must
// not be used.
bool SlicerManager::PointToPlace(float x, float y, float z, float placed[3]) {
  if (m_Slicers.empty())
    return false;
  double spacing[3];
  int extent[6];
  m_Slicers[0]->GetInputSpacing(spacing);
  m_Slicers[0]->GetInputWholeExtent(extent);
  const float world[3] = {x, y, z};
  for (int a = 0; a < 3; ++a) {
    const double index = std::fabs(std::round((world[a] - m_Origin[a]) / spacing[a]));
    if (index < extent[2 * a] || index > extent[2 * a + 1])
      return false;
    placed[a] = static_cast<float>(spacing[a] * index + m_Origin[a]);
  }
  return true;
}

// Exact float comparison works because new points pass through PointToPlace, which yields
// identical floats for the same voxel as long as origin and spacing stay the same.
bool SlicerManager::HasPoint(Landmarks* set, const float p[3]) {
  for (const auto& point : set->GetPoints())
    if (point.x == p[0] && point.y == p[1] && point.z == p[2])
      return true;
  return false;
}

// Adds the snapped point to the set of the active type. Seed and tissue points refuse a voxel
// already taken in their set; landmarks do not check for this.
void SlicerManager::AddLandmark(float x, float y, float z) {
  float p[3];
  if (!PointToPlace(x, y, z, p))
    return;
  switch (m_ActiveLandmarksType) {
    case 0: {
      if (!m_Landmarks)
        return;
      const int n = static_cast<int>(m_Landmarks->GetNumberOfPoints());
      if (m_Landmarks->AddLandmark(n, p[0], p[1], p[2], 0, 0))
        emit LandmarkAdded();
      break;
    }
    case 1: {
      if (!m_SeedPoints || HasPoint(m_SeedPoints, p))
        return;
      const int n = static_cast<int>(m_SeedPoints->GetNumberOfPoints());
      if (m_SeedPoints->AddLandmark(n, p[0], p[1], p[2], 0, 0))
        emit SeedPointsAdded();
      // The new seed becomes the active row, so a following SetLandmarkRadius or PlaceLandmark
      // acts on it.
      m_ActiveLandmarksRow = n;
      break;
    }
    case 2: {
      if (!m_TissuePoints || HasPoint(m_TissuePoints, p))
        return;
      if (!m_TissuePoints->AddLandmark(m_ActiveLandmarksRow, p[0], p[1], p[2], 0, 0))
        return;
      emit TissuePointsAdded(m_ActiveLandmarksRow);
      // One counter per label from 1 to 15, so label 3 is counted in counts[2]. Points with other
      // labels are missing from the counters but included in the total sent along.
      VectorDouble counts(15, 0.0);
      for (const auto& point : m_TissuePoints->GetPoints())
        if (point.label >= 1 && point.label <= 15)
          counts[point.label - 1] += 1;
      emit UpdateNumberOfPoints(static_cast<int>(m_TissuePoints->GetNumberOfPoints()), counts);
      break;
    }
    default:
      break;
  }
}

// Adds a landmark for type 0 and moves the active seed for type 1; other types are ignored. An
// empty seed set stays empty, as the first seed has to come from AddLandmark.
void SlicerManager::PlaceLandmark(float x, float y, float z) {
  if (m_ActiveLandmarksType == 0) {
    AddLandmark(x, y, z);
    return;
  }
  if (m_ActiveLandmarksType != 1 || !m_SeedPoints)
    return;
  float p[3];
  if (!PointToPlace(x, y, z, p))
    return;
  const int count = static_cast<int>(m_SeedPoints->GetNumberOfPoints());
  if (count == 0)
    return;
  // Without a valid active row there is no seed to move, so the point is appended instead.
  if (m_ActiveLandmarksRow < 0 || m_ActiveLandmarksRow >= count) {
    if (m_SeedPoints->AddLandmark(count, p[0], p[1], p[2], 0, 0))
      emit SeedPointsAdded();
    return;
  }
  // Copied by value, because the entry is about to be overwritten and its label, radius and value
  // must survive the move.
  const LandmarkPoint old = m_SeedPoints->GetPoints()[m_ActiveLandmarksRow];
  if (m_SeedPoints->SetLandmark(m_ActiveLandmarksRow, old.label, p[0], p[1], p[2], old.radius, old.value))
    emit SeedPointsAdded(m_ActiveLandmarksRow, true);
}

// For seeds, sets the active seed's radius to the distance from its centre to the snapped point;
// for tissue points it adds a point instead.
void SlicerManager::SetLandmarkRadius(float x, float y, float z) {
  if (m_ActiveLandmarksType == 2) {
    AddLandmark(x, y, z);
    return;
  }
  if (m_ActiveLandmarksType != 1 || !m_SeedPoints)
    return;
  float p[3];
  if (!PointToPlace(x, y, z, p))
    return;
  const int row = m_ActiveLandmarksRow;
  if (row < 0 || row >= static_cast<int>(m_SeedPoints->GetNumberOfPoints()))
    return;
  const LandmarkPoint old = m_SeedPoints->GetPoints()[row];
  if (!old.used)
    return;
  // A centre at (10, 10, 10) and a point at (13, 14, 10) give sqrt(9 + 16) = 5, in the units of
  // the spacing. A point in the centre's own voxel gives 0 if the centre was snapped to the same
  // grid.
  const double dx = old.x - p[0], dy = old.y - p[1], dz = old.z - p[2];
  const float radius = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
  if (m_SeedPoints->SetLandmark(row, old.label, old.x, old.y, old.z, radius, old.value))
    emit SeedPointsAdded(row, true);
}
