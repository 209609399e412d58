#pragma once
// A program started in the background in a process group of its own, for tests that kill a run part-way,
// interrupt it, or start two runs at once. Its standard output and error go to files, read when it ends.
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace testsupport {

class BackgroundProcess {
 public:
  // As runProgram: a path, or a name looked up in the build tree's bin/; a value "\x01" removes a variable.
  BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env = {}, const std::string& workDir = "");
  ~BackgroundProcess();  // kills what is still running
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // Waits until standard output holds `text`; false after `timeoutMs` or when the program ended first.
  bool waitForOutput(const std::string& text, int timeoutMs);
  std::string outputSoFar() const;
  // Sends the signal to the whole process group (the program and every child it started).
  void signalGroup(int signal);
  // Sends the signal to the program alone, as "kill <pid>" does; its children do not get it from here.
  void signalProgram(int signal);
  // Waits for the program's end; exitCode is 128 + signal number when a signal ended it.
  ProcessResult wait();

 private:
  TempDir m_dir{"background"};
  pid_t m_pid = -1;
  bool m_done = false;
  ProcessResult m_result;
};

// Waits until the path exists (a file a background run is writing, say); false after `timeoutMs`.
bool waitForFile(const std::string& path, int timeoutMs);

}  // namespace testsupport
