#pragma once
// Digit keys with a modifier, as a real keyboard sends them to a view widget. With Shift the windowing
// system reports the character the key makes ("!", "@", ...), with Control some give a control character
// (Control+8 is Delete); the views' commands want the digit itself. Installed on a view widget as an
// event filter, this hands such a key on as its digit, with the modifiers it was pressed with.
#include <QObject>

class QKeyEvent;

class ViewDigitKeys : public QObject {
 public:
  explicit ViewDigitKeys(QObject* parent = nullptr);

  // The digit 0 to 9 of the key that was pressed, by its place on the keyboard (the digit row under X11,
  // whatever the layout and modifiers make of it) or by its Qt key code; -1 for any other key.
  static int digitOf(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
