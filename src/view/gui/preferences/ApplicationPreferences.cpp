/*
 * Moves the font and theme between memory and the settings file. Changes made through the setters
 * reach the file only when WriteToSettings is called, and both transfers must use the same group
 * and keys.
 */
#include "ApplicationPreferences.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>
#include <mutex>

ApplicationPreferences* ApplicationPreferences::Instance() {
  static std::mutex creation;
  static ApplicationPreferences* instance = nullptr;
  // Covers both the null test and the creation, so two threads calling first cannot each build an
  // instance.
  std::lock_guard<std::mutex> lock(creation);
  if (!instance)
    instance = new ApplicationPreferences();  // lives until the process ends
  return instance;
}

void ApplicationPreferences::ReadFromSettings() {
  QSettings settings(QSettings::IniFormat, QSettings::SystemScope, "Lakeside", "Quillon");
  if (QFileInfo::exists(settings.fileName())) {
    m_settingsFound = QVariant(true).toString();
    settings.beginGroup("Appearance");
    // A key absent from the file reads as an empty string.
    m_font = settings.value("Font").toString();
    m_theme = settings.value("Theme").toString();
    settings.endGroup();
  } else {
    m_settingsFound = QVariant(false).toString();
  }
}

void ApplicationPreferences::WriteToSettings() {
  QSettings settings(QSettings::IniFormat, QSettings::SystemScope, "Lakeside", "Quillon");
  settings.beginGroup("Appearance");
  settings.setValue("Font", m_font);
  settings.setValue("Theme", m_theme);
  settings.endGroup();
  // Writes the values out now instead of waiting for the settings object to be destroyed.
  settings.sync();
}

void ApplicationPreferences::DisplayPreferences() const {
  qDebug().noquote() << " ApplicationPreferences::DisplayPreferences() ";
  qDebug().noquote() << " font = " + m_font;
  qDebug().noquote() << " theme = " + m_theme;
}
