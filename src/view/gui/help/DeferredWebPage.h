#pragma once
// Keeps a help window's web view away from the web engine until the window is first shown: starting the
// engine (its helper processes, its libraries' first use, its memory) would otherwise be part of every
// program start, whether help is ever opened or not. The last page and the zoom asked for before then are
// kept and applied when the window first shows, so it opens straight on the page wanted.
#include <QObject>
#include <QUrl>

class QWebEngineView;
class QWidget;

class DeferredWebPage : public QObject {
  Q_OBJECT

 public:
  // `window` is the help window holding `view`; its first show starts the engine.
  DeferredWebPage(QWebEngineView* view, QWidget* window);

  QWebEngineView* view() const { return m_view; }
  bool started() const { return m_started; }
  // Loads the page now once started; before that it replaces any page asked for earlier.
  void load(const QUrl& url);
  void setZoomFactor(double factor);
  // Starts the engine now (the zoom, then the page kept); does nothing the second time.
  void start();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWebEngineView* m_view;
  bool m_started = false;
  double m_zoomFactor = 1.0;
  bool m_zoomSet = false;
  QUrl m_pending;
};
