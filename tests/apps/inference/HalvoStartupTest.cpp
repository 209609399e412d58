// Halvo_CLI start-up as a real process: the architecture range text, the models folder, training's -c.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

using testsupport::InstallTree;
using testsupport::runProgram;
using testsupport::TempDir;

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

TEST(HalvoStartup, ArchitectureRangeTextNamesTheArchitectureFolders) {
  InstallTree tree;
  tree.copyFromBuild("bin/Halvo_CLI");
  tree.mkdir("data/halvo/alpha");
  tree.mkdir("data/halvo/beta");
  testsupport::writeFile(tree.root() + "/data/halvo/notes.txt", "not an architecture\n");
  const auto result = runProgram(tree.bin() + "Halvo_CLI", {"-h"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(contains(result.out, "alpha,beta") || contains(result.out, "beta,alpha")) << result.out;
  EXPECT_FALSE(contains(result.out, "notes"));
}

TEST(HalvoStartup, AMissingArchitectureModelsFolderEndsEveryRun) {
  InstallTree tree;
  tree.copyFromBuild("bin/Halvo_CLI");
  tree.mkdir("data");
  TempDir data("data");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-h"}, std::vector<std::string>{"-d", data.path(), "-t", "0", "-a", "deepmedic"}}) {
    const auto result = runProgram(tree.bin() + "Halvo_CLI", args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(contains(result.err, "Supplied directory name wasn't found: " + tree.bin() + "../data//halvo\n"))
        << result.err;
  }
}

TEST(HalvoStartup, TrainingWithoutCollaboratorStopsAfterTheLoggingFolder) {
  TempDir data("data");
  const auto result = runProgram("Halvo_CLI", {"-d", data.path(), "-t", "1"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "Using the following directory as logging directory: " + data.path() + "/logs\n");
  EXPECT_EQ(result.err, "Collaborator name is required to beging training; please specify this using '-c'.\n");
}
