// The image table, closing images, the status bar and the panel slots.
#include "fMainWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

#include "Landmarks.h"
#include "PreferencesDialog.h"
#include "Slicer.h"
#include "SlicerManager.h"
#include "fBottomImageInfoTip.h"
#include "fDrawingPanel.h"
#include "fHelpDialog.h"
#include "fImagesPanel.h"

namespace {

void showDisabledRunMessage(const char* text) {
  auto* box = new QMessageBox(QMessageBox::Information, "Output Results", text, QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  box->show();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void fMainWindow::updateProgress(int progress, std::string message, int max) {
  m_progressBar->setMaximum(max);
  m_progressBar->setValue(progress);
  showStatus(QString::fromUtf8(message.c_str()), true);
  // Repaints and timers only: a click or key must not start another operation inside this one.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void fMainWindow::reportRunOutcome(bool succeeded, const std::string& text) {
  m_progressBar->setMaximum(100);
  m_progressBar->setValue(succeeded ? 100 : 0);
  showStatus(QString::fromStdString(text), false);
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// One timer for every progress text, so that an earlier text's timer never clears a later text.
void fMainWindow::showStatus(const QString& text, bool clearLater) {
  if (!m_statusClearTimer) {
    m_statusClearTimer = new QTimer(this);
    m_statusClearTimer->setSingleShot(true);
    m_statusClearTimer->setInterval(10000);
    connect(m_statusClearTimer, &QTimer::timeout, m_statusLabel, &QLabel::clear);
  }
  m_statusLabel->setText(text);
  if (clearLater)
    m_statusClearTimer->start();
  else
    m_statusClearTimer->stop();
}

// Off the screen, out of the list, then destroyed: the manager's destructor takes its commands off the
// shared interaction styles, so no later event reaches it.
void fMainWindow::removeImageManager(SlicerManager* manager) {
  auto it = std::find(m_slicerManagers.begin(), m_slicerManagers.end(), manager);
  if (it != m_slicerManagers.end())
    m_slicerManagers.erase(it);
  manager->RemoveActors();
  for (int j = 0; j < manager->GetNumberOfSlicers(); ++j)
    manager->GetSlicer(j)->SetRenderWindow(j, nullptr);
  delete manager;
}

// The mask outlives every image but the last: only closing that one loses the edits.
void fMainWindow::CloseImage(QTableWidgetItem* item) {
  const int index = getImageIndex(item);
  if (index < 0 || index >= static_cast<int>(m_slicerManagers.size()))
    return;
  if (m_slicerManagers.size() == 1 && !settleUnsavedMask())
    return;
  closeImageRow(item);
}

void fMainWindow::closeImageRow(QTableWidgetItem* item) {
  const int index = getImageIndex(item);
  if (index < 0 || index >= static_cast<int>(m_slicerManagers.size()))
    return;
  // The comparison views hold the closing image; the mode ends before it goes.
  if (m_comparisonMode)
    leaveComparisonMode(false);
  SlicerManager* closing = m_slicerManagers[index];
  if (m_slicerManagers.size() >= 2) {
    for (auto* other : m_slicerManagers)
      if (other != closing)
        RemoveLink(other->GetId(), closing->GetId());
  }
  if (m_seedPoints)
    m_seedPoints->Clear();
  if (m_tissuePoints)
    m_tissuePoints->Clear();
  removeImageManager(closing);
  m_imagesTable->removeRow(index);

  if (m_slicerManagers.empty()) {
    m_axialView->hide();
    m_coronalView->hide();
    m_sagittalView->hide();
    for (auto* slider : m_viewSliders)
      slider->hide();
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_windowLabel, m_windowSpinBox, m_levelSpinBox, m_levelLabel, m_thresholdLabel,
                                         m_thresholdSpinBox, m_presetLabel, m_presetComboBox})
      control->setEnabled(false);
    for (Landmarks* set : {m_landmarks, m_seedPoints, m_tissuePoints})
      if (set)
        set->Clear();
  } else {
    const int last = m_imagesTable->rowCount() - 1;
    m_imagesTable->selectRow(last);
    DisplayChanged(m_imagesTable->item(last, 2));
  }
  installInteractorStyles();
}

void fMainWindow::CloseAllImages() {
  if (!settleUnsavedMask())
    return;
  while (m_imagesTable->rowCount() > 0) {
    const int before = m_imagesTable->rowCount();
    m_imagesTable->selectRow(0);
    const QList<QTableWidgetItem*> selected = m_imagesTable->selectedItems();
    if (selected.isEmpty())
      break;
    closeImageRow(selected.first());
    if (m_imagesTable->rowCount() == before)
      break;  // a row without an image of its own
  }
  if (m_imagesTable->rowCount() == 0) {
    m_infoTip->setTypeInfo("");
    m_infoTip->setSizeInfo(0, 0, 0);
    m_infoTip->setOriginInfo(0, 0, 0);
    m_infoTip->setSpacingInfo(0, 0, 0);
    m_infoTip->setCursorInfo(0, 0, 0, 0, 0, 0, 0);
  }
}

bool fMainWindow::settleUnsavedMask() {
  // Without an image the mask can be neither drawn on nor saved.
  if (m_slicerManagers.empty() || !m_maskSaveState.hasUnsavedEdits(m_mask, currentMaskSetup()))
    return true;
  QMessageBox box(QMessageBox::Warning, "Unsaved Mask", "The mask has changes that have not been saved.",
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setInformativeText("Do you want to save them first?");
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save:
      // A cancelled file chooser or a failed write keeps everything as it was.
      return saveDrawing();
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

// Any change of the tool tab ends drawing.
void fMainWindow::panelChanged(int) {
  m_drawingMode = 0;
  m_drawingPanel->shapesNoneButtonFunctionality();
}

void fMainWindow::overlayUseStateChanged(int state) {
  if (state != 0)
    return;
  for (auto* manager : m_slicerManagers)
    for (int j = 0; j < manager->GetNumberOfSlicers(); ++j)
      manager->GetSlicer(j)->RemoveOverlay();
  UpdateRenderWindows();
}

void fMainWindow::overlaySliderChanged(int value) {
  const QList<QTableWidgetItem*> selected = m_imagesTable->selectedItems();
  if (selected.isEmpty())
    return;
  const int index = getImageIndex(selected.first());
  if (index >= 0 && index < static_cast<int>(m_slicerManagers.size())) {
    for (int j = 0; j < 3 && j < m_slicerManagers[index]->GetNumberOfSlicers(); ++j)
      m_slicerManagers[index]->GetSlicer(j)->SetOverlayOpacity(value / 10.000001);
  }
  UpdateRenderWindows();
}

void fMainWindow::help_contextual(std::string startPage) {
  m_helpDialog->openHelpPage(startPage);
  m_helpDialog->show();
}

void fMainWindow::thresholdSpinBoxChanged() {
  if (m_presetComboBox->currentIndex() != 4)
    return;
  SlicerManager* manager = selectedImage();
  if (!manager)
    return;
  manager->m_ZThresholdCount = m_thresholdSpinBox->value();
  manager->SetPreset(manager->GetPreset());
  manager->Render();
  WindowLevelChanged();
}

PreferencesDialog& fMainWindow::preferencesDialog() {
  if (!m_preferencesDialog)
    m_preferencesDialog = new PreferencesDialog(m_appearancePage, nullptr);
  return *m_preferencesDialog;
}

void fMainWindow::OnPreferencesMenuClicked() {
  preferencesDialog().exec();
}

void fMainWindow::OnSegmentationClicked() {
  showDisabledRunMessage(
      "Inference through the graphical interface is disabled for this release, please try from the command line.");
}

void fMainWindow::OnTrainingClicked() {
  showDisabledRunMessage("Training is disabled for this release.");
}
