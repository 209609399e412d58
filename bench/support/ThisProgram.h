#pragma once
// Measuring children: a benchmark runs itself again with other arguments, so that each measurement starts in a
// fresh process (its own memory peak, its own processors), and reads what the child prints.
#include <string>
#include <vector>

namespace benchsupport {

// Runs this program with `arguments` on the processors of the calling thread and gives its standard output in
// `out`; true when it exited with 0.
bool runThisProgram(const std::vector<std::string>& arguments, std::string& out);

}  // namespace benchsupport
