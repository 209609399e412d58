/*
 * Runs Logging against files, the console and a child process without a terminal, and checks that
 * records come out as whole lines. linesOf reads a log back as lines and recordOf builds the regex
 * that such a line must match from end to end, so a field added, dropped or moved fails the match.
 * Both lean on norvid's own stringSplit and getUserName, so a change in those shows up here too.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "FileUtils.h"
#include "Logging.h"
#include "StringUtils.h"
#include "SystemUtils.h"
#include "TestSupport.h"
#include "TimeUtils.h"

using namespace testsupport;
using norvid::Logging;

namespace {

// Date and time with one comma between them, for example 2021:03:07,09:05:00.
const std::string stampPattern = R"(\d{4}:\d\d:\d\d,\d\d:\d\d:\d\d)";

// stringSplit returns no empty piece after a final delimiter, so a log that ends in a line end
// gives exactly one entry for each record.
std::vector<std::string> linesOf(const std::string& file) {
  return norvid::stringSplit(readFile(file), "\n");
}

// The message and user name enter the pattern unescaped, so characters special to a regex would
// act as such. The program name is fixed, which ties these tests to a binary called
// toolkit_core_tests.
std::regex recordOf(const std::string& message) {
  return std::regex(stampPattern + ";toolkit_core_tests;" + norvid::getUserName() + ";" + message);
}

}  // namespace

TEST(Logging, RecordsAppendInOrderAndKeepEarlierLines) {
  TempDir dir;
  const std::string file = dir / "day.log";
  writeFile(file, "earlier line\n");
  { Logging first(file, "first; with a semicolon"); }
  { Logging second(file, ""); }
  const auto lines = linesOf(file);
  // An ASSERT, because the indexing below would run past the end if a record were missing.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "earlier line");
  EXPECT_TRUE(std::regex_match(lines[1], recordOf("first; with a semicolon"))) << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], recordOf(""))) << lines[2];  // ends right after the third ";"
  EXPECT_EQ(readFile(file).back(), '\n');
}

TEST(Logging, BlankFileNameLogsIntoANewTemporaryFolder) {
  testing::internal::CaptureStdout();
  Logging log("", "hello");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string path = log.getLogFileName();
  EXPECT_EQ(out, "Blank file name provided. A new file has been created with path: " + path + "\n");
  EXPECT_NE(path.find("/.norvidTemp/"), std::string::npos);
  // Nine is the length of "/temp.log".
  EXPECT_EQ(path.substr(path.size() - 9), "/temp.log");
  EXPECT_TRUE(std::regex_match(linesOf(path).at(0), recordOf("hello")));
}

TEST(Logging, SetLogFileWriteAndGmt) {
  TempDir dir;
  Logging log;
  log.setLogFile("");
  const std::string chosen = log.getLogFileName();
  // 27 characters: the slash, 18 for the program's name and 8 for "-log.txt".
  EXPECT_EQ(chosen.substr(chosen.size() - 27), "/toolkit_core_tests-log.txt");
  EXPECT_TRUE(norvid::fileExists(chosen));
  // Choosing a file already creates it, before any record is written.
  EXPECT_EQ(readFile(chosen), "");

  const std::string file = dir / "w.log";
  log.setLogFile(file);
  log.useGMTTime();
  // Taken before the write, so the record can only be as old or newer.
  const std::string before = norvid::getCurrentGMTDateAndTime();
  log.Write("in utc");
  log.WriteError("an error");
  const auto lines = linesOf(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(lines[0], recordOf("in utc")));
  EXPECT_EQ(lines[0].substr(0, 13), before.substr(0, 13));  // same UTC date and hour, barring a turn of the hour
  EXPECT_TRUE(std::regex_match(lines[1], recordOf("an error")));
}

TEST(Logging, ConsoleModeUsesTheStandardStreams) {
  Logging log;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  log.Write("to out");
  log.WriteError("to err");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  // The match covers the whole captured text, so each stream holds its own record with its line
  // end and nothing from the other.
  EXPECT_TRUE(std::regex_match(out, recordOf("to out\n"))) << out;
  EXPECT_TRUE(std::regex_match(err, recordOf("to err\n"))) << err;
  EXPECT_EQ(log.getLogFileName(), "");
}

TEST(Logging, UnwritableFileDropsTheRecordAfterRetrying) {
  TempDir dir;
  const std::string file = dir / "no/such/folder/x.log";
  // The clock starts before the constructor, because that already tries to write "lost".
  const auto start = std::chrono::steady_clock::now();
  Logging log(file, "lost");
  log.Write("lost too");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(norvid::pathExists(file));
  EXPECT_GE(seconds, 0.85);  // nine pauses of 100 ms
  EXPECT_LT(seconds, 5.0);
}

// Services and CI start programs without a controlling terminal; the user field must still be filled.
TEST(Logging, RecordWithoutControllingTerminal) {
  TempDir dir;
  const std::string file = dir / "detached.log";
  const pid_t pid = ::fork();
  // A forked child never leads a process group, so setsid can succeed here and detach it from the
  // terminal. The log's own block ends before _exit, which runs no destructors and leaves the
  // copied test framework state alone.
  if (pid == 0) {
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    { Logging log(file, "detached"); }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string line = readFile(file);
  // The user field may be any non-empty text, since the name found without a terminal need not be
  // the one the parent sees.
  EXPECT_TRUE(std::regex_match(line, std::regex(stampPattern + ";toolkit_core_tests;[^;]+;detached\n"))) << line;
}
