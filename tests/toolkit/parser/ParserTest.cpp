// The command-line parser, exercised through the demo program as a real process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <ctime>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "TestSupport.h"

using namespace testsupport;

namespace {

// Runs the demo once and returns its exit code and both output texts. `env` is a copy, so the
// actions can be added to it. With empty `actions` the variable is not set here, which selects the
// demo's full report.
ProcessResult demo(const std::vector<std::string>& args, const std::string& actions = "",
                   std::map<std::string, std::string> env = {}, const std::string& workDir = "") {
  if (!actions.empty())
    env["DEMO_ACTIONS"] = actions;
  return runProgram(binPath("demo"), args, env, workDir);
}

// A newline at the end adds no empty last line: "a\n" gives one entry. Empty lines in between are
// kept, so they count in the size checks.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    result.push_back(line);
  return result;
}

// Keeps the order of the mapping, so comparing the result with a list checks the order of the keys
// as well as their presence.
std::vector<std::string> keys(const YAML::Node& map) {
  std::vector<std::string> result;
  for (const auto& entry : map)
    result.push_back(entry.first.as<std::string>());
  return result;
}

// Uses local time, and tm_year counts from 1900. A run that crosses the turn of the year between
// the demo's print and this call would see two different years.
std::string currentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::to_string(local.tm_year + 1900);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains `from` is not
  // replaced again. `from` must not be empty, as an empty text is found at each position.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

const std::string kRule(74, '=');

// Everything the usage text shows above the notice.
const std::string kUsageBody = R"(Executable Name: demo v0.0.7

Usage:

Required parameters:

[  -d, --dataDir]    Folder holding the subject data 

Optional parameters:

[  -u, --usage]      Prints basic usage message 

[  -h, --help]       Prints verbose usage information 

[  -v, --version]    Prints information about software version 

[ -rt, --runtest]    Runs the tests 

[-cwl, --cwl]        Generates a .cwl file for the software 

[  -f, --inputFile]  Image to read 
                     Any format the image reader knows

[  -s, --subject]    Subject name 

[  -n, --number]     How many rounds 

[  -t, --threshold]  Probability threshold 

[  -g, --gpu]        Run on the graphics card 

[ -ex, --extra]      An option of no particular type 
                     Second line
                     Third line

[-log, --LogFile]    Log file to write 

)";

// Differs from the usage text by the description, the type and range under each option the demo
// registers, and the examples. The five built-ins show no type, and an empty range still prints
// its label. The blank at the end of an option's first line is part of the expected text, because
// the comparison is exact.
const std::string kHelpBody = R"(Executable Name: demo v0.0.7

Description:

Reads one option of each type and prints what it read.

Usage:

:::Required parameters:::

[  -d, --dataDir]    Folder holding the subject data 
                     Expected Type  :: DIRECTORY
                     Expected Range :: Existing folder

:::Optional parameters:::

[  -u, --usage]      Prints basic usage message 

[  -h, --help]       Prints verbose usage information 

[  -v, --version]    Prints information about software version 

[ -rt, --runtest]    Runs the tests 

[-cwl, --cwl]        Generates a .cwl file for the software 

[  -f, --inputFile]  Image to read 
                     Any format the image reader knows
                     Expected Type  :: FILE
                     Expected Range :: NIfTI file

[  -s, --subject]    Subject name 
                     Expected Type  :: STRING
                     Expected Range :: 

[  -n, --number]     How many rounds 
                     Expected Type  :: INTEGER
                     Expected Range :: 0 to 100

[  -t, --threshold]  Probability threshold 
                     Expected Type  :: FLOAT
                     Expected Range :: 0.0 to 1.0

[  -g, --gpu]        Run on the graphics card 
                     Expected Type  :: BOOL
                     Expected Range :: true or false

[ -ex, --extra]      An option of no particular type 
                     Second line
                     Third line
                     Expected Type  :: NONE
                     Expected Range :: 

[-log, --LogFile]    Log file to write 
                     Expected Type  :: FILE
                     Expected Range :: 

Examples of Usage:

 Command: demo  -d /data/cohort -s Subject1
 Result : Reads the cohort folder and one subject


)";

// Goes to standard output, without the notice block. The scenario line holds just the program name
// because these runs set no example through the deprecated call.
const std::string kMissingRequired =
    "The required parameter 'd' is missing from the command line arguments you provided. See 'demo --help' for "
    "extended help.\n\nAn exemplary usage scenario: \n\ndemo \n\n";

// Splits a text at the notice block and checks the block: rule, contact, empty line, rights with the
// current year, licence line, rule.
std::string bodyBeforeNotice(const std::string& text) {
  // The newline in front belongs to the pattern, so the rule must begin a line. That newline is
  // left out of the returned body.
  const std::string start = "\n" + kRule + "\n";
  const std::size_t at = text.find(start);
  EXPECT_NE(at, std::string::npos) << text;
  // EXPECT does not leave the function, so a text without a notice needs its own way out before
  // `at` is used as a position.
  if (at == std::string::npos)
    return text;
  const std::vector<std::string> notice = lines(text.substr(at + 1));
  EXPECT_EQ(notice.size(), 6u) << text.substr(at);
  // The size check above lets the test go on after a failure; this guard keeps the fixed indexes
  // inside the list.
  if (notice.size() == 6) {
    EXPECT_EQ(notice[0], kRule);
    EXPECT_EQ(notice[1], std::string("Contact: ") + QUILLON_CONTACT);
    EXPECT_EQ(notice[2], "");
    std::smatch m;
    EXPECT_TRUE(std::regex_match(notice[3], m, std::regex(R"(Copyright \(c\) (\d{4}) (.+))"))) << notice[3];
    // A match holds the whole text and two groups, hence 3. After a failed match the size is 0 and
    // the groups must not be read.
    if (m.size() == 3) {
      EXPECT_EQ(m[1].str(), currentYear());
      // The printed holder has to be a part of the configured rights text; the two need not be
      // equal.
      EXPECT_NE(std::string(QUILLON_RIGHTS).find(m[2].str()), std::string::npos);
    }
    EXPECT_NE(notice[4].find(QUILLON_LICENSE), std::string::npos);
    EXPECT_EQ(notice[5], kRule);
  }
  // Checked on the raw text because splitting into lines hides whether the last one was ended.
  EXPECT_EQ(text.back(), '\n');
  return text.substr(0, at);
}

}  // namespace

// ----------------------------------------------------------------------------------------------------
// Word counts, required options, word matching

TEST(ParserCounts, CountCheckComesBeforeEverythingElse) {
  // The demo has 8 options of its own: at most 2 * 8 + 4 = 20 words may follow its name.
  std::vector<std::string> twenty = {"-d", "x"};
  // Two words plus nine pairs make exactly 20, the largest legal count. Repeating one option shows
  // that words are counted and not distinct options.
  for (int i = 0; i < 9; ++i)
    twenty.insert(twenty.end(), {"-s", "y"});
  std::vector<std::string> twentyOne = twenty;
  twentyOne.push_back("-h");  // a built-in among the surplus words does not act

  const auto ok = demo(twenty);
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_EQ(ok.err, "");

  // One word too many and none at all both print the usage text and end with 1; the error text
  // tells them apart. Finding the usage body, and not the help body, proves that the surplus "-h"
  // did not act.
  for (const auto& args : {twentyOne, std::vector<std::string>{}}) {
    const auto r = demo(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, args.empty() ? "Insufficient parameters passed, please check usage. Exiting.\n\n"
                                  : "Extra parameters passed, please check usage. Exiting.\n\n");
    EXPECT_EQ(bodyBeforeNotice(r.out), kUsageBody);
  }
}

TEST(ParserCounts, NoArgumentsAllowedSkipsTheRequiredCheck) {
  const auto r = demo({}, "", {{"DEMO_ALLOW_NO_ARGUMENTS", "1"}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("dataDir=\n"), std::string::npos);
  // The parser writes -1 for an absent integer, although the demo's variable starts at 0.
  EXPECT_NE(r.out.find("number=-1\n"), std::string::npos);
}

TEST(ParserRequired, MissingRequiredOptionIsReportedOnStandardOutput) {
  // Three ways to miss "d": another option is given, the letter has the wrong case, or a lone
  // switch is given. The word counts are legal, so the required check is what ends these runs.
  for (const auto& args : std::vector<std::vector<std::string>>{{"-s", "x"}, {"-D", "x"}, {"-g"}}) {
    const auto r = demo(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, kMissingRequired);
    EXPECT_EQ(r.err, "");
  }
}

TEST(ParserRequired, BuiltinsActWhenAScanReachesThem) {
  struct Case {
    std::vector<std::string> args;
    std::string actions;
    int exitCode;
    std::string outStart;
  };
  // Built-in words match in any of the spellings below whatever their case and with or without
  // dashes, unlike the demo's own options, where "-D" does not name "d".
  const std::vector<Case> cases = {
      // the required check scans past "-h" looking for "d"
      {{"-s", "x", "-h"}, "", 0, "Executable Name: demo v0.0.7\n\nDescription:"},
      // "d" comes first: the check passes, and a query that stops at "-d" leaves "-h" alone
      {{"-d", "x", "-h"}, "get|string|d", 0, "[x]\n"},
      // a later query for an absent option scans on and prints the help
      {{"-d", "x", "-h"}, "get|string|d\nget|string|s", 0, "[x]\nExecutable Name: demo v0.0.7\n\nDescription:"},
      // a value word spelling a built-in is a value: later scans pass it by
      {{"-d", "x", "-s", "help"}, "get|string|s\nget|string|f", 0, "[help]\n[]\n"},
      {{"-d", "x", "-V"}, "", 0, "Executable Name: demo\n        Version: 0.0.7\n"},
      {{"-d", "x", "USAGE"}, "", 0, "Executable Name: demo v0.0.7\n\nUsage:\n\nRequired"},
      {{"-d", "x", "--HeLp"}, "", 0, "Executable Name: demo v0.0.7\n\nDescription:"},
      {{"-d", "x", "--run-test"}, "", 0, ""},
      {{"-d", "x", "RT"}, "", 0, ""},
      // built-ins that are not executed answer only for themselves
      {{"-d", "x", "-h"}, "has|u|0\nhas|h|0\nhas|help|0", 0, "0\n1\n1\n"},
  };
  for (const auto& c : cases) {
    const auto r = demo(c.args, c.actions);
    SCOPED_TRACE(::testing::PrintToString(c.args) + " " + c.actions);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // Compares the beginning only, since usage, help and version go on with more text and the
    // notice.
    EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart);
    // An empty beginning fits any output, so the run-test cases need this check that nothing was
    // printed.
    if (c.outStart.empty()) {
      EXPECT_EQ(r.out, "");
    }
  }
}

// A built-in acts only where it stands as an option, never as the value of the option before it.
TEST(ParserRequired, BuiltinWordsAsValuesAreValues) {
  struct Case {
    std::vector<std::string> args;
    std::string line;  // a line of the demo's output
  };
  // Each built-in word here follows an option that takes a value and so belongs to it. "rt" after
  // "-g" is a value too, and as it is not one of the true words it reads as false twice.
  const std::vector<Case> cases = {
      {{"-d", "rt"}, "dataDir=rt\n"},
      {{"-d", "cwl"}, "dataDir=cwl\n"},
      {{"--dataDir", "help"}, "dataDir=help\n"},
      {{"-d", "-V"}, "dataDir=-V\n"},
      {{"-d", "x", "-s", "--usage"}, "subject=--usage\n"},
      {{"-d", "x", "-f", "v"}, "inputFile=v\n"},
      {{"-d", "x", "-n", "h", "-s", "u"}, "subject=u\n"},
      {{"-d", "x", "-g", "rt"}, "gpu=0,0\n"},
      {{"-d", "x", "-log", "cwl"}, "LogFile=cwl\n"},
      // "-d" as the value of "-s" names no option: the required one is missing
      {{"-s", "-d", "x"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const auto r = demo(c.args);
    // The one case that starts with "-s" has no line of its own and expects the missing-option
    // message and exit code 1.
    const bool missingRequired = c.args[0] == "-s";
    EXPECT_EQ(r.exitCode, missingRequired ? 1 : 0) << r.err;
    EXPECT_NE(r.out.find(missingRequired ? kMissingRequired : c.line), std::string::npos) << r.out;
  }
  // Where they stand as options they still act: a BOOL option takes no value that starts with "-".
  for (const auto& args : std::vector<std::vector<std::string>>{{"-d", "x", "-g", "-h"}, {"-d", "x", "-s", "y", "h"}}) {
    const auto r = demo(args);
    EXPECT_EQ(r.exitCode, 0);
    // The compared beginning has 28 characters for the name line, 2 newlines and 12 for
    // "Description:", which makes 42.
    EXPECT_EQ(r.out.substr(0, 42), "Executable Name: demo v0.0.7\n\nDescription:") << ::testing::PrintToString(args);
  }
}

TEST(ParserMatching, WordsNamingAnOption) {
  struct Case {
    std::string word;
    bool names;
  };
  // Leading dashes are dropped, however many the word has here, and the rest must equal the short
  // or the long name exactly. Neither a beginning such as "data" nor a repeated letter is enough.
  const std::vector<Case> cases = {
      {"-d", true},   {"--d", true}, {"d", true},          {"--dataDir", true}, {"-dataDir", true}, {"dataDir", true},
      {"---d", true}, {"-D", false}, {"--DataDir", false}, {"-dd", false},      {"--data", false},
  };
  for (const auto& c : cases) {
    // "-s" keeps the count of words after the program name legal and the required check then decides
    const auto r = demo({c.word, "val"}, "get|string|d");
    SCOPED_TRACE(c.word);
    if (c.names) {
      EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
      EXPECT_EQ(r.out, "[val]\n");
    } else {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.out, kMissingRequired);
    }
  }
}

TEST(ParserMatching, LookupsAndShortLongNames) {
  // "gpu" is not longer than the longest short name ("log", "cwl"): as a query it keeps matching by
  // the prefix rule only, so it does not find "-g"; the lookups find it by exact long name.
  const auto r = demo({"-d", "x", "-g"},
                      "has|gpu|1\nhas|g|1\nhas|threshold|1\ntype|gpu\ntype|g\ntype|-g\ntype|extra\n"
                      "desc|ex|1\ndesc|ex|0\ndesc|nothing|0");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // A lookup does not drop dashes: "-g" gives -1 and an empty type name, while "g" gives 5. In a
  // description the four lines are each followed by the separator, even when empty, so three texts
  // and one empty line end with two newlines or two blanks.
  EXPECT_EQ(r.out,
            "0\n1\n0\n5 BOOL\n5 BOOL\n-1 \n6 NONE\n"
            "[An option of no particular type\nSecond line\nThird line\n\n]\n"
            "[An option of no particular type Second line Third line  ]\n[]\n");
}

TEST(ParserMatching, EmptyAndUnknownNamesEndTheRun) {
  struct Case {
    std::string actions;
    std::string err;
  };
  // A lookup for "-d" finds no type, hence the empty quotes in its message. Reading a size is
  // reported as INTEGER, because it is checked against the integer type. The last three cases
  // register options with an empty short name, long name or first description line.
  const std::vector<Case> cases = {
      {"type|", "Parameter cannot be an empty string. Please try again.\n"},
      {"laconic|", "Parameter cannot be an empty string. Please try again.\n"},
      {"get|string|-d",
       "The data type of the requested parameter, '-d' is classified as '' and cannot be returned as a STRING.\n"},
      {"get|int|s",
       "The data type of the requested parameter, 's' is classified as 'STRING' and cannot be returned as a "
       "INTEGER.\n"},
      {"get|size|t",
       "The data type of the requested parameter, 't' is classified as 'FLOAT' and cannot be returned as a "
       "INTEGER.\n"},
      {"get|float|n",
       "The data type of the requested parameter, 'n' is classified as 'INTEGER' and cannot be returned as a "
       "FLOAT.\n"},
      {"get|bool|s",
       "The data type of the requested parameter, 's' is classified as 'STRING' and cannot be returned as a BOOL.\n"},
      {"get|string|g",
       "The data type of the requested parameter, 'g' is classified as 'BOOL' and cannot be returned as a STRING.\n"},
      {"optional|||2|r|Line", "Laconic parameter cannot be empty"},
      {"optional|q||2|r|Line", "Verbose parameter cannot be empty"},
      {"required|q|quiet|2|r|", "Failure to initialize an empty string as description_line1"},
  };
  for (const auto& c : cases) {
    const auto r = demo({"-d", "x"}, c.actions);
    SCOPED_TRACE(c.actions);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, c.err);
    // The error ends the process inside the parser call, before the demo prints the result of that
    // action.
    EXPECT_EQ(r.out, "");
  }
}

TEST(ParserMatching, BuiltinNamesCannotBeReRegistered) {
  // "h" is silently refused; "-h" is taken (stored as "h") but the word "-h" still acts as help.
  const auto r = demo({"-d", "x", "-q", "v"},
                      "optional|h|hidden|2|r|Hidden\noptional|-q|quiet word|2|r|Quiet\ntype|hidden\ntype|quietword\n"
                      "get|string|q");
  // Long names lose their blanks on registration: "quiet word" is found as "quietword". The
  // refused "h" leaves no trace, so "hidden" gives -1.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // the value word "v" is reached by the query for "q" only after "-q" matched, so it is just a value
  EXPECT_EQ(r.out, "-1 \n2 STRING\n[v]\n");
}

// ----------------------------------------------------------------------------------------------------
// Typed values

TEST(ParserValues, BooleanRules) {
  struct Case {
    std::vector<std::string> tail;  // words after "-d x"
    std::string printed;            // read into false, then into true
  };
  // A switch without a value, with an empty one, or followed by a word that starts with "-" is
  // true. Otherwise just the listed spellings are true and other words are false, so "tRUE" and
  // "2" read as false. The absent switch changes neither variable and prints "0,1".
  const std::vector<Case> cases = {
      {{"-g"}, "1,1"},          {{"-g", "-s"}, "1,1"},   {{"-g", ""}, "1,1"},     {{"-g", "1"}, "1,1"},
      {{"-g", "true"}, "1,1"},  {{"-g", "True"}, "1,1"}, {{"-g", "TRUE"}, "1,1"}, {{"-g", "yes"}, "1,1"},
      {{"-g", "Yes"}, "1,1"},   {{"-g", "YES"}, "1,1"},  {{"-g", "0"}, "0,0"},    {{"-g", "false"}, "0,0"},
      {{"-g", "no"}, "0,0"},    {{"-g", "tRUE"}, "0,0"}, {{"-g", "2"}, "0,0"},    {{}, "0,1"},
      {{"--gpu", "no"}, "0,0"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-d", "x"};
    args.insert(args.end(), c.tail.begin(), c.tail.end());
    const auto r = demo(args, "get|bool|g");
    SCOPED_TRACE(::testing::PrintToString(c.tail));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.printed + "\n");
  }
}

TEST(ParserValues, NumbersStringsAndAbsentOptions) {
  struct Case {
    std::vector<std::string> tail;
    std::vector<std::string> expected;  // lines of the demo's report that must appear
  };
  // An absent number reads as -1, or 0 for a size, while a number option without a usable value
  // reads as 0. Parsing skips leading blanks and stops at the first character that does not fit,
  // so " 17abc" gives 17. Read as a size, "-1" wraps round to the largest 64-bit value. The word
  // after "-ex" is returned as its value and still counts as the option "-log".
  const std::vector<Case> cases = {
      {{},
       {"dataDir=x", "inputFile=", "subject=", "number=-1", "size=0", "threshold=-1", "gpu=0,1", "extra=", "LogFile="}},
      {{"-n", "42", "-t", "0.25"}, {"number=42", "size=42", "threshold=0.25"}},
      {{"-n", " 17abc", "-t", "2.5e-1x"}, {"number=17", "size=17", "threshold=0.25"}},
      {{"-n", "abc", "-t", "x"}, {"number=0", "size=0", "threshold=0"}},
      {{"-n", "-1"}, {"number=-1", "size=18446744073709551615"}},
      {{"-n", "+3"}, {"number=3", "size=3"}},
      {{"-t", "-1.5", "-n"}, {"number=0", "size=0", "threshold=-1.5"}},
      {{"-t"}, {"threshold=0"}},
      {{"-s", "a b 'c'", "-f", "/x/y.nii.gz", "-ex", "-log", "l.txt"},
       {"subject=a b 'c'", "inputFile=/x/y.nii.gz", "extra=-log", "LogFile=l.txt"}},
      {{"-s"}, {"subject="}},
      // the first word naming an option decides; later repetitions are ignored
      {{"-s", "one", "--subject", "two"}, {"subject=one"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-d", "x"};
    args.insert(args.end(), c.tail.begin(), c.tail.end());
    const auto r = demo(args);
    SCOPED_TRACE(::testing::PrintToString(c.tail));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto printed = lines(r.out);
    for (const auto& line : c.expected) {
      // Whole lines are compared, so "number=1" would not be satisfied by "number=17".
      EXPECT_NE(std::find(printed.begin(), printed.end(), line), printed.end()) << line << "\n" << r.out;
    }
  }
}

// ----------------------------------------------------------------------------------------------------
// Usage, help and version texts

TEST(ParserTexts, GoldenUsageHelpAndVersion) {
  // The required option is missing, but the built-in acts while the parser is scanning for it, so
  // the run ends with 0 and not with the missing-option message.
  const auto usage = demo({"-u"});
  EXPECT_EQ(usage.exitCode, 0);
  EXPECT_EQ(bodyBeforeNotice(usage.out), kUsageBody);

  const auto help = demo({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(bodyBeforeNotice(help.out), kHelpBody);

  const auto version = demo({"version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(bodyBeforeNotice(version.out), "Executable Name: demo\n        Version: 0.0.7\n");

  for (const auto* r : {&usage, &help, &version})
    EXPECT_EQ(r->err, "");
}

TEST(ParserTexts, DescriptionsStartInOneColumn) {
  // With short names of at most three letters every first line and continuation line starts at W + 6.
  const auto help = demo({"-h"});
  for (const auto& line : lines(help.out)) {
    // Only lines that open with a bracket introduce an option; headings and continuation lines are
    // passed over.
    if (line.empty() || line[0] != '[')
      continue;
    // Worked on one line: "[  -d, --dataDir]" fills 17 characters and four blanks follow, so the
    // description begins at index 21.
    EXPECT_EQ(line.find_first_not_of(' ', line.find(']') + 1), 21u) << line;
  }
}

TEST(ParserTexts, LateAndLongShortNamesDoNotBreakTheColumns) {
  // Registered after the first query: the widths were fixed without it. Its counts go below zero and
  // must print no blanks instead of a wrapped count.
  const auto r = demo({"-d", "x"},
                      "get|string|d\noptional|abcdef|aVeryLongOptionName|2|r|Late option\n"
                      "optional|z|zz|2|r|Short late\nusage\nexample|./demo -d here");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\n[-abcdef, --aVeryLongOptionName]Late option \n\n"), std::string::npos) << r.out;
  // The short name registered late still lands in the old column: 12 characters in brackets and 9
  // blanks again make 21.
  EXPECT_NE(r.out.find("\n[  -z, --zz]         Short late \n\n"), std::string::npos) << r.out;
  // The deprecated call warns on standard error and keeps working; the exit code stays 0.
  EXPECT_EQ(r.err, "!!! CmdParser::exampleUsage() IS DEPRECATED; use CmdParser::AddExampleUsage instead !!!\n");
}

TEST(ParserTexts, DeprecatedExampleLineAppearsInHelpAndMissingMessage) {
  const auto help = demo({"-d", "x"}, "example|./demo -d /data\nhelp");
  // The first word of the example is cut off and the program name put in its place. The blank
  // behind that word stays and another is added, hence the two blanks after "demo".
  EXPECT_NE(help.out.find("\nFor example: \n\ndemo  -d /data\nExamples of Usage:"), std::string::npos) << help.out;
}

// ----------------------------------------------------------------------------------------------------
// CWL description

namespace {

// The expected content of one entry under `inputs`, with the key and the texts of the fields that
// vary. The position is the same for all entries and is checked separately.
struct CwlInput {
  std::string key, type, label, prefix, doc;
};

// Listed in the order the file must have. A "?" after the type marks an optional input, which
// leaves "dataDir" as the one without it. NONE is written as a string, an empty range as "none",
// and the description lines are joined with a full stop after each line that has text.
const std::vector<CwlInput> kDemoInputs = {
    {"dataDir", "Directory", "Existing folder", "-d", "Folder holding the subject data."},
    {"runtest", "string?", "none", "-rt", "Runs the tests."},
    {"cwl", "string?", "none", "-cwl", "Generates a .cwl file for the software."},
    {"inputFile", "File?", "NIfTI file", "-f",
     "Image to read.Any format the image reader knows.Fourth line, left out by help after the empty third."},
    {"subject", "string?", "none", "-s", "Subject name."},
    {"number", "int?", "0 to 100", "-n", "How many rounds."},
    {"threshold", "float?", "0.0 to 1.0", "-t", "Probability threshold."},
    {"gpu", "boolean?", "true or false", "-g", "Run on the graphics card."},
    {"extra", "string?", "none", "-ex", "An option of no particular type.Second line.Third line."},
};

// Returns nothing because ASSERT leaves a function with a plain return. A failed ASSERT ends this
// check but not the calling test.
void expectDemoDescription(const std::string& path) {
  const YAML::Node doc = YAML::LoadFile(path);
  EXPECT_EQ(keys(doc), (std::vector<std::string>{"cwlVersion", "class", "baseCommand", "inputs", "outputs", "hints"}));
  EXPECT_EQ(doc["cwlVersion"].as<std::string>(), "v1.0");
  EXPECT_EQ(doc["class"].as<std::string>(), "CommandLineTool");
  EXPECT_EQ(doc["baseCommand"].as<std::string>(), "demo");
  // The demo declares no outputs, and the key still has to be there as an empty list.
  EXPECT_TRUE(doc["outputs"].IsSequence());
  EXPECT_EQ(doc["outputs"].size(), 0u);
  const YAML::Node versions = doc["hints"]["SoftwareRequirement"]["packages"]["demo"]["version"];
  ASSERT_TRUE(versions.IsSequence());
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0].as<std::string>(), "0.0.7");

  const YAML::Node inputs = doc["inputs"];
  std::vector<std::string> expectedKeys;
  for (const auto& in : kDemoInputs)
    expectedKeys.push_back(in.key);
  // Comparing the full list catches an extra, a missing and a moved input in one step.
  EXPECT_EQ(keys(inputs), expectedKeys);  // no usage, help, version or optional LogFile
  for (const auto& in : kDemoInputs) {
    SCOPED_TRACE(in.key);
    const YAML::Node entry = inputs[in.key];
    ASSERT_TRUE(entry.IsMap());
    EXPECT_EQ(keys(entry), (std::vector<std::string>{"type", "label", "inputBinding", "doc"}));
    EXPECT_EQ(entry["type"].as<std::string>(), in.type);
    EXPECT_EQ(entry["label"].as<std::string>(), in.label);
    EXPECT_EQ(keys(entry["inputBinding"]), (std::vector<std::string>{"position", "prefix"}));
    EXPECT_EQ(entry["inputBinding"]["position"].as<int>(), 1);
    EXPECT_EQ(entry["inputBinding"]["prefix"].as<std::string>(), in.prefix);
    EXPECT_EQ(entry["doc"].as<std::string>(), in.doc);
  }
}

// Asks the shell, whose `command -v` ends with 0 when the name can be run. Its output is thrown
// away because only the exit code matters.
bool haveProgram(const std::string& name) {
  return sh("command -v " + name + " >/dev/null 2>&1") == 0;
}

}  // namespace

TEST(ParserCwl, BuiltinWritesTheDescriptionBesideTheProgram) {
  // The description is written beside the program, so the demo runs from a copied tree and the
  // build folder stays unchanged.
  InstallTree tree;
  tree.copyFromBuild("bin/demo");
  const std::string cwl = tree.bin() + "demo.cwl";
  // the required option need not be given
  const auto r = runProgram(tree.bin() + "demo", {"--cwl"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(exists(cwl));
  expectDemoDescription(cwl);

  // a second run replaces the file
  writeFile(cwl, "stale");
  // Here the required option is given and the built-in has no dashes and capital letters; the
  // stale text must be gone all the same.
  EXPECT_EQ(runProgram(tree.bin() + "demo", {"-d", "x", "CWL"}).exitCode, 0);
  expectDemoDescription(cwl);
}

TEST(ParserCwl, CwltoolAcceptsTheDescription) {
  if (!haveProgram("cwltool"))
    GTEST_SKIP() << "cwltool is not installed";
  InstallTree tree;
  tree.copyFromBuild("bin/demo");
  ASSERT_EQ(runProgram(tree.bin() + "demo", {"-cwl"}).exitCode, 0);
  // The file is named relative to the working folder, which is therefore set to the tree's bin
  // folder.
  const auto v = runProgram("/bin/sh", {"-c", "cwltool --validate demo.cwl"}, {}, tree.bin());
  EXPECT_EQ(v.exitCode, 0) << v.out << v.err;
  // Both output texts are searched, so the test does not depend on which stream carries the
  // verdict.
  EXPECT_NE((v.out + v.err).find("is valid CWL"), std::string::npos) << v.out << v.err;
}

TEST(ParserCwl, UnwritableDescriptionEndsWithExitCodeOne) {
  InstallTree tree;
  tree.copyFromBuild("bin/demo");
  makeDirs(tree.bin() + "demo.cwl");  // a folder in the way cannot be opened for writing, not even by root
  const auto r = runProgram(tree.bin() + "demo", {"--cwl"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "File '" + tree.bin() + "demo.cwl' cannot be written.\n");

  // Permission bits do not stop root from writing, so this half is run for other users only.
  if (geteuid() != 0) {
    InstallTree readOnly;
    readOnly.copyFromBuild("bin/demo");
    ASSERT_EQ(chmod(readOnly.bin().c_str(), 0555), 0);
    const auto ro = runProgram(readOnly.bin() + "demo", {"--cwl"});
    // Write permission comes back before the checks, so the copied tree can be removed even if one
    // of them fails.
    chmod(readOnly.bin().c_str(), 0755);
    EXPECT_EQ(ro.exitCode, 1);
    EXPECT_NE(ro.err.find("cannot be written"), std::string::npos);
  }
}

TEST(ParserCwl, WriteOptionsFoldersAndRequiredLogFile) {
  // The demo gets no arguments in this test and still ends with 0. The word count is checked when
  // an option is queried, and these actions query none.
  TempDir dir;
  makeDirs(dir / "sub");
  writeFile(dir / "demo.cwl", "keep me");
  // overwrite false keeps an existing file; a "\" folder is used with "/"; a missing folder falls back
  // to $HOME/tmp; a required LogFile is written
  const auto r = demo({}, "writecwl|" + dir.path() + "|0\nwritecwl|" + replaceAll(dir.path() + "/sub", "/", "\\") +
                              "|1\nrequired|lf|LogFile|0||Where to log\nwritecwl|" + dir.path() + "/none|1");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The first call reports success too, although it kept the existing file.
  EXPECT_EQ(r.out, "written=1\nwritten=1\nwritten=1\n");
  EXPECT_EQ(readFile(dir / "demo.cwl"), "keep me");
  // This file was written before the required LogFile was registered, so it holds the nine usual
  // inputs. The third one, in the fallback folder, is where the new input shows.
  expectDemoDescription(dir / "sub/demo.cwl");
  // HOME has to be set for this test, as a string cannot be built from a null pointer. The path
  // must match the HOME that the demo sees.
  const std::string fallback = std::string(getenv("HOME")) + "/tmp/demo.cwl";
  ASSERT_TRUE(exists(fallback));
  const YAML::Node logFile = YAML::LoadFile(fallback)["inputs"]["LogFile"];
  ASSERT_TRUE(logFile.IsMap());
  EXPECT_EQ(logFile["type"].as<std::string>(), "File");
  EXPECT_EQ(logFile["label"].as<std::string>(), "none");
  EXPECT_EQ(logFile["inputBinding"]["prefix"].as<std::string>(), "-lf");
}

TEST(ParserCwl, ReadingRegistersTheInputs) {
  TempDir dir;
  // The four inputs cover the rules: a "?" makes an option optional, "beta" without it is
  // required, a prefix loses its dashes, an unknown type such as "Any" becomes NONE, and a
  // built-in name is not registered again.
  writeFile(
      dir / "demo.cwl",
      "cwlVersion: v1.0\nclass: CommandLineTool\ninputs:\n"
      "  alpha:\n    type: int?\n    label: 1 to 9\n    inputBinding:\n      position: 1\n      prefix: -al\n"
      "    doc: Alpha count.\n"
      "  beta:\n    type: File\n    label: none\n    inputBinding:\n      prefix: --be\n    doc: Beta file.\n"
      "  odd:\n    type: Any?\n    label: x\n    inputBinding:\n      prefix: -od\n    doc: Odd one.\n"
      "  runtest:\n    type: string?\n    label: none\n    inputBinding:\n      prefix: -rt\n    doc: Ignored.\n");
  const auto r =
      demo({}, "readcwl|" + dir.path() + "\ntype|al\ntype|beta\ntype|odd\ntype|runtest\ndesc|alpha|0\nusage");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The usage text is the last action, so everything before its title belongs to the lookups.
  // "runtest" still answers as NONE because the built-in of that name exists.
  EXPECT_EQ(r.out.substr(0, r.out.find("Executable Name")), "3 INTEGER\n0 FILE\n6 NONE\n6 NONE\n[Alpha count.    ]\n");
  // "beta" is required now, "alpha" and "odd" optional, the run-test input was ignored
  const std::string body = bodyBeforeNotice(r.out.substr(r.out.find("Executable Name")));
  const std::size_t optionalAt = body.find("Optional parameters:");
  // The required heading comes first in the usage text, so a position before the optional heading
  // means that the option was registered as required.
  EXPECT_LT(body.find("-be, --beta]"), optionalAt);
  EXPECT_GT(body.find("-al, --alpha]"), optionalAt);
  EXPECT_GT(body.find("-od, --odd]"), optionalAt);
  // Equal first and last positions mean that the name appears once, so the file added no second
  // run-test option.
  EXPECT_EQ(body.find("runtest]"), body.rfind("runtest]"));
}

TEST(ParserCwl, RoundTripOfTheWrittenDescription) {
  TempDir dir;
  const auto r = demo({}, "writecwl|" + dir.path() + "|1\nreadcwl|" + dir.path() + "\nwriteparams|" + dir.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto written = lines(readFile(dir / "demo.txt"));
  // 1 required + 5 built-ins + 7 optional, then the read copies: dataDir again (required) and the six
  // optional inputs; the run-test and CWL inputs are not registered twice
  ASSERT_EQ(written.size(), 13u + 7u);
  EXPECT_EQ(written[0], ":dataDir: %DIRECTORY% *Existing folder* Folder holding the subject data    ");
  // The copy read from the CWL file has a full stop that the original lacks, because writing the
  // file added it.
  EXPECT_EQ(written[1], ":dataDir: %DIRECTORY% *Existing folder* Folder holding the subject data.    ");
  // Not everything survives the round trip: type NONE was written as "string?" and comes back as
  // STRING, and the empty range comes back as the text "none".
  EXPECT_EQ(written.back(), ":extra: %STRING% *none* An option of no particular type.Second line.Third line.    ");
  EXPECT_EQ(written[written.size() - 2], ":gpu: %BOOL% *true or false* Run on the graphics card.    ");
}

TEST(ParserCwl, UnreadableDescriptionsEndTheRun) {
  struct Case {
    std::string content;  // empty: no file at all
    std::string errPart;
    int exitCode;
  };
  // The layout errors name the input and the field at fault. A prefix of "--" has nothing left
  // once its dashes are dropped, so it ends in the empty-name error. A file without `inputs` and
  // an empty file are accepted and register nothing.
  const std::vector<Case> cases = {
      {"", "not found.\n", 1},
      {"inputs: [unclosed\n", "is not a valid YAML file", 1},
      {"- a\n- b\n", "does not have the expected layout: the document is not a mapping", 1},
      {"inputs:\n  - a\n", "does not have the expected layout: 'inputs' is not a mapping", 1},
      {"inputs:\n  a:\n    type: int\n    label: [1, 2]\n    inputBinding: {prefix: -a}\n    doc: A.\n",
       "input 'a' has no text 'label'", 1},
      {"inputs:\n  a:\n    type: int\n    label: x\n    doc: A.\n", "input 'a' has no mapping 'inputBinding'", 1},
      {"inputs:\n  a: 3\n", "input 'a' is not a mapping", 1},
      {"inputs:\n  a:\n    type: int\n    label: x\n    inputBinding: {prefix: -a}\n    doc: \"\"\n",
       "Failure to initialize an empty string as description_line1", 1},
      {"inputs:\n  a:\n    type: int\n    label: x\n    inputBinding: {prefix: \"--\"}\n    doc: A.\n",
       "Laconic parameter cannot be empty", 1},
      {"cwlVersion: v1.0\n", "", 0},
      {"\n", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    TempDir dir;
    // Two special contents: an empty text writes no file, and a single newline stands for a file
    // that exists but is empty.
    if (!c.content.empty())
      writeFile(dir / "demo.cwl", c.content == "\n" ? "" : c.content);
    const auto r = demo({}, "readcwl|" + dir.path());
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.errPart.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
    }
  }
  // a missing file is named by the folder the caller gave
  const auto missing = demo({}, "readcwl|/no/such/folder");
  EXPECT_EQ(missing.err, "File '/no/such/folder' not found.\n");
}

TEST(ParserCwl, RunnerGetsEachPathAsOneWord) {
  // A stand-in runner that records its arguments, one per line.
  TempDir dir;
  makeDirs(dir / "bin");
  // The script appends, so two runs in one demo process end up in one log. The angle brackets show
  // where each argument begins and ends, even when it contains blanks.
  writeFile(dir / "bin/cwl-runner",
            "#!/bin/sh\nfor a in \"$@\"; do printf '<%s>\\n' \"$a\"; done >> \"$RUNNER_LOG\"\n");
  ASSERT_EQ(chmod((dir / "bin/cwl-runner").c_str(), 0755), 0);
  const std::string log = dir / "args.txt";
  // The blank and the apostrophe would split or unbalance a command line that was put together
  // without quoting.
  const std::string cwl = dir.path() + "/my tool's.cwl";
  // If a shell expanded this name, it would create the file "pwned"; the checks below look for
  // that file in the working folder and in the temporary folder.
  const std::string config = dir.path() + "/$(touch pwned) ; x.yml";
  const auto r = demo({}, "runcwl|" + cwl + "|" + config + "|0\nruncwl|" + cwl + "|" + config + "|1",
                      {{"PATH", dir.path() + "/bin:" + std::string(getenv("PATH"))}, {"RUNNER_LOG", log}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // "--" comes first and ends the runner's options. The second run skips the configuration, so its
  // record stops after the CWL path.
  EXPECT_EQ(readFile(log), "<-->\n<" + cwl + ">\n<" + config + ">\n<-->\n<" + cwl + ">\n");
  EXPECT_FALSE(exists("pwned"));
  EXPECT_FALSE(exists(dir / "pwned"));

  // Relative paths that start with "-" reach the runner as paths, never as options.
  testsupport::removeAll(log);
  const auto dashed = demo({}, "runcwl|-tool.cwl|--help.yml|0",
                           {{"PATH", dir.path() + "/bin:" + std::string(getenv("PATH"))}, {"RUNNER_LOG", log}});
  EXPECT_EQ(dashed.exitCode, 0) << dashed.err;
  // "./" is put in front of a relative path that begins with a dash.
  EXPECT_EQ(readFile(log), "<-->\n<./-tool.cwl>\n<./--help.yml>\n");
}

// The real runner on a description and an inputs file whose names start with "-".
TEST(ParserCwl, CwltoolRunsFilesWhoseNamesStartWithADash) {
  TempDir dir;
  // The tool just touches the file named by its input, so the existence of that file afterwards
  // proves that both documents were read and the tool ran.
  writeFile(dir / "-echo.cwl",
            "cwlVersion: v1.0\nclass: CommandLineTool\nbaseCommand: touch\ninputs:\n  name:\n    type: string\n"
            "    inputBinding: {position: 1}\noutputs: []\n");
  writeFile(dir / "-inputs.yml", "name: " + (dir / "ran") + "\n");
  // Both names are relative, so the demo has to work in the folder that holds them.
  const auto r = demo({}, "runcwl|-echo.cwl|-inputs.yml|0", {}, dir.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(exists(dir / "ran")) << r.err;
}

// ----------------------------------------------------------------------------------------------------
// Parameter file and configuration command line

TEST(ParserParameterFile, WrittenLinesAndReadBack) {
  TempDir dir;
  const auto r = demo({}, "writeparams|" + dir.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string text = readFile(dir / "demo.txt");
  const auto written = lines(text);
  // One required option, five built-ins and seven optional ones give 13 lines, in that order.
  ASSERT_EQ(written.size(), 13u);
  EXPECT_EQ(written[1], ":usage: %NONE% ** Prints basic usage message    ");
  EXPECT_EQ(written[4], ":runtest: %NONE% ** Runs the tests    ");
  // Each of the four description lines is followed by a blank. The empty third line therefore
  // shows as two blanks in a row, and options with a single line end in four.
  EXPECT_EQ(written[6],
            ":inputFile: %FILE% *NIfTI file* Image to read Any format the image reader knows  Fourth line, left out "
            "by help after the empty third ");

  const auto with = demo({}, "readparams|" + (dir / "demo.txt") + "|1");
  const auto without = demo({}, "readparams|" + (dir / "demo.txt") + "|0");
  EXPECT_EQ(with.exitCode, 0) << with.err;
  const auto withLines = lines(with.out);
  const auto withoutLines = lines(without.out);
  ASSERT_EQ(withLines.size(), 13u);
  ASSERT_EQ(withoutLines.size(), 13u);
  // The file does not store short names, so the first field reads back empty. The last field is
  // the length of the long name: 7 for "dataDir" and 3 for "gpu".
  EXPECT_EQ(withLines[0], "[|dataDir|1|DIRECTORY|Existing folder|Folder holding the subject data    |7]");
  // With descriptions switched off just that field is empty; type, range and length are read as
  // before.
  EXPECT_EQ(withoutLines[0], "[|dataDir|1|DIRECTORY|Existing folder||7]");
  EXPECT_EQ(withLines[4], "[|runtest|6|NONE||Runs the tests    |7]");
  EXPECT_EQ(withLines[10], "[|gpu|5|BOOL|true or false|Run on the graphics card    |3]");
}

TEST(ParserParameterFile, ReadingOddLines) {
  TempDir dir;
  // Seven lines give six records, as the empty one is skipped. Dashes vanish from names, so "a-b"
  // becomes "ab" with length 2. An unknown type keeps its text but gets -1. A name without its
  // closing colon runs to the end of the line, here 17 characters. The last line counts although
  // no newline ends it.
  writeFile(dir / "p.txt",
            ":a-b: %BOOLEAN% *r* Desc\n"
            "\n"
            ":c: %WHATEVER% ** \n"
            ":unclosed %STRING%\n"
            "no separators at all\n"
            ":d: %INTEGER% *1 to 3*\n"
            ":e:");
  const auto r = demo({}, "readparams|" + (dir / "p.txt") + "|1");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "[|ab|5|BOOLEAN|r|Desc|2]\n"
            "[|c|-1|WHATEVER|||1]\n"
            "[|unclosed %STRING%|-1||||17]\n"
            "[||-1||||0]\n"
            "[|d|3|INTEGER|1 to 3||1]\n"
            "[|e|-1||||1]\n");

  const auto missing = demo({}, "readparams|" + (dir / "none.txt") + "|1");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "File '" + (dir / "none.txt") + "' not found.\n");
}

TEST(ParserParameterFile, ShortNameLookup) {
  // The argument must be the exact long name. Dashes, a short name or another case give an empty
  // answer, and the run goes on.
  const auto r = demo({}, "laconic|dataDir\nlaconic|--dataDir\nlaconic|d\nlaconic|runtest\nlaconic|Gpu\nlaconic|gpu");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "[d]\n[]\n[]\n[rt]\n[]\n[g]\n");
}

TEST(ParserConfig, CommandLineFromConfiguration) {
  TempDir dir;
  makeDirs(dir / "cfg");
  makeDirs(dir / "cwl");
  // "number" has a key but no value, which makes the parser take the default 5 from the CWL file.
  writeFile(dir / "cfg/demo.yml", "dataDir: /data/my cohort\nsubject: O'Brien \"x\" $HOME\nnumber:\n");
  writeFile(dir / "cwl/demo.cwl", "inputs:\n  number:\n    type: int?\n    default: 5\n");
  const auto r = demo({}, "config|" + (dir / "cfg") + "|" + (dir / "cwl"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Each word stands in single quotes, so the shell leaves "$HOME" and the double quotes alone. An
  // apostrophe closes the quoted part, is written with a backslash, and opens a new part: O'Brien
  // becomes 'O'\''Brien.
  EXPECT_EQ(r.out, "'demo' '-d' '/data/my cohort' '-s' 'O'\\''Brien \"x\" $HOME' '-n' '5'\n");

  // the text runs unchanged through the shell: every value arrives as one word
  std::string commandLine = r.out.substr(0, r.out.size() - 1);
  // The command line calls a bare "demo", so the folder with the built program is put at the front
  // of PATH.
  const auto run = runProgram("/bin/sh", {"-c", commandLine}, {{"PATH", binDir() + ":" + std::string(getenv("PATH"))}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("dataDir=/data/my cohort\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("subject=O'Brien \"x\" $HOME\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("number=5\n"), std::string::npos) << run.out;
}

// An option whose name came from a CWL description reaches the shell as one word, like every other.
TEST(ParserConfig, OptionNamesFromADescriptionAreQuoted) {
  TempDir dir;
  makeDirs(dir / "cfg");
  // The option name itself holds a semicolon and a blank, which a shell would take as the end of
  // one command and the start of another.
  writeFile(dir / "demo.cwl",
            "cwlVersion: v1.0\nclass: CommandLineTool\ninputs:\n  odd:\n    type: string?\n    label: x\n"
            "    inputBinding:\n      prefix: -o;touch pwned\n    doc: Odd name.\n");
  writeFile(dir / "cfg/demo.yml", "odd: v\n");
  // The description has to be read first; it registers "odd", and without that the configuration
  // key would match no parameter. The working folder is the temporary one, so a stray file would
  // appear there.
  const auto r = demo({}, "readcwl|" + dir.path() + "\nconfig|" + (dir / "cfg") + "|" + dir.path(), {}, dir.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "'demo' '-o;touch pwned' 'v'\n");
  const auto run = runProgram("/bin/sh", {"-c", r.out.substr(0, r.out.size() - 1)},
                              {{"PATH", binDir() + ":" + std::string(getenv("PATH"))}}, dir.path());
  EXPECT_FALSE(exists(dir / "pwned"));
}

TEST(ParserConfig, BadConfigurationsEndTheRun) {
  struct Case {
    std::string config;  // empty: no configuration file
    std::string cwl;     // empty: no CWL file
    std::string err;     // expected standard error, or a part of it when it begins with "~"
  };
  const std::string cwl = "inputs:\n  number:\n    default: 5\n";
  // Configuration keys are long names, so the short "s" is refused like an unknown one. An empty
  // value needs a default, and a CWL file whose `inputs` is a list counts as having none. A list
  // as a value or a mapping as a default is a layout error.
  const std::vector<Case> cases = {
      {"bogus: 1\n", cwl, "No matching parameter found for 'bogus'.\n"},
      {"s: 1\n", cwl, "No matching parameter found for 's'.\n"},
      {"subject:\n", cwl, "There is no value specified for parameter'subject'Default is also not specified.\n"},
      {"subject:\n", "inputs: [a]\n",
       "There is no value specified for parameter'subject'Default is also not specified.\n"},
      {"", cwl, "~demo.yml' not found.\n"},
      {"subject: x\n", "", "~demo.cwl' not found.\n"},
      {"subject: [x\n", cwl, "~is not a valid YAML file"},
      {"- subject\n", cwl, "~does not have the expected layout: the document is not a mapping"},
      {"subject: [a, b]\n", cwl, "~does not have the expected layout: the value of 'subject' is not a text"},
      {"number:\n", "inputs:\n  number:\n    default: {a: 1}\n", "~the default of 'number' is not a text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config + " / " + c.cwl);
    TempDir dir;
    if (!c.config.empty())
      writeFile(dir / "demo.yml", c.config);
    if (!c.cwl.empty())
      writeFile(dir / "demo.cwl", c.cwl);
    const auto r = demo({}, "config|" + dir.path() + "|" + dir.path());
    EXPECT_EQ(r.exitCode, 1);
    // No part of a command line is printed when the configuration cannot be used, not even for the
    // keys read before the error.
    EXPECT_EQ(r.out, "");
    // The mark selects a search for part of the text, for messages that contain the temporary path
    // or further detail. It is cut off before the search.
    if (c.err[0] == '~') {
      EXPECT_NE(r.err.find(c.err.substr(1)), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, c.err);
    }
  }
}
