#pragma once
#include <string>

namespace norvid {
// Quotes one word for the POSIX shell: the word in single quotes, each ' written as '\''.
// Every command line the system builds passes each path or value through this function.
std::string shellQuote(const std::string& word);
}  // namespace norvid
