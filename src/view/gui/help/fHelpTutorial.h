#pragma once
// "About Quillon": a modal window with the credits page and "Never show again", whose state goes to
// the main window. The main window builds and wires it but nothing shows it, so its web engine (started
// on the first show) does not start.
#include <QCheckBox>
#include <QDialog>
#include <string>

#include "WebZoomControls.h"

class DeferredWebPage;
class QWebEngineView;
class QWheelEvent;

class fHelpTutorial : public QDialog {
  Q_OBJECT

 public:
  fHelpTutorial();
  ~fHelpTutorial() override;

  // The view, made now if the window has not been shown yet.
  QWebEngineView* webView() const;
  void setVisible(bool visible) override;
  int zoomPercent() const { return m_zoom->percent(); }
  const std::string& creditsPage() const { return m_creditsPage; }

 signals:
  void skipTutorialOnNextRun(bool flag);

 public slots:
  void on_skipTutorialOnNextRun(bool flag);
  void onZoomInBtnClicked();
  void onZoomOutBtnClicked();
  void onZoomSliderMoved(int position);

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  std::string m_dataDirectory;
  std::string m_documentationFolder;
  std::string m_creditsPage;
  DeferredWebPage* m_page;  // child of the window
  WebZoomControls* m_zoom;  // child of the window
  QCheckBox* m_confirmationCheckBox;
};
