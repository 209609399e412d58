// Prints the data folder it finds ("data=" and the result), then the path of each program named
// on the command line ("app=" and the result). With "--hook" first, lookup failures are printed as
// "reported=" lines on standard output instead of going to standard error.
#include <cstring>
#include <iostream>

#include "InstallationLookups.h"

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--hook") == 0) {
    norvid::setLookupFailureReporter([](const std::string& text) { std::cout << "reported=" << text << "\n"; });
    first = 2;
  }
  const std::string data = norvid::getDataDirectory();
  std::cout << "data=" << data << "\n";
  for (int i = first; i < argc; ++i)
    std::cout << "app=" << norvid::getApplicationPath(argv[i]) << "\n";
  return 0;
}
