#pragma once
// Showing a window whose OpenGL views are drawn once, at the size its layout settles on.
#include <QObject>
#include <vector>

class QWidget;

class SettledShow : public QObject {
 public:
  // Shows `window` maximised. A widget's size hint is only brought up to date once the widget is visible,
  // so showing a window posts a cascade of layout requests that resize the views (and the window) once or
  // twice more; an OpenGL view draws at every resize, and on a software renderer each of those frames costs
  // about as much as the first. Here the views do not draw while the window is shown, the cascade is run
  // before the window is mapped, and the views draw at the window's first paint, at their final size.
  static void showMaximized(QWidget* window, const std::vector<QWidget*>& views);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit SettledShow(QWidget* window) : m_window(window) {}

  QWidget* m_window;
};
