/*
 * Runs shell commands with output kept in order: C++ and C streams are flushed before system(),
 * whose raw status commandSucceeded decodes, with -1 as failure.
 */
#include "ShellCommand.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace halvo {

std::ostream& printToStdout(const char* text) {
  std::cout << text;
  return std::cout;
}

int runShellCommand(const std::string& command) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  return std::system(command.c_str());
}

bool commandSucceeded(int status) {
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace halvo
