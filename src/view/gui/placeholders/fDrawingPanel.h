#pragma once
// Drawing tab: label and brush-size choices and the signals the main window connects, until the full
// panel lands.
#include <QComboBox>
#include <QWidget>
#include <string>

class fDrawingPanel : public QWidget {
  Q_OBJECT

 public:
  explicit fDrawingPanel(QWidget* parent = nullptr);

  int getSelectedDrawLabel() const { return m_labelComboBox->currentIndex(); }
  int getSelectedDrawSize() const { return m_brushSizeComboBox->currentIndex(); }

  QComboBox* m_labelComboBox;
  QComboBox* m_brushSizeComboBox;

 signals:
  void clearMask(int label);
  void CurrentBrushSizeChanged(int size);
  void UndoButtonClicked();
  void shapesButtonClicked(int mode);
  void CurrentDrawingLabelChanged(int label);
  void CurrentMaskOpacityChanged(int opacity);
  void helpClicked_Interaction(std::string page);
  void sig_ChangeLabelValuesClicked(const std::string oldValues, const std::string newValues);
};
