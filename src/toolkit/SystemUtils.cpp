#include "SystemUtils.h"

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

namespace {

volatile std::sig_atomic_t receivedSignal = 0;
// The child that runCommand waits for, or 0; the handler passes the signal on to it.
volatile pid_t runningChild = 0;

extern "C" void onInterrupt(int signal) {
  receivedSignal = signal;
  const pid_t child = runningChild;
  if (child > 0)
    ::kill(child, signal);
}

// A child that ignores the passed-on signal is waited for this long before the program stops anyway.
constexpr int kChildGraceMilliseconds = 3000;

// Starts "/bin/sh -c command", with its standard output collected into `output` when given, and waits for
// it. -1 when no child was started: the shell could not be, or an interrupt came first.
int runShell(const std::string& command, std::string* output) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // The shell gives its place to the program, so that a signal passed on to the child reaches the program
  // itself: a shell waiting for it would die alone and leave it running. Made before the fork: the child
  // of a program with threads must not allocate.
  const std::string line = "exec " + command;
  int fds[2] = {-1, -1};
  if (output && ::pipe(fds) != 0)
    return -1;
  // Blocked around the fork, so that the handler knows the child of any signal that comes after this check.
  sigset_t interrupts, previous;
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &interrupts, &previous);
  if (receivedSignal) {
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (output) {
      ::close(fds[0]);
      ::close(fds[1]);
    }
    return -1;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    // The child gets the dispositions a shell started by the user would have.
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (output) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
    }
    ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (child > 0)
    runningChild = child;
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (output) {
    ::close(fds[1]);
    if (child > 0) {
      char buffer[4096];
      for (;;) {
        const ssize_t count = ::read(fds[0], buffer, sizeof buffer);
        if (count > 0)
          output->append(buffer, static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR || receivedSignal)
          break;
      }
    }
    ::close(fds[0]);
  }
  if (child < 0)
    return -1;
  int status = -1;
  int waited = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, receivedSignal ? WNOHANG : 0);
    if (done == child)
      break;
    if (done < 0 && errno != EINTR) {
      status = -1;
      break;
    }
    if (receivedSignal) {
      if (waited >= kChildGraceMilliseconds) {
        status = -1;
        break;
      }
      ::usleep(10 * 1000);
      waited += 10;
    }
  }
  runningChild = 0;
  return status;
}

}  // namespace

void catchInterrupts() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocking wait returns and sees the signal
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

int receivedInterrupt() {
  return receivedSignal;
}

int exitCodeOfStatus(int waitStatus, int noShell) {
  if (waitStatus == -1)
    return noShell;
  if (WIFEXITED(waitStatus))
    return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus))
    return 128 + WTERMSIG(waitStatus);
  return noShell;
}

int interruptOfStatus(int waitStatus) {
  if (waitStatus == -1)
    return 0;
  if (WIFSIGNALED(waitStatus)) {
    const int signal = WTERMSIG(waitStatus);
    return signal == SIGINT || signal == SIGTERM ? signal : 0;
  }
  if (WIFEXITED(waitStatus)) {
    const int code = WEXITSTATUS(waitStatus);
    if (code == 128 + SIGINT)
      return SIGINT;
    if (code == 128 + SIGTERM)
      return SIGTERM;
  }
  return 0;
}

void stopIfInterrupted(int waitStatus) {
  int signal = receivedSignal;
  if (signal == 0)
    signal = interruptOfStatus(waitStatus);
  if (signal == 0)
    return;
  std::cout.flush();
  std::cerr << "Interrupted by " << (signal == SIGINT ? "SIGINT" : "SIGTERM") << "; stopping.\n";
  std::cerr.flush();
  std::exit(128 + signal);
}

int runCommand(const std::string& command) {
  return runShell(command, nullptr);
}

int runCommandForOutput(const std::string& command, std::string& output) {
  output.clear();
  return runShell(command, &output);
}

std::string getCommandOutput(const std::string& command) {
  std::string output;
  const int status = runCommandForOutput(command, output);
  stopIfInterrupted(status);
  if (status == -1)
    throw std::runtime_error("popen() failed!");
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
