// The help windows in a program that, like Quillon, does not link the web engine: the engine's libraries
// come with the help-view module when a help window is first shown, and its page shows then.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <string>

#include "fHelpDialog.h"
#include "fHelpTutorial.h"

#ifdef __SANITIZE_ADDRESS__
// The leak checker crashes scanning the thread-local storage of libraries loaded after start, and the engine
// comes here only that way (programs that link it load it at start and are leak-checked). Memory errors
// are still checked.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}
#endif

namespace {

// As in Quillon's main: the engine shares the views' OpenGL contexts, which must be asked for before the
// application object exists.
const bool kShareContexts = (QApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true), true);

bool mapsWebEngine() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("libQt5WebEngineCore") != std::string::npos)
      return true;
  return false;
}

// The web view inside a help window, found by its class name (this program cannot name the class).
QWidget* webViewIn(QWidget& window) {
  for (QWidget* widget : window.findChildren<QWidget*>())
    if (widget->inherits("QWebEngineView"))
      return widget;
  return nullptr;
}

TEST(HelpViewModule, EngineComesWithTheFirstShowAndThePageShows) {
  ASSERT_TRUE(kShareContexts);
  fHelpDialog dialog;
  fHelpTutorial tutorial;
  EXPECT_FALSE(mapsWebEngine());
  EXPECT_EQ(webViewIn(dialog), nullptr);

  dialog.show();
  QWidget* view = webViewIn(dialog);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(mapsWebEngine());
  EXPECT_TRUE(QTest::qWaitFor([view] { return view->property("title").toString() == "Quillon help"; }, 30000))
      << view->property("title").toString().toStdString();
  // The view takes its place in the layout: below the controls, across the window.
  EXPECT_GT(view->mapTo(&dialog, QPoint(0, 0)).y(), dialog.findChild<QWidget*>("zoomSlider")->y());
  EXPECT_GT(view->width(), dialog.width() * 9 / 10);

  tutorial.show();
  QWidget* credits = webViewIn(tutorial);
  ASSERT_NE(credits, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([credits] { return credits->property("title").toString() == "About Quillon"; }, 30000))
      << credits->property("title").toString().toStdString();
}

}  // namespace
