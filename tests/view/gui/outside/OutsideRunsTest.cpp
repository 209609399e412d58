// The main window's runs of outside programs, with the stand-ins built beside the test programs: the
// quoted command line, the counter and log line, the long-running question, and the pipeline,
// registration and DeepMedic runs with their messages and files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "OutsidePrograms.h"
#include "ShellQuote.h"
#include "OutsideTestSupport.h"
#include "StartupGlobals.h"
#include "TestSupport.h"
#include "GuiTestHelpers.h"
#include "fMainWindow.h"

namespace fs = std::filesystem;

namespace {

using outsidetest::RecordedBoxes;
using outsidetest::StandinLog;

// Values go from 1 at the origin to 1 + 7 + 14 + 9 = 31 at the far corner of an 8x8x4 image, so no
// voxel is zero.
float ramp(unsigned x, unsigned y, unsigned z) {
  return static_cast<float>(1 + x + 2 * y + 3 * z);
}

// Words a program received, NUL-separated in the record file.
std::vector<std::string> recordedWords(const std::string& file) {
  // A word is stored when its NUL arrives, so empty words survive: "a", NUL, NUL gives "a" and "".
  // Text after the last NUL would be dropped, but the recorder ends each word with one.
  std::vector<std::string> words;
  const std::string content = testsupport::readFile(file);
  std::string word;
  for (char c : content) {
    if (c == '\0') {
      words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

// A program that records its arguments and then runs `tail` (a shell statement) to end.
void writeRecorder(const std::string& path, const std::string& record, const std::string& tail = "exit 0") {
  testsupport::makeDirs(fs::path(path).parent_path().string());
  // The quoted "$@" passes the words on unsplit, and NUL is a separator that no argument can
  // contain. Called without arguments, printf still uses its format once, which reads back as one
  // empty word. The tail comes after the recording, so a program that fails still leaves its
  // words.
  testsupport::writeFile(path, "#!/bin/sh\nprintf '%s\\0' \"$@\" > " + norvid::shellQuote(record) + "\n" + tail + "\n");
  // The script is started as a program, so it needs the execute permission, which a newly written
  // file does not normally have.
  fs::permissions(path, fs::perms::owner_all);
}

}  // namespace

// ---- the launcher ----

TEST(StartExternalApplication, EveryWordArrivesVerbatimAsOneArgument) {
  testsupport::TempDir dir;
  // The program path itself holds a blank, a quote, a dollar and a backquote.
  const std::string program = dir / "install dir/it's $HOME `x`/record";
  const std::string record = dir / "words";
  writeRecorder(program, record);
  // Two of the words are command substitutions that would create this file if a shell expanded
  // them.
  const std::string pwned = dir / "pwned";
  const std::vector<std::string> words = {
      "with blank", "it's", "$HOME", "`touch " + pwned + "`", "$(touch " + pwned + ")", "a;b|c&&d", "*", "", "\"q\"",
  };
  QStringList arguments;
  for (const auto& w : words)
    arguments << QString::fromStdString(w);
  // Counts the programs in progress. The launcher must have brought it back to 0 by the time it
  // returns.
  std::atomic<int> running{0};
  EXPECT_EQ(outside::StartExternalApplication(running, QString::fromStdString(program), arguments), 0);
  // Comparing the whole list also catches an empty word that was lost and a "*" that was expanded
  // to file names.
  EXPECT_EQ(recordedWords(record), words);
  EXPECT_FALSE(testsupport::exists(pwned));
  EXPECT_EQ(running.load(), 0);
}

TEST(StartExternalApplication, ResultIsZeroOnlyForAProgramThatExitedWithZero) {
  testsupport::TempDir dir;
  // The tail is the last statement of the script and decides how it ends: by an exit code, or by a
  // signal that the script sends to itself through $$.
  struct Case {
    const char* tail;
    int expected;
  };
  // A death by signal follows the shell's convention of 128 plus the signal number: 143 for TERM
  // and 137 for KILL. Exit codes are passed on unchanged, up to 255.
  const Case cases[] = {
      {"exit 0", 0}, {"exit 3", 3}, {"exit 255", 255}, {"kill -TERM $$", 128 + 15}, {"kill -KILL $$", 128 + 9},
  };
  std::atomic<int> running{0};
  for (const Case& c : cases) {
    // The same file is rewritten in each round, so just the ending differs between the cases.
    const std::string program = dir / "prog";
    writeRecorder(program, dir / "words", c.tail);
    EXPECT_EQ(outside::StartExternalApplication(running, QString::fromStdString(program), {}), c.expected) << c.tail;
    EXPECT_EQ(running.load(), 0);
  }
  // A program that is not there: the shell reports it, never as success.
  EXPECT_NE(outside::StartExternalApplication(running, QString::fromStdString(dir / "missing"), {"x"}), 0);
  // The counter must go down after a failed start as well.
  EXPECT_EQ(running.load(), 0);
}

TEST(StartExternalApplication, WritesTheCommandAsOneLogLine) {
  testsupport::TempDir dir;
  fs::create_directories(norvid::userVersionFolder);
  const std::string program = dir / "prog";
  writeRecorder(program, dir / "words");
  const QStringList arguments = {"-i", "a b"};
  // The log may already hold lines from other tests, so the test counts how many are added.
  const std::size_t before = outsidetest::logLines().size();
  std::atomic<int> running{0};
  outside::StartExternalApplication(running, QString::fromStdString(program), arguments);
  const auto lines = outsidetest::logLines();
  ASSERT_EQ(lines.size(), before + 1);
  const std::string command = outside::commandLine(QString::fromStdString(program), arguments);
  // Every word is quoted, even "-i", which would not need it.
  EXPECT_EQ(command, "'" + program + "' '-i' 'a b'");
  // The sizes are unsigned: with a shorter line the subtraction below would wrap around and substr
  // would throw.
  ASSERT_GE(lines.back().size(), command.size());
  // Just the end of the line is compared, which leaves open what the log writes before the
  // command.
  EXPECT_EQ(lines.back().substr(lines.back().size() - command.size()), command);
}

// ---- the main window's runs ----

class OutsideRunsTest : public ::testing::Test {
 protected:
  // Each test starts with a new window and no loaded images. The runs are called directly with
  // paths, so the tests need files on disk but nothing shown in the window.
  void SetUp() override {
    fs::create_directories(norvid::userVersionFolder);
    window = std::make_unique<fMainWindow>();
  }
  void TearDown() override {
    unsetenv("GLIMRA_STANDIN_CALLS");
    unsetenv("GLIMRA_STANDIN_FAIL");
    unsetenv("QUILLON_STANDIN_FAIL");
    unsetenv("QUILLON_STANDIN_NOOUTPUT");
  }
  // Four small subject images (T1CE, T1, T2, FLAIR) in the given folder.
  std::vector<std::string> subject(const std::string& folder) {
    testsupport::makeDirs(folder);
    std::vector<std::string> paths;
    // T1CE comes first, so images[0] is T1CE and images[1] is T1. CallGlimraPipeline takes its
    // arguments in this same order.
    for (const char* name : {"t1ce.nii.gz", "t1.nii.gz", "t2.nii.gz", "flair.nii.gz"}) {
      paths.push_back(folder + "/" + name);
      outsidetest::writeImage(paths.back(), {8, 8, 4}, ramp);
    }
    return paths;
  }
  std::unique_ptr<fMainWindow> window;
  testsupport::TempDir dir;
};

TEST_F(OutsideRunsTest, MenuEntriesOpenTheirDialogsInTheLastInputFolder) {
  window->m_lastInputFolder = QString::fromStdString(dir.path() + "/");
  struct Case {
    void (fMainWindow::*entry)();
    QDialog* dialog;
    // A pointer and not a copy, because the entry sets the folder after this table has been built.
    const QString* startFolder;
  };
  const Case cases[] = {
      {&fMainWindow::ImageRegistration, &window->registrationDialog(), &window->registrationDialog().m_startFolder},
      {&fMainWindow::ImageGlimraPipeline, &window->glimraDialog(), &window->glimraDialog().m_startFolder},
  };
  for (const Case& c : cases) {
    QWidget* shown = nullptr;
    bool opened = false;
    // Armed before the entry is called, since the modal dialog does not return until it is closed.
    guitest::answerNextModal(
        [&shown](QWidget* modal) {
          shown = modal;
          modal->close();
        },
        &opened);
    ((*window).*c.entry)();
    EXPECT_TRUE(opened);
    // Comparing addresses shows that the entry opened the window's own dialog and not a second one
    // of the same kind.
    EXPECT_EQ(shown, c.dialog);
    EXPECT_EQ(*c.startFolder, window->m_lastInputFolder);
  }
}

TEST_F(OutsideRunsTest, PipelineCancelRunsNothingAndLogsNothing) {
  const auto images = subject(dir / "subject");
  setenv("GLIMRA_STANDIN_CALLS", (dir / "calls").c_str(), 1);
  // Closing the box without pressing a button counts as a refusal, just like Cancel.
  for (const auto answer : {outsidetest::Answer::Cancel, outsidetest::Answer::Close}) {
    const std::size_t logBefore = outsidetest::logLines().size();
    QString question;
    outsidetest::answerLongRunning(answer, &question);
    RecordedBoxes boxes;
    window->CallGlimraPipeline(images[0], images[1], images[2], images[3], dir / "out");
    EXPECT_EQ(question,
              "Glimra Pipeline takes ~30 minutes to run, during which Halvo UI will not be responsive; press OK to "
              "continue...");
    EXPECT_FALSE(testsupport::exists(dir / "calls"));
    EXPECT_EQ(outsidetest::logLines().size(), logBefore);
    EXPECT_EQ(window->m_runningApplications.load(), 0);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(window->m_progressBar->value(), 0);
  }
}

TEST_F(OutsideRunsTest, PipelineRunsWithItsArgumentOrder) {
  // The folder name holds a blank, an apostrophe and a dollar sign, so the paths must reach the
  // program quoted.
  const auto images = subject(dir / "sub ject's $HOME");
  setenv("GLIMRA_STANDIN_CALLS", (dir / "calls").c_str(), 1);
  const std::size_t logBefore = outsidetest::logLines().size();
  outsidetest::answerLongRunning(outsidetest::Answer::Ok);
  RecordedBoxes boxes;
  const std::string out = dir / "out folder";
  window->CallGlimraPipeline(images[0], images[1], images[2], images[3], out);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.texts().join("|").toStdString();
  // The command line does not follow the order of the parameters: T1CE is the first parameter but
  // comes second here, so images[1] stands after -t1 and images[0] after -t1c.
  EXPECT_EQ(testsupport::readFile(dir / "calls"), "-t1\t" + images[1] + "\t-t1c\t" + images[0] + "\t-t2\t" + images[2] +
                                                      "\t-fl\t" + images[3] + "\t-o\t" + out + "\n");
  EXPECT_TRUE(testsupport::exists(out + "/brain_T1.nii.gz"));
  // One run adds one log line, the command itself.
  EXPECT_EQ(outsidetest::logLines().size(), logBefore + 1);
  EXPECT_EQ(window->m_runningApplications.load(), 0);
  EXPECT_EQ(window->m_progressBar->value(), 100) << "a finished pipeline leaves the progress at its start";
}

TEST_F(OutsideRunsTest, PipelineFailureAndMissingInputsAreReported) {
  const auto images = subject(dir / "subject");
  {
    RecordedBoxes boxes;
    // The empty T1 path is refused before the question appears, so no answer is armed for this
    // call.
    window->CallGlimraPipeline(images[0], "", images[2], images[3], dir / "out");
    EXPECT_EQ(boxes.texts(), QStringList({"All input images need to be provided for Glimra Pipeline to run."}));
  }
  // Set after the first call, which has to stop at its own check and not at a failing program.
  setenv("GLIMRA_STANDIN_FAIL", "1", 1);
  outsidetest::answerLongRunning(outsidetest::Answer::Ok);
  RecordedBoxes boxes;
  window->CallGlimraPipeline(images[0], images[1], images[2], images[3], dir / "out");
  EXPECT_EQ(boxes.texts(), QStringList({"Glimra Pipeline returned with exit code != 0"}));
  EXPECT_EQ(window->m_progressBar->value(), 0);
  EXPECT_EQ(window->m_runningApplications.load(), 0);
}

TEST_F(OutsideRunsTest, RegistrationOfTwoImagesRunsOncePerImage) {
  const std::string fixed = dir / "atlas.nii.gz";
  outsidetest::writeImage(fixed, {8, 8, 4}, ramp);
  // The kept matrices live in a folder whose name holds "remove": they must survive.
  const auto images = subject(dir / "removed_cases");
  const std::string kept1 = dir / "removed_cases/t1ce_reg_to_atlas.mat";
  const std::string kept2 = dir / "removed_cases/t1_reg_to_atlas.mat";
  StandinLog log(dir / "standins.log");
  RecordedBoxes boxes;
  // The three flags are rigid, affine and deformable, so this run is deformable. Inputs, outputs
  // and matrices belong together by index.
  window->Registration(fixed, {images[0], images[1]},
                       {dir / "removed_cases/t1ce_reg.nii.gz", dir / "removed_cases/t1_reg.nii.gz"}, {kept1, kept2},
                       "NCC", false, false, true, "3x3x3", "10x5x2");
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.texts().join("|").toStdString();
  const auto calls = log.calls("Preprocessing");
  ASSERT_EQ(calls.size(), 2u);
  // Fourteen words in option and value pairs, so values sit at odd positions: 1 input, 3 output, 5
  // matrix, 7 fixed image, 9 iterations, 11 metric, 13 mode. Other tests index by these. For NCC
  // the radius is joined to the metric, as in "NCC-3x3x3".
  EXPECT_EQ(calls[0],
            (std::vector<std::string>{"-i", images[0], "-o", dir / "removed_cases/t1ce_reg.nii.gz", "-rIA", kept1,
                                      "-rFI", fixed, "-rNI", "10x5x2", "-rME", "NCC-3x3x3", "-reg", "Deformable"}));
  EXPECT_EQ(calls[1][1], images[1]);
  EXPECT_TRUE(testsupport::exists(kept1));
  EXPECT_TRUE(testsupport::exists(kept2));
  EXPECT_TRUE(testsupport::exists(dir / "removed_cases/t1_reg.nii.gz"));
  // One parameter line beside the first matrix, the radius only for NCC.
  const std::string parameters = testsupport::readFile(dir / "removed_cases/t1ce_reg_to_atlas.txt");
  const std::string prefix = fixed + ",NCC,3x3x3,Deformable,10x5x2,";
  // The line goes on after this prefix, and the rest is left unchecked. Passing also means the
  // text is not empty, which back() below needs.
  ASSERT_EQ(parameters.substr(0, prefix.size()), prefix);
  EXPECT_EQ(parameters.back(), '\n');
  // The first newline is also the last character, so the two images together left a single line.
  EXPECT_EQ(parameters.find('\n'), parameters.size() - 1);
  EXPECT_EQ(window->m_progressBar->value(), 100);
  EXPECT_EQ(window->m_runningApplications.load(), 0);
}

TEST_F(OutsideRunsTest, RegistrationMetricAndModeWords) {
  const std::string fixed = dir / "atlas.nii.gz";
  outsidetest::writeImage(fixed, {8, 8, 4}, ramp);
  const auto images = subject(dir / "s");
  // metricWord and modeWord are what the program receives; storedMode is what the parameter file
  // holds. They are kept apart because the two modes can differ for the same flags.
  struct Case {
    const char* metric;
    bool rigid, affine;
    const char* metricWord;
    const char* modeWord;
    const char* storedMode;
  };
  const Case cases[] = {
      {"NMI", false, true, "NMI", "Affine", "Affine"},
      {"SSD", true, false, "SSD", "Rigid", "Rigid"},
      {"MI", true, true, "MI", "Rigid", "Affine"},  // both set: the two words test them in opposite order
      {"NCC", false, false, "NCC-5x5x5", "Deformable", "Deformable"},
  };
  for (const Case& c : cases) {
    // Opened anew in each round, so that the one call counted below belongs to this case.
    StandinLog log(dir / "standins.log");
    window->Registration(fixed, {images[0]}, {dir / "s/out.nii.gz"}, {dir / "s/m.mat"}, c.metric, c.rigid, c.affine,
                         !c.rigid && !c.affine, "5x5x5", "100x50x5");
    const auto calls = log.calls("Preprocessing");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][11], c.metricWord);
    EXPECT_EQ(calls[0][13], c.modeWord);
    const std::string line = testsupport::readFile(dir / "s/m.txt");
    // In the file the radius is a field of its own and is absent for other metrics:
    // "NCC,5x5x5,Deformable" against "NMI,Affine".
    const std::string radius = std::string(c.metric) == "NCC" ? ",5x5x5" : "";
    const std::string prefix = fixed + "," + c.metric + radius + "," + c.storedMode + ",100x50x5,";
    EXPECT_EQ(line.substr(0, prefix.size()), prefix) << c.metric;
  }
}

// The parameter file is named after the first matrix with ".txt"; a matrix the user named so keeps what the
// registration program wrote, and the parameters go beside it under another name.
TEST_F(OutsideRunsTest, ParameterFileNeverReplacesAMatrix) {
  const std::string fixed = dir / "atlas.nii.gz";
  outsidetest::writeImage(fixed, {8, 8, 4}, ramp);
  const auto images = subject(dir / "s");
  // In the first case, changing the ending of mat.txt gives mat.txt again, so the parameters move
  // to mat_parameters.txt. In the last, three.txt and three_parameters.txt are both matrices, so a
  // number is added: three_parameters_2.txt.
  const struct {
    std::vector<std::string> matrices;
    std::string parameters;
  } cases[] = {
      {{dir / "s/mat.txt"}, dir / "s/mat_parameters.txt"},
      {{dir / "s/m.mat"}, dir / "s/m.txt"},
      // The second matrix takes the first's ".txt" name, and the first "_parameters" name is taken too.
      {{dir / "s/two.mat", dir / "s/two.txt"}, dir / "s/two_parameters.txt"},
      {{dir / "s/three.txt", dir / "s/three_parameters.txt"}, dir / "s/three_parameters_2.txt"},
  };
  for (const auto& c : cases) {
    StandinLog log(dir / "standins.log");
    // Takes as many images as there are matrices, because Registration refuses lists of different
    // lengths. The four subject images cover the longest case, which has two.
    std::vector<std::string> inputs(images.begin(), images.begin() + c.matrices.size());
    std::vector<std::string> outputs;
    for (std::size_t i = 0; i < c.matrices.size(); ++i)
      outputs.push_back(dir / ("s/out" + std::to_string(i) + ".nii.gz"));
    RecordedBoxes boxes;
    window->Registration(fixed, inputs, outputs, c.matrices, "NMI", false, true, false, "5x5x5", "100x50x5");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.texts().join("|").toStdString();
    ASSERT_EQ(log.calls("Preprocessing").size(), c.matrices.size());
    for (const std::string& matrix : c.matrices) {
      // What the registration program wrote: the identity, row by row.
      const std::string written = testsupport::readFile(matrix);
      // The parameter line starts with the path of the fixed image, so finding that path in a
      // matrix file means the matrix was overwritten.
      EXPECT_EQ(written.find(fixed), std::string::npos) << matrix << " holds the parameters:\n" << written;
      EXPECT_FALSE(written.empty()) << matrix;
    }
    const std::string line = testsupport::readFile(c.parameters);
    // The 5 is the length of ",NMI,", so the path and the metric are compared and the rest of the
    // line is not.
    EXPECT_EQ(line.substr(0, fixed.size() + 5), fixed + ",NMI,") << c.parameters;
  }
}

TEST_F(OutsideRunsTest, ThrowAwayMatrixIsDeletedKeptOnesAreNot) {
  const std::string fixed = dir / "atlas.nii.gz";
  outsidetest::writeImage(fixed, {8, 8, 4}, ramp);
  const auto images = subject(dir / "s");
  // Both matrix names contain "remove", yet just this one may be deleted. A plain search for the
  // word would take the other one too.
  const std::string thrown = dir / "s/t1ce_reg_to_remove_atlas.mat";
  const std::string keptRemover = dir / "s/remover_reg_to_atlas.mat";
  StandinLog log(dir / "standins.log");
  window->Registration(fixed, {images[0], images[1]}, {dir / "s/a.nii.gz", dir / "s/b.nii.gz"}, {thrown, keptRemover},
                       "NMI", false, true, false, "5x5x5", "100x50x5");
  // Both images are registered; the matrix is deleted in addition to the run, not in place of it.
  EXPECT_EQ(log.calls("Preprocessing").size(), 2u);
  EXPECT_FALSE(testsupport::exists(thrown));
  EXPECT_TRUE(testsupport::exists(keptRemover));
}

TEST_F(OutsideRunsTest, RegistrationStopsAtTheFirstProblem) {
  const std::string fixed = dir / "atlas.nii.gz";
  outsidetest::writeImage(fixed, {8, 8, 4}, ramp);
  const auto images = subject(dir / "s");
  // Covers all the blocks below, so that one count at the end shows which of them started a
  // program.
  StandinLog log(dir / "standins.log");
  {
    RecordedBoxes boxes;
    // The message counts from 0, so '0' is the first image. The second one exists but must not be
    // registered after the first has failed.
    window->Registration(fixed, {dir / "s/missing.nii.gz", images[1]}, {dir / "a", dir / "b"}, {dir / "x", dir / "y"},
                         "NMI", false, true, false, "5x5x5", "100x50x5");
    EXPECT_EQ(boxes.texts(), QStringList({"Input file '0' is undefined; please check"}));
  }
  {
    RecordedBoxes boxes;
    // One input and one matrix against two outputs: a single list of a different length is enough
    // to refuse the run.
    window->Registration(fixed, {images[0]}, {dir / "a", dir / "b"}, {dir / "x"}, "NMI", false, true, false, "5x5x5",
                         "100x50x5");
    EXPECT_EQ(boxes.texts(), QStringList({"Number of input, matrix and output file names do not match"}));
  }
  {
    // The program fails for the first of two valid images. The single message shows that the loop
    // ends there and does not report the second.
    setenv("QUILLON_STANDIN_FAIL", "Preprocessing", 1);
    RecordedBoxes boxes;
    window->Registration(fixed, {images[0], images[1]}, {dir / "a.nii.gz", dir / "b.nii.gz"}, {dir / "x", dir / "y"},
                         "NMI", false, true, false, "5x5x5", "100x50x5");
    EXPECT_EQ(boxes.texts(),
              QStringList({"Couldn't register with the default parameters; please use command line functionality"}));
    // Cleared at once, so that the next block is not affected.
    unsetenv("QUILLON_STANDIN_FAIL");
  }
  // The missing file and the uneven lists started nothing, and the failing run stopped before its
  // second image, which leaves one call.
  EXPECT_EQ(log.calls("Preprocessing").size(), 1u) << "only the failing first image ran";
  {
    RecordedBoxes boxes;
    // A value that no run leaves behind, so finding it again shows that the bar was not touched.
    window->m_progressBar->setValue(42);
    window->Registration(fixed, {}, {}, {}, "NMI", false, true, false, "5x5x5", "100x50x5");
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(window->m_progressBar->value(), 42) << "empty lists do nothing";
  }
  EXPECT_EQ(window->m_runningApplications.load(), 0);
}

TEST_F(OutsideRunsTest, RegistrationPathsWithShellCharactersArriveIntact) {
  // Names a shell would split or expand. The two substitutions would create a file "pwned" if they
  // were executed.
  const char* folders[] = {"with blank", "it's", "$HOME", "`touch pwned`", "$(touch pwned)"};
  for (const char* folder : folders) {
    const std::string base = dir / folder;
    testsupport::makeDirs(base);
    const std::string fixed = base + "/fixed image.nii.gz";
    const std::string moving = base + "/moving's.nii.gz";
    outsidetest::writeImage(fixed, {4, 4, 2}, ramp);
    outsidetest::writeImage(moving, {4, 4, 2}, ramp);
    StandinLog log(dir / "standins.log");
    RecordedBoxes boxes;
    window->Registration(fixed, {moving}, {base + "/out $x.nii.gz"}, {base + "/m `y`.mat"}, "NMI", false, true, false,
                         "5x5x5", "100x50x5");
    EXPECT_TRUE(boxes.boxes.empty()) << folder;
    const auto calls = log.calls("Preprocessing");
    ASSERT_EQ(calls.size(), 1u) << folder;
    // Input, output, matrix and fixed image each have to come through unchanged, as each is a
    // separate place where quoting could be missed.
    EXPECT_EQ(calls[0][1], moving);
    EXPECT_EQ(calls[0][3], base + "/out $x.nii.gz");
    EXPECT_EQ(calls[0][5], base + "/m `y`.mat");
    EXPECT_EQ(calls[0][7], fixed);
    EXPECT_TRUE(testsupport::exists(base + "/out $x.nii.gz")) << folder;
  }
  // The substitutions name a relative path, so the file would appear in the working directory; the
  // temporary folder is checked as well.
  EXPECT_FALSE(testsupport::exists("pwned"));
  EXPECT_FALSE(testsupport::exists(dir / "pwned"));
}

TEST_F(OutsideRunsTest, DeepMedicModelFolderChecks) {
  struct Case {
    std::string model;
    const char* message;
  };
  // This folder exists but holds no modelConfig.txt, so it gets past the first check and stops at
  // the second.
  testsupport::makeDirs(dir / "empty model");
  const Case cases[] = {
      {dir / "no such model", "Model directory was not found, please try with another"},
      {dir / "empty model", "'modelConfig.txt' was not found in the directory, please check"},
  };
  for (const Case& c : cases) {
    // No answer is armed: both checks come before the long-running question.
    RecordedBoxes boxes;
    window->CallDeepMedicSegmentation(c.model, dir / "dm out");
    EXPECT_EQ(boxes.texts(), QStringList({c.message}));
    EXPECT_TRUE(fs::is_directory(dir / "dm out")) << "the output folder is created first";
  }
}

TEST_F(OutsideRunsTest, DeepMedicCancelRunsNothing) {
  StandinLog log(dir / "standins.log");
  const std::size_t logBefore = outsidetest::logLines().size();
  QString question;
  // Armed before the call, which waits in the question until it is answered. No images are loaded
  // in this test, and the question is asked nonetheless.
  outsidetest::answerLongRunning(outsidetest::Answer::Cancel, &question);
  RecordedBoxes boxes;
  window->CallDeepMedicSegmentation(window->deepMedicDialog().m_modelBaseFolder + "/skullStripping/", dir / "out");
  EXPECT_EQ(question,
            "Deep Learning inference takes 5-30 minutes to run, during which Halvo will not be responsive; press OK "
            "to continue...");
  EXPECT_TRUE(log.calls("DeepMedic").empty());
  EXPECT_EQ(outsidetest::logLines().size(), logBefore);
  // Cancelling is the user's own choice, so it brings no message.
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(window->m_runningApplications.load(), 0);
}

TEST_F(OutsideRunsTest, DeepMedicWithoutAResultIsReported) {
  StandinLog log(dir / "standins.log");
  // The program runs but leaves no result, which has a message of its own, different from the one
  // for a bad exit code.
  setenv("QUILLON_STANDIN_NOOUTPUT", "DeepMedic", 1);
  const std::string model = window->deepMedicDialog().m_modelBaseFolder + "/skullStripping/";
  const std::string out = dir / "dm out";
  outsidetest::answerLongRunning(outsidetest::Answer::Ok);
  RecordedBoxes boxes;
  window->CallDeepMedicSegmentation(model, out);
  EXPECT_EQ(boxes.texts(), QStringList({"DeepMedic failed to generate results"}));
  const auto calls = log.calls("DeepMedic");
  ASSERT_EQ(calls.size(), 1u);
  // The output folder stands twice; no -m without a drawn mask.
  ASSERT_EQ(calls[0].size(), 8u);
  EXPECT_EQ(calls[0][0], "-md");
  EXPECT_EQ(calls[0][1], model);
  EXPECT_EQ(calls[0][2], "-o");
  EXPECT_EQ(calls[0][3], out);
  EXPECT_EQ(calls[0][4], "-i");
  EXPECT_EQ(calls[0][6], "-o");
  EXPECT_EQ(calls[0][7], out);
  // Starting the program is not enough for a full bar: without a result it goes back to empty.
  EXPECT_EQ(window->m_progressBar->value(), 0);
  EXPECT_EQ(window->m_runningApplications.load(), 0);
}

TEST_F(OutsideRunsTest, DeepMedicFailureIsReported) {
  setenv("QUILLON_STANDIN_FAIL", "DeepMedic", 1);
  outsidetest::answerLongRunning(outsidetest::Answer::Ok);
  RecordedBoxes boxes;
  window->CallDeepMedicSegmentation(window->deepMedicDialog().m_modelBaseFolder + "/skullStripping/", dir / "out");
  EXPECT_EQ(boxes.texts(), QStringList({"DeepMedic returned with exit code != 0"}));
  EXPECT_EQ(window->m_progressBar->value(), 0);
}

// Runs whose results are not loaded end with their outcome and the folder of their results in the status
// bar, where it stays (no timer clears it); the progress bar is full or empty, never left at its start.
TEST_F(OutsideRunsTest, RunsThatLoadNothingEndWithTheirOutcomeInTheStatusBar) {
  const auto images = subject(dir / "subject");
  const std::string fixed = dir / "atlas.nii.gz";
  outsidetest::writeImage(fixed, {8, 8, 4}, ramp);
  const std::string model = window->deepMedicDialog().m_modelBaseFolder + "/skullStripping/";
  const std::string out = dir / "out folder";
  // The answer is armed inside the lambda, because each run asks its question again. The
  // registration lambda below arms none, as that run asks nothing.
  auto pipeline = [&]() {
    outsidetest::answerLongRunning(outsidetest::Answer::Ok);
    window->CallGlimraPipeline(images[0], images[1], images[2], images[3], out);
  };
  auto registration = [&]() {
    window->Registration(fixed, {images[0], images[1]}, {dir / "subject/a_reg.nii.gz", dir / "subject/b_reg.nii.gz"},
                         {dir / "subject/a.mat", dir / "subject/b.mat"}, "NMI", false, true, false, "5x5x5",
                         "100x50x5");
  };
  auto deepMedic = [&]() {
    outsidetest::answerLongRunning(outsidetest::Answer::Ok);
    window->CallDeepMedicSegmentation(model, out);
  };
  struct Case {
    const char* what;
    const char* variable;  // set to `value` for the run, when not null
    const char* value;
    // std::function lets the three different lambdas share one field, so a run can appear in
    // several cases.
    std::function<void()> run;
    std::string status;
    int progress;
  };
  // Each run appears with a failing outcome, and pipeline and registration also with success. The
  // status names the folder in both outcomes; for registration it is the folder of the output
  // images, which are given one by one.
  const Case cases[] = {
      {"pipeline finished", nullptr, nullptr, pipeline, "Glimra Pipeline finished; its results are in " + out, 100},
      {"pipeline failed", "GLIMRA_STANDIN_FAIL", "1", pipeline, "Glimra Pipeline failed; its output folder is " + out,
       0},
      {"registration finished", nullptr, nullptr, registration,
       "Registration finished; the registered images are in " + dir / "subject", 100},
      {"registration failed", "QUILLON_STANDIN_FAIL", "Preprocessing", registration,
       "Registration failed; its output folder is " + dir / "subject", 0},
      {"DeepMedic failed", "QUILLON_STANDIN_FAIL", "DeepMedic", deepMedic,
       "DeepMedic failed; its output folder is " + out, 0},
      {"DeepMedic without a result", "QUILLON_STANDIN_NOOUTPUT", "DeepMedic", deepMedic,
       "DeepMedic wrote no result; its output folder is " + out, 0},
  };
  for (const Case& c : cases) {
    // Puts known values in the bar and the text first, so that the checks below cannot pass on
    // what an earlier case left behind.
    window->updateProgress(42, "before");
    if (c.variable)
      setenv(c.variable, c.value, 1);
    RecordedBoxes boxes;
    c.run();
    if (c.variable)
      unsetenv(c.variable);
    EXPECT_EQ(window->m_statusLabel->text().toStdString(), c.status) << c.what;
    EXPECT_EQ(window->m_progressBar->value(), c.progress) << c.what;
    // The pointer has to be valid before isActive() is called on it.
    ASSERT_NE(window->m_statusClearTimer, nullptr);
    EXPECT_FALSE(window->m_statusClearTimer->isActive()) << c.what << ": the outcome would be cleared";
    // A finished run reports in the status bar alone, while a failed one also shows exactly one
    // message box. The expected progress tells the two apart.
    EXPECT_EQ(boxes.boxes.size(), c.progress == 100 ? 0u : 1u)
        << c.what << ": " << boxes.texts().join("|").toStdString();
  }
}
