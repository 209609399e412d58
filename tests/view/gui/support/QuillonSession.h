#pragma once
// End-to-end helper: starts the real Quillon program under the current X display (the test command
// runs under xvfb-run), waits for its main window to be shown and takes screenshots of it. Needs a
// QGuiApplication in the calling test program and xdotool on the machine.
#include <QImage>
#include <QProcess>
#include <QString>
#include <map>
#include <string>
#include <vector>

namespace guitest {

class QuillonSession {
 public:
  // Starts `program` (a path, or a name in the build tree's bin/) with the arguments and extra
  // environment variables. As root it also disables WebEngine's sandbox, which refuses root.
  QuillonSession(const std::string& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment = {});
  // Ends the program if it still runs.
  ~QuillonSession();
  QuillonSession(const QuillonSession&) = delete;
  QuillonSession& operator=(const QuillonSession&) = delete;

  // Waits until a visible window of the program whose title matches the regular expression is
  // mapped and shows its first frame; false when the program ends first or no such window comes in time.
  bool waitForWindow(const std::string& titlePattern = "^Halvo$", int timeoutMs = 60000);
  // X id of the window found by waitForWindow (0 before).
  unsigned long windowId() const { return m_windowId; }
  // The window's pixels as the screen shows them (null image when no window was found).
  QImage screenshot() const;
  // Saves a screenshot as PNG; false when there is nothing to save or the file cannot be written.
  bool saveScreenshot(const std::string& path) const;

  bool isRunning() const;
  // Waits for the program to end by itself; its exit code, or -1 when it still runs or crashed.
  int waitForExit(int timeoutMs = 30000);
  // Ends the program (terminate, then kill) and waits for it.
  void stop();
  std::string standardOutput();
  std::string standardError();

 private:
  QProcess m_process;
  unsigned long m_windowId = 0;
  std::string m_out;
  std::string m_err;
};

}  // namespace guitest
