#include "BackgroundProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

namespace testsupport {

BackgroundProcess::BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& env, const std::string& workDir) {
  ExecCall call(program, args, env);
  const std::string out = m_dir / "stdout";
  const std::string err = m_dir / "stderr";

  m_pid = ::fork();
  if (m_pid < 0)
    throw std::runtime_error("fork failed");
  if (m_pid == 0) {
    ::setpgid(0, 0);
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    if (!workDir.empty() && ::chdir(workDir.c_str()) != 0)
      ::_exit(126);
    // A test runner may have SIGINT ignored; a program under test must see it as a user's terminal would.
    ::signal(SIGINT, SIG_DFL);
    ::execve(call.path.c_str(), call.argv.data(), call.envp.data());
    dprintf(2, "exec %s: %s\n", call.path.c_str(), std::strerror(errno));
    ::_exit(127);
  }
  ::setpgid(m_pid, m_pid);  // also here, so that a signal sent right away reaches the group
}

namespace {

// Whether a process of the group is still running; zombies have released everything they held.
bool groupHasLiveMembers(pid_t group) {
  for (const ProcessEntry& process : listProcesses())
    if (process.group == group && process.state != 'Z')
      return true;
  return false;
}

}  // namespace

BackgroundProcess::~BackgroundProcess() {
  if (!m_done) {
    signalGroup(SIGKILL);
    wait();
  }
}

std::string BackgroundProcess::outputSoFar() const {
  return exists(m_dir / "stdout") ? readFile(m_dir / "stdout") : "";
}

bool BackgroundProcess::waitForOutput(const std::string& text, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 5) {
    if (outputSoFar().find(text) != std::string::npos)
      return true;
    int status = 0;
    if (!m_done && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_done = true;
      m_result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return outputSoFar().find(text) != std::string::npos;
    }
    if (m_done)
      return false;
    ::usleep(5000);
  }
  return false;
}

void BackgroundProcess::signalGroup(int signal) {
  if (m_pid > 0)
    ::kill(-m_pid, signal);
}

void BackgroundProcess::signalProgram(int signal) {
  if (m_pid > 0)
    ::kill(m_pid, signal);
}

ProcessResult BackgroundProcess::wait() {
  if (!m_done) {
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_done = true;
    m_result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A signal sent to the group reaches the children too, but they may die a little after the program;
    // until then they still hold what they inherited (the run's folder lock), and a rerun would find it.
    for (int waited = 0; waited < 10000 && groupHasLiveMembers(m_pid); waited += 5)
      ::usleep(5000);
  }
  // Children of a killed program may still hold the output files open; what is there now is enough.
  m_result.out = outputSoFar();
  m_result.err = exists(m_dir / "stderr") ? readFile(m_dir / "stderr") : "";
  return m_result;
}

bool waitForFile(const std::string& path, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 5) {
    if (exists(path))
      return true;
    ::usleep(5000);
  }
  return exists(path);
}

}  // namespace testsupport
