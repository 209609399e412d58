/*
 * Shows the error box and the file and folder choosers, or hands them to an installed responder.
 * Each select function only fills a ChooserRequest; chooseOrComplain() passes it to runChooser()
 * and turns an empty answer into an error box. The two responders are process-wide state,
 * consulted at every call, so a replacement takes effect with the next dialog.
 */
#include "DialogHelpers.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <iostream>

namespace norvid {
namespace {

const char* const kNoFileSelected = "No file selected; please try again";
const char* const kNoFolderSelected = "No folder selected; please try again";

// GUI-thread only, like the dialogs themselves.
MessageBoxResponder& messageBoxResponder() {
  // Built on first use, so it is ready even for a caller that runs during static initialisation.
  // It starts empty, which means the real box is shown.
  static MessageBoxResponder responder;
  return responder;
}

ChooserResponder& chooserResponder() {
  static ChooserResponder responder;
  return responder;
}

// Works on a dialog object because the suggested file name is set separately from the start
// directory. Cancelling gives an empty text, which the caller treats as no choice.
QString runSaveDialog(const ChooserRequest& request) {
  QFileDialog dialog(request.parent, request.caption, request.startDirectory, request.filter);
  dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
  dialog.setOptions(request.options);
  dialog.selectFile(request.defaultFileName);
  // AnyFile accepts a name that does not exist yet, which saving to a new file needs.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  if (dialog.exec() != QDialog::Accepted)
    return QString();
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

QString runChooser(const ChooserRequest& request) {
  // The condition tests whether the std::function holds a target. With one installed no Qt dialog
  // is created, and its answer is handled like a user's, so an empty text still brings up the
  // complaint.
  if (const ChooserResponder& responder = chooserResponder())
    return responder(request);
  switch (request.kind) {
    case ChooserRequest::Kind::SaveFile:
      return runSaveDialog(request);
    case ChooserRequest::Kind::ExistingDirectory:
      return QFileDialog::getExistingDirectory(request.parent, request.caption, request.startDirectory,
                                               request.options);
    case ChooserRequest::Kind::ExistingFile:
      return QFileDialog::getOpenFileName(request.parent, request.caption, request.startDirectory, request.filter,
                                          nullptr, request.options);
  }
  // Reached only when kind holds a value outside the three enumerators; it then counts as
  // cancelled.
  return QString();
}

QString chooseOrComplain(const ChooserRequest& request, const char* complaint) {
  const QString chosen = runChooser(request);
  if (chosen.isEmpty())
    ShowErrorMessage(complaint, "Error");
  return chosen;
}

}  // namespace

void ShowErrorMessage(const std::string& message, const std::string& title) {
  // The null pointer in second place selects the overload that takes a parent widget.
  ShowErrorMessage(message, nullptr, title);
}

void ShowErrorMessage(const std::string& message, QWidget* parent, const std::string& title) {
  // A widget cannot exist without the application object; say it where the user can see it.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // Both a missing application object and a plain QCoreApplication end up here, since the cast
    // gives null for each. The title is not printed.
    std::cerr << message << "\n";
    return;
  }
  QPointer<QMessageBox> box = new QMessageBox(parent);
  box->setIcon(QMessageBox::Information);
  box->setStandardButtons(QMessageBox::Ok);
  box->setText(QString::fromStdString(message));
  box->setWindowTitle(QString::fromStdString(title));
  // Requires a box made with new, because Qt deletes it after closing. Nothing may use the box
  // once exec() has returned.
  box->setAttribute(Qt::WA_DeleteOnClose);
  if (const MessageBoxResponder& responder = messageBoxResponder()) {
    // The box is complete but not shown at this point, so a responder can read its text, title and
    // buttons, or close it.
    responder(*box);
    delete box.data();  // QPointer is null when the responder already had it deleted
    return;
  }
  box->exec();
}

QString selectSaveFile(QWidget* parent, const QString& startDirectory, const QString& defaultFileName,
                       const QString& filter) {
  ChooserRequest request;
  request.kind = ChooserRequest::Kind::SaveFile;
  request.parent = parent;
  request.caption = "Save File";
  request.startDirectory = startDirectory;
  request.defaultFileName = defaultFileName;
  request.filter = filter;
  // With this option a chosen link is returned under its own path, not that of its target.
  request.options = QFileDialog::DontResolveSymlinks;
  return chooseOrComplain(request, kNoFileSelected);
}

QString selectExistingDirectory(QWidget* parent, const QString& startDirectory) {
  ChooserRequest request;
  request.kind = ChooserRequest::Kind::ExistingDirectory;
  request.parent = parent;
  request.caption = "Open Directory";
  request.startDirectory = startDirectory;
  request.options = QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks;
  return chooseOrComplain(request, kNoFolderSelected);
}

QString selectExistingFile(QWidget* parent, const QString& startDirectory, const QString& filter) {
  ChooserRequest request;
  request.kind = ChooserRequest::Kind::ExistingFile;
  request.parent = parent;
  request.caption = "Select File";
  request.startDirectory = startDirectory;
  request.filter = filter;
  request.options = QFileDialog::DontResolveSymlinks;
  return chooseOrComplain(request, kNoFileSelected);
}

MessageBoxResponder setMessageBoxResponder(MessageBoxResponder responder) {
  // The old responder is moved out before the slot is overwritten; handing it back lets a caller
  // put it in place again afterwards.
  MessageBoxResponder previous = std::move(messageBoxResponder());
  messageBoxResponder() = std::move(responder);
  return previous;
}

ChooserResponder setChooserResponder(ChooserResponder responder) {
  // The same exchange as in setMessageBoxResponder(), on the separate chooser slot.
  ChooserResponder previous = std::move(chooserResponder());
  chooserResponder() = std::move(responder);
  return previous;
}

}  // namespace norvid
