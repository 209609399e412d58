#pragma once
// Held by a thread that reads images ahead while it works: a fork() in another thread (the session-bus
// library forks its helper while the GUI starts) waits until no such thread holds one, so that the child
// never starts with a lock of the memory allocator taken by a reader (under the sanitizers the child would
// then wait on it forever). Readers that start while a fork is on its way wait for the fork.

class ForkGate {
 public:
  ForkGate();
  ~ForkGate();
  ForkGate(const ForkGate&) = delete;
  ForkGate& operator=(const ForkGate&) = delete;
};
