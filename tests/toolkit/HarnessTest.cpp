#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"

using namespace testsupport;

// The harness itself: each test has a HOME of its own, and programs run as real processes.
TEST(Harness, HomeIsTemporaryAndWritable) {
  const char* home = getenv("HOME");
  const char* fresh = getenv("QUILLON_TEST_HOME");
  ASSERT_NE(home, nullptr);
  ASSERT_NE(fresh, nullptr) << "test programs run through the test wrapper";
  EXPECT_EQ(std::string(home), fresh);
  const passwd* user = getpwuid(geteuid());
  ASSERT_NE(user, nullptr);
  EXPECT_NE(std::string(home), user->pw_dir);
  TempDir d;
  writeFile(d / "x.txt", "abc");
  EXPECT_EQ(readFile(d / "x.txt"), "abc");
}

TEST(Harness, RunsProgramsAndCapturesStreamsAndStatus) {
  auto r = runProgram("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"});
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");
  EXPECT_EQ(r.exitCode, 3);
  auto k = runProgram("/bin/sh", {"-c", "kill -9 $$"});
  EXPECT_EQ(k.exitCode, 128 + 9);
  auto e = runProgram("/bin/sh", {"-c", "printf %s \"$QX\""}, {{"QX", "a b"}});
  EXPECT_EQ(e.out, "a b");
}
