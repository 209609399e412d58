// Halvo_CLI start-up as a real process: the architecture range text, the models folder, training's -c.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

using testsupport::contains;
using testsupport::InstallTree;
using testsupport::runProgram;
using testsupport::TempDir;

// The -h text gets its architecture range from the directory names under data/halvo. The plain
// file notes.txt sits beside the two folders to show that files are left out of that range.
TEST(HalvoStartup, ArchitectureRangeTextNamesTheArchitectureFolders) {
  InstallTree tree;
  tree.copyFromBuild("bin/Halvo_CLI");
  tree.mkdir("data/halvo/alpha");
  tree.mkdir("data/halvo/beta");
  testsupport::writeFile(tree.root() + "/data/halvo/notes.txt", "not an architecture\n");
  const auto result = runProgram(tree.bin() + "Halvo_CLI", {"-h"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Either order passes, so the test does not depend on the order in which the file system lists
  // the folders.
  EXPECT_TRUE(contains(result.out, "alpha,beta") || contains(result.out, "beta,alpha")) << result.out;
  EXPECT_FALSE(contains(result.out, "notes"));
}

TEST(HalvoStartup, AMissingArchitectureModelsFolderEndsEveryRun) {
  InstallTree tree;
  tree.copyFromBuild("bin/Halvo_CLI");
  // Only the parent folder is made, so the lookup of data/halvo itself has to fail, for the help
  // text as much as for an inference run.
  tree.mkdir("data");
  TempDir data("data");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-h"}, std::vector<std::string>{"-d", data.path(), "-t", "0", "-a", "deepmedic"}}) {
    const auto result = runProgram(tree.bin() + "Halvo_CLI", args);
    EXPECT_EQ(result.exitCode, 1);
    // The path is compared as the program spells it, with "../" and the double slash, so tidying
    // how it is joined breaks this check.
    EXPECT_TRUE(contains(result.err, "Supplied directory name wasn't found: " + tree.bin() + "../data//halvo\n"))
        << result.err;
  }
}

TEST(HalvoStartup, TrainingWithoutCollaboratorStopsAfterTheLoggingFolder) {
  TempDir data("data");
  const auto result = runProgram("Halvo_CLI", {"-d", data.path(), "-t", "1"});
  EXPECT_EQ(result.exitCode, 1);
  // Both streams are compared whole. The logging line is already on stdout when the missing -c
  // ends the run, which fixes the order of the two steps.
  EXPECT_EQ(result.out, "Using the following directory as logging directory: " + data.path() + "/logs\n");
  EXPECT_EQ(result.err, "Collaborator name is required to beging training; please specify this using '-c'.\n");
}

// A data folder that is missing, empty or spelled like a built-in: the run ends before anything is
// created or written (no "/logs" at the root, no "logs" under the working folder, no description file).
TEST(HalvoStartup, AnUnusableDataFolderEndsTheRunBeforeAnythingIsWritten) {
  InstallTree tree;
  tree.copyFromBuild("bin/Halvo_CLI");
  tree.copyFromBuild("data/halvo");
  TempDir work("work");
  // An empty folder name plus "/logs" gives "/logs" at the root. The machine may already have that
  // folder, so its absence is only checked if it was absent before.
  const bool rootLogsBefore = testsupport::exists("/logs");
  for (const std::string& folder :
       {std::string(), std::string("rt"), std::string("cwl"), std::string("h"), work / "missing"}) {
    SCOPED_TRACE("'" + folder + "'");
    const auto result = runProgram(tree.bin() + "Halvo_CLI", {"-d", folder, "-t", "0"}, {}, work.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Supplied directory name wasn't found: " + folder + "\n");
    EXPECT_FALSE(testsupport::exists(work / "logs"));
    // An empty name joined to the working folder would give that folder itself, which exists, and
    // a name starting with '/' does not lie under it. Only the relative names can be checked this
    // way.
    if (!folder.empty() && folder[0] != '/') {
      EXPECT_FALSE(testsupport::exists(work / folder));
    }
    EXPECT_FALSE(testsupport::exists(tree.bin() + "Halvo_CLI.cwl"));
    if (!rootLogsBefore) {
      EXPECT_FALSE(testsupport::exists("/logs"));
    }
  }
}

// Architecture and fusion names become parts of file names: one that is not a plain word is refused before
// anything is created, in inference mode; blanks around the names of a list are no part of them.
TEST(HalvoStartup, NamesThatAreNotPlainWordsAreRefusedBeforeAnyWork) {
  const struct {
    const char* option;
    const char* names;
    const char* refusal;  // "" when the run is accepted
  } cases[] = {
      {"-lF", "x/../../EVIL", "The fusion method 'x/../../EVIL' is not a plain word"},
      {"-lF", "staple,../EVIL", "The fusion method '../EVIL' is not a plain word"},
      {"-lF", "staple,,simple", "The fusion method '' is not a plain word"},
      {"-a", "deepmedic,x/../../EVIL", "The architecture 'x/../../EVIL' is not a plain word"},
      {"-a", "nn unet", "The architecture 'nn unet' is not a plain word"},
      {"-a", "deepmedic;touch EVIL", "The architecture 'deepmedic;touch EVIL' is not a plain word"},
      {"-lF", "STAPLE, Majority_Voting-2", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.names);
    TempDir data("data");
    testsupport::makeDirs(data / "s/SegmentationsForQC/s_fused_x");
    const auto result = runProgram("Halvo_CLI", {"-d", data.path(), "-t", "0", c.option, c.names}, {}, data.path());
    if (*c.refusal) {
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, std::string(c.refusal) + ": only letters, digits, '_' and '-' may name it.\n");
      EXPECT_FALSE(testsupport::exists(data / "logs"));
    } else {
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_TRUE(testsupport::exists(data / "logs"));
    }
    EXPECT_FALSE(testsupport::exists(data / "EVIL"));
    EXPECT_FALSE(testsupport::exists(data / "s/EVIL_seg.nii.gz"));
  }
}
