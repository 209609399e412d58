#pragma once
// Mouse input of one view window as a small state machine (pick, pan, window level, dolly) that raises the
// events the view commands observe. Keys are left to the commands.
#include <vtkInteractorStyle.h>

class InteractorStyleNavigator : public vtkInteractorStyle {
 public:
  static InteractorStyleNavigator* New();
  vtkTypeMacro(InteractorStyleNavigator, vtkInteractorStyle);

  enum { STATE_PICK = 12, STATE_WINDOW_LEVEL = 1024 };

  void OnMouseMove() override;
  void OnLeftButtonDown() override;
  void OnLeftButtonUp() override;
  // A double click arrives as its own event; as a press it makes the click count reach 2.
  void OnLeftButtonDoubleClick() override { OnLeftButtonDown(); }
  void OnMiddleButtonDown() override {}
  void OnMiddleButtonUp() override {}
  void OnRightButtonDown() override;
  void OnRightButtonUp() override;
  void OnMouseWheelForward() override;
  void OnMouseWheelBackward() override;
  void OnEnter() override;
  void OnLeave() override;
  void OnChar() override {}  // plain keys belong to the application's commands
  void Pan() override;
  void Dolly() override;

  // Event positions (display pixels) where the window-level drag began and where it is now.
  virtual int* GetWindowLevelStartPosition() { return m_WindowLevelStartPosition; }
  virtual void GetWindowLevelStartPosition(int& x, int& y);
  virtual void GetWindowLevelStartPosition(int out[2]);
  virtual int* GetWindowLevelCurrentPosition() { return m_WindowLevelCurrentPosition; }
  virtual void GetWindowLevelCurrentPosition(int& x, int& y);
  virtual void GetWindowLevelCurrentPosition(int out[2]);
  virtual void WindowLevel();
  virtual void Pick();
  virtual void StartWindowLevel();
  virtual void EndWindowLevel();
  virtual void StartPick();
  virtual void EndPick();
  virtual void FindDrawingRenderer(int x, int y);
  virtual void Dolly(double factor);

  double MotionFactor = 10.0;
  // Left presses counted for the double-click test; the commands read it and set it back to 0.
  int NumberOfClicks = 0;
  int PreviousPosition[2] = {0, 0};
  int ResetPixelDistance = 5;

 protected:
  InteractorStyleNavigator() = default;
  ~InteractorStyleNavigator() override;

 private:
  InteractorStyleNavigator(const InteractorStyleNavigator&) = delete;
  void operator=(const InteractorStyleNavigator&) = delete;
  void WheelStep(int sign, unsigned long event);

  int m_WindowLevelStartPosition[2] = {0, 0};
  int m_WindowLevelCurrentPosition[2] = {0, 0};
};
