#pragma once
// Process-wide holder of the stored font and theme, until the preferences land.
#include <QObject>
#include <QString>

class ApplicationPreferences : public QObject {
  Q_OBJECT

 public:
  static ApplicationPreferences* Instance();

  void ReadFromSettings() {}
  void WriteToSettings() {}
  void DisplayPreferences() {}

 private:
  ApplicationPreferences() = default;
};
