#pragma once
// Process environment, user, per-thread text, sleeping and capturing a command's output.
#include <string>

namespace norvid {

// The value of the variable; an unset variable reads as an empty text.
std::string getEnvironmentVariableValue(const std::string& name);
// Adds or replaces the variable in the process environment.
bool setEnvironmentVariable(const std::string& name, const std::string& value);
// Leaves the variable defined with an empty value.
bool deleteEnvironmentVariable(const std::string& name);
// The login name; falls back to the password database and then $USER when there is no login session.
std::string getUserName();
std::string getUserHomeDirectory();
// A hash of the calling thread's id in decimal; stable within one thread.
std::string threadIdString();
// Child processes. Every command line is one simple command (a program, its words quoted with shellQuote
// by the caller, redirections if any), run by "/bin/sh -c" in the shell's place (exec); this program's
// buffered output is flushed first so that it keeps its place before the child's.
// Unlike system(), SIGINT and SIGTERM are not ignored while the child runs: see catchInterrupts.

// From here on SIGINT and SIGTERM do not end the program where it stands: a running child gets the signal
// too, and the program stops (stopIfInterrupted) when that child has ended or at its next check.
void catchInterrupts();
// The interrupting signal (SIGINT or SIGTERM) the program has received since catchInterrupts, else 0.
int receivedInterrupt();
// SIGINT or SIGTERM when a wait status shows a child ended by that signal or with a shell's status for it
// (130, 143), else 0.
int interruptOfStatus(int waitStatus);
// When the program or the child of `waitStatus` was interrupted: writes one line naming the signal to
// standard error and ends the program with the shells' status for it (130 for SIGINT, 143 for SIGTERM).
void stopIfInterrupted(int waitStatus = 0);

// A wait status as a shell reports it: the exit status, or 128 plus the signal that ended the program;
// `noShell` for a status of -1 (no shell could be started).
int exitCodeOfStatus(int waitStatus, int noShell);

// Runs the command and returns its raw wait status (-1 when no shell could be started).
int runCommand(const std::string& command);
// The same with the child's standard output collected into `output`.
int runCommandForOutput(const std::string& command, std::string& output);
// Runs the command through the shell and returns its standard output; throws std::runtime_error
// ("popen() failed!") when no shell can be started. An interrupted child stops the program.
std::string getCommandOutput(const std::string& command);
// Waits the given milliseconds; zero or less waits a random 1 to 1000 ms after a warning.
void Sleep(int milliseconds);

}  // namespace norvid
