/*
 * Wraps POSIX calls for the environment, the user's identity, the thread id, child processes and
 * waiting. Deleting a variable goes through the setter, and both user lookups can end in the
 * environment getter. Nothing is cached, so each call sees the process state of that moment.
 */
#include "SystemUtils.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>

namespace norvid {

std::string getEnvironmentVariableValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

bool setEnvironmentVariable(const std::string& name, const std::string& value) {
  // setenv copies both texts; the process keeps no pointer into our buffers.
  if (::setenv(name.c_str(), value.c_str(), 1) != 0) {
    std::cerr << "Exception caught: " << std::strerror(errno) << "\n";
    return false;
  }
  return true;
}

bool deleteEnvironmentVariable(const std::string& name) {
  return setEnvironmentVariable(name, "");
}

std::string getUserName() {
  // getlogin() needs a controlling terminal; services and CI have none.
  if (const char* login = ::getlogin()) {
    if (*login) {
      return login;
    }
  }
  // Goes by the effective user id, so a process running under a changed id gets that account's
  // name.
  if (const passwd* entry = ::getpwuid(::geteuid())) {
    if (entry->pw_name && *entry->pw_name) {
      return entry->pw_name;
    }
  }
  return getEnvironmentVariableValue("USER");
}

std::string getUserHomeDirectory() {
  return getEnvironmentVariableValue("HOME");
}

std::string threadIdString() {
  const std::size_t hash = std::hash<std::thread::id>()(std::this_thread::get_id());
  return std::to_string(static_cast<unsigned long long>(hash));
}

std::string getCommandOutput(const std::string& command) {
  // The deleter runs pclose on every way out, even if append throws, and pclose waits for the
  // command to end.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) {
    throw std::runtime_error("popen() failed!");
  }
  std::string output;
  char buffer[255];
  std::size_t count = 0;
  // The count from fread sets how much is appended, so zero bytes in the output survive. 600 bytes
  // arrive as 255, 255 and 90; a count of 0, at end or on error, stops the loop.
  while ((count = std::fread(buffer, 1, sizeof(buffer), pipe.get())) > 0) {
    output.append(buffer, count);
  }
  return output;
}

void Sleep(int milliseconds) {
  if (milliseconds <= 0) {
    std::cerr << "Sleep time of zero or less is not defined; calling Sleep with default parameter.\n";
    milliseconds = std::rand() % 1000 + 1;
  }
  timespec wait{};
  wait.tv_sec = milliseconds / 1000;
  // nanosleep rejects a nanosecond part of 1000000000 or more, hence the split: 1500 ms becomes 1
  // s and 500000000 ns.
  wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  ::nanosleep(&wait, nullptr);
}

}  // namespace norvid
