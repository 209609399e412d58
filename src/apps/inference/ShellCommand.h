#pragma once
// Running one outside program through the shell and reading its outcome.
#include <ostream>
#include <string>

namespace halvo {

// Writes "text" to standard output unchanged (no line end added) and returns the stream.
std::ostream& printToStdout(const char* text);

// Runs the command line (every word already quoted with norvid::shellQuote) through the shell, after
// flushing this program's output so that it keeps its place before the child's, and returns the raw wait
// status. A child ended by SIGINT or SIGTERM, or such a signal to this program, stops the program here.
int runShellCommand(const std::string& command);

// True when the status from runShellCommand is a normal exit with status 0.
bool commandSucceeded(int status);

}  // namespace halvo
