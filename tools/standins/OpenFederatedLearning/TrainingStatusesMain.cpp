// Stand-in interpreter front (OpenFederatedLearning/venv/bin/python): every call goes to the script
// stand-ins in python-core beside it, unchanged. For the collaborator training script, when
// QUILLON_STANDIN_TRAINING_STATUSES names a file, the call first runs python-core (its checks and its
// record) and then ends as the file's next entry says, removing that entry:
//   a number         exit with that status (for example "154 154 0": two restarts, then success)
//   "signal:<n>"     the process kills itself with signal n
// Entries are separated by white space or ","; an empty or missing file means status 0.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string coreProgram() {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0)
    return "python-core";
  std::string path(self, static_cast<std::size_t>(length));
  return path.substr(0, path.find_last_of('/') + 1) + "python-core";
}

bool isTrainingScript(const std::string& path) {
  const std::string name = "run_collaborator_from_flplan.py";
  return path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
         (path.size() == name.size() || path[path.size() - name.size() - 1] == '/');
}

// Takes the first entry of the file and writes the rest back.
std::string nextEntry(const std::string& file) {
  std::ifstream in(file);
  std::stringstream content;
  content << in.rdbuf();
  in.close();
  std::string text = content.str();
  for (char& c : text) {
    if (c == ',')
      c = ' ';
  }
  std::istringstream words(text);
  std::vector<std::string> entries;
  for (std::string word; words >> word;)
    entries.push_back(word);
  if (entries.empty())
    return "0";
  std::ofstream out(file, std::ios::trunc);
  for (std::size_t i = 1; i < entries.size(); ++i)
    out << entries[i] << "\n";
  return entries.front();
}

int endAs(const std::string& entry) {
  const std::string prefix = "signal:";
  if (entry.compare(0, prefix.size(), prefix) == 0) {
    std::cout.flush();
    kill(getpid(), std::atoi(entry.c_str() + prefix.size()));
    pause();
  }
  return std::atoi(entry.c_str()) & 0xff;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string core = coreProgram();
  const char* statuses = std::getenv("QUILLON_STANDIN_TRAINING_STATUSES");
  if (argc < 2 || !statuses || !*statuses || !isTrainingScript(argv[1])) {
    execv(core.c_str(), argv);
    std::cerr << "python: cannot start '" << core << "'\n";
    return 2;
  }
  const pid_t child = fork();
  if (child == 0) {
    execv(core.c_str(), argv);
    std::cerr << "python: cannot start '" << core << "'\n";
    _exit(2);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child)
    return 2;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)  // the script's own checks failed
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return endAs(nextEntry(statuses));
}
