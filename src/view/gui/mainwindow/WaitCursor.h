#pragma once
// The wait cursor from start() until end() or the end of the scope, whichever way the work ends.
#include <QApplication>

class WaitCursor {
 public:
  WaitCursor() = default;
  ~WaitCursor() { end(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  void start() {
    if (!m_on)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    m_on = true;
  }
  void end() {
    if (m_on)
      QApplication::restoreOverrideCursor();
    m_on = false;
  }

 private:
  bool m_on = false;
};
