#pragma once
// What the help windows ask of their web view. The web engine's libraries are not linked into the program:
// the view is made by the help-view module (lib/libquillon_help_webengine.so), loaded when a help window
// first needs its view, so a start that never opens help maps none of them.
class QUrl;
class QWebEngineView;
class QWidget;

class HelpWebView {
 public:
  virtual ~HelpWebView() = default;
  // The view as a widget (for layouts) and as what it is (for callers that link the engine themselves).
  virtual QWidget* widget() const = 0;
  virtual QWebEngineView* engineView() const = 0;
  virtual void load(const QUrl& url) = 0;
  virtual void setZoomFactor(double factor) = 0;
  virtual void back() = 0;
  virtual void forward() = 0;
  virtual void reload() = 0;
};

// The module's entry point: a new view, a Qt child of `parent`; the caller owns the returned object.
using CreateHelpWebViewFunction = HelpWebView* (*)(QWidget* parent);
constexpr const char* kHelpWebViewModuleFile = "libquillon_help_webengine.so";
constexpr const char* kHelpWebViewModuleEntry = "quillon_create_help_web_view";
