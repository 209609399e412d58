#pragma once
// Helpers shared by every test program: real processes, temporary folders, throw-away installations.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  std::string out;
  std::string err;
  int exitCode = -1;  // exit status, or 128 + signal number when a signal ended the program
};

// This process's environment as "NAME=value" strings with `env` applied (a value of "\x01" removes the
// variable): what a program started by a test receives.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& env);

// What execve takes to start `program` (a path, or a name looked up in the build tree's bin/) with the
// given arguments and environmentWith(env). The pointers point into the strings: not copied.
struct ExecCall {
  ExecCall(const std::string& program, const std::vector<std::string>& args,
           const std::map<std::string, std::string>& env);
  ExecCall(const ExecCall&) = delete;
  ExecCall& operator=(const ExecCall&) = delete;
  std::string path;
  std::vector<std::string> argStrings;
  std::vector<std::string> envStrings;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

// Runs `program` (a path, or a name looked up in the build tree's bin/) with the given arguments
// and extra environment (a value of "\x01" removes the variable). Standard input is /dev/null.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {}, const std::string& workDir = "",
                         const std::string& input = "");

// Folder of the build tree's programs, with a trailing "/": the test program's own folder, as the test
// wrapper sets it in QUILLON_TEST_BIN_DIR.
std::string binDir();
// The build tree itself (parent of bin/), with a trailing "/".
std::string buildDir();
// Path of a program in the build tree's bin/.
std::string binPath(const std::string& name);

// A fresh folder under HOME (each test has its own HOME), removed on destruction.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "t");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }  // no trailing "/"
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// A throw-away installation tree <root>/bin, <root>/data, ... for tests that need another layout.
// Binaries are copied, never linked: /proc/self/exe resolves links.
class InstallTree {
 public:
  InstallTree();
  const std::string& root() const { return m_dir.path(); }
  std::string bin() const { return m_dir.path() + "/bin/"; }
  // Copies a file or folder from the build tree (path relative to it, e.g. "bin/cohortprep" or "data/halvo").
  void copyFromBuild(const std::string& relative);
  // Copies every program of the build tree's bin/ (files only, executables), without the test programs.
  void copyPrograms(const std::vector<std::string>& names);
  void mkdir(const std::string& relative);

 private:
  TempDir m_dir;
};

void writeFile(const std::string& path, const std::string& content);
// Whether `part` occurs in `text` (a program's output, a file's content).
bool contains(const std::string& text, const std::string& part);
std::string readFile(const std::string& path);
bool exists(const std::string& path);
// Number of line ends in the file; 0 when it is missing.
std::size_t lineCount(const std::string& path);
void makeDirs(const std::string& path);
void removeAll(const std::string& path);
// Runs a command through sh -c and returns its exit status (for fixture set-up only).
int sh(const std::string& command);

// One process of the machine, from /proc/<pid>/stat.
struct ProcessEntry {
  long pid = 0;
  std::string name;  // the command name, cut to 15 characters by the kernel
  char state = 0;    // 'Z' for a zombie, which holds nothing any more
  long parent = 0;
  long group = 0;
};
// Every process that could be read just now.
std::vector<ProcessEntry> listProcesses();

}  // namespace testsupport
