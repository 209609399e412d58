// Takes the lock of a folder the way the batch programs do, for the lock tests:
//   folder_lock_probe FOLDER [hold MS] [run COMMAND]
// Prints "locked" once it holds the lock, then waits MS milliseconds and/or runs COMMAND through the
// shell (printing "child status N"). When the folder is in use: the problem on standard error, exit 1.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "FolderLock.h"

int main(int argc, char** argv) {
  if (argc < 2)
    return 2;
  norvid::FolderLock lock;
  std::string problem;
  if (!lock.lock(argv[1], problem)) {
    std::cerr << problem << "\n";
    return 1;
  }
  std::cout << "locked" << std::endl;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string what = argv[i];
    if (what == "hold") {
      ::usleep(static_cast<useconds_t>(std::atoi(argv[i + 1])) * 1000);
    } else if (what == "run") {
      const int status = std::system(argv[i + 1]);
      std::cout << "child status " << status << std::endl;
    }
  }
  return 0;
}
