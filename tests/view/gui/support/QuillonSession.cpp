/*
 * Runs a program as a child process and watches it from outside. The constructor starts it,
 * waitForWindow() asks xdotool for a window of that process and keeps its X id, and the
 * screenshots grab that id, so they stay null until a window was found. Output is gathered in
 * members across calls, and the destructor stops whatever still runs.
 */
#include "QuillonSession.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStringList>
#include <QThread>

#include "TestSupport.h"

namespace guitest {

namespace {

// A window not painted yet shows one colour (the server's background or the window's own).
bool isPainted(const QImage& shot) {
  if (shot.isNull())
    return false;
  const QRgb first = shot.pixel(0, 0);
  // Samples every seventh pixel in both directions, which keeps the check cheap while it is
  // polled; one differing sample is enough.
  for (int y = 0; y < shot.height(); y += 7)
    for (int x = 0; x < shot.width(); x += 7)
      if (shot.pixel(x, y) != first)
        return true;
  return false;
}

}  // namespace

QuillonSession::QuillonSession(const std::string& program, const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment) {
  const std::string path = program.find('/') == std::string::npos ? testsupport::binPath(program) : program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (geteuid() == 0)
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // Set last, so the caller's variables override both the inherited ones and the sandbox setting.
  for (const auto& [name, value] : environment)
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  m_process.setProcessEnvironment(env);
  QStringList args;
  for (const auto& argument : arguments)
    args << QString::fromStdString(argument);
  m_process.start(QString::fromStdString(path), args);
  m_process.waitForStarted(10000);
}

QuillonSession::~QuillonSession() {
  stop();
}

bool QuillonSession::isRunning() const {
  return m_process.state() != QProcess::NotRunning;
}

bool QuillonSession::waitForWindow(const std::string& titlePattern, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  const QString pid = QString::number(m_process.processId());
  while (clock.elapsed() < timeoutMs) {
    if (!isRunning())
      return false;
    QProcess search;
    search.start("xdotool",
                 {"search", "--all", "--onlyvisible", "--pid", pid, "--name", QString::fromStdString(titlePattern)});
    search.waitForFinished(5000);
    const QStringList ids = QString::fromLocal8Bit(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (!ids.isEmpty()) {
      // Several windows may match; the first id listed is kept.
      m_windowId = ids.first().trimmed().toULong();
      // Mapped is not yet painted: wait until the screen shows the window's first frame.
      while (clock.elapsed() < timeoutMs && isRunning() && !isPainted(screenshot())) {
        QCoreApplication::processEvents();
        QThread::msleep(50);
      }
      return isRunning();
    }
    // Serves as the pause between searches, and returns early when the program ends.
    m_process.waitForFinished(200);
  }
  return false;
}

QImage QuillonSession::screenshot() const {
  // Id 0 would make grabWindow() take the whole screen.
  if (!m_windowId)
    return {};
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen)
    return {};
  return screen->grabWindow(static_cast<WId>(m_windowId)).toImage();
}

bool QuillonSession::saveScreenshot(const std::string& path) const {
  const QImage image = screenshot();
  return !image.isNull() && image.save(QString::fromStdString(path), "PNG");
}

int QuillonSession::waitForExit(int timeoutMs) {
  // Skips the wait for a program that has already ended, as waitForFinished() returns false for it
  // too.
  if (isRunning() && !m_process.waitForFinished(timeoutMs))
    return -1;
  if (m_process.exitStatus() != QProcess::NormalExit)
    return -1;
  return m_process.exitCode();
}

void QuillonSession::stop() {
  if (!isRunning())
    return;
  m_process.terminate();
  // A program that ignores the request for five seconds is killed.
  if (!m_process.waitForFinished(5000)) {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
}

std::string QuillonSession::standardOutput() {
  // Reading drains the process's buffer, so the text is appended and each call returns everything
  // since the start.
  m_out += m_process.readAllStandardOutput().toStdString();
  return m_out;
}

std::string QuillonSession::standardError() {
  m_err += m_process.readAllStandardError().toStdString();
  return m_err;
}

}  // namespace guitest
