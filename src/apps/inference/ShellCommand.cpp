/*
 * Runs a command line, stops the program if that run was interrupted, and otherwise hands back the
 * raw wait status that commandSucceeded decodes.
 */
#include "ShellCommand.h"

#include <sys/wait.h>

#include <iostream>

#include "SystemUtils.h"

namespace halvo {

std::ostream& printToStdout(const char* text) {
  std::cout << text;
  return std::cout;
}

int runShellCommand(const std::string& command) {
  const int status = norvid::runCommand(command);
  norvid::stopIfInterrupted(status);
  return status;
}

bool commandSucceeded(int status) {
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace halvo
