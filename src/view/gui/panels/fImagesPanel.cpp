/*
 * Fills the image table row by row and reports what the user does in it. Each row has one real
 * table item, the file name in column 2, which carries the image identifier and stands for the row
 * in selections, closing and overlay choice; the other cells hold widgets. The close and overlay
 * buttons are connected straight to the main window's slots, while selection, modality, opacity
 * and comparison changes leave as the panel's own signals. A new selection also announces the
 * chosen overlay again while overlays are in use.
 */
#include "fImagesPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

#include "ImageModality.h"
#include "QTablePushButton.h"

fImagesPanel::fImagesPanel(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  connect(m_imagesTable, &QTableWidget::itemSelectionChanged, this,
          qOverload<>(&fImagesPanel::ImageTableSelectionChanged));
  connect(m_imagesTable, &QTableWidget::itemClicked, this,
          qOverload<QTableWidgetItem*>(&fImagesPanel::ImageTableSelectionChanged));
  connect(m_overlayCheckBox, &QCheckBox::stateChanged, this, &fImagesPanel::overlayUseStateChanged);
  connect(m_opacitySlider, &QSlider::valueChanged, this, &fImagesPanel::overlaySliderChanged);
  connect(m_velmoraButton, &QPushButton::clicked, this, &fImagesPanel::velmoraClicked);
  connect(m_comparisonButton, &QPushButton::toggled, this, &fImagesPanel::CompareModeToggled);
  connect(m_helpButton, &QPushButton::clicked, this, &fImagesPanel::helpClicked);
}

void fImagesPanel::addImageRow(QString identifier, std::string fileName, int row, std::string typeText, int modality,
                               QObject* mainWindow) {
  // The new row has to be the last one: row 2 makes the table three rows long, and any row beyond
  // that would be dropped.
  m_imagesTable->setRowCount(row + 1);

  auto* nameItem = new QTableWidgetItem(QString::fromStdString(fileName));
  nameItem->setData(Qt::UserRole, identifier);
  nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);

  auto* closeButton = new QTablePushButton();
  closeButton->setText(tr("X"));
  // The button keeps the item rather than a row number, which would go stale once a row above is
  // removed.
  closeButton->setItem(nameItem);

  auto* typeLabel = new QLabel(QString::fromUtf8(typeText.c_str()));

  auto* modalityBox = new QComboBox();
  modalityBox->setToolTip(tr("Select the Image Modality"));
  for (int code = 0; code < QUILLON::ImageModalityCount; ++code)
    modalityBox->addItem(ImageModalityString[code]);
  // A negative code leaves the box without a choice; a code past the last modality falls back to
  // entry 0.
  if (modality < 0)
    modalityBox->setCurrentIndex(-1);
  else
    modalityBox->setCurrentIndex(modality < QUILLON::ImageModalityCount ? modality : 0);
  // Connected only now, so that setting the loaded modality is not reported as a user's choice.
  connect(modalityBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &fImagesPanel::imageModalityChanged);

  auto* overlayButton = new QRadioButton();
  overlayButton->setChecked(false);
  // A cell widget that takes the focus makes its row the table's current, selected row: choosing an
  // overlay would then also show that image and lay it over itself.
  overlayButton->setFocusPolicy(Qt::NoFocus);

  m_imagesTable->setCellWidget(row, 0, closeButton);
  m_imagesTable->setCellWidget(row, 1, typeLabel);
  m_imagesTable->setItem(row, 2, nameItem);
  m_imagesTable->setCellWidget(row, 3, modalityBox);
  // The table takes ownership of cell widgets and gives them one common parent. Radio buttons
  // under one parent exclude each other, so choosing an overlay in one row clears the choice in
  // another.
  m_imagesTable->setCellWidget(row, 4, overlayButton);

  if (mainWindow) {
    // Signal and slot are matched by name at run time, which lets mainWindow be a plain QObject; a
    // renamed slot shows up as a run-time warning, not a compile error.
    connect(closeButton, SIGNAL(clickedInto(QTableWidgetItem*)), mainWindow, SLOT(CloseImage(QTableWidgetItem*)));
    connect(overlayButton, SIGNAL(clicked()), mainWindow, SLOT(overlayChanged()));
    // Once per panel: a click on "Close All" must reach the window once, however often rows come and go.
    if (!m_closeAllConnected) {
      connect(m_closeAllButton, SIGNAL(clicked()), mainWindow, SLOT(CloseAllImages()));
      m_closeAllConnected = true;
    }
  }
}

void fImagesPanel::clickComparisonButton() {
  // Acts like a user's click: the button toggles and CompareModeToggled is emitted, unlike in
  // setComparisonModeChecked, which blocks the signal.
  m_comparisonButton->click();
}

void fImagesPanel::setComparisonModeChecked(bool checked) {
  const QSignalBlocker block(m_comparisonButton);
  m_comparisonButton->setChecked(checked);
}

QTableWidgetItem* fImagesPanel::getSelectedImage() {
  const QList<QTableWidgetItem*> items = m_imagesTable->selectedItems();
  return items.isEmpty() ? nullptr : items.first();
}

// Returns the name item of the row whose radio button is checked, or null if there is none. A row
// without a radio button also gives null, even when an earlier row was checked.
QTableWidgetItem* fImagesPanel::getSelectedOverlay() {
  QTableWidgetItem* selected = nullptr;
  for (int row = 0; row < m_imagesTable->rowCount(); ++row) {
    auto* button = qobject_cast<QRadioButton*>(m_imagesTable->cellWidget(row, 4));
    if (!button)
      return nullptr;
    if (button->isChecked())
      selected = m_imagesTable->item(row, 2);
  }
  return selected;
}

void fImagesPanel::ImageTableSelectionChanged() {
  // Goes out before the overlay is announced, so directly connected slots handle the new image
  // first.
  emit sigImageTableSelectionChanged();
  if (!m_overlayCheckBox->isChecked())
    return;
  bool found = false;
  for (int row = 0; row < m_imagesTable->rowCount(); ++row) {
    auto* button = qobject_cast<QRadioButton*>(m_imagesTable->cellWidget(row, 4));
    if (!button)
      return;
    if (button->isChecked())
      found = true;
  }
  if (found)
    overlayChanged();
}

// Receives itemClicked; a click that leaves the selection unchanged emits nothing from here.
void fImagesPanel::ImageTableSelectionChanged(QTableWidgetItem*) {}

void fImagesPanel::overlayUseStateChanged(int state) {
  // State 0 is unchecked, so the slider can be moved only while overlays are switched on.
  m_opacitySlider->setEnabled(state != 0);
  emit sigOverlayCheckBoxChanged(state);
}

void fImagesPanel::overlaySliderChanged(int value) {
  emit sigOverlaySliderChanged(value);
}

void fImagesPanel::overlayChanged() {
  emit sigOverlayChanged();
}

void fImagesPanel::imageModalityChanged(int index) {
  emit sigImageModalityChanged(index);
}

void fImagesPanel::helpClicked() {
  emit helpClicked_Interaction("Getting_Started.html");
}

void fImagesPanel::velmoraClicked() {
  emit sigVelmoraClicked();
}
