#pragma once
#include <fstream>
#include <string>

namespace norvid {

// Writes one-line records "YYYY:MM:DD,hh:mm:ss;<program>;<user>;<message>" to a log file or the console.
// The file is opened and closed around every record, never held open.
class Logging {
 public:
  // Console mode.
  Logging();
  // File mode: writes one record with the message at once. An empty name logs to a new temporary folder.
  Logging(const std::string& logFile, const std::string& message);
  virtual ~Logging();

  Logging(const Logging&) = delete;
  Logging& operator=(const Logging&) = delete;

  // Switches to file mode with local time stamps; an empty name picks a file in a new temporary folder.
  void setLogFile(const std::string& logFile);
  void useGMTTime();
  void useConsoleOnly();
  void Write(const std::string& message);
  void WriteError(const std::string& message);
  std::string getLogFileName() const;

 private:
  void fillNames();
  void openFile();
  std::string recordLine(const std::string& message) const;

  std::ofstream fileStream;
  std::string executableName;
  std::string userName;
  std::string logFile;
  bool consoleOnly = true;
  bool useGMT = false;
};

}  // namespace norvid
