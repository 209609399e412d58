/*
 * Turns messages into records that carry a time stamp, the program name and the user name, and
 * prints them or appends them to a log file. Both write methods build their text in recordLine,
 * which reads the names cached by fillNames, so the constructors and mode switches fill these
 * first. In file mode openFile runs before each record and the stream is closed after it.
 */
#include "Logging.h"

#include <iostream>

#include "FileUtils.h"
#include "PathUtils.h"
#include "SystemUtils.h"
#include "TimeUtils.h"

namespace norvid {

namespace {
constexpr int openAttempts = 10;
// No pause follows the last attempt, so a record that cannot be written costs nine pauses, about
// 900 ms, before it is dropped.
constexpr int retryPauseMs = 100;
}  // namespace

Logging::Logging() {
  fillNames();
}

Logging::Logging(const std::string& file, const std::string& message) : logFile(file), consoleOnly(false) {
  if (logFile.empty()) {
    logFile = createTemporaryDirectory() + "temp.log";
    std::cout << "Blank file name provided. A new file has been created with path: " << logFile << std::endl;
  }
  fillNames();
  openFile();
  fileStream << recordLine(message);
  fileStream.close();
}

Logging::~Logging() {
  if (fileStream.is_open()) {
    fileStream.close();
  }
}

void Logging::setLogFile(const std::string& file) {
  consoleOnly = false;
  // Goes back to local time, so useGMTTime has to be called after this method to take effect.
  useGMT = false;
  logFile = file;
  if (logFile.empty()) {
    logFile = createTemporaryDirectory() + getExecutableName() + "-log.txt";
  }
  fillNames();
  // Opening in append mode and closing at once creates a missing file before the first record and
  // leaves an existing one as it is.
  openFile();
  fileStream.close();
}

void Logging::useGMTTime() {
  useGMT = true;
}

void Logging::useConsoleOnly() {
  consoleOnly = true;
  fillNames();
  if (fileStream.is_open()) {
    fileStream.close();
  }
}

void Logging::Write(const std::string& message) {
  if (consoleOnly) {
    std::cout << recordLine(message) << std::flush;
    return;
  }
  if (logFile.empty()) {
    return;
  }
  // Another writer may hold the file briefly (a network folder, a rotating copy): try again a few
  // times, then drop the record rather than block the caller.
  for (int attempt = 0; attempt < openAttempts; ++attempt) {
    openFile();
    if (fileStream.is_open()) {
      break;
    }
    if (attempt + 1 < openAttempts) {
      Sleep(retryPauseMs);
    }
  }
  if (fileStream.is_open()) {
    fileStream << recordLine(message);
    fileStream.close();
  }
}

void Logging::WriteError(const std::string& message) {
  if (consoleOnly) {
    std::cerr << recordLine(message) << std::flush;
    return;
  }
  openFile();
  fileStream << recordLine(message);
  fileStream.close();
}

std::string Logging::getLogFileName() const {
  return logFile;
}

void Logging::fillNames() {
  if (executableName.empty()) {
    executableName = getExecutableName();
  }
  if (userName.empty()) {
    userName = getUserName();
  }
}

void Logging::openFile() {
  if (fileStream.is_open()) {
    fileStream.close();
  }
  fileStream.clear();
  // Always append: a missing file is created empty, and an existing log never loses its earlier lines.
  fileStream.open(logFile, std::ios::out | std::ios::app);
}

std::string Logging::recordLine(const std::string& message) const {
  const std::string stamp = useGMT ? getCurrentGMTDateAndTime() : getCurrentLocalDateAndTime();
  return stamp + ";" + executableName + ";" + userName + ";" + message + "\n";
}

}  // namespace norvid
