#pragma once
// The GUI's error box and its file and folder choosers. Each runs modally; a cancelled chooser shows
// the error box and returns an empty text. Tests replace the real dialogs through the responders.
#include <QFileDialog>
#include <QString>
#include <functional>
#include <string>

class QMessageBox;
class QWidget;

namespace norvid {

// Information box with one OK button; it deletes itself when closed. Without a QApplication (early
// start-up) the message goes to standard error instead.
void ShowErrorMessage(const std::string& message, const std::string& title = "Error");
void ShowErrorMessage(const std::string& message, QWidget* parent, const std::string& title = "Error");

// Save-file dialog "Save File": any name may be typed; symbolic links not resolved.
QString selectSaveFile(QWidget* parent, const QString& startDirectory, const QString& defaultFileName,
                       const QString& filter);
// Folder chooser "Open Directory", folders only; symbolic links not resolved.
QString selectExistingDirectory(QWidget* parent, const QString& startDirectory);
// Open-file chooser "Select File"; symbolic links not resolved.
QString selectExistingFile(QWidget* parent, const QString& startDirectory, const QString& filter);

// Called with the fully prepared box instead of running it; the box is closed and deleted afterwards.
using MessageBoxResponder = std::function<void(QMessageBox& box)>;
// Installs a responder (an empty one restores the real dialog) and returns the previous one.
MessageBoxResponder setMessageBoxResponder(MessageBoxResponder responder);

// What a chooser would show.
struct ChooserRequest {
  enum class Kind { SaveFile, ExistingDirectory, ExistingFile };
  Kind kind = Kind::ExistingFile;
  QWidget* parent = nullptr;
  QString caption;
  QString startDirectory;
  QString defaultFileName;  // save dialog only
  QString filter;           // file choosers only
  QFileDialog::Options options;
};
// Answers a chooser instead of the real dialog: the chosen path, or an empty text for "cancelled".
using ChooserResponder = std::function<QString(const ChooserRequest& request)>;
ChooserResponder setChooserResponder(ChooserResponder responder);

}  // namespace norvid
