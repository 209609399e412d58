#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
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

// The wrapper runs a test once more only when the leak checker's own helper crashed: never for a real
// report, nor for an ordinary failure. Each run has a HOME of its own.
TEST(Harness, WrapperRunsAgainOnlyWhenTheLeakCheckerItselfCrashed) {
  struct Case {
    const char* name;
    const char* firstRun;   // what the program does on its first run
    const char* laterRuns;  // and on every later one
    int wrapperExit;
    int runs;
  };
  const char* tracerCrash =
      "echo 'Tracer caught signal 11: addr=0xe748 pc=0x1 sp=0x2' >&2;"
      "echo '==1==LeakSanitizer has encountered a fatal error.' >&2; exit 86";
  const char* leakReport = "echo '==1==ERROR: LeakSanitizer: detected memory leaks' >&2; exit 86";
  const Case cases[] = {
      {"crash, then a clean run", tracerCrash, "exit 0", 0, 2},
      {"crash, then a failure", tracerCrash, "exit 1", 1, 2},
      {"crash twice", tracerCrash, tracerCrash, 86, 2},
      {"a real leak report", leakReport, "exit 0", 86, 1},
      {"the crash's text in an ordinary failure", "echo 'Tracer caught signal 11' >&2; exit 1", "exit 0", 1, 1},
      {"a clean run", "exit 0", "exit 1", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    // Counts the runs and records each run's HOME outside the HOMEs themselves.
    const std::string script = std::string("echo \"$HOME\" >> '") + (d / "homes") + "'; if [ $(wc -l < '" +
                               (d / "homes") + "') -eq 1 ]; then " + c.firstRun + "; else " + c.laterRuns + "; fi";
    auto r = runProgram(QUILLON_TEST_WRAPPER_PATH, {"/bin/sh", "-c", script});
    EXPECT_EQ(r.exitCode, c.wrapperExit) << r.err;
    const std::string homes = readFile(d / "homes");
    EXPECT_EQ(std::count(homes.begin(), homes.end(), '\n'), c.runs) << homes;
    if (c.runs == 2) {
      const auto first = homes.substr(0, homes.find('\n'));
      EXPECT_EQ(homes.find(first + "\n", first.size() + 1), std::string::npos) << "each run has its own HOME";
      EXPECT_NE(r.err.find("running the test once more"), std::string::npos) << r.err;
    }
  }
}
