#pragma once
// Keeps a help window's web view away from the web engine until the window is first shown: starting the
// engine (its helper processes, its libraries' first use, its memory) would otherwise be part of every
// program start, whether help is ever opened or not. The pages and the zoom asked for before then are
// kept; when the window first shows they are loaded one after the other, so the window ends on the last
// page asked for with the earlier ones (the home page) behind it in its history, as if loaded at once.
#include <QList>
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
  // Loads the page now once started; before that it is queued behind the pages asked for earlier.
  void load(const QUrl& url);
  void setZoomFactor(double factor);
  // Starts the engine now (the zoom, then the pages kept); does nothing the second time.
  void start();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void loadNextQueued();

 private:
  QWebEngineView* m_view;
  bool m_started = false;
  double m_zoomFactor = 1.0;
  bool m_zoomSet = false;
  QList<QUrl> m_queued;  // asked for before the start, oldest first
};
