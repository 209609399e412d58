#pragma once
// The help browser: the documentation installed beside the data folder ("../share/doc/") in a web
// view with back, forward, refresh, home and zoom. Built once by the main window and shown, not run
// modally, whenever a panel asks for a page; it keeps its history and zoom between showings. Its web
// engine starts when it is first shown.
#include <QDialog>
#include <QPushButton>
#include <string>

#include "WebZoomControls.h"

class DeferredWebPage;
class QWebEngineView;
class QWheelEvent;

class fHelpDialog : public QDialog {
  Q_OBJECT

 public:
  fHelpDialog();
  ~fHelpDialog() override;

  // Loads a page of the documentation folder by file name; a missing page is only logged and the
  // view stays on its current page. Does not show the dialog.
  void openHelpPage(std::string page);

  // The view, made now if the window has not been shown yet.
  QWebEngineView* webView() const;
  void setVisible(bool visible) override;
  int zoomPercent() const { return m_zoom->percent(); }
  const std::string& homePage() const { return m_homePage; }

 public slots:
  void on_homeButton_clicked();
  void on_backButton_clicked();
  void on_forwardButton_clicked();
  void on_refreshButton_clicked();
  void on_zoomInButton_clicked();
  void on_zoomOutButton_clicked();
  void on_zoomSliderMoved(int position);

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  QPushButton* navigationButton(const char* objectName, const char* icon, const char* toolTip);

  std::string m_dataDirectory;
  std::string m_documentationFolder;
  std::string m_homePage;
  DeferredWebPage* m_page;  // child of the window
  WebZoomControls* m_zoom;  // child of the window
  QPushButton* m_homeButton;
  QPushButton* m_backButton;
  QPushButton* m_forwardButton;
  QPushButton* m_refreshButton;
};
