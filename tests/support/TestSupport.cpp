/*
 * Gives tests real child processes, throw-away folders and simple queries of files and processes.
 * A bare program name becomes a path through binDir, ExecCall builds the arrays that execve takes,
 * and runProgram forks, drains the child's output and collects its status. Temporary folders
 * belong to the object that made them, and an InstallTree fills such a folder from the build tree.
 * Failing set-up throws, while clean-up ignores its errors.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace fs = std::filesystem;

namespace testsupport {

#ifndef QUILLON_TEST_BIN_DIR
namespace {

std::string selfDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) throw std::runtime_error("cannot resolve /proc/self/exe");
  // readlink writes no terminating zero; the size passed to it kept one byte free for this.
  buf[n] = 0;
  return fs::path(buf).parent_path().string();
}

}  // namespace
#endif

std::string binDir() {
  // Set by the test wrapper; the compiled-in path only serves a test program started by hand.
  if (const char* dir = getenv("QUILLON_TEST_BIN_DIR"); dir && *dir)
    return dir;
#ifdef QUILLON_TEST_BIN_DIR
  return std::string(QUILLON_TEST_BIN_DIR) + "/";
#else
  return selfDir() + "/";
#endif
}

// The first parent_path only drops the trailing "/" of binDir and the second drops the folder:
// "/b/bin/" becomes "/b/bin", then "/b", and "/b/" is returned. Without that trailing "/" the
// result would be one level too high.
std::string buildDir() { return fs::path(binDir()).parent_path().parent_path().string() + "/"; }

std::string binPath(const std::string& name) { return binDir() + name; }

// Going through a map makes an override replace the inherited value instead of adding a second
// entry of the same name.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> envMap;
  for (char** e = environ; *e; ++e) {
    std::string kv(*e);
    auto eq = kv.find('=');
    // Split at the first "=", so a value may hold more of them: "A=b=c" is A with "b=c".
    if (eq != std::string::npos) envMap[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : env) {
    if (v == "\x01")
      envMap.erase(k);
    else
      envMap[k] = v;
  }
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : envMap) envStrings.push_back(k + "=" + v);
  return envStrings;
}

ExecCall::ExecCall(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env)
    : path(program.find('/') == std::string::npos ? binPath(program) : program),
      argStrings{path},
      envStrings(environmentWith(env)) {
  // The strings must be complete before their data pointers are taken; adding to argStrings later
  // could move them and leave argv dangling.
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  for (auto& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
}

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, const std::string& workDir,
                         const std::string& input) {
  ExecCall call(program, args, env);

  int outPipe[2], errPipe[2], inPipe[2];
  if (pipe(outPipe) || pipe(errPipe) || pipe(inPipe)) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // The child also closes its copy of the input pipe's write end; with that open it would never
    // see the end of its own standard input.
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1], inPipe[0], inPipe[1]}) close(fd);
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
    // execve returns only on failure, and then _exit ends the copy without running the test
    // program's exit handlers.
    execve(call.path.c_str(), call.argv.data(), call.envp.data());
    dprintf(2, "exec %s: %s\n", call.path.c_str(), strerror(errno));
    _exit(127);
  }
  // The parent must give up its write ends, or the reads below would never report end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  close(inPipe[0]);
  // A program that ends without reading its input makes the write fail instead of killing the test
  // program.
  signal(SIGPIPE, SIG_IGN);
  if (!input.empty()) {
    ssize_t w = write(inPipe[1], input.data(), input.size());
    (void)w;
  }
  close(inPipe[1]);

  ProcessResult result;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  char buf[65536];
  // Both pipes are drained together: reading one to its end first could hang while the child
  // blocks on the other, full one.
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof(buf));
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buf, n);
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so a finished stream stays in the array without waking
        // the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by SIGKILL (9) gives 137.
  if (WIFEXITED(status))
    result.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.exitCode = 128 + WTERMSIG(status);
  return result;
}

TempDir::TempDir(const std::string& prefix) {
  const char* home = getenv("HOME");
  std::string base = (home && *home) ? home : "/tmp";
  std::string templ = base + "/" + prefix + ".XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated buffer.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed under " + base);
  m_path = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // Folders made read-only by a test must become writable again before removal.
  for (auto it = fs::recursive_directory_iterator(m_path, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // A folder is entered only on the next increment, after it got its permissions back. Links are
    // left out because the change would reach their targets.
    if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(m_path, ec);
}

InstallTree::InstallTree() : m_dir("install") { mkdir("bin"); }

void InstallTree::mkdir(const std::string& relative) { fs::create_directories(root() + "/" + relative); }

void InstallTree::copyFromBuild(const std::string& relative) {
  fs::path from = fs::path(buildDir()) / relative;
  fs::path to = fs::path(root()) / relative;
  fs::create_directories(to.parent_path());
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void InstallTree::copyPrograms(const std::vector<std::string>& names) {
  for (const auto& n : names) copyFromBuild("bin/" + n);
}

void writeFile(const std::string& path, const std::string& content) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream f(path, std::ios::binary);
  f << content;
  if (!f) throw std::runtime_error("cannot write " + path);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  // A missing file reads as "", just as an empty one does.
  return s.str();
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so a dangling link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::size_t lineCount(const std::string& path) {
  if (!exists(path)) return 0;
  const std::string text = readFile(path);
  // A last line without a line end is not counted: "a\nb" gives 1.
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void makeDirs(const std::string& path) { fs::create_directories(path); }

void removeAll(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

std::vector<ProcessEntry> listProcesses() {
  std::vector<ProcessEntry> processes;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text))
      continue;
    // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses, so it ends at the last ')'.
    const std::size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
      continue;
    ProcessEntry process;
    process.pid = std::atol(text.c_str());
    // For "12 (a) b) S 1 12" the name is "a) b", and the parse goes on at " S 1 12".
    process.name = text.substr(open + 1, close - open - 1);
    std::istringstream rest(text.substr(close + 1));
    // A process may end while it is being read, so an entry counts only when all three fields were
    // parsed.
    if (rest >> process.state >> process.parent >> process.group)
      processes.push_back(process);
  }
  return processes;
}

int sh(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace testsupport
