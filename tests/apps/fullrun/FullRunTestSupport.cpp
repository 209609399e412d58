#include "FullRunTestSupport.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace fullruntest {

namespace fs = std::filesystem;

namespace {

std::string unescape(const std::string& word) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '\\' && i + 1 < word.size()) {
      const char next = word[++i];
      out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    } else {
      out += word[i];
    }
  }
  return out;
}

void copyExecutable(const std::string& from, const std::string& to) {
  fs::create_directories(fs::path(to).parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, fs::perm_options::replace);
}

}  // namespace

std::vector<Call> readCalls(const std::string& logFile) {
  std::vector<Call> calls;
  std::ifstream in(logFile, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    Call call;
    std::size_t start = 0;
    bool first = true;
    while (true) {
      const std::size_t tab = line.find('\t', start);
      const std::string word = unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (first)
        call.tool = word;
      else
        call.argv.push_back(word);
      first = false;
      if (tab == std::string::npos)
        break;
      start = tab + 1;
    }
    calls.push_back(call);
  }
  return calls;
}

std::vector<std::string> toolsOf(const std::vector<Call>& calls) {
  std::vector<std::string> tools;
  for (const Call& call : calls)
    tools.push_back(call.tool);
  return tools;
}

RecorderInstallation::RecorderInstallation(const std::vector<std::string>& architectures) {
  const fs::path root = fs::path(m_dir.path()) / "site.exe tree 'q'";
  fs::create_directories(root / "bin");
  fs::create_directories(root / "data" / "halvo");
  for (const std::string& name : architectures)
    fs::create_directories(root / "data" / "halvo" / name);
  // The running program sees its folder with links resolved.
  m_root = fs::canonical(root).string();
  const std::string recorder = testsupport::binPath("fullrun_child_recorder");
  copyExecutable(testsupport::binPath("fullrun"), bin() + "fullrun");
  copyExecutable(recorder, bin() + "cohortprep");
  copyExecutable(recorder, bin() + "Halvo_CLI");
  copyExecutable(recorder, bin() + "OpenFederatedLearning/venv/bin/python");
}

testsupport::ProcessResult RecorderInstallation::run(const std::vector<std::string>& args, std::vector<Call>& calls,
                                                     std::map<std::string, std::string> env) const {
  const std::string log = m_dir / "calls.log";
  testsupport::removeAll(log);
  env["QUILLON_STANDIN_LOG"] = log;
  const testsupport::ProcessResult result = testsupport::runProgram(program(), args, env, m_dir.path());
  calls = readCalls(log);
  return result;
}

}  // namespace fullruntest
