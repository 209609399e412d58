/*
 * Checks shellQuote first by its exact text, then by passing quoted words to a real shell and
 * comparing what comes back. Two tests share hostileWords; a command in one of those words that
 * got through the quotes would create a file named "pwned", so both look for it in a fresh folder
 * at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellQuote.h"
#include "SystemUtils.h"
#include "TestSupport.h"

using namespace testsupport;

namespace {

// Words a path or option value may hold that a shell would otherwise act on.
const std::vector<std::string> hostileWords = {
    "plain",  "two words",   "it's",      "'",      "''", "$(touch pwned)", "`touch pwned`", "a;touch pwned",
    "a|b&&c", "line\nbreak", "-n",        "--help", "",   "back\\slash",    "\"double\"",    "$HOME",
    "*",      "tab\there",   "a'b'\\''c", "!event", "~",  "#comment",       "a>b<c"};

}  // namespace

TEST(ShellQuote, WrapsInSingleQuotesAndEscapesQuotes) {
  EXPECT_EQ(norvid::shellQuote("abc"), "'abc'");
  EXPECT_EQ(norvid::shellQuote(""), "''");
  // A single quote cannot stand inside single quotes, so the text closes them, adds an escaped
  // quote and opens them again.
  EXPECT_EQ(norvid::shellQuote("it's"), "'it'\\''s'");
  EXPECT_EQ(norvid::shellQuote("'"), "''\\'''");
}

TEST(ShellQuote, ShellReceivesEveryWordUnchangedAndRunsNothing) {
  TempDir dir;
  for (const std::string& word : hostileWords) {
    SCOPED_TRACE(word);
    // printf receives the word as one argument after "--"-free "%s"; a leading "-" must stay data.
    const auto r = runProgram("/bin/sh", {"-c", "printf '[%s]' " + norvid::shellQuote(word)}, {}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "[" + word + "]");
  }
  EXPECT_FALSE(exists(dir / "pwned"));
}

TEST(ShellQuote, SeveralQuotedWordsStaySeparateArguments) {
  TempDir dir;
  // The loop prints each argument in its own angle brackets, so a word split in two, joined to its
  // neighbour or dropped because it is empty changes the output.
  std::string command = "for a in";
  for (const std::string& word : hostileWords) {
    command += " " + norvid::shellQuote(word);
  }
  command += "; do printf '<%s>' \"$a\"; done";
  const auto r = runProgram("/bin/sh", {"-c", command}, {}, dir.path());
  std::string expected;
  for (const std::string& word : hostileWords) {
    expected += "<" + word + ">";
  }
  EXPECT_EQ(r.out, expected);
  EXPECT_FALSE(exists(dir / "pwned"));
}

TEST(ShellQuote, CommandOutputOfQuotedCommand) {
  TempDir dir;
  // The name holds a space, a quote and a command substitution at once, and the path reaches the
  // shell as part of one command string.
  writeFile(dir / "a b'$(x)", "content\n");
  const std::string out = norvid::getCommandOutput("cat " + norvid::shellQuote(dir / "a b'$(x)"));
  EXPECT_EQ(out, "content\n");
}
