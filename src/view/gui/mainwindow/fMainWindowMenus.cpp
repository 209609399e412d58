// File, Preprocessing and Help menus and the Help menu's slot.
#include <QDesktopServices>
#include <QUrl>

#include "DialogHelpers.h"
#include "fMainWindow.h"

namespace {
// Online usage page opened by Help > Usage.
const char* const kUsagePageUrl = "https://quillon.lakeside.example.org/usage.html";
}  // namespace

// The actions get no text here; retranslateMenus fills it in and uses the pointers unchecked, so
// this must run first. The bar and the actions are children of the window, which deletes them with
// itself.
void fMainWindow::createMenus() {
  m_menuBar = new QMenuBar(this);
  m_fileMenu = new QMenu("File");
  m_loadMenu = new QMenu("Load");
  m_saveMenu = new QMenu("Save");
  m_preprocessingMenu = new QMenu("Preprocessing");
  m_helpMenu = new QMenu("Help");
  m_loadImagesAction = new QAction(this);
  m_loadMaskAction = new QAction(this);
  m_saveImageAction = new QAction(this);
  m_saveMaskAction = new QAction(this);
  m_preferencesAction = new QAction(this);
  m_exitAction = new QAction(this);
  m_usageAction = new QAction(this);
}

// Can be called again at any time after createMenus, for instance after a language change, because
// it only replaces texts and makes no connections.
void fMainWindow::retranslateMenus() {
  m_loadImagesAction->setText(tr("Image(s)"));
  m_loadMaskAction->setText(tr("ROI"));
  m_saveImageAction->setText(tr("Image (NIfTI)"));
  m_saveMaskAction->setText(tr("ROI (NIfTI)"));
  m_preferencesAction->setText(tr("Preferences"));
  m_exitAction->setText(tr("Exit"));
  m_usageAction->setText(tr("Usage"));
}

// Each Preprocessing entry takes the first row whose key its name contains; an entry that matches
// none (and the blank last entry, which has no action) stays without a connection.
void fMainWindow::wirePreprocessingMenu() {
  // Meant to run once for a set of entries: each connect adds a connection, so a second run would
  // make one click call the slot twice.
  for (auto& entry : m_preprocessingEntries) {
    if (!entry.action)
      continue;
    const std::string& name = entry.name;
    QAction* action = entry.action;
    // The search is case-sensitive and finds the key anywhere in the name. A name holding two of
    // the keys is settled by the order of these branches, so a new key that contains an older one
    // has to be tested before it.
    if (name.find("Quietpass-SUSAN") != std::string::npos) {
      connect(action, &QAction::triggered, this, &fMainWindow::ImageDenoising);
    } else if (name.find("Fieldmend-N3") != std::string::npos) {
      // Only the text shown in the menu changes; entry.name keeps the key that the matching
      // depends on.
      action->setText("BiasCorrection");
      connect(action, &QAction::triggered, this, &fMainWindow::ImageBiasCorrection);
    } else if (name.find("Alignor") != std::string::npos) {
      action->setText("Registration");
      connect(action, &QAction::triggered, this, &fMainWindow::ImageRegistration);
    } else if (name.find("HistogramMatching") != std::string::npos) {
      connect(action, &QAction::triggered, this, &fMainWindow::ImageHistogramMatching);
    } else if (name.find("skullsift") != std::string::npos) {
      action->setText("Skull Stripping (DeepLearning)");
      connect(action, &QAction::triggered, this, &fMainWindow::ImageSkullStripping);
    } else if (name.find("GlimraPipeline") != std::string::npos) {
      action->setText("Glimra Pipeline");
      connect(action, &QAction::triggered, this, &fMainWindow::ImageGlimraPipeline);
    }
  }
}

void fMainWindow::help_Interactions() {
  // Qt says why only on standard error: without a web browser the menu entry would seem to do nothing.
  if (!QDesktopServices::openUrl(QUrl(kUsagePageUrl)))
    norvid::ShowErrorMessage(std::string("No web browser could be started to show the usage page. Open ") +
                                 kUsagePageUrl + " in a web browser.",
                             this, "Usage");
}
