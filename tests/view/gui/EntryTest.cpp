// The real Quillon program as a process: launcher mode, usage, start-up checks and folders, and
// end-to-end screenshots of the main window, without and with images.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <QProcess>
#include <filesystem>
#include <map>
#include <set>

#include "FloatVolume.h"
#include "ImageWriting.h"
#include "QuillonSession.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using testsupport::exists;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::writeFile;

namespace {

// The description declares no inputs, so the arguments that the tests pass are not announced
// anywhere in it. The usage test also writes this text unchanged as Another.cwl and expects the
// name "Another" in the list, so the listed name comes from the file and not from baseCommand.
const char* const kCwlDescription =
    "cwlVersion: v1.0\nclass: CommandLineTool\nbaseCommand: EchoArgs\ninputs: {}\noutputs: {}\n";

// An installation with Quillon, the stand-in application installed as "EchoArgs" and its CWL file.
struct LauncherInstall {
  testsupport::InstallTree tree;
  // The program in bin/ and its description in etc/cwlDefinitions have to carry the same base
  // name, here EchoArgs. A test that adds another .cwl file to the tree also changes the list that
  // "-u" prints.
  LauncherInstall() {
    tree.copyFromBuild("bin/Quillon");
    // The copy still announces itself as "cwlapp started", whatever name it is installed under.
    // The tests look for that text to tell a launch from Quillon's own output.
    fs::copy_file(testsupport::binPath("cwlapp"), tree.bin() + "EchoArgs");
    writeFile(tree.root() + "/etc/cwlDefinitions/EchoArgs.cwl", kCwlDescription);
  }
  std::string quillon() const { return tree.bin() + "Quillon"; }
};

// HOME must be set, because a std::string cannot be made from a null pointer. The started programs
// are expected to use the same HOME: the start-up tests look for their folders and flag file here.
std::string home() {
  return std::getenv("HOME");
}

}  // namespace

TEST(Launcher, StartsTheNamedApplicationWithItsArgumentsVerbatim) {
  LauncherInstall install;
  // A shell that expanded the third argument would create this file. Its absence at the end shows
  // that the command substitution reached the application as plain text.
  const std::string marker = home() + "/injected";
  const std::vector<std::string> arguments = {"two words", "it's", "$(touch " + marker + ")", "a;b|c"};
  std::vector<std::string> command = {"echoargs"};
  command.insert(command.end(), arguments.begin(), arguments.end());

  const auto result = runProgram(install.quillon(), command);

  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::string expected = "cwlapp started with 4 argument(s)\n";
  // Numbering starts at 1 and leaves out the application's name, so the first line is "arg[1]=<two
  // words>". The angle brackets make a split at the space visible. Because the whole output is
  // compared, a line that Quillon itself added to standard output would fail the test too.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    expected += "arg[" + std::to_string(i + 1) + "]=<" + arguments[i] + ">\n";
  }
  EXPECT_EQ(result.out, expected);
  EXPECT_FALSE(exists(marker));
}

TEST(Launcher, ReturnsTheApplicationsExitCode) {
  LauncherInstall install;
  // Quillon uses 1 for its own failures, so 3 is the case that shows the application's code being
  // handed on and not reduced to success or failure. For code 1 the output check below shows that
  // the application did run.
  for (int code : {0, 1, 3}) {
    const auto result = runProgram(install.quillon(), {"EchoArgs"}, {{"CWLAPP_EXIT_CODE", std::to_string(code)}});
    EXPECT_EQ(result.exitCode, code) << result.err;
    EXPECT_EQ(result.out, "cwlapp started with 0 argument(s)\n");
  }
}

TEST(Launcher, MatchesByTheLowerCasedBaseNameOfTheFirstArgument) {
  LauncherInstall install;
  struct Case {
    std::string firstArgument;
    bool launches;
  };
  // "Echo.cwl" is reduced to "echo", which is contained in "echoargs", and so is "args". An empty
  // name is contained in every string, so a bare substring test would launch EchoArgs for the two
  // cases without a base name.
  const std::vector<Case> cases = {
      {"ECHOARGS", true},              // any case
      {"/some/where/Echo.cwl", true},  // folder and extension dropped, substring of the entry's name
      {"args", true},
      {"", false},               // no base name: matches nothing
      {"/some/folder/", false},  // no base name either
      {"unrelated", false},
  };
  for (const auto& c : cases) {
    // "-u" keeps a run that launches nothing from opening the window.
    const auto result = runProgram(install.quillon(), {c.firstArgument, "-u"});
    // A result of 0 means that the output starts with the text, so one comparison covers both
    // directions. When the application is launched, "-u" is just its one argument; otherwise
    // Quillon takes it and prints the usage.
    EXPECT_EQ(result.out.rfind("cwlapp started", 0) == 0, c.launches) << "'" << c.firstArgument << "': " << result.out;
    if (c.launches) {
      EXPECT_EQ(result.exitCode, 0);
    }
  }
}

TEST(Launcher, AnInvalidDescriptionGivesAMessageAndExitCode1) {
  LauncherInstall install;
  // The bracket is never closed, so this is not valid YAML. The matching program is installed
  // next, which leaves the description as the only reason for the launch to fail.
  writeFile(install.tree.root() + "/etc/cwlDefinitions/Broken.cwl", "inputs: [unclosed\n  : :\n");
  fs::copy_file(testsupport::binPath("cwlapp"), install.tree.bin() + "Broken");

  const auto result = runProgram(install.quillon(), {"broken"});

  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("Broken.cwl"), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("cwlapp started"), std::string::npos);
}

// Entries that cannot be read are skipped with a line each; launching, usage and the GUI still work.
TEST(Launcher, UnreadableEntriesOfTheCwlFolderAreSkipped) {
  LauncherInstall install;
  const std::string folder = install.tree.root() + "/etc/cwlDefinitions/";
  // The target does not exist, so the entry appears when the folder is listed but cannot be
  // opened. The folder created next has the right extension but is no file to read.
  fs::create_symlink(folder + "gone.cwl", folder + "Dangling.cwl");
  fs::create_directory(folder + "AFolder.cwl");
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"echoargs", "x"}, "cwlapp started with 1 argument(s)\narg[1]=<x>\n"},
      {{"dangling"}, ""},  // matches nothing now: the usage below
      {{"-u"}, "Availble CWL applications (refer to individual CLI usage): \n\n\tEchoArgs\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    // An empty expected output marks the run that matches nothing. Its usage text is not compared;
    // only the exit code and the two skip lines are checked.
    if (c.out.empty())
      args.push_back("-u");
    const auto result = runProgram(install.quillon(), args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    if (!c.out.empty()) {
      // The size comes first because the subtraction below is unsigned and would wrap around for a
      // shorter output. Only the end is compared, since the usage text stands before the list.
      ASSERT_GE(result.out.size(), c.out.size()) << result.out;
      EXPECT_EQ(result.out.substr(result.out.size() - c.out.size()), c.out);
    }
    // Both skip lines are expected in all three runs, including the one that launches EchoArgs, so
    // finding a match does not silence them.
    EXPECT_NE(result.err.find("Skipping the CWL folder entry '" + folder + "Dangling.cwl'"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("Skipping the CWL folder entry '" + folder + "AFolder.cwl'"), std::string::npos)
        << result.err;
  }
}

TEST(Launcher, StartsTheSystemsOwnProgramsFromTheBuildTree) {
  for (const std::string program : {"cohortprep", "Halvo_CLI", "fullrun"}) {
    // A program whose description is absent from this build is passed over, so the test checks
    // only those that were built in.
    if (!exists(testsupport::buildDir() + "etc/cwlDefinitions/" + program + ".cwl"))
      continue;
    const auto result = runProgram("Quillon", {program, "-u"});
    EXPECT_EQ(result.exitCode, 0) << program << ": " << result.err;
    // The program's own usage names its executable. Together with the missing CWL list below, this
    // shows that "-u" went to the started program and was not answered by Quillon.
    EXPECT_NE(result.out.find("Executable Name: " + program), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Availble CWL applications"), std::string::npos) << program;
  }
}

TEST(Usage, UsageAndHelpEndWithTheCwlApplicationList) {
  LauncherInstall install;
  // Added after EchoArgs but expected before it, which fixes the alphabetical order of the list.
  // No program called Another is installed: the description alone is enough to be listed.
  writeFile(install.tree.root() + "/etc/cwlDefinitions/Another.cwl", kCwlDescription);
  for (const std::string option : {"-u", "-h"}) {
    const auto result = runProgram(install.quillon(), {option});
    EXPECT_EQ(result.exitCode, 0) << option;
    const std::string list = "Availble CWL applications (refer to individual CLI usage): \n\n\tAnother\n\tEchoArgs\n";
    ASSERT_GE(result.out.size(), list.size()) << option;
    EXPECT_EQ(result.out.substr(result.out.size() - list.size()), list) << option;
    EXPECT_NE(result.out.find("--images"), std::string::npos) << option;
  }
}

TEST(Usage, MissingCwlFolderEndsWithExitCode1) {
  // Only the program is copied, without any description folder, so even a plain request for usage
  // has to fail.
  testsupport::InstallTree tree;
  tree.copyFromBuild("bin/Quillon");
  const auto result = runProgram(tree.bin() + "Quillon", {"-u"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("Supplied directory name wasn't found: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("etc/cwlDefinitions"), std::string::npos) << result.err;
}

TEST(Startup, NoExistingImageEndsWithExitCode1AfterCreatingTheUserFolders) {
  const auto result = runProgram("Quillon", {"-i", "/missing.nii.gz,/also/missing.nii"});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("No valid images were provided.\n"), std::string::npos) << result.err;
  // The folders are expected although the run ended with an error, so they have to be created
  // before the images are checked.
  for (const std::string folder :
       {"/.Halvo/", "/.Halvo/0.0.7/", "/Halvo/", "/Halvo/SampleData", "/Halvo/PretrainedModels"}) {
    EXPECT_TRUE(fs::is_directory(home() + folder)) << folder;
  }
}

TEST(Startup, OpenGLCheckWritesItsFlagOnceOnSuccess) {
  const std::string flag = home() + "/.Halvo/openglVersionCheck.txt";
  testsupport::removeAll(flag);  // left by an earlier test of this program in the same HOME
  // The missing image makes the program end by itself once the OpenGL check is done, so no window
  // has to be closed.
  const auto first = runProgram("Quillon", {"-i", "/missing.nii.gz"});
  EXPECT_NE(first.out.find("Checking for compatible OpenGL - this will happen only once.\n"), std::string::npos);
  EXPECT_NE(first.out.find("Compatible OpenGL was found."), std::string::npos) << first.out << first.err;
  ASSERT_TRUE(exists(flag));
  EXPECT_EQ(readFile(flag), "Compatible OpenGL version present.\n");

  // The flag file now exists, so this run must skip the check and print nothing about OpenGL.
  const auto second = runProgram("Quillon", {"-i", "/missing.nii.gz"});
  EXPECT_EQ(second.out.find("OpenGL"), std::string::npos) << second.out;
}

TEST(Startup, AnOldOpenGLWarnsAndWritesNoFlag) {
  // With the flag present the check would be skipped, and the lowered version below would go
  // unnoticed. The variable makes Mesa report OpenGL 3.1.
  testsupport::removeAll(home() + "/.Halvo/openglVersionCheck.txt");
  const auto result = runProgram("Quillon", {"-i", "/missing.nii.gz"}, {{"MESA_GL_VERSION_OVERRIDE", "3.1"}});
  EXPECT_NE(result.err.find("WARNING: Trying to run Quillon GUI using software rendering"), std::string::npos)
      << result.err;
  EXPECT_FALSE(exists(home() + "/.Halvo/openglVersionCheck.txt"));
  EXPECT_EQ(result.exitCode, 1);  // start-up went on to the image check
}

TEST(Startup, MissingArchitectureFolderEndsTheProgramWithExitCode1) {
  testsupport::InstallTree tree;
  tree.copyFromBuild("bin/Quillon");
  // A missing description folder gives the same message and the same exit code, so it is created
  // here. The last check, for "halvo", tells which folder was missed.
  tree.mkdir("etc/cwlDefinitions");
  tree.mkdir("data/icons");  // a data folder without "halvo"
  const auto result = runProgram(tree.bin() + "Quillon", {});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("Supplied directory name wasn't found: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("halvo"), std::string::npos) << result.err;
}

TEST(EndToEnd, MainWindowOpensAndCanBePhotographed) {
  guitest::QuillonSession session("Quillon", {});
  ASSERT_TRUE(session.waitForWindow()) << session.standardError();
  const QImage shot = session.screenshot();
  ASSERT_FALSE(shot.isNull());
  EXPECT_GE(shot.width(), 256);
  EXPECT_GE(shot.height(), 256);
  std::set<QRgb> colours;
  // Every seventh pixel in both directions is enough to tell a drawn window from a blank one: at
  // 256 by 256 that is 37 by 37, or 1369 samples.
  for (int y = 0; y < shot.height(); y += 7) {
    for (int x = 0; x < shot.width(); x += 7)
      colours.insert(shot.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 3u) << "a blank window";
  EXPECT_TRUE(session.saveScreenshot(home() + "/quillon.png"));
  EXPECT_TRUE(session.isRunning());
}

TEST(EndToEnd, AnImageAndItsMaskFromTheCommandLineShowWithTheLabelsLaidOverTheImage) {
  // An image that changes along y and z only, and a mask with label 1 (red) on the left half of every slice.
  const std::string image = home() + "/ramp.nii.gz", mask = home() + "/labels.nii.gz";
  constexpr unsigned kSize = 40;
  // Values run from 100 to 197 (100 + 2 * 39 + 19) and do not depend on x, so a difference between
  // the left and right halves can only come from the mask.
  ASSERT_TRUE(WriteImage<ImageTypeFloat3D>(
      guitest::makeFloatVolume({kSize, kSize, 20}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1},
                               [](long, long y, long z) { return static_cast<float>(100 + 2 * y + z); }),
      image));
  ASSERT_TRUE(WriteImage<ImageTypeFloat3D>(
      guitest::makeFloatVolume({kSize, kSize, 20}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1},
                               [](long x, long, long) { return x < kSize / 2 ? 1.0f : 0.0f; }),
      mask));
  guitest::QuillonSession session("Quillon", {"-i", image, "-m", mask});
  ASSERT_TRUE(session.waitForWindow()) << session.standardError();
  const QImage shot = session.screenshot();
  ASSERT_FALSE(shot.isNull());
  // Red at alpha a laid over the image's grey g gives (a 255 + (1 - a) g, (1 - a) g, (1 - a) g): red exceeds
  // green by a 255 whatever the grey under it. Blending the two by weight instead would give less.
  std::map<int, int> excess;
  // Counts the pixels for each difference between red and green. Equal green and blue keep only
  // red laid over grey, and the limit of 30 drops faint tints. A grey of 150 under red at alpha
  // 0.5 gives about (202, 75, 75), a difference of 127.
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb pixel = shot.pixel(x, y);
      if (qRed(pixel) - qGreen(pixel) > 30 && qGreen(pixel) == qBlue(pixel))
        ++excess[qRed(pixel) - qGreen(pixel)];
    }
  }
  ASSERT_FALSE(excess.empty()) << "no labels in the views";
  // The most frequent difference stands for the label area, so smoothed edges and other reddish
  // parts of the window do not decide the result.
  const auto most =
      std::max_element(excess.begin(), excess.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_GT(most->second, 3000) << "too few labelled pixels";
  EXPECT_NEAR(most->first, 0.5 * 255, 2) << "labels at alpha 0.5 are not laid over the image";
}

// A start with several images, one of them cut short: the box that names it comes before the window, which
// then opens with the others loaded.
TEST(EndToEnd, AStartWithABrokenImageAmongGoodOnesShowsItsBoxAndThenTheWindow) {
  testsupport::TempDir dir("images");
  const std::string t1 = dir / "t1.nii.gz", t2 = dir / "t2.nii.gz", cut = dir / "cut.nii.gz";
  ASSERT_TRUE(WriteImage<ImageTypeFloat3D>(
      guitest::makeFloatVolume({24, 20, 10}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1},
                               [](long x, long y, long z) { return static_cast<float>(x + y + z); }),
      t1));
  fs::copy_file(t1, t2);
  fs::copy_file(t1, cut);
  // The copy keeps the start of a good file and loses the second half of its compressed data, so
  // its name and first bytes give no hint of the damage.
  fs::resize_file(cut, fs::file_size(cut) / 2);
  guitest::QuillonSession session("Quillon", {"-i", t1 + "," + cut + "," + t2});
  // The anchors accept only a window titled exactly "Error", so the main window cannot be taken
  // for the box.
  ASSERT_TRUE(session.waitForWindow("^Error$")) << session.standardError();
  EXPECT_NE(session.standardError().find("'" + cut + "'"), std::string::npos) << session.standardError();
  // Answered as a user does, with the key its default button takes.
  QProcess::execute("xdotool", {"windowfocus", "--sync", QString::number(session.windowId()), "key", "Return"});
  ASSERT_TRUE(session.waitForWindow()) << session.standardError();
  EXPECT_TRUE(session.isRunning());
}
