#pragma once
// Images tab: the table of viewed images and the signals the main window connects, until the full
// panel lands.
#include <QTableWidget>
#include <QWidget>
#include <string>

class fImagesPanel : public QWidget {
  Q_OBJECT

 public:
  explicit fImagesPanel(QWidget* parent = nullptr);

  QTableWidget* m_imagesTable;  // row i shows image i; column 2 holds the image id as user data

 signals:
  void sigImageTableSelectionChanged();
  void sigOverlayCheckBoxChanged(int state);
  void sigOverlaySliderChanged(int value);
  void sigOverlayChanged();
  void sigImageModalityChanged(int modality);
  void helpClicked_Interaction(std::string page);
  void sigVelmoraClicked();
  void CompareModeToggled(bool on);
};
