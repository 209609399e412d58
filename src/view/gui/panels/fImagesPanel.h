#pragma once
// The "Images" tab: the table of viewed images (one row per image with its close button, type, name,
// modality and overlay choice) and the overlay-opacity, comparison, 3-D viewer and "Close All" controls.
// The panel holds no image data; the main window adds the rows and decides on every signal.
#include <QString>
#include <QTableWidgetItem>
#include <QWidget>
#include <string>

#include "fImagesPanelForm.h"

class fImagesPanel : public QWidget, public Ui::fImagesPanel {
  Q_OBJECT

 public:
  explicit fImagesPanel(QWidget* parent = nullptr);

  // Fills row `row` (the row count becomes row + 1) and connects its close button and overlay choice,
  // and the "Close All" button once, to the main window's slots CloseImage(QTableWidgetItem*),
  // overlayChanged() and CloseAllImages(). The panel knows the window only by these slots' names.
  void addImageRow(QString identifier, std::string fileName, int row, std::string typeText, int modality,
                   QObject* mainWindow);
  // Clicks "Comparison Mode", which toggles it.
  void clickComparisonButton();
  // Sets the "Comparison Mode" toggle without reporting it: the window's mode changed, not the user's choice.
  void setComparisonModeChecked(bool checked);
  // First selected item of the images table, or null.
  QTableWidgetItem* getSelectedImage();
  // "Name" item of the last row whose overlay choice is checked; null when none is, or when a row
  // lacks its radio button.
  QTableWidgetItem* getSelectedOverlay();

 signals:
  void sigImageTableSelectionChanged();
  void sigOverlayCheckBoxChanged(int state);
  void sigOverlaySliderChanged(int value);
  void sigOverlayChanged();
  void sigImageModalityChanged(int modality);
  void helpClicked_Interaction(std::string page);
  void sigVelmoraClicked();
  void CompareModeToggled(bool on);

 public slots:
  void ImageTableSelectionChanged();
  void ImageTableSelectionChanged(QTableWidgetItem* item);
  void overlayUseStateChanged(int state);
  void overlaySliderChanged(int value);
  void overlayChanged();
  void imageModalityChanged(int index);
  void helpClicked();
  void velmoraClicked();

 private:
  bool m_closeAllConnected = false;
};
