// View navigation, linking, the image table's selection and window level.
#include "fMainWindow.h"

#include <QComboBox>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <iterator>

#include <vtkImageData.h>
#include <vtkImageMapToWindowLevelColors.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include "ImageModality.h"
#include "InteractorStyleNavigator.h"
#include "Slicer.h"
#include "SlicerManager.h"
#include "fBottomImageInfoTip.h"
#include "fImagesPanel.h"

namespace {

// The id kept under Qt::UserRole ties a table item to its manager. A null item gives an empty
// string, which would also match an item without a stored id, so the lookups below test the
// candidate item for null before comparing.
QString idOf(const QTableWidgetItem* item) {
  return item ? item->data(Qt::UserRole).toString() : QString();
}

// Shows `value` in view `slicer` of `manager` (if any), unless it shows that slice already.
void showSlice(SlicerManager* manager, int slicer, int value) {
  if (!manager)
    return;
  // SetSlice and UpdateSlice run only on a real change, so a caller such as the axial slot may
  // pass the slice already shown without causing more work.
  if (manager->GetSlicer(slicer)->GetSlice() != value) {
    manager->GetSlicer(slicer)->SetSlice(value);
    manager->UpdateSlice(slicer);
  }
}

// Selects the first row holding the image `id` (the first row when none does), deselects every other
// row, and returns the selected row.
int selectImageRow(QTableWidget* table, const QString& id) {
  int match = -1;
  for (int row = 0; row < table->rowCount(); ++row) {
    QTableWidgetItem* item = table->item(row, 2);
    if (!item)
      continue;
    if (idOf(item) == id) {
      if (match < 0)
        match = row;
    } else {
      item->setSelected(false);
    }
  }
  // Without a match the loop has just deselected the rows, so row 0 is selected to keep one image
  // chosen. An empty table returns 0 as well; callers must compare the row with the number of
  // managers before using it as an index.
  const int row = match < 0 ? 0 : match;
  if (QTableWidgetItem* item = table->item(row, 2))
    item->setSelected(true);
  return row;
}

}  // namespace

// ---- Helpers -------------------------------------------------------------------------------------------

int fMainWindow::getImageIndex(QTableWidgetItem* item) {
  // Rows are matched by id and not by item pointer, so the item may come from another column or
  // another table as long as it carries the image's id. The row found doubles as the index into
  // m_slicerManagers, which means the table and that vector must keep the same order. A null or
  // unknown item gives -1.
  if (!item)
    return -1;
  const QString id = idOf(item);
  for (int row = 0; row < m_imagesTable->rowCount(); ++row) {
    const QTableWidgetItem* candidate = m_imagesTable->item(row, 2);
    if (candidate && idOf(candidate) == id)
      return row;
  }
  return -1;
}

// The reverse of getImageIndex: from a manager to its item in column 2, the column that holds the
// ids. Null when the manager is null or has no row.
QTableWidgetItem* fMainWindow::getImageTableItem(SlicerManager* manager) {
  if (!manager)
    return nullptr;
  const QString id = QString::fromStdString(manager->GetId());
  for (int row = 0; row < m_imagesTable->rowCount(); ++row) {
    QTableWidgetItem* candidate = m_imagesTable->item(row, 2);
    if (candidate && idOf(candidate) == id)
      return candidate;
  }
  return nullptr;
}

// The manager of the first selected table item, or null.
SlicerManager* fMainWindow::selectedImage() {
  const QList<QTableWidgetItem*> selected = m_imagesTable->selectedItems();
  if (selected.isEmpty())
    return nullptr;
  const int index = getImageIndex(selected.first());
  // Covers both the -1 of an unknown item and a row that has no manager at its index.
  if (index < 0 || index >= static_cast<int>(m_slicerManagers.size()))
    return nullptr;
  return m_slicerManagers[index];
}

void fMainWindow::updateViewSlider(int image, int view) {
  if (image < 0 || image >= static_cast<int>(m_slicerManagers.size()) || view < 0 ||
      view >= static_cast<int>(m_viewSliders.size()))
    return;
  Slicer* slicer = m_slicerManagers[image]->GetSlicer(view);
  QSlider* slider = m_viewSliders[view];
  // The range has to be set before the value because QSlider clamps a value to its current range.
  // With 0 to 99 left by the previous image, slice 120 of a new 0 to 154 range would otherwise end
  // up at 99.
  slider->setRange(slicer->GetSliceMin(), slicer->GetSliceMax());
  slider->setValue(slicer->GetSlice());
  int extent[6];
  slicer->GetInputWholeExtent(extent);
  // Equal z bounds, such as 0 and 0, mean a single slice, so there is nothing to scroll through
  // and the slider is hidden. Bounds of 0 and 1 already show it.
  slider->setVisible(extent[4] != extent[5]);
}

// Works on the last manager in the vector, so a new image must be appended before this is called.
// The numbering set here, 0 axial, 1 coronal and 2 sagittal, is the one the slider slots use.
void fMainWindow::attachNewestImageToViews() {
  if (m_slicerManagers.empty())
    return;
  SlicerManager* newest = m_slicerManagers.back();
  newest->UpdatePreset();
  newest->SetRenderWindow(0, m_axialRenderWindow);
  newest->SetRenderWindow(1, m_coronalRenderWindow);
  newest->SetRenderWindow(2, m_sagittalRenderWindow);
}

// One navigation style per view widget, shared by all images; every image's command for that view
// observes it and acts only while its view draws.
void fMainWindow::installInteractorStyles() {
  if (m_slicerManagers.empty())
    return;
  for (int j = 0; j < 3; ++j) {
    // Created outside the row loop so that the images share one style object per view; a style
    // made per image would break that sharing.
    auto style = vtkSmartPointer<InteractorStyleNavigator>::New();
    style->AutoAdjustCameraClippingRangeOn();
    for (int row = 0; row < m_imagesTable->rowCount() && row < static_cast<int>(m_slicerManagers.size()); ++row) {
      SlicerManager* manager = m_slicerManagers[row];
      manager->SetInteractorStyleNavigator(j, style);
      manager->UpdateLinkedNavigation(manager->GetSlicer(0));
      // This runs for the earlier images too, so a repeated call puts their cursors back to the
      // centre as well.
      manager->GetSlicer(j)->SetCursorToImageCenter();
    }
  }
}

// ---- Selection of the displayed image --------------------------------------------------------------------

void fMainWindow::DisplayChanged() {
  const QList<QTableWidgetItem*> selected = m_imagesTable->selectedItems();
  if (!selected.isEmpty())
    DisplayChanged(selected.first());
}

// Turns on the three views of the item's image and turns off those of the other images. The item
// should already be selected: the rendering and the information shown at the end come from
// selectedImage(), not from the item passed in.
void fMainWindow::DisplayChanged(QTableWidgetItem* item) {
  const int index = getImageIndex(item);
  if (index < 0 || index >= static_cast<int>(m_slicerManagers.size()))
    return;
  for (int k = 0; k < static_cast<int>(m_slicerManagers.size()); ++k) {
    SlicerManager* manager = m_slicerManagers[k];
    if (k == index) {
      int current = -1;
      for (int j = 0; j < 3; ++j) {
        manager->SetDisplayMode(j, true);
        manager->UpdateInfoOnCursorPosition(j);
        updateViewSlider(k, j);
        if (manager->GetSlicer(j)->IsCurrentView())
          current = j;
      }
      // When none of the image's views is the current one, the axial view (0) serves as the
      // reference from which the other views and the linked images are updated.
      const int reference = current < 0 ? 0 : current;
      manager->Picked();
      manager->UpdateViews(reference);
      manager->UpdateLinked(reference);
      manager->UpdateInfoOnCursorPosition(reference);
    } else {
      for (int j = 0; j < 3; ++j)
        manager->SetDisplayMode(j, false);
    }
  }
  // The chosen image is included, so an overlay does not survive a change of the displayed image
  // and has to be selected again through overlayChanged.
  for (auto* manager : m_slicerManagers)
    for (int j = 0; j < 3; ++j)
      manager->GetSlicer(j)->RemoveOverlay();
  UpdateRenderWindows();
  ImageInfoChanged();
}

// The order is a table row, and the manager argument is ignored. With fewer than two images there
// is nothing to switch to, so the call returns without redrawing.
void fMainWindow::ChangeImageWithOrder(SlicerManager*, int order) {
  if (m_slicerManagers.size() < 2 || order < 0 || order >= static_cast<int>(m_slicerManagers.size()))
    return;
  QTableWidgetItem* item = m_imagesTable->item(order, 2);
  if (!item)
    return;
  // Selecting comes first because DisplayChanged reads the selection again for its rendering and
  // information steps.
  item->setSelected(true);
  DisplayChanged(item);
}

void fMainWindow::CurrentImageChanged(std::string& id) {
  // Views can report the same image many times in a row; stopping here avoids new selection
  // changes and repeated SelectedImageHasChanged signals.
  if (id == m_currentImageId)
    return;
  const int row = selectImageRow(m_imagesTable, QString::fromStdString(id));
  m_currentImageId = id;
  // selectImageRow returns 0 even for an empty table, so the row is checked before it is used as
  // an index.
  if (row < static_cast<int>(m_slicerManagers.size()))
    emit SelectedImageHasChanged(m_slicerManagers[row]);
  // The columns size themselves to their contents; resizing them here would shrink the stretched "Name"
  // column to its text whenever a view reports an event (the pointer leaving it for a dialog, say).
  m_imagesTable->resizeRowsToContents();
}

// Unlike CurrentImageChanged this has no early return, so the stored row is looked up anew on each
// pick. MoveSlicerCursor later uses that row as a manager index and checks its range itself.
void fMainWindow::CurrentPickedImageChanged(std::string id) {
  const int row = selectImageRow(m_imagesTable, QString::fromStdString(id));
  m_currentPickedImageId = id;
  m_currentPickedImageIndex = row;
}

// ---- Slice sliders ----------------------------------------------------------------------------------------

void fMainWindow::AxialViewSliderChanged() {
  // Applied even when the value did not change: a newly selected image takes it.
  const int value = m_axialSlider->value();
  m_lastAxialSliderValue = value;
  showSlice(selectedImage(), 0, value);
}

void fMainWindow::CoronalViewSliderChanged() {
  const int value = m_coronalSlider->value();
  // The remembered value belongs to the slider and not to an image: a signal that repeats the last
  // position is ignored whichever image is selected.
  if (value == m_lastCoronalSliderValue)
    return;
  m_lastCoronalSliderValue = value;
  showSlice(selectedImage(), 1, value);
}

void fMainWindow::SaggitalViewSliderChanged() {
  const int value = m_sagittalSlider->value();
  if (value == m_lastSagittalSliderValue)
    return;
  m_lastSagittalSliderValue = value;
  showSlice(selectedImage(), 2, value);
}

// Carries a slice change from a view back to its slider. QSlider signals only when its value
// really changes, which ends the round trip between slider and view. The position is then spread
// from view 0 of the selected image, whichever view reported the change.
void fMainWindow::UpdateSlice(int slicer, int slice) {
  if (slicer >= 0 && slicer < static_cast<int>(m_viewSliders.size()))
    m_viewSliders[slicer]->setValue(slice);
  propogateSlicerPosition(0, -1);
}

void fMainWindow::UpdateSliceRange(int slicer, int min, int max) {
  if (slicer < 0 || slicer >= static_cast<int>(m_viewSliders.size()))
    return;
  m_viewSliders[slicer]->setValue((min + max) / 2);
  m_viewSliders[slicer]->setRange(min, max);
}

void fMainWindow::imageSliderChanged() {
  const int value = m_imageSlider->value();
  if (value == m_lastImageSliderValue)
    return;
  m_lastImageSliderValue = value;
  SlicerManager* manager = selectedImage();
  if (!manager)
    return;
  // Only a series, and only a time point it has: the modality box can call a 3-D image perfusion, and the
  // slider keeps its range after a series was closed.
  ImageTypeFloat4D::Pointer series = manager->GetITKImage4D();
  if (manager->GetImageModality() != QUILLON::PERFUSION || !series)
    return;
  // The fourth size is the number of time points, so a series of 40 accepts 0 to 39.
  if (value < 0 || value >= static_cast<int>(series->GetLargestPossibleRegion().GetSize()[3]))
    return;
  manager->SetTimePoint(value);
  // Applies the axial slider's slice again after the time point has changed. This call relies on
  // that slot having no early return for an unchanged value.
  AxialViewSliderChanged();
  manager->Picked();
  manager->UpdateViews(0);
  manager->UpdateLinked(0);
  manager->UpdateInfoOnCursorPosition(0);
}

// ---- Cursor, position and links ---------------------------------------------------------------------------

void fMainWindow::MousePositionChanged(int, double x, double y, double z, double X, double Y, double Z, double value) {
  m_infoTip->setCursorInfo(x, y, z, X, Y, Z, value);
}

void fMainWindow::SetImageInfoIntensityValue(double value) {
  m_infoTip->setIntensityValue(value);
}

void fMainWindow::SetImageInfoZSlicePosition(int zslice) {
  m_infoTip->setZSlicePosition(zslice);
}

// Copies the position of one view to all views of all images, linked or not. A negative imageId
// stands for the selected image, and without a selection nothing happens. Only positions are set
// here; no render is requested.
void fMainWindow::propogateSlicerPosition(int slicerId, int imageId) {
  if (imageId < 0) {
    SlicerManager* selected = selectedImage();
    if (!selected)
      return;
    imageId = static_cast<int>(std::find(m_slicerManagers.begin(), m_slicerManagers.end(), selected) -
                               m_slicerManagers.begin());
  }
  if (imageId >= static_cast<int>(m_slicerManagers.size()) || slicerId < 0 || slicerId > 2)
    return;
  const double* source = m_slicerManagers[imageId]->GetSlicer(slicerId)->GetCurrentPosition();
  // The values are copied before the loop because it also sets the position of the source view
  // itself, and the pointer may refer to that view's own storage.
  const double position[3] = {source[0], source[1], source[2]};
  for (auto* manager : m_slicerManagers)
    for (int j = 0; j < manager->GetNumberOfSlicers(); ++j)
      manager->GetSlicer(j)->SetCurrentPosition(position[0], position[1], position[2]);
}

// Moves the cursor of the picked image. Mode 0 takes x, y and z as a physical position, mode 1 as
// voxel indices; another mode skips the move and only runs the propagation at the end. That
// propagation starts from the selected image, and CurrentPickedImageChanged keeps the two together
// by selecting the row it stores.
void fMainWindow::MoveSlicerCursor(double x, double y, double z, int mode) {
  if (m_currentPickedImageIndex < 0 || m_currentPickedImageIndex >= static_cast<int>(m_slicerManagers.size()))
    return;
  SlicerManager* manager = m_slicerManagers[m_currentPickedImageIndex];
  if (mode == 0 || mode == 1) {
    double position[3] = {x, y, z};
    if (mode == 1) {
      double origin[3], spacing[3];
      manager->GetSlicer(0)->GetInputOrigin(origin);
      manager->GetSlicer(0)->GetInputSpacing(spacing);
      // Index to physical position, axis by axis: index 10 with spacing 0.5 and origin -20 gives
      // 10 * 0.5 - 20 = -15. No direction matrix is applied, so this holds for images with an
      // identity direction.
      for (int a = 0; a < 3; ++a)
        position[a] = position[a] * spacing[a] + origin[a];
    }
    manager->GetSlicer(0)->SetCurrentPosition(position[0], position[1], position[2]);
    manager->Picked();
    manager->UpdateViews(0);
    manager->UpdateLinked(0);
    manager->UpdateInfoOnCursorPosition(0);
  }
  propogateSlicerPosition(0, -1);
}

void fMainWindow::UpdateLinkManager(std::string id, int slicer, double x, double y, double z) {
  for (auto* manager : m_slicerManagers) {
    if (manager->GetId() != id)
      continue;
    if (slicer < 0 || slicer >= manager->GetNumberOfSlicers())
      return;
    manager->GetSlicer(slicer)->SetCurrentPosition(x, y, z);
    // Only this image's own views are updated. UpdateLinked is left out because links are stored
    // in both directions, and passing the position on from here could send it back to the image it
    // came from.
    manager->UpdateViews(slicer);
    return;
  }
}

void fMainWindow::UpdateLinkedNavigation(Slicer* refSlicer) {
  if (!refSlicer)
    return;
  // The image that owns refSlicer receives the call too; nothing is filtered by link here.
  for (auto* manager : m_slicerManagers)
    manager->UpdateLinkedNavigation(refSlicer);
}

// A link is stored on both images, each holding the other's id, so that a move in either one can
// reach the other. The two tests are independent, and an id that no manager has is simply not
// matched.
void fMainWindow::AddLink(std::string image1, std::string image2) {
  for (auto* manager : m_slicerManagers) {
    if (manager->GetId() == image1)
      manager->AddLink(image2);
    if (manager->GetId() == image2)
      manager->AddLink(image1);
  }
}

// Both ends must be removed together; otherwise one image would keep a link to the other.
void fMainWindow::RemoveLink(std::string image1, std::string image2) {
  for (auto* manager : m_slicerManagers) {
    if (manager->GetId() == image1)
      manager->RemoveLink(image2);
    if (manager->GetId() == image2)
      manager->RemoveLink(image1);
  }
}

// ---- Window level and presets -----------------------------------------------------------------------------

// Items 0 to 5 are the preset codes; "Geodesic" has no preset.
void fMainWindow::SetPresetComboBox() {
  // The order of the items matters because other methods use the positions as numbers: 1 (User
  // Scale) is set after a manual edit, while 4 (Threshold) and 6 (Geodesic) enable the threshold
  // controls. An item inserted in between would shift those meanings.
  m_presetComboBox->addItem("Auto Scale");
  m_presetComboBox->addItem("User Scale");
  m_presetComboBox->addItem("Label Map");
  m_presetComboBox->addItem("Label Map 2");
  m_presetComboBox->addItem("Threshold");
  m_presetComboBox->addItem("Probability");
  m_presetComboBox->addItem("Geodesic");
}

void fMainWindow::WindowLevelChanged() {
  SlicerManager* manager = selectedImage();
  if (!manager)
    return;
  // Showing the image's values is not a user's edit: the controls' own slots stay out of it, so the
  // threshold the user typed is not replaced and the preset is not applied again.
  const QSignalBlocker blockWindow(m_windowSpinBox);
  const QSignalBlocker blockLevel(m_levelSpinBox);
  const QSignalBlocker blockThreshold(m_thresholdSpinBox);
  const QSignalBlocker blockPreset(m_presetComboBox);
  m_windowSpinBox->setValue(manager->GetColorWindow());
  m_levelSpinBox->setValue(manager->GetColorLevel());
  m_thresholdSpinBox->setValue(manager->m_ZThresholdCount);
  m_presetComboBox->setCurrentIndex(manager->GetPreset());
  const int index = m_presetComboBox->currentIndex();
  // With the preset box's signals blocked, no slot reacts to the new index, so the threshold
  // controls are enabled or disabled here directly.
  m_thresholdLabel->setEnabled(index == 4 || index == 6);
  m_thresholdSpinBox->setEnabled(index == 4 || index == 6);
}

// Carries the controls' values to the image, the opposite direction of WindowLevelChanged. While
// comparing, only the window and level reach the comparison viewers; the preset and the selected
// image stay untouched.
void fMainWindow::UpdateWindowLevel() {
  if (m_comparisonMode) {
    for (Slicer* viewer : m_comparisonViewers) {
      viewer->SetColorWindow(m_windowSpinBox->value());
      viewer->SetColorLevel(m_levelSpinBox->value());
      viewer->Render();
    }
    return;
  }
  const int index = m_presetComboBox->currentIndex();
  m_thresholdLabel->setEnabled(index == 4 || index == 6);
  m_thresholdSpinBox->setEnabled(index == 4 || index == 6);
  SlicerManager* manager = selectedImage();
  if (!manager)
    return;
  manager->SetColorWindow(m_windowSpinBox->value());
  manager->SetColorLevel(m_levelSpinBox->value());
  manager->SetPreset(index);
  manager->Render();
  // Reads the values back so that the controls show what the manager holds once the preset has
  // been applied.
  WindowLevelChanged();
}

// An edited window or level switches the preset to User Scale (1), so the update does not apply
// another preset over the user's values. The explicit call is needed because the box sends no
// change signal when it is already at 1.
void fMainWindow::WindowLevelEdited() {
  m_presetComboBox->setCurrentIndex(1);
  UpdateWindowLevel();
}

// The spin boxes are filled first because UpdateWindowLevel reads from them. What reaches the
// image is therefore the boxes' value, clamped to their range, and not necessarily w and l
// exactly.
void fMainWindow::SetWindowLevel(double w, double l) {
  m_windowSpinBox->setValue(w);
  m_levelSpinBox->setValue(l);
  m_presetComboBox->setCurrentIndex(1);
  UpdateWindowLevel();
}

// ---- Overlay --------------------------------------------------------------------------------------------

void fMainWindow::overlayChanged() {
  overlayChanged(m_imagesPanel->getSelectedOverlay());
}

// Lays another image over the selected one, view by view. A null or unknown item, or no selection,
// returns before anything changes, so an existing overlay then stays.
void fMainWindow::overlayChanged(QTableWidgetItem* item) {
  SlicerManager* shown = selectedImage();
  const int overlayIndex = getImageIndex(item);
  if (!shown || overlayIndex < 0 || overlayIndex >= static_cast<int>(m_slicerManagers.size()))
    return;
  SlicerManager* overlay = m_slicerManagers[overlayIndex];
  for (int j = 0; j < 3; ++j) {
    Slicer* view = shown->GetSlicer(j);
    Slicer* source = overlay->GetSlicer(j);
    view->SetOverlay(source->GetImage());
    vtkImageMapToWindowLevelColors* colours = view->GetOverlayColorMap();
    // Window and level are copied as numbers, so a later change in the overlay's own image shows
    // here only after this slot runs again. The lookup table is shared by reference.
    colours->SetWindow(source->GetColorWindow());
    colours->SetLevel(source->GetColorLevel());
    colours->SetLookupTable(source->GetWindowLevel()->GetLookupTable());
  }
  // Only the selected image keeps an overlay; one left on an image shown earlier is removed.
  for (auto* manager : m_slicerManagers) {
    if (manager == shown)
      continue;
    for (int j = 0; j < 3; ++j)
      manager->GetSlicer(j)->RemoveOverlay();
  }
  UpdateRenderWindows();
}

// ---- Image information and other slots ---------------------------------------------------------------------

void fMainWindow::ImageInfoChanged() {
  SlicerManager* manager = selectedImage();
  if (!manager)
    return;
  vtkImageData* data = manager->GetImage();
  m_infoTip->setTypeInfo(QString::fromUtf8(data->GetScalarTypeAsString()));
  // The size comes from the image the axial view holds, which can differ from the manager's own,
  // and falls back to the latter when the view has none. Scalar type and spacing are read from the
  // manager's image.
  vtkImageData* viewImage = manager->GetSlicer(0)->GetImage() ? manager->GetSlicer(0)->GetImage() : data;
  int* dimensions = viewImage->GetDimensions();
  m_infoTip->setSizeInfo(dimensions[0], dimensions[1], dimensions[2]);
  const double* origin = manager->GetOrigin();
  m_infoTip->setOriginInfo(origin[0], origin[1], origin[2]);
  double* spacing = data->GetSpacing();
  m_infoTip->setSpacingInfo(spacing[0], spacing[1], spacing[2]);
  for (int j = 0; j < 3; ++j)
    manager->UpdateInfoOnCursorPosition(j);
  WindowLevelChanged();
}

// Renders the views on screen: the comparison views while comparing (the images' own views are then off
// screen), otherwise the selected image's views, else the first image's.
void fMainWindow::UpdateRenderWindows() {
  // The fallback below uses the first manager, so the list must not be empty.
  if (m_imagesTable->rowCount() == 0 || m_slicerManagers.empty())
    return;
  if (m_comparisonMode) {
    for (Slicer* viewer : GetComparisonViewers())
      viewer->Render();
    return;
  }
  SlicerManager* manager = selectedImage();
  (manager ? manager : m_slicerManagers[0])->Render();
}

void fMainWindow::ResetTransformationToIdentity() {
  SlicerManager* manager = selectedImage();
  if (!manager)
    return;
  manager->ResetTransformationToIdentity();
  // Shows the image's details and window level again as they stand after the reset.
  ImageInfoChanged();
}

// The argument does not tell which row's box changed, so the boxes of all images are read again.
// The box index is used directly as the modality, so the box's items must follow the order of the
// modality values. A row without a box gets modality 0.
void fMainWindow::imageModalityChanged(int) {
  for (int k = 0; k < static_cast<int>(m_slicerManagers.size()); ++k) {
    auto* box = qobject_cast<QComboBox*>(m_imagesTable->cellWidget(k, 3));
    m_slicerManagers[k]->SetImageModality(box ? box->currentIndex() : 0);
  }
}

void fMainWindow::toolTabDockChanged(bool bUnDocked) {
  if (bUnDocked) {
    // The minimum height is the unit: with a minimum of 200 the undocked tabs may grow to 2000,
    // while docking sets the maximum back to 200 and so fixes the height there.
    m_toolTabs->setMaximumHeight(m_toolTabs->minimumHeight() * 10);
    m_toolTabsDock->show();
  } else {
    m_toolTabs->setMaximumHeight(m_toolTabs->minimumHeight());
  }
}

// Stores the start corner in elements 0 and 1 and the end corner in 2 and 3. std::lround rounds
// halves away from zero, so 12.5 becomes 13 and -0.5 becomes -1; a plain cast would cut towards
// zero.
void fMainWindow::UpdateBorderWidget(double startX, double startY, double endX, double endY) {
  m_borderRect[0] = static_cast<int>(std::lround(startX));
  m_borderRect[1] = static_cast<int>(std::lround(startY));
  m_borderRect[2] = static_cast<int>(std::lround(endX));
  m_borderRect[3] = static_cast<int>(std::lround(endY));
}

// This overload sets only element 4, leaving the corners as they were, and ignores its second
// argument.
void fMainWindow::UpdateBorderWidget(double startZ, double) {
  m_borderRect[4] = static_cast<int>(std::lround(startZ));
}
