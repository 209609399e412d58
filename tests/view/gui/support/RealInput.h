#pragma once
// Input as a user gives it: xdotool sends X events (XTEST) to the test's own X server, so Qt receives them
// through the window system and applies its modal blocking, unlike events sent to a widget in code.
// Also a stepper for sequences that run inside nested event loops (modal dialogs and boxes).
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QTimer;
class QWidget;

namespace realinput {

// True when xdotool can be run.
bool available();

// Sizes, shows and activates a top-level window and waits until it is exposed (the views' commands find the
// main window as the active window); false when it never was.
bool showActive(QWidget* window, int width, int height);

// Moves the pointer to `at` in `widget` (its centre by default) and clicks button 1 `count` times, 40 ms
// apart (two make a double click).
void click(const QWidget* widget, QPoint at = QPoint(-1, -1), int count = 1);
// Presses button 1 at the first point, drags through the others and releases at the last one; all in
// `widget` coordinates, one X motion event per point.
void drag(const QWidget* widget, const std::vector<QPoint>& points);
// Gives `window`'s top-level the X input focus (what a window manager does on a click), then types the key
// symbols ("Return", "Escape", "ctrl+s").
void keys(const QWidget* window, const QStringList& keySymbols);

// A visible top-level box or dialog of this title and class name, or null.
QWidget* visibleWindow(const QString& title, const char* className = "QMessageBox");
// The button of that box with this text (mnemonics ignored), or null.
QWidget* buttonOf(QWidget* box, const QString& text);

// Steps run from a timer, each when its condition holds; the timer keeps firing inside the nested event
// loops of modal dialogs, so a step can answer a box that a previous step opened. A step that waits longer
// than its time fails the sequence, which then closes every modal window so that the nested loops end.
// An act must not open a modal window itself (the timer does not fire again while an act runs): it gives
// input, and the window opens when Qt handles that input.
class Steps {
 public:
  Steps();
  ~Steps();
  Steps& then(const std::string& what, std::function<bool()> ready, std::function<void()> act, int timeoutMs = 30000);
  // Starts the steps and waits until all have run or one failed; true when all ran.
  bool run(int totalTimeoutMs = 120000);
  // Description of the step that timed out (empty when none did).
  const std::string& failure() const { return m_failure; }

 private:
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
    int timeoutMs;
  };
  void tick();
  std::vector<Step> m_steps;
  std::size_t m_next = 0;
  long long m_stepStart = 0;
  std::string m_failure;
  QTimer* m_timer = nullptr;
};

// Adds the two real clicks that choose `action` of `menu` from the menu bar: the menu's title, then the entry.
Steps& chooseMenuEntry(Steps& steps, QMenuBar* bar, QMenu* menu, QAction* action);

}  // namespace realinput
