#pragma once
// Keeps a help window's web view away from the web engine until the window is first shown: starting the
// engine (its libraries, its helper processes, its memory) would otherwise be part of every program
// start, whether help is ever opened or not. The view itself is made when the window is about to show
// (or when a caller asks for it), in a container that holds its place in the window's layout. The pages
// and the zoom asked for before then are kept; when the window first shows they are loaded one after the
// other, so the window ends on the last page asked for with the earlier ones (the home page) behind it in
// its history, as if loaded at once.
#include <QList>
#include <QObject>
#include <QSizePolicy>
#include <QUrl>
#include <memory>

#include "HelpWebView.h"

class QWebEngineView;
class QWidget;

class DeferredWebPage : public QObject {
  Q_OBJECT

 public:
  // `window` is the help window; its first show starts the engine. The container is a child of it.
  explicit DeferredWebPage(QWidget* window);
  ~DeferredWebPage() override;

  // The empty widget the window lays out where the view goes.
  QWidget* container() const { return m_container; }
  // Makes the view in the container now, loading the help-view module (once); without the module the
  // container stays empty and the reason goes to standard error.
  void makeView();
  // The size policy the view gets when made (else its own); the container takes the view's.
  void setViewSizePolicy(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical);
  // The view, made now if it was not; null when the module cannot be loaded.
  QWebEngineView* view();
  bool started() const { return m_started; }
  // Loads the page now once started; before that it is queued behind the pages asked for earlier.
  void load(const QUrl& url);
  void setZoomFactor(double factor);
  // History and reload start the engine first.
  void back();
  void forward();
  void reload();
  // Starts the engine now (the zoom, then the pages kept); does nothing the second time.
  void start();
  // Destroys the view widget now (the window's destructor does this before the rest of the window goes).
  void deleteView();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void loadNextQueued();

 private:
  QWidget* m_container;
  std::unique_ptr<HelpWebView> m_view;
  bool m_viewTried = false;
  bool m_viewPolicySet = false;
  QSizePolicy m_viewPolicy;
  bool m_started = false;
  double m_zoomFactor = 1.0;
  bool m_zoomSet = false;
  QList<QUrl> m_queued;  // asked for before the start, oldest first
};
