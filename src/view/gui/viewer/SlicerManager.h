/*
 * Holds what the views of an image share (image data, transform, mask, landmark sets, preset) and
 * moves them together. A view command sets the cursor on one view, then calls Picked, UpdateViews,
 * UpdateLinked and UpdateInfoOnCursorPosition in that order, the last three with that view's
 * number. Results go outwards through the signals, some of which the view command emits itself on
 * the manager's behalf.
 */
#pragma once
// All views of one loaded image: converts the image to visualisation data, builds the reslice transform,
// keeps the views' cursor and slices together, applies window-level presets, places points, keeps the
// linked images and reports every change to the main window through signals.
#include <string>
#include <vector>

#include <QObject>
#include <QVariantList>

#include <itkImage.h>
#include <vtkObject.h>
#include <vtkSmartPointer.h>
#include <vtkWeakPointer.h>

#include "ImageTypes.h"
#include "PointVal.h"
#include "Slicer.h"

class InteractorStyleNavigator;
class Landmarks;
class MaskLabelVisibility;
class vtkImageData;
class vtkRenderWindow;
class vtkTransform;

using VectorDouble = std::vector<double>;

class SlicerManager : public QObject {
  Q_OBJECT

 public:
  SlicerManager(int numberOfViews, Landmarks* landmarks, Landmarks* seedPoints, Landmarks* tissuePoints);
  ~SlicerManager() override;

  void SetImage(ImageTypeFloat3D::Pointer image);
  void SetImage(ImageTypeFloat4D::Pointer image);
  void SetTimePoint(int t);
  ImageTypeFloat3D::Pointer GetITKImage() const { return m_ITKImage; }
  ImageTypeFloat4D::Pointer GetITKImage4D() const { return m_ITKImage4D; }
  // Borrowed pointer: the member holds the reference, so a caller keeping the data beyond the
  // manager or a change of image must take its own. It is null until the image data has been made.
  vtkImageData* GetImage() const { return m_ImageData; }
  vtkTransform* GetTransform() const { return m_Transform; }
  void SetFilename(const std::string& fileName);
  const std::string& GetFileName() const { return m_FileName; }
  const std::string& GetName() const { return m_Name; }
  const std::string& GetBaseName() const { return m_BaseName; }
  void SetOrigin(const std::vector<double>& origin);
  void SetOrigin(const double origin[3]);
  // Points at the three stored doubles, not at a copy, so a later change of origin shows through a
  // kept pointer.
  const double* GetOrigin() const { return m_Origin; }
  void SetMask(vtkImageData* mask);
  // Null until a mask is set, which is why the key handler tests it before marking it modified.
  vtkImageData* GetMask() const { return m_Mask; }
  // The window-wide shown-label set, handed to every view's mask table.
  void SetMaskLabelVisibility(MaskLabelVisibility* visibility);
  void SetComparisonMode(int mode);
  int GetComparisonMode() const { return m_ComparisonMode; }
  void SetId(const std::string& id) { m_Id = id; }
  const std::string& GetId() const { return m_Id; }
  void SetImageModality(int modality) { m_ImageModality = modality; }
  int GetImageModality() const { return m_ImageModality; }

  int GetNumberOfSlicers() const { return static_cast<int>(m_Slicers.size()); }
  // There is no range check: i must lie in 0 to GetNumberOfSlicers() - 1. View commands get their
  // number from FindSlicerNumber, which gives -1 for one outside that range.
  Slicer* GetSlicer(int i) const { return m_Slicers[i]; }
  void SetRenderWindow(int i, vtkRenderWindow* window);
  void SetInteractorStyleNavigator(int i, InteractorStyleNavigator* style);
  void SetDisplayMode(int i, bool on);
  void SetColorWindow(double window);
  void SetColorLevel(double level);
  double GetColorWindow() const;
  double GetColorLevel() const;
  void SetPreset(int preset);
  void UpdatePreset() { SetPreset(m_Preset); }
  int GetPreset() const { return m_Preset; }
  void ToggleInterpolation();
  void Render();
  void RemoveActors();
  void ResetTransformationToIdentity();

  void UpdateViews(int current);
  // Shares its name with the two-argument signal below, so connecting by member pointer needs
  // qOverload to say which one is meant.
  void UpdateSlice(int slicer);
  void UpdateInfoOnCursorPosition(int slicer);
  void UpdateLinked(int slicer);
  void UpdateLinkedNavigation(Slicer* reference);
  void AddLink(const std::string& id);
  void RemoveLink(const std::string& id);
  const std::vector<std::string>& GetLinks() const { return m_Links; }
  void Picked();
  void VerticalSliderHasChanged(int slicer, int slice);

  // commitStroke clears the list as soon as this returns, so records needed later have to be
  // copied or moved out during the call.
  void ActionAdded(std::vector<PointVal>& points);
  void SetActiveLandmarksType(int type, int row, int col);
  int GetActiveLandmarksType() const { return m_ActiveLandmarksType; }
  int GetActiveLandmarksRow() const { return m_ActiveLandmarksRow; }
  // The space key chooses between the next three calls: Shift gives AddLandmark, Control
  // SetLandmarkRadius, neither PlaceLandmark. Shift is tested first, so it wins when both are
  // held.
  void AddLandmark(float x, float y, float z);
  void PlaceLandmark(float x, float y, float z);
  void SetLandmarkRadius(float x, float y, float z);

  // Highest table entry the threshold preset colours; the intensity where its colouring ends.
  double m_ZThresholdCount = 20.0;
  double m_ZThresholdValue = 0;
  // Text fields and an int kept for the main window's own use.
  std::string m_PathFileName;
  std::string m_FileExtension;
  std::string m_ImageType;
  int m_TimePoint = 0;

 signals:
  // The non-const reference needs a named string, so the view command copies the id to a local
  // first; a directly connected slot then works on that copy, not on the manager's id.
  void currentImageChanged(std::string& id);
  void currentPickedImageChanged(std::string id);
  void UpdatePosition(int visibility, double x, double y, double z, double X, double Y, double Z, double value);
  void UpdateOrientation(int slicer, int orientation);
  void UpdateSlice(int slicer, int slice);
  void UpdateSliceRange(int slice, int min, int max);
  void WindowLevelChanged();
  void UpdateLinkManager(std::string id, int slicer, double x, double y, double z);
  void LandmarkAdded();
  void UpdateNumberOfPoints(int drawn_points, VectorDouble tissueTypeCounter);
  void SeedPointsAdded();
  void SeedPointsAdded(int index, bool update);
  void TissuePointsAdded(int index);
  void HighlightTableIndexOnDeletion(double x, double y, double z, double x1, double y1, double z1, double value);
  void TissuePointsRemoved(int index);
  // The order counts from zero: key "1" sends 0 and key "9" sends 8.
  void ChangeImageWithOrder(SlicerManager* sm, int order);
  // The view command emits this at the end of a pick, after the stroke has gone to ActionAdded,
  // and not from its left-button-release branch.
  void LeftButtonReleaseSignal(int slicer);
  void AVerticalSliderHasChanged(int slicer, int slice);
  void UpdateNumberOfPoints(int nearpoints, int farpoints);
  void UpdateBorderWidgetInMain(double startX, double startY, double endX, double endY);
  void UpdateBorderWidgetInMain(double startZ, double endZ);
  void UpdateActionInMain(QVariantList points);

 private:
  void ConvertImage();
  int WantedSlice(Slicer* view, const double position[3]);
  bool InsideExtent(Slicer* view, const double position[3], bool rounded, double index[3]);
  bool PointToPlace(float x, float y, float z, float placed[3]);
  static bool HasPoint(Landmarks* set, const float p[3]);

  // Plain pointers, unlike the smart pointers below: these members alone keep no set alive, so the
  // sets must exist for as long as they are used here.
  Landmarks* m_Landmarks;
  Landmarks* m_SeedPoints;
  Landmarks* m_TissuePoints;
  // All three start at -1, which no row or column index can be, until a selection is made.
  int m_ActiveLandmarksType = -1;
  int m_ActiveLandmarksRow = -1;
  int m_ActiveLandmarksColumn = -1;
  vtkSmartPointer<vtkImageData> m_ImageData;
  ImageTypeFloat3D::Pointer m_ITKImage;
  double m_Origin[3] = {0, 0, 0};
  ImageTypeFloat4D::Pointer m_ITKImage4D;
  vtkSmartPointer<vtkTransform> m_Transform;
  vtkSmartPointer<vtkImageData> m_Mask;
  std::vector<vtkSmartPointer<Slicer>> m_Slicers;
  int m_Preset = 0;
  std::string m_FileName;
  std::string m_Name;
  std::string m_BaseName;
  int m_ImageModality = 0;
  std::string m_Id;
  std::vector<std::string> m_Links;
  std::vector<int> m_PreviousSlice;
  int m_ComparisonMode = 0;
  MaskLabelVisibility* m_LabelVisibility = nullptr;
  // Observers this manager's commands hold on shared styles and widgets, removed with the manager.
  struct Observation {
    // Weak, so it does not prolong the subject's life and turns null if the style or widget is
    // deleted first; there is then nothing left to remove observers from.
    vtkWeakPointer<vtkObject> subject;
    // VTK numbers observer tags per subject, so these mean something only together with the
    // subject of the same entry.
    std::vector<unsigned long> tags;
  };
  std::vector<Observation> m_Observations;
};
