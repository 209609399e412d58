#include "StandinSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "NiftiHeader.h"

namespace standin {

namespace {

// An unset variable and an empty one both give "", so callers cannot tell them apart.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string escape(const std::string& word) {
  std::string out;
  for (char c : word) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// With "A=x,B", tool B matches on every call, but A only when an argument contains "x". A tool may
// be listed several times with different texts; one matching entry is enough.
bool switchMatches(const std::string& variable, const std::string& tool, int argc, char** argv) {
  for (const std::string& entry : split(env(variable.c_str()), ',')) {
    const auto eq = entry.find('=');
    // Without '=' eq is npos and substr returns the whole entry, so both forms are compared here.
    if (entry.substr(0, eq) != tool)
      continue;
    if (eq == std::string::npos)
      return true;
    const std::string text = entry.substr(eq + 1);
    for (int i = 1; i < argc; ++i) {
      if (std::string(argv[i]).find(text) != std::string::npos)
        return true;
    }
  }
  return false;
}

}  // namespace

void recordCall(const std::string& tool, int argc, char** argv) {
  const std::string logFile = env("QUILLON_STANDIN_LOG");
  if (logFile.empty())
    return;
  std::string line = escape(tool);
  for (int i = 0; i < argc; ++i)
    line += "\t" + escape(argv[i]);
  std::ofstream out(logFile, std::ios::app | std::ios::binary);
  out << line << "\n";
}

Outcome requestedOutcome(const std::string& tool, int argc, char** argv) {
  // Failure is tested first, so it wins when both switches match.
  if (switchMatches("QUILLON_STANDIN_FAIL", tool, argc, argv))
    return Outcome::Fail;
  if (switchMatches("QUILLON_STANDIN_NOOUTPUT", tool, argc, argv))
    return Outcome::NoOutput;
  return Outcome::Normal;
}

int failStatus() {
  const int signal = std::atoi(env("QUILLON_STANDIN_FAIL_SIGNAL").c_str());
  if (signal > 0) {
    // An ignored signal stays ignored across exec, so the default action is restored before
    // raising. If that action does not end the process, the status below is used.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  const std::string text = env("QUILLON_STANDIN_FAIL_STATUS");
  const int status = text.empty() ? 1 : std::atoi(text.c_str());
  // Text that is no number becomes 0 and then 1. Values above 255 also become 1, since an exit
  // status keeps only eight bits and 256 would look like success.
  return status > 0 && status < 256 ? status : 1;
}

void finishSlowlyIfAsked(const std::string& tool, int argc, char** argv, const std::string& resultFile) {
  if (!switchMatches("QUILLON_STANDIN_SLOW", tool, argc, argv))
    return;
  std::string whole;
  {
    std::ifstream in(resultFile, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  {
    // The inner scope closes the stream, so the half is written out before the mark appears and
    // the sleep begins. Seven bytes leave three.
    std::ofstream half(resultFile, std::ios::binary | std::ios::trunc);
    half.write(whole.data(), static_cast<std::streamsize>(whole.size() / 2));
  }
  const std::string mark = env("QUILLON_STANDIN_SLOW_MARK");
  if (!mark.empty())
    std::ofstream(mark, std::ios::binary) << tool << "\n";
  const std::string seconds = env("QUILLON_STANDIN_SLOW_SECONDS");
  ::sleep(static_cast<unsigned>(seconds.empty() ? 30 : std::atoi(seconds.c_str())));
  std::ofstream out(resultFile, std::ios::binary | std::ios::trunc);
  out.write(whole.data(), static_cast<std::streamsize>(whole.size()));
}

std::optional<int> startScript(int argc, char** argv, std::string& script) {
  if (argc < 2) {
    std::cerr << "python: no script given\n";
    return 2;
  }
  const std::string scriptPath = argv[1];
  script = baseName(scriptPath);
  // Logged before the file check, so a call with a missing script still leaves a record.
  recordCall(script, argc, argv);
  if (!isReadableFile(scriptPath)) {
    std::cerr << "python: can't open file '" << scriptPath << "': [Errno 2] No such file or directory\n";
    return 2;
  }
  switch (requestedOutcome(script, argc, argv)) {
    case Outcome::Fail:
      std::cerr << script << ": failing as requested\n";
      return failStatus();
    case Outcome::NoOutput:
      return 0;
    case Outcome::Normal:
      break;
  }
  // Distinct from the 0 returned for NoOutput, which holds a value and ends the call.
  return std::nullopt;
}

std::string optionValue(int argc, char** argv, const std::string& option, int first) {
  std::string value;
  for (int i = first; i + 1 < argc; ++i) {
    if (argv[i] == option)
      value = argv[i + 1];
  }
  return value;
}

bool hasOption(int argc, char** argv, const std::string& option, int first) {
  for (int i = first; i < argc; ++i) {
    if (argv[i] == option)
      return true;
  }
  return false;
}

std::vector<std::string> split(const std::string& text, char delimiter) {
  std::vector<std::string> parts;
  if (text.empty())
    return parts;
  std::string::size_type start = 0;
  // Empty parts are kept because callers may rely on position: "a,,b" gives "a", "" and "b", and
  // "a," gives "a" and "".
  while (true) {
    const auto pos = text.find(delimiter, start);
    parts.push_back(text.substr(start, pos - start));
    if (pos == std::string::npos)
      break;
    start = pos + 1;
  }
  return parts;
}

bool endsWith(const std::string& text, const std::string& ending) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the ending.
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isReadableFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

std::string baseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool makeParentFolders(const std::string& file) {
  const std::filesystem::path parent = std::filesystem::path(file).parent_path();
  if (parent.empty())
    return true;
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  // The folder's existence decides, not the error code, so a folder that was already there counts
  // as success.
  return isDirectory(parent.string());
}

std::string nonFiniteGeometryError(const std::string& path) {
  norvid::NiftiHeader header;
  if (!norvid::readNiftiHeader(path, header))
    return "";
  const std::string problem = header.findNonFiniteGeometry();
  return problem.empty() ? "" : "Cannot read '" + path + "': " + problem;
}

}  // namespace standin
