#pragma once
// The help windows' web view made with the web engine: the one class of the help-view module.
#include "HelpWebView.h"

class WebEngineHelpView : public HelpWebView {
 public:
  explicit WebEngineHelpView(QWidget* parent);

  QWidget* widget() const override;
  QWebEngineView* engineView() const override { return m_view; }
  void load(const QUrl& url) override;
  void setZoomFactor(double factor) override;
  void back() override;
  void forward() override;
  void reload() override;

 private:
  QWebEngineView* m_view;  // Qt child of the parent given
};

extern "C" HelpWebView* quillon_create_help_web_view(QWidget* parent);
