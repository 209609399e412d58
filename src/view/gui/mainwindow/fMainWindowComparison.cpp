// Comparison mode: two or three images side by side, each in its own axial view, with one slice slider, one
// cursor and one window level, drawing into the first image's label mask.
#include "fMainWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkRenderWindow.h>

#include "ComparisonViewerCommand.h"
#include "DialogHelpers.h"
#include "InteractorStyleNavigator.h"
#include "Slicer.h"
#include "SlicerManager.h"
#include "ViewCommandParts.h"
#include "fImagesPanel.h"

namespace {

void showImageCountMessage() {
  auto* box = new QMessageBox(
      QMessageBox::Information, "Output Results",
      "Comparison mode only works with 2 or 3 datasets. Please load 2 or 3 datasets to enable comparison mode",
      QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  box->show();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

std::vector<vtkSmartPointer<Slicer>> fMainWindow::GetComparisonViewers() {
  const size_t n = m_slicerManagers.size();
  if ((n != 2 && n != 3) || m_comparisonViewers.size() < n)
    return {};
  return {m_comparisonViewers.begin(), m_comparisonViewers.begin() + static_cast<long>(n)};
}

void fMainWindow::EnableComparisonMode(bool on) {
  // A request for the state already in changes nothing: switching "off" views that were never made, or
  // connecting the sliders twice, would follow otherwise.
  if (on == m_comparisonMode) {
    m_imagesPanel->setComparisonModeChecked(m_comparisonMode);
    return;
  }
  const size_t n = m_slicerManagers.size();
  if (n != 2 && n != 3) {
    showImageCountMessage();
    m_imagesPanel->setComparisonModeChecked(m_comparisonMode);
    return;
  }
  if (on && m_slicerManagers[0]->GetImage()->GetDimensions()[2] <= 1) {
    norvid::ShowErrorMessage("2D images are not currently supported in Comparison Mode.", "Error");
    m_imagesPanel->setComparisonModeChecked(m_comparisonMode);
    return;
  }
  if (on)
    enterComparisonMode();
  else
    leaveComparisonMode(true);
}

void fMainWindow::enterComparisonMode() {
  m_comparisonMode = true;
  m_imagesPanel->setComparisonModeChecked(true);
  if (m_comparisonViewers.empty())
    for (int i = 0; i < 3; ++i) {
      auto viewer = vtkSmartPointer<Slicer>::New();
      viewer->SetRenderWindow(0, nullptr);  // a new viewer comes with a window of its own; it only uses ours
      m_comparisonViewers.push_back(viewer);
    }
  const std::vector<vtkSmartPointer<Slicer>> viewers = GetComparisonViewers();
  const size_t n = viewers.size();
  SlicerManager* first = m_slicerManagers[0];
  Slicer* firstAxial = first->GetSlicer(0);

  // The images' own views leave the windows while the comparison views use them, so that neither the
  // navigation style nor a render finds an image's view in a comparison window.
  for (auto* manager : m_slicerManagers)
    for (int j = 0; j < manager->GetNumberOfSlicers(); ++j) {
      manager->SetDisplayMode(j, false);
      manager->GetSlicer(j)->SetRenderWindow(j, nullptr);
    }

  for (size_t i = 0; i < n; ++i) {
    Slicer* viewer = viewers[i];
    Slicer* source = m_slicerManagers[i]->GetSlicer(0);
    viewer->SetImage(source->GetImage(), source->GetTransform());
    viewer->GetImageActor()->SetInterpolate(source->GetImageActor()->GetInterpolate());
    viewer->SetMaskOpacity(firstAxial->GetMaskOpacity());
    viewer->SetMask(first->GetMask());
    if (viewer->GetMaskActor() && firstAxial->GetMaskActor())
      viewer->GetMaskActor()->SetOpacity(firstAxial->GetMaskActor()->GetOpacity());
    viewer->SetMaskLabelVisibility(GetMaskLabelVisibility());
    viewer->SetImageName(m_slicerManagers[i]->GetBaseName());
  }

  // All comparison views are axial: each is attached as view index 0.
  viewers[0]->SetRenderWindow(0, m_axialRenderWindow);
  viewers[1]->SetRenderWindow(0, m_coronalRenderWindow);
  if (n == 3) {
    viewers[2]->SetRenderWindow(0, m_sagittalRenderWindow);
  } else {
    m_sagittalView->hide();
    m_sagittalSlider->hide();
  }

  for (Slicer* viewer : viewers) {
    auto style = vtkSmartPointer<InteractorStyleNavigator>::New();
    auto command = vtkSmartPointer<ComparisonViewerCommand>::New();
    command->SetCurrentViewer(viewer);
    command->SetComparisonViewers(viewers);
    command->SetSlicerManager(first);
    command->SetMainWindow(this);
    for (unsigned long event : viewcommand::kObservedEvents)
      style->AddObserver(event, command);
    style->AutoAdjustCameraClippingRangeOn();
    viewer->SetInteractorStyle(style);
  }

  // The comparison starts on the slice and at the cursor the first image showed.
  const double* cursor = firstAxial->GetCurrentPosition();
  for (Slicer* viewer : viewers) {
    viewer->SetColorWindow(m_windowSpinBox->value());
    viewer->SetColorLevel(m_levelSpinBox->value());
    viewer->SetCurrentPosition(cursor[0], cursor[1], cursor[2]);
    viewer->SetSlice(firstAxial->GetSlice());
  }
  for (Slicer* viewer : viewers)
    viewer->SetDisplayMode(true);

  // One slider for all: the three show the first comparison view's slice range.
  int range[2];
  viewers[0]->GetSliceRange(range);
  for (QSlider* slider : m_viewSliders) {
    const QSignalBlocker block(slider);
    slider->setRange(range[0], range[1]);
    slider->setValue(viewers[0]->GetSlice());
  }
  disconnect(m_axialSlider, &QSlider::valueChanged, this, &fMainWindow::AxialViewSliderChanged);
  disconnect(m_coronalSlider, &QSlider::valueChanged, this, &fMainWindow::CoronalViewSliderChanged);
  disconnect(m_sagittalSlider, &QSlider::valueChanged, this, &fMainWindow::SaggitalViewSliderChanged);
  for (QSlider* slider : m_viewSliders)
    connect(slider, &QSlider::valueChanged, this, &fMainWindow::OnSliderMovedInComparisonMode);

  for (Slicer* viewer : viewers)
    viewer->Render();

  // Choosing a row of the images table would show that image again in its own views and set the sliders to
  // its slices (moving the comparison with them); while comparing, a row is only selected.
  m_imagesTable->blockSignals(true);
}

void fMainWindow::leaveComparisonMode(bool showImages) {
  m_comparisonMode = false;
  m_imagesPanel->setComparisonModeChecked(false);
  m_imagesTable->blockSignals(false);

  // The comparison views stop drawing (their commands then ignore every event) and give the windows back.
  for (Slicer* viewer : m_comparisonViewers) {
    viewer->SetDisplayMode(false);
    viewer->SetRenderWindow(0, nullptr);
  }
  vtkRenderWindow* windows[3] = {m_axialRenderWindow, m_coronalRenderWindow, m_sagittalRenderWindow};
  for (auto* manager : m_slicerManagers)
    for (int j = 0; j < manager->GetNumberOfSlicers() && j < 3; ++j)
      manager->SetRenderWindow(j, windows[j]);
  m_sagittalView->show();
  if (!m_slicerManagers.empty())
    updateViewSlider(0, 2);

  for (QSlider* slider : m_viewSliders)
    disconnect(slider, &QSlider::valueChanged, this, &fMainWindow::OnSliderMovedInComparisonMode);
  connect(m_axialSlider, &QSlider::valueChanged, this, &fMainWindow::AxialViewSliderChanged);
  connect(m_coronalSlider, &QSlider::valueChanged, this, &fMainWindow::CoronalViewSliderChanged);
  connect(m_sagittalSlider, &QSlider::valueChanged, this, &fMainWindow::SaggitalViewSliderChanged);

  // A load or close in progress shows its images itself once its list and table agree again.
  if (!showImages || m_slicerManagers.empty())
    return;
  installInteractorStyles();
  // The images' views were all hidden; the selected image (else the first) is shown again.
  SlicerManager* shown = selectedImage() ? selectedImage() : m_slicerManagers[0];
  DisplayChanged(getImageTableItem(shown));
  m_slicerManagers[0]->Render();
}

void fMainWindow::OnSliderMovedInComparisonMode(int value) {
  if (!m_comparisonMode)
    return;
  for (QSlider* slider : m_viewSliders) {
    if (slider->value() == value)
      continue;
    const QSignalBlocker block(slider);
    slider->setValue(value);
  }
  const std::vector<vtkSmartPointer<Slicer>> viewers = GetComparisonViewers();
  if (viewers.empty() || viewers[0]->GetSlice() == value)
    return;
  for (Slicer* viewer : viewers) {
    viewer->SetSlice(value);
    viewer->PlaceCursorOnSlice();
  }
  for (Slicer* viewer : viewers)
    viewer->Render();
}
