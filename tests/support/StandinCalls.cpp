/*
 * Turns a log back into calls by splitting each line at its raw tabs first and unescaping the
 * pieces afterwards, so a tab or line end inside an argument does not split it.
 */
#include "StandinCalls.h"

#include <fstream>

namespace testsupport {

namespace {

std::string unescape(const std::string& word) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '\\' && i + 1 < word.size()) {
      const char next = word[++i];
      // Any other escaped character stands for itself: two backslashes give one.
      out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    } else {
      out += word[i];
    }
  }
  return out;
}

}  // namespace

std::vector<StandinCall> readStandinCalls(const std::string& logFile) {
  std::vector<StandinCall> calls;
  std::ifstream in(logFile, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> words;
    std::string::size_type start = 0;
    while (true) {
      const auto tab = line.find('\t', start);
      words.push_back(unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
      if (tab == std::string::npos)
        break;
      start = tab + 1;
    }
    StandinCall call;
    // The split yields at least one word, even for an empty line, so front() and begin() + 1 are
    // valid.
    call.tool = words.front();
    call.argv.assign(words.begin() + 1, words.end());
    calls.push_back(call);
  }
  return calls;
}

std::vector<std::string> toolsOf(const std::vector<StandinCall>& calls) {
  std::vector<std::string> tools;
  for (const StandinCall& call : calls)
    tools.push_back(call.tool);
  return tools;
}

}  // namespace testsupport
