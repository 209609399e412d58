#pragma once
// The "Appearance" page of the preferences: the application font and the "Light" or "Dark" theme.
// Editing changes nothing on screen; OnOkay applies, OnCancel returns to what was last applied.
#include <QFont>
#include <QString>
#include <QWidget>

#include "AppearancePageForm.h"
#include "IPreferencePage.h"

class AppearancePage : public QWidget, public IPreferencePage {
  Q_OBJECT
  Q_INTERFACES(IPreferencePage)

 public:
  // The theme box's index is this value.
  enum ThemeType { Light = 0, Dark = 1 };
  Q_ENUM(ThemeType)

  explicit AppearancePage(QWidget* parent = nullptr);
  ~AppearancePage() override;

  void OnOkay() override;
  void OnCancel() override;
  void Restore() override;

  // The form, for the dialog's tests and the style sheet's selectors.
  Ui::AppearancePage* form() const { return m_ui; }
  QFont currentFont() const { return m_currentFont; }
  int currentTheme() const { return m_currentTheme; }
  QString currentStyleSheet() const { return m_currentStyleSheet; }

  // "Light" or "Dark"; empty for an index that is no theme.
  static QString themeName(int theme);
  // The theme of a stored name; -1 when it is none.
  static int themeFromName(const QString& name);

 public slots:
  void OnSelectFontButtonClicked();
  void OnChangeTheme(int index);

 private:
  Ui::AppearancePage* m_ui;
  QFont m_currentFont;
  QFont m_previousFont;
  QString m_currentStyleSheet;
  QString m_previousStyleSheet;
  int m_currentTheme = 0;  // may be -1: a stored name that is no theme
  int m_previousTheme = 0;
};
