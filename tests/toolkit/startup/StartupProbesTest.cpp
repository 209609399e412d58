// The start-up globals and the data-folder lookup as real programs see them: probe programs run
// with their own HOME, and copies of them in throw-away installation trees.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "TestSupport.h"

namespace fs = std::filesystem;
using testsupport::runProgram;

namespace {

// Splits each line at its first '=', so "a=b=c" stores "b=c" under "a" and "data=" stores an empty
// value. Lines without '=' are dropped, and a repeated name keeps its last value.
std::map<std::string, std::string> parseLines(const std::string& out) {
  std::map<std::string, std::string> values;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos)
      values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

// The date is taken in local time, like the log name it is compared with. Ten characters and the
// terminator fit the 16-byte buffer for a four-digit year.
std::string todayLocal() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// HOME is fixed for the probe, so each path can be compared as plain text. The map is not const
// because operator[] is used: a name the probe did not print reads as "" and fails its comparison
// instead of throwing.
TEST(StartupGlobals, FollowHomeAndVersion) {
  const auto result = runProgram("startup_globals_probe", {}, {{"HOME", "/home/ana"}});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  auto v = parseLines(result.out);
  EXPECT_EQ(v["executableDirectory"], testsupport::binDir());
  EXPECT_EQ(v["userSettingsFolder"], "/home/ana/.Halvo/");
  EXPECT_EQ(v["userDataFolder"], "/home/ana/Halvo/");
  EXPECT_EQ(v["sampleDataFolder"], "/home/ana/Halvo/SampleData");
  EXPECT_EQ(v["pretrainedModelsFolder"], "/home/ana/Halvo/PretrainedModels");
  EXPECT_EQ(v["userVersionFolder"], "/home/ana/.Halvo/0.0.7/");
  EXPECT_EQ(v["aboutSeenFile"], "/home/ana/.Halvo/0.0.7/aboutSeen.txt");
  EXPECT_EQ(v["tutorialFile"], "/home/ana/.Halvo/0.0.7/tutorial.txt");
  EXPECT_EQ(v["closeFile"], "/home/ana/.Halvo/0.0.7/close.txt");
  EXPECT_EQ(v["imageFileFilter"], "Images (*.nii.gz *.nii *.dcm)");
  // Two-digit month and day, the day the probe started.
  EXPECT_TRUE(std::regex_match(v["userLogFile"], std::regex(R"(/home/ana/\.Halvo/0\.0\.7/\d{4}-\d{2}-\d{2}\.log)")))
      << v["userLogFile"];
  EXPECT_EQ(v["userLogFile"], "/home/ana/.Halvo/0.0.7/" + todayLocal() + ".log");
  EXPECT_TRUE(result.err.empty()) << result.err;
}

// The globals join HOME and their suffix without tidying: "/home/ana/" followed by "/.Halvo/"
// keeps the double slash.
TEST(StartupGlobals, HomeIsUsedAsItComes) {
  const auto result = runProgram("startup_globals_probe", {}, {{"HOME", "/home/ana/"}});
  ASSERT_EQ(result.exitCode, 0);
  auto v = parseLines(result.out);
  EXPECT_EQ(v["userSettingsFolder"], "/home/ana//.Halvo/");
  EXPECT_EQ(v["sampleDataFolder"], "/home/ana//Halvo/SampleData");
}

// The probe gets a fresh, empty HOME. If working out the paths also created one of the folders or
// files, the folder would no longer be empty afterwards.
TEST(StartupGlobals, DoNotTouchTheDisk) {
  testsupport::TempDir home("home");
  const auto result = runProgram("startup_globals_probe", {}, {{"HOME", home.path()}});
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_TRUE(fs::is_empty(home.path()));
}

// A layout under a fresh root: folders (or plain files, marked with a trailing "!") to create, the
// probe to copy into <root>/inst/bin/, and the data folder expected, relative to <root>/ ("" = none).
struct DataLayoutCase {
  const char* name;
  std::vector<std::string> entries;
  const char* probe;
  std::string expected;
};

void PrintTo(const DataLayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class DataDirectoryLayout : public ::testing::TestWithParam<DataLayoutCase> {};

TEST_P(DataDirectoryLayout, FindsTheFirstExistingCandidate) {
  const DataLayoutCase& c = GetParam();
  testsupport::TempDir dir("layout");
  // Results are compared as text, so the root is made canonical first. A symbolic link in the
  // temporary path could otherwise make the expected text differ from a resolved path printed by
  // the probe.
  const std::string root = fs::canonical(dir.path()).string() + "/";
  for (const std::string& entry : c.entries) {
    // Entries must not be empty, since back() needs a last character. "inst/data!" drops the mark
    // and writes a plain file named inst/data.
    if (entry.back() == '!') {
      testsupport::writeFile(root + entry.substr(0, entry.size() - 1), "not a folder\n");
    } else {
      fs::create_directories(root + entry);
    }
  }
  // The entries may have created inst already, which create_directories accepts. For NoneFound
  // this is the only step that makes it, and copy_file needs the folder to exist.
  fs::create_directories(root + "inst/bin");
  const std::string probe = root + "inst/bin/" + c.probe;
  fs::copy_file(testsupport::binPath(c.probe), probe);

  const auto result = runProgram(probe, {});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // at() throws when the "data" line is missing altogether, which keeps that case apart from a
  // line with an empty value.
  const auto v = parseLines(result.out);
  // The empty case needs its own branch, because root + "" would expect the root itself rather
  // than no result.
  if (c.expected.empty()) {
    EXPECT_EQ(v.at("data"), "");
    EXPECT_EQ(result.err, "Data Directory not found. Please re-install\n");
  } else {
    EXPECT_EQ(v.at("data"), root + c.expected);
    EXPECT_EQ(result.err, "");
  }
}

// The expected paths keep their "..", as the lookup does not normalise them: inst/bin/../data/ is
// inst/data/. BothFirstWins creates two candidates to pin their order, and PlainFileIsNoFolder
// puts files at both of those names to show that existence alone is not enough.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DataDirectoryLayout,
    ::testing::Values(
        DataLayoutCase{"BesideBin", {"inst/data"}, "startup_lookup_probe_nodata", "inst/bin/../data/"},
        DataLayoutCase{"BothFirstWins", {"inst/data", "data"}, "startup_lookup_probe_nodata", "inst/bin/../data/"},
        DataLayoutCase{"TwoUp", {"data"}, "startup_lookup_probe_nodata", "inst/bin/../../data/"},
        DataLayoutCase{
            "Resources", {"inst/Resources/data"}, "startup_lookup_probe_nodata", "inst/bin/../Resources/data/"},
        DataLayoutCase{"NoneFound", {}, "startup_lookup_probe_nodata", ""},
        DataLayoutCase{"PlainFileIsNoFolder", {"inst/data!", "data!"}, "startup_lookup_probe_nodata", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// No data folder is created around the copy, so the lookup has nothing to find beside it or above
// it.
TEST(DataDirectory, FallsBackToTheBuildTree) {
  testsupport::TempDir dir("layout");
  const std::string bin = dir.path() + "/inst/bin/";
  fs::create_directories(bin);
  fs::copy_file(testsupport::binPath("startup_lookup_probe"), bin + "startup_lookup_probe");
  const auto result = runProgram(bin + "startup_lookup_probe", {});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The fallback is the tree the probe was built in, wherever its copies now run.
  EXPECT_EQ(parseLines(result.out).at("data"), std::string(QUILLON_BUILD_TREE_DIR) + "data/");
}

// With the hook installed the message must move to standard output and leave standard error empty.
// The "data=" line shows that the lookup returned an empty string after reporting, instead of
// ending the program.
TEST(DataDirectory, FailureGoesThroughTheInstalledReporter) {
  testsupport::TempDir dir("layout");
  const std::string bin = dir.path() + "/inst/bin/";
  fs::create_directories(bin);
  fs::copy_file(testsupport::binPath("startup_lookup_probe_nodata"), bin + "probe");
  const auto result = runProgram(bin + "probe", {"--hook"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("reported=Data Directory not found. Please re-install\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("data=\n"), std::string::npos) << result.out;
}

}  // namespace
