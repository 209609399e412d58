/*
 * Checks the time texts, sleeping, environment variables, thread ids and the capture of command
 * output. Several tests change state that the whole process shares, so the time zone test puts TZ
 * back when it is done. The user name is also checked in a new session: the test starts this
 * program again with a filter for PrintUserName, which does nothing unless its variable is set.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>

#include "ShellQuote.h"
#include "SystemUtils.h"
#include "TestSupport.h"
#include "TimeUtils.h"

using namespace testsupport;
using namespace norvid;

namespace {
bool matches(const std::string& text, const char* pattern) {
  return std::regex_match(text, std::regex(pattern));
}

// The steady clock keeps the measured time right even if the system's clock is set meanwhile.
double secondsOf(void (*f)(int), int arg) {
  const auto start = std::chrono::steady_clock::now();
  f(arg);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

TEST(TimeTexts, Forms) {
  EXPECT_TRUE(matches(getCurrentLocalDate(), R"(\d{4}:\d\d:\d\d)"));
  EXPECT_TRUE(matches(getCurrentLocalTime(), R"(\d\d:\d\d:\d\d)"));
  EXPECT_TRUE(matches(getCurrentLocalDateAndTime(), R"(\d{4}:\d\d:\d\d,\d\d:\d\d:\d\d)"));
  EXPECT_TRUE(matches(getCurrentGMTDateAndTime(), R"(\d{4}:\d\d:\d\d,\d\d:\d\d:\d\d)"));
  EXPECT_TRUE(matches(getCurrentGMTDate(), R"(\d{4}:\d\d:\d\d)"));
  EXPECT_TRUE(matches(getCurrentGMTTime(), R"(\d\d:\d\d:\d\d)"));
  EXPECT_TRUE(matches(getCurrentYear(), R"(\d{4})"));
  const std::string stamp = getDateTimeStamp();
  EXPECT_TRUE(matches(stamp, R"(\d{14}_[0-9a-f]{1,8})")) << stamp;
  // The 14 digits and the underscore fill the first 15 characters, so only the hex part is
  // compared: it must differ even between two stamps of the same second.
  EXPECT_NE(getDateTimeStamp().substr(15), getDateTimeStamp().substr(15));
}

TEST(TimeTexts, UtcFollowsTheTimeZone) {
  const char* old = getenv("TZ");
  // Copied, because setenv may invalidate the text getenv returned. The pointer itself still tells
  // an unset TZ from an empty one, which decides how it is restored.
  const std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(getCurrentLocalDate(), getCurrentGMTDate());
  // In a TZ text the offset is what must be added to local time to reach UTC, so a minus sign
  // means east: 12:00 UTC is 02:00 on the next day here.
  setenv("TZ", "XYZ-14", 1);  // fourteen hours east of UTC: always another date or hour
  tzset();
  EXPECT_NE(getCurrentLocalDateAndTime(), getCurrentGMTDateAndTime());
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(SleepTest, WaitsAndFallsBack) {
  EXPECT_GE(secondsOf(Sleep, 120), 0.119);
  testing::internal::CaptureStderr();
  // Zero is not an error: the call prints a notice and waits for a default time, which is only
  // bounded loosely below.
  const double fallback = secondsOf(Sleep, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Sleep time of zero or less is not defined; calling Sleep with default parameter.\n");
  EXPECT_GE(fallback, 0.0009);
  EXPECT_LT(fallback, 1.5);
}

TEST(Environment, SetReadDelete) {
  EXPECT_EQ(getEnvironmentVariableValue("QUILLON_SURELY_UNSET_VARIABLE"), "");
  const std::string longValue(100000, 'v');
  EXPECT_TRUE(setEnvironmentVariable("QUILLON_X", longValue));
  EXPECT_EQ(getEnvironmentVariableValue("QUILLON_X"), longValue);
  // The process keeps its own copy: a started shell sees it.
  EXPECT_EQ(getCommandOutput("printf %s \"${#QUILLON_X}\""), "100000");
  EXPECT_TRUE(deleteEnvironmentVariable("QUILLON_X"));
  // Deleting leaves the variable present but empty, so getenv still finds it.
  // getEnvironmentVariableValue returns an empty text in either case and cannot tell the two
  // apart.
  EXPECT_NE(getenv("QUILLON_X"), nullptr);
  EXPECT_EQ(getEnvironmentVariableValue("QUILLON_X"), "");
  testing::internal::CaptureStderr();
  // setenv refuses a name containing "="; that arrives as a false result and a message on stderr,
  // not as an exception for the caller.
  EXPECT_FALSE(setEnvironmentVariable("BAD=NAME", "x"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Exception caught: "), std::string::npos);
  EXPECT_EQ(getUserHomeDirectory(), getenv("HOME"));
}

TEST(Environment, UserNameWithoutTerminalOrUSER) {
  EXPECT_FALSE(getUserName().empty());
  // A session without terminal and without USER still has a name from the password database.
  const auto r =
      runProgram("/usr/bin/setsid", {binPath("toolkit_core_tests"), "--gtest_filter=Environment.PrintUserName"},
                 {{"USER", "\x01"}, {"QUILLON_CORE_PRINT_USER", "1"}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // At least one character must stand between the brackets, so an empty name fails.
  EXPECT_TRUE(std::regex_search(r.out, std::regex("user=\\[[^\\]]+\\]"))) << r.out;
}

// Prints instead of checking, since the parent test reads the output; in an ordinary run it passes
// silently.
TEST(Environment, PrintUserName) {
  if (getenv("QUILLON_CORE_PRINT_USER")) {
    printf("user=[%s]\n", getUserName().c_str());
  }
}

TEST(Threads, IdTextStablePerThreadAndDistinctAcross) {
  const std::string mine = threadIdString();
  EXPECT_EQ(threadIdString(), mine);
  EXPECT_TRUE(matches(mine, R"(\d+)"));
  std::string other;
  // The join makes it safe to read "other" afterwards. This thread lives on throughout, so its id
  // cannot have been reused.
  std::thread([&] { other = threadIdString(); }).join();
  EXPECT_NE(other, mine);
}

TEST(CommandOutput, CapturesLongOutputInOrder) {
  // That is 108,894 bytes, more than the 64 KiB a Linux pipe holds by default, so the output must
  // be read while the command is still running.
  const std::string out = getCommandOutput("seq 1 20000");
  std::string expected;
  for (int i = 1; i <= 20000; ++i) {
    expected += std::to_string(i) + "\n";
  }
  EXPECT_EQ(out, expected);
  // A failing exit status does not discard the output, and no line end is added.
  EXPECT_EQ(getCommandOutput("printf abc; exit 3"), "abc");
}
