/*
 * Replaces a modified digit key's event with one that carries the plain digit, sent to the same
 * widget, and swallows the original. Keys without Shift, Control or Alt, and keys that are no
 * digit, pass through untouched.
 */
#include "ViewDigitKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// X11 key codes of the digit row, "1" to "9" then "0"; the same in the evdev and the older XFree86 key
// code sets.
constexpr quint32 kFirstDigitRowCode = 10;
constexpr quint32 kLastDigitRowCode = 19;

bool onX11() {
  static const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  return x11;
}

}  // namespace

ViewDigitKeys::ViewDigitKeys(QObject* parent) : QObject(parent) {}

int ViewDigitKeys::digitOf(const QKeyEvent& event) {
  if (event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9)
    return event.key() - Qt::Key_0;
  const quint32 code = event.nativeScanCode();
  // Code 10 gives 1 and code 18 gives 9; the remainder turns code 19, which would be 10, into 0.
  if (onX11() && code >= kFirstDigitRowCode && code <= kLastDigitRowCode)
    return static_cast<int>(code - kFirstDigitRowCode + 1) % 10;
  return -1;
}

bool ViewDigitKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (!(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
    return false;
  const int digit = digitOf(*key);
  if (digit < 0)
    return false;
  const QString text = QString::number(digit);
  // The event sent below comes back through this filter, and this test lets it pass; without it
  // the filter would call itself endlessly.
  if (key->key() == Qt::Key_0 + digit && key->text() == text)
    return false;  // already the digit
  QKeyEvent asDigit(key->type(), Qt::Key_0 + digit, key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                    key->nativeModifiers(), text, key->isAutoRepeat(), key->count());
  // sendEvent delivers before it returns, so an event on the stack is enough.
  QCoreApplication::sendEvent(watched, &asDigit);
  return true;
}
