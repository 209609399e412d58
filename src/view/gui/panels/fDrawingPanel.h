#pragma once
// The "Drawing" tab: drawing tool, label, brush size and mask opacity, clearing, undo and the request to
// change label values. It draws nothing itself: every control becomes one signal for the main window, and
// the view commands read the label and brush-size boxes directly.
#include <QPushButton>
#include <QWidget>
#include <string>
#include <vector>

#include "fDrawingPanelForm.h"

class fDrawingPanel : public QWidget, public Ui::fDrawingPanel {
  Q_OBJECT

 public:
  explicit fDrawingPanel(QWidget* parent = nullptr);

  // Indexes of the label box (label value = index + 1) and of the brush-size box (square of 2i + 1).
  int getSelectedDrawLabel() const { return m_labelComboBox->currentIndex(); }
  int getSelectedDrawSize() const { return m_brushSizeComboBox->currentIndex(); }
  // The opacity index the opacity box last emitted; 1 before it was ever changed.
  int getLastOpacityValue() const { return m_lastOpacityValue; }

 signals:
  void clearMask(int label = -1);
  void UndoButtonClicked();
  void shapesButtonClicked(int mode);
  void CurrentBrushSizeChanged(int size);
  void CurrentDrawingLabelChanged(int label);
  void CurrentMaskOpacityChanged(int opacity);
  void helpClicked_Interaction(std::string page);
  void sig_ChangeLabelValuesClicked(const std::string oldValues, const std::string newValues);

 public slots:
  void shapesNoneButtonFunctionality();
  void shapeEraceButtonFunctionality();
  void shapeFreeHandButtonFunctionality();
  void shapesLineButtonFunctionality();
  void shapesRectangleButtonFunctionality();
  void shapesCircleButtonFunctionality();
  void FillButtonFunctionality();
  void shapesSphereButtonFunctionality();
  void clearSelectedLabelButtonFunctionality();
  void clearAllLabelButtonFunctionality();
  void CurrentSizeChanged(int size);
  void CurrentLabelChanged(int size);
  void CurrentOpacityChanged(int size);
  void UndoButtonFunctionality();
  void helpClicked();
  void ChangeLabelValuesClicked();

 protected:
  // A font chosen in Preferences: the widths follow it.
  void changeEvent(QEvent* event) override;

 private:
  // Leaves only `button` checked and emits its tool code.
  void chooseTool(QPushButton* button, int mode);

  std::vector<QPushButton*> m_toolButtons;
  int m_lastOpacityValue = 1;
};
