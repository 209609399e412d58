/*
 * Lets the user edit a font and a theme, holding two copies of each value: the one being edited
 * and the one last applied. The slots change only the edited copy and its display on the form.
 * OnOkay copies edited to applied and hands the result to the application and the in-memory
 * preferences, while OnCancel copies the other way. Restore loads the stored values and finishes
 * through OnOkay.
 */
#include "AppearancePage.h"

#include <QApplication>
#include <QFile>
#include <QFontDialog>
#include <QMetaEnum>
#include <QVariant>
#include <string>

#include "ApplicationPreferences.h"
#include "InstallationLookups.h"
#include "Logging.h"
#include "StartupGlobals.h"

namespace {

void logLine(const std::string& message) {
  norvid::Logging(norvid::userLogFile, message);
}

// Re-polishing every widget is costly: only hand the application a style sheet that differs.
void applyStyleSheet(const QString& styleSheet) {
  if (qApp->styleSheet() != styleSheet)
    qApp->setStyleSheet(styleSheet);
}

}  // namespace

AppearancePage::AppearancePage(QWidget* parent) : QWidget(parent), m_ui(new Ui::AppearancePage) {
  m_ui->setupUi(this);
  m_ui->currentFontLabel->setText(QApplication::font().family());
  // Both copies start from the application's present state, so a cancel before any edit changes
  // nothing.
  m_currentFont = m_previousFont = QApplication::font();
  m_currentStyleSheet = m_previousStyleSheet = qApp->styleSheet();
  m_currentTheme = m_previousTheme = Light;
  connect(m_ui->selectFontBtn, &QPushButton::clicked, this, &AppearancePage::OnSelectFontButtonClicked);
  connect(m_ui->themeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &AppearancePage::OnChangeTheme);

  // Without a settings file the dark theme is the default, applied at once.
  if (!QVariant(ApplicationPreferences::Instance()->GetSettingsFound()).toBool()) {
    // The box starts at Light, so this move emits the signal connected above and OnChangeTheme
    // loads the dark sheet before OnOkay applies it.
    m_ui->themeComboBox->setCurrentIndex(Dark);
    OnOkay();
  }
}

AppearancePage::~AppearancePage() {
  // Frees only the struct of pointers; the widgets are children of the page and go with it.
  delete m_ui;
}

QString AppearancePage::themeName(int theme) {
  // valueToKey gives null for an unknown value, which becomes an empty string.
  return QString::fromLatin1(QMetaEnum::fromType<ThemeType>().valueToKey(theme));
}

int AppearancePage::themeFromName(const QString& name) {
  bool found = false;
  // The lookup is case-sensitive: "Dark" gives 1, "dark" gives -1.
  const int value = QMetaEnum::fromType<ThemeType>().keyToValue(name.toLatin1().constData(), &found);
  return found ? value : -1;
}

void AppearancePage::OnSelectFontButtonClicked() {
  bool accepted = false;
  const QFont font = QFontDialog::getFont(&accepted, QApplication::font(), this, tr("Pick a font"));
  if (accepted) {
    m_ui->currentFontLabel->setText(font.family());
    m_currentFont = font;
  } else {
    // Dismissing the font dialog also drops an earlier pick that was not yet applied.
    m_ui->currentFontLabel->setText(m_previousFont.family());
    m_currentFont = m_previousFont;
  }
}

// An index of -1, meaning no selection, is recorded as the theme but leaves the edited sheet
// alone.
void AppearancePage::OnChangeTheme(int index) {
  m_currentTheme = index;
  if (index == Dark) {
    logLine("applying DARK theme");
    // An empty data folder (already reported) leaves the sheet relative to the working folder.
    const std::string path = norvid::getDataDirectory() + "../etc/" + "quillon.qss";
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
      logLine("file reading succeeded, qss file path = " + path);
      m_currentStyleSheet = QString::fromUtf8(file.readAll());
    } else {
      logLine("file reading failed, qss file path = " + path);
    }
  } else if (index == Light) {
    logLine("applying LIGHT theme");
    m_currentStyleSheet.clear();
  }
}

void AppearancePage::OnOkay() {
  // From here on a cancel returns to these values. The settings file is not written here.
  m_previousFont = m_currentFont;
  m_previousStyleSheet = m_currentStyleSheet;
  m_previousTheme = m_currentTheme;
  QApplication::setFont(m_currentFont);
  applyStyleSheet(m_currentStyleSheet);
  ApplicationPreferences* preferences = ApplicationPreferences::Instance();
  preferences->SetFont(m_currentFont.toString());
  preferences->SetTheme(themeName(m_currentTheme));
  preferences->DisplayPreferences();
}

void AppearancePage::OnCancel() {
  m_ui->currentFontLabel->setText(m_previousFont.family());
  m_currentFont = m_previousFont;
  // If the box moves, OnChangeTheme runs at once and may replace the edited sheet, so the sheet is
  // put back after this line.
  m_ui->themeComboBox->setCurrentIndex(m_previousTheme);
  // The box may not have moved (or moved to no theme): the sheet being edited must still be the one
  // applied, or a later OK would bring back the cancelled theme.
  m_currentTheme = m_previousTheme;
  m_currentStyleSheet = m_previousStyleSheet;
  QApplication::setFont(m_previousFont);
  applyStyleSheet(m_previousStyleSheet);
}

void AppearancePage::Restore() {
  QFont stored;
  if (stored.fromString(ApplicationPreferences::Instance()->GetFont()))
    m_currentFont = stored;
  m_ui->currentFontLabel->setText(m_currentFont.family());
  // An unknown name gives -1, which deselects the box, keeps the sheet and makes OnOkay store an
  // empty theme name.
  m_currentTheme = themeFromName(ApplicationPreferences::Instance()->GetTheme());
  m_ui->themeComboBox->setCurrentIndex(m_currentTheme);
  OnOkay();
}
