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
// Runs the command through the shell and returns its standard output; throws std::runtime_error
// ("popen() failed!") when the pipe cannot be opened. The caller quotes every word with shellQuote.
std::string getCommandOutput(const std::string& command);
// Waits the given milliseconds; zero or less waits a random 1 to 1000 ms after a warning.
void Sleep(int milliseconds);

}  // namespace norvid
