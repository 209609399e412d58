#pragma once
// What the slice viewer needs of the main window. The main window implements this; the view commands find
// it as the application's active window, so the viewer never depends on the main window's own class.
class MaskLabelVisibility;
class Slicer;

class ViewerHost {
 public:
  virtual ~ViewerHost() = default;

  // Drawing tool code: 0 none, 1 eraser, 2 free hand, 3 line, 4 rectangle, 5 circle, 6 fill, 7 sphere.
  virtual int GetDrawingMode() const = 0;
  // Index of the current tool tab; drawing acts only on the drawing tab (index 1).
  virtual int GetToolTabIndex() const = 0;
  // Label the drawing tools write (1, 2, ...); 1 when there is no label choice.
  virtual int GetDrawingLabel() const = 0;
  // Brush size index 0 to 4 (1x1 to 9x9); 0 when there is no size choice.
  virtual int GetBrushSize() const = 0;
  // The window-wide set of shown mask labels, held with the label mask.
  virtual MaskLabelVisibility* GetMaskLabelVisibility() = 0;

  // Slots of the main window the view commands call.
  virtual void UpdateLinkedNavigation(Slicer* reference) = 0;
  virtual void SetOpacity() = 0;
  virtual void SetImageInfoIntensityValue(double value) = 0;
  virtual void SetImageInfoZSlicePosition(int slice) = 0;
  // Only the comparison views call it; a host without comparison mode ignores it.
  virtual void OnSliderMovedInComparisonMode(int /*slice*/) {}
  virtual void SetWindowLevel(double window, double level) = 0;

  // The application's active window as a host, or null. The commands look it up at every event, so the
  // window must have been activated (Xvfb has no window manager to do it).
  static ViewerHost* FindActive();
};
