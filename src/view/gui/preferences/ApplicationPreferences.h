#pragma once
// The process-wide font and theme, and their machine-wide settings file (INI, system scope,
// organisation "Lakeside", application "Quillon", group "Appearance").
#include <QObject>
#include <QString>

class ApplicationPreferences : public QObject {
  Q_OBJECT

 public:
  static ApplicationPreferences* Instance();

  void SetFont(const QString& font) { m_font = font; }
  QString GetFont() const { return m_font; }
  void SetTheme(const QString& theme) { m_theme = theme; }
  QString GetTheme() const { return m_theme; }
  // "true" when the settings file existed at the last read, "false" otherwise.
  void SetSettingsFound(const QString& found) { m_settingsFound = found; }
  QString GetSettingsFound() const { return m_settingsFound; }

  // Without a settings file, font and theme keep their values.
  void ReadFromSettings();
  // A file the system refuses to write (an ordinary user and a machine-wide file) is not reported.
  void WriteToSettings();
  void DisplayPreferences() const;

 private:
  ApplicationPreferences() = default;

  QString m_font;   // QFont::toString text
  QString m_theme;  // "Light", "Dark" or empty
  QString m_settingsFound = "false";
};
