#include "ForkGate.h"

#include <pthread.h>

#include <condition_variable>
#include <mutex>

namespace {

struct Gate {
  std::mutex mutex;
  std::condition_variable idle;
  int readers = 0;
};

// Never destroyed: a fork may come while the program ends.
Gate& gate() {
  static Gate* const instance = new Gate;
  return *instance;
}

// Before a fork: takes the gate's lock once no reader works, and keeps it across the fork.
void beforeFork() {
  std::unique_lock<std::mutex> lock(gate().mutex);
  gate().idle.wait(lock, [] { return gate().readers == 0; });
  lock.release();
}

// In the parent and in the child (where the forking thread is the only one): lets readers in again.
void afterFork() {
  gate().mutex.unlock();
}

}  // namespace

ForkGate::ForkGate() {
  static std::once_flag registered;
  std::call_once(registered, [] { pthread_atfork(beforeFork, afterFork, afterFork); });
  const std::lock_guard<std::mutex> lock(gate().mutex);
  ++gate().readers;
}

ForkGate::~ForkGate() {
  {
    const std::lock_guard<std::mutex> lock(gate().mutex);
    --gate().readers;
  }
  gate().idle.notify_all();
}
