#pragma once
// The zoom controls of the help windows: "-" and "+" buttons, a slider and the percent shown. Slider
// position p stands for 40 + 15p percent, so positions 0 to 24 cover 40 to 400 percent.
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QSlider>

class DeferredWebPage;
class QWheelEvent;
class QWidget;

class WebZoomControls : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMinimumPercent = 40;
  static constexpr int kMaximumPercent = 400;
  static constexpr int kStepPercent = 15;

  // The widgets are children of `parent`; the owner places them in its layout and connects them.
  // Control + wheel over the page is taken here too: the page's own zoom would leave the percent,
  // the slider and the 40..400 range behind. The view is watched from the moment it is made.
  WebZoomControls(DeferredWebPage* page, QWidget* parent);

  int percent() const { return m_percent; }
  // Out of 40..400 or unchanged: nothing happens. The slider follows without signalling.
  void applyZoom(int percent);
  static int percentOfSliderPosition(int position) { return kMinimumPercent + kStepPercent * position; }
  // Control + wheel: zooms by the vertical turn in degrees (angle delta / 8, halves rounded up), so
  // one usual 15-degree notch is one 15 % step; the event is accepted. Without Control it is ignored.
  void handleWheel(QWheelEvent* event);
  // Degrees of an angle-delta component (eighths of a degree), halves rounded up.
  static int wheelDegrees(int eighths);

  QPushButton* zoomInButton;
  QPushButton* zoomOutButton;
  QSlider* zoomSlider;
  QLabel* percentLabel;
  QLabel* percentSignLabel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DeferredWebPage* m_page;
  QWidget* m_container;
  int m_percent = 100;
};
