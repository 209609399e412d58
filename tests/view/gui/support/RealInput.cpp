/*
 * Drives widgets with xdotool processes and answers dialogs from a timer. The input helpers turn
 * widget coordinates into screen coordinates and hand xdotool one chained command line. Steps
 * keeps a queue that tick() works through, one step a tick, while run() turns short event loops
 * until the queue is done or a failure text is set. The two share m_next, m_stepStart and
 * m_failure, and all of it runs on one thread.
 */
#include "RealInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace realinput {

namespace {

long long now() {
  return QDateTime::currentMSecsSinceEpoch();
}

// Blocks until xdotool exits, so no Qt event is handled meanwhile: the input waits until control
// is back in an event loop.
void xdotool(const QStringList& arguments) {
  QProcess::execute("xdotool", arguments);
}

// One negative coordinate is enough to mean the centre, so (5, -3) in a 200 x 100 widget gives
// (99, 49), also for a point of a drag.
QPoint screenPoint(const QWidget* widget, QPoint at) {
  if (at.x() < 0 || at.y() < 0)
    at = widget->rect().center();
  return widget->mapToGlobal(at);
}

QStringList moveTo(QPoint p) {
  return {"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())};
}

QString withoutMnemonic(QString text) {
  return text.remove('&');
}

}  // namespace

bool available() {
  QProcess probe;
  probe.start("xdotool", {"version"});
  return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

bool showActive(QWidget* window, int width, int height) {
  window->resize(width, height);
  window->show();
  window->activateWindow();
  if (!QTest::qWaitForWindowExposed(window))
    return false;
  // Without a window manager the activation may not come: set it the way one would.
  if (!QTest::qWaitForWindowActive(window))
    QApplication::setActiveWindow(window);
  return true;
}

void click(const QWidget* widget, QPoint at, int count) {
  xdotool(moveTo(screenPoint(widget, at)) +
          QStringList{"click", "--repeat", QString::number(count), "--delay", "40", "1"});
}

void drag(const QWidget* widget, const std::vector<QPoint>& points) {
  if (points.empty())
    return;
  QStringList arguments = moveTo(screenPoint(widget, points.front()));
  arguments << "mousedown"
            << "1";
  for (std::size_t i = 1; i < points.size(); ++i)
    arguments << moveTo(screenPoint(widget, points[i]));
  arguments << "mouseup"
            << "1";
  xdotool(arguments);
}

void keys(const QWidget* window, const QStringList& keySymbols) {
  // xdotool needs the X id of the top-level window; a child's own id would not do.
  const QString id = QString::number(static_cast<qulonglong>(window->window()->winId()));
  xdotool(QStringList{"windowfocus", "--sync", id, "key", "--clearmodifiers"} + keySymbols);
}

QWidget* visibleWindow(const QString& title, const char* className) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowTitle() == title && widget->inherits(className))
      return widget;
  }
  return nullptr;
}

QWidget* buttonOf(QWidget* box, const QString& text) {
  if (!box)
    return nullptr;
  for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
    if (button->isVisible() && withoutMnemonic(button->text()) == text)
      return button;
  }
  return nullptr;
}

Steps::Steps() : m_timer(new QTimer()) {
  // The timer has no parent and its lambda holds `this`, so the destructor must delete it.
  m_timer->setInterval(25);
  QObject::connect(m_timer, &QTimer::timeout, [this]() { tick(); });
}

Steps::~Steps() {
  delete m_timer;
}

Steps& Steps::then(const std::string& what, std::function<bool()> ready, std::function<void()> act, int timeoutMs) {
  m_steps.push_back({what, std::move(ready), std::move(act), timeoutMs});
  return *this;
}

void Steps::tick() {
  if (m_next >= m_steps.size() || !m_failure.empty())
    return;
  Step& step = m_steps[m_next];
  if (step.ready()) {
    // Advanced before the act, so the time the act takes already counts towards the next step's
    // limit.
    ++m_next;
    m_stepStart = now();
    if (step.act)
      step.act();
    return;
  }
  if (now() - m_stepStart <= step.timeoutMs)
    return;
  m_failure = "timed out waiting for: " + step.what;
  m_timer->stop();
  // Ends the nested event loops of every dialog and box still open, modal or (wrongly) not.
  for (int round = 0; round < 10; ++round) {
    bool closed = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      if (dialog && dialog->isVisible()) {
        dialog->done(QDialog::Rejected);
        closed = true;
      }
    }
    if (!closed)
      break;
  }
}

bool Steps::run(int totalTimeoutMs) {
  m_next = 0;
  m_failure.clear();
  m_stepStart = now();
  m_timer->start();
  const long long start = now();
  while (m_next < m_steps.size() && m_failure.empty()) {
    // Checked only between the short loops: while a dialog's nested loop runs inside loop.exec(),
    // only the step limit in tick() can end the wait.
    if (now() - start > totalTimeoutMs) {
      m_failure = "the steps took longer than " + std::to_string(totalTimeoutMs) + " ms";
      break;
    }
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  m_timer->stop();
  return m_failure.empty() && m_next >= m_steps.size();
}

// The entry's geometry is read when its step acts, once the menu is laid out. The pointers are
// captured, so the widgets must live until run() returns.
Steps& chooseMenuEntry(Steps& steps, QMenuBar* bar, QMenu* menu, QAction* action) {
  return steps
      .then(
          "the menu bar", [bar]() { return bar->isVisible(); },
          [bar, menu]() { click(bar, bar->actionGeometry(menu->menuAction()).center()); })
      .then(
          "the " + menu->title().toStdString() + " menu", [menu]() { return menu->isVisible(); },
          [menu, action]() { click(menu, menu->actionGeometry(action).center()); });
}

}  // namespace realinput
