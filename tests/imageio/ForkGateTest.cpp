// A fork while a reader works waits until the reader is done, and both processes can let readers in again.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "ForkGate.h"

TEST(ForkGate, AForkWaitsForTheReadersAtWorkAndLetsReadersInAgainOnBothSides) {
  std::atomic<bool> entered{false}, done{false};
  std::thread reader([&] {
    const ForkGate gate;
    entered = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    done = true;
  });
  while (!entered)
    std::this_thread::yield();
  const pid_t child = fork();
  if (child == 0) {
    // A reader can start in the child; the exit code says whether the fork came after the reader.
    { const ForkGate again; }
    _exit(done ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  EXPECT_TRUE(done) << "the fork did not wait for the reader";
  reader.join();
  { const ForkGate again; }
  int status = -1;
  for (int waited = 0; waited < 300 && waitpid(child, &status, WNOHANG) == 0; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the child waited on the gate";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
