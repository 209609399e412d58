/*
 * Checks the file and folder helpers against a real file system: what they return, what they print
 * on standard error and what they leave on disk. Nearly every test builds its own tree in a
 * TempDir, so tests do not see each other's files. The working folder, resource limits and exit
 * handlers belong to the whole process, so tests that touch them either go through inFolder, which
 * changes back afterwards, or run in a forked child. Checks that rest on permission bits are
 * skipped for root, whom those bits do not stop.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "FileUtils.h"
#include "PathUtils.h"
#include "SystemUtils.h"
#include "TestSupport.h"

using namespace testsupport;
using namespace norvid;

namespace {

const char* const copyFailed =
    "Something went wrong when trying to do the copy. Ensure you have write access to destination.\n";

bool isRoot() {
  return ::geteuid() == 0;
}

// The ASSERT macros return from the function they stand in, so this one must be void, and the
// calling test goes on after a failure here. The body does not run when the folder cannot be
// entered.
template <typename F>
void inFolder(const std::string& folder, F body) {
  const std::string old = getCWD();
  ASSERT_EQ(::chdir(folder.c_str()), 0);
  body();
  ASSERT_EQ(::chdir(old.c_str()), 0);
}

// Runs the body in a child process and returns its exit status (or -1 when it did not exit).
template <typename F>
int inChild(F body) {
  const pid_t pid = ::fork();
  // _exit keeps the child from returning into the test run, and from running exit handlers or
  // flushing output buffers it copied from the parent.
  if (pid == 0) {
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ExistenceTests, KindsOfPaths) {
  TempDir dir;
  writeFile(dir / "f", "x");
  makeDirs(dir / "d");
  ASSERT_EQ(::symlink((dir / "d").c_str(), (dir / "ld").c_str()), 0);
  // The target "gone" is never made, which gives a link that exists while the path it names does
  // not.
  ASSERT_EQ(::symlink((dir / "gone").c_str(), (dir / "dangling").c_str()), 0);

  EXPECT_TRUE(fileExists(dir / "f"));
  EXPECT_TRUE(fileExists(dir / "d"));  // a readable folder passes
  EXPECT_FALSE(fileExists(dir / "gone"));
  EXPECT_FALSE(fileExists(""));

  EXPECT_TRUE(directoryExists(dir / "d"));
  EXPECT_TRUE(directoryExists(dir / "d/"));
  EXPECT_TRUE(directoryExists(dir / "ld"));
  EXPECT_TRUE(directoryExists("/"));
  EXPECT_FALSE(directoryExists(""));
  EXPECT_FALSE(directoryExists(dir / "f"));

  EXPECT_TRUE(pathExists(dir / "f"));
  // Two views of one dangling link: pathExists has to follow it and find nothing, while
  // isSymbolicLink has to look at the link itself.
  EXPECT_FALSE(pathExists(dir / "dangling"));
  EXPECT_TRUE(isSymbolicLink(dir / "dangling"));
  EXPECT_TRUE(isSymbolicLink(dir / "ld"));
  EXPECT_FALSE(isSymbolicLink(dir / "d"));
}

TEST(ExistenceTests, UnreadableFileIsNoFile) {
  if (isRoot()) {
    GTEST_SKIP() << "permissions do not bind root";
  }
  TempDir dir;
  writeFile(dir / "secret", "x");
  ::chmod((dir / "secret").c_str(), 0);
  EXPECT_FALSE(fileExists(dir / "secret"));
  // Finding a name takes search permission on its folder, not read permission on the file, so the
  // path still exists.
  EXPECT_TRUE(pathExists(dir / "secret"));
}

TEST(Folders, CreateRemoveAndLink) {
  TempDir dir;
  EXPECT_TRUE(createDir(dir / "one"));
  EXPECT_TRUE(directoryExists(dir / "one"));
  EXPECT_TRUE(createDir(dir / "one"));             // already there
  EXPECT_TRUE(createDir(dir / "missing/parent"));  // not created, not reported
  EXPECT_FALSE(directoryExists(dir / "missing"));

  writeFile(dir / "one/file", "x");
  // A folder with something in it must be refused and left in place; the same call succeeds once
  // the file is unlinked.
  EXPECT_FALSE(removeEmptyDir(dir / "one"));
  EXPECT_TRUE(directoryExists(dir / "one"));
  ::unlink((dir / "one/file").c_str());
  EXPECT_TRUE(removeEmptyDir(dir / "one"));
  EXPECT_FALSE(directoryExists(dir / "one"));

  writeFile(dir / "target", "x");
  EXPECT_TRUE(makeSymbolicLink(dir / "target", dir / "link"));
  EXPECT_TRUE(isSymbolicLink(dir / "link"));
  EXPECT_FALSE(makeSymbolicLink(dir / "target", dir / "link"));  // already there
}

TEST(FoldersDeathTest, MissingFolderOrFileEndsTheProcess) {
  // EXPECT_EXIT runs the call in a child process, so the exit ends only that child, and it matches
  // the text as a pattern against the child's standard error.
  EXPECT_EXIT(deleteDir("/no/such/folder"), testing::ExitedWithCode(1),
              "Supplied directory name wasn't found: /no/such/folder");
  EXPECT_EXIT(makeSymbolicLink("/no/such/file", "/tmp/x"), testing::ExitedWithCode(1),
              "Supplied file name wasn't found.");
  EXPECT_EXIT(filesInDirectory("/no/such/folder"), testing::ExitedWithCode(1),
              "Supplied directory name wasn't found: /no/such/folder");
  EXPECT_EXIT(subdirectoriesInDirectory("/no/such/folder"), testing::ExitedWithCode(1),
              "Supplied directory name wasn't found");
  EXPECT_EXIT(filesWithExtension("/no/such/folder", "", ".x"), testing::ExitedWithCode(1),
              "Supplied directory name wasn't found");
}

// Names that a shell would act on are removed as plain names; nothing they spell out is run.
TEST(Folders, DeleteAndRemoveHostileNames) {
  TempDir dir;
  const std::vector<std::string> names = {"a b'$(touch pwned)", "-rf",       "semi;touch pwned",
                                          "back`touch pwned`",  "new\nline", "-"};
  inFolder(dir.path(), [&] {
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      makeDirs(dir / name);
      writeFile(dir / name + "/inner.txt", "x");
      // A neighbour that must survive, to show that deleting one name takes nothing else along.
      makeDirs(dir / "keep");
      EXPECT_TRUE(deleteDir(name));  // relative, so a leading "-" reaches rm as is
      EXPECT_FALSE(pathExists(dir / name));
      EXPECT_TRUE(directoryExists(dir / "keep"));

      // deleteDir took the folder away with its content, so it is made anew, this time empty, for
      // the second function.
      makeDirs(dir / name);
      EXPECT_TRUE(removeEmptyDir(name));
      EXPECT_FALSE(pathExists(dir / name));
    }
  });
  // Run by a shell, the names would create "pwned" in the folder current at that time, which was
  // dir. By now inFolder has changed back, so the next check looks in the original folder.
  EXPECT_FALSE(pathExists(dir / "pwned"));
  EXPECT_FALSE(pathExists(getCWD() + "pwned"));
}

TEST(CopyFile, CopiesEveryByte) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < 300000; ++i) {
    // 7 and 256 share no factor, so every byte value turns up within each 256 steps (0, 7, 14, ...
    // and 3 at i = 37). Zero bytes and both line-end characters are among them, which a copy that
    // treats the data as text could damage.
    content += static_cast<char>(i * 7 % 256);
  }
  writeFile(dir / "src.bin", content);
  EXPECT_TRUE(copyFile(dir / "src.bin", dir / "dst.bin"));
  EXPECT_EQ(readFile(dir / "dst.bin"), content);
  writeFile(dir / "short", "ab");
  EXPECT_TRUE(copyFile(dir / "short", dir / "dst.bin"));  // truncates the longer old copy
  EXPECT_EQ(readFile(dir / "dst.bin"), "ab");
  writeFile(dir / "empty", "");
  // The same destination shrinks from 300000 bytes to 2 and then to 0, so old content left behind
  // would show in either step.
  EXPECT_TRUE(copyFile(dir / "empty", dir / "dst.bin"));
  EXPECT_EQ(getFileSize(dir / "dst.bin"), 0u);
}

TEST(CopyFile, FailuresReturnFalseWithTheMessage) {
  TempDir dir;
  writeFile(dir / "src", "precious");
  ASSERT_EQ(::symlink((dir / "src").c_str(), (dir / "alias").c_str()), 0);
  struct Case {
    const char* what;
    std::string source;
    std::string destination;
    std::string message;
  };
  // The alias case names the source by another path, so comparing the two strings is not enough to
  // notice it. /dev/full can be opened, but every write to it fails for lack of space.
  const Case cases[] = {
      {"missing source", dir / "nothing", dir / "out",
       "The input file '" + dir / "nothing" + "' cannot be verified as a file.\n"},
      {"same file", dir / "src", dir / "src", copyFailed},
      {"same file through a link", dir / "src", dir / "alias", copyFailed},
      {"full device", dir / "src", "/dev/full", copyFailed},
      {"missing folder", dir / "src", dir / "no/such/out", copyFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(copyFile(c.source, c.destination));
    // The whole output is compared, so a second message or a differing line end fails the case
    // too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
  // Opening the destination for writing would have emptied the source in both same-file cases.
  EXPECT_EQ(readFile(dir / "src"), "precious");
  EXPECT_TRUE(pathExists("/dev/full"));  // a device that refused the bytes is never removed
}

TEST(CopyFile, ReadOnlyDestinationFolder) {
  if (isRoot()) {
    GTEST_SKIP() << "permissions do not bind root";
  }
  TempDir dir;
  writeFile(dir / "src", "x");
  // Mode 0555, set next, still lets the folder be entered and listed, but no file can be created
  // in it.
  makeDirs(dir / "ro");
  ::chmod((dir / "ro").c_str(), 0555);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(copyFile(dir / "src", dir / "ro/out"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), copyFailed);
  ::chmod((dir / "ro").c_str(), 0755);
}

// A copy cut short leaves no truncated file behind that a later run could take for a finished one.
TEST(CopyFile, ShortWriteRemovesThePartialDestination) {
  TempDir dir;
  writeFile(dir / "big", std::string(200000, 'x'));
  const std::string destination = dir / "partial";
  // A child takes the limit because it holds for the whole process, and a lowered hard limit
  // cannot be raised again without privilege; later tests would fail to write their files.
  const int status = inChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    // The 200000 bytes run into this limit at 4096. As SIGXFSZ is ignored, the write then fails
    // with an error instead of the signal ending the child.
    limit.rlim_cur = limit.rlim_max = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return copyFile(dir / "big", destination) ? 0 : 3;
  });
  // 3 means that copyFile reported the failure; 0 would be a claimed success and -1 a child ended
  // by a signal.
  EXPECT_EQ(status, 3);
  EXPECT_FALSE(pathExists(destination));
}

TEST(CopyFile, UnreadableSourceRemovesOnlyWhatItCreated) {
  TempDir dir;
  makeDirs(dir / "folder");  // opens like a file, but reading fails
  testing::internal::CaptureStderr();
  EXPECT_FALSE(copyFile(dir / "folder", dir / "out"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), copyFailed);
  EXPECT_FALSE(pathExists(dir / "out"));
}

TEST(CopyDir, CopiesTreeIntoMissingDestination) {
  TempDir dir;
  writeFile(dir / "src/a.txt", "A");
  writeFile(dir / "src/sub/b.txt", "B");
  ASSERT_EQ(::symlink((dir / "src/a.txt").c_str(), (dir / "src/link.txt").c_str()), 0);
  // The source is given with and without a trailing "/", and both spellings must give the same
  // tree.
  for (const std::string& source : {dir / "src", dir / "src/"}) {
    SCOPED_TRACE(source);
    // The two sources differ in length by one, so each gets a target of its own that does not
    // exist yet, such as copy30 and copy31.
    const std::string target = dir / ("copy" + std::to_string(source.size()));
    EXPECT_TRUE(copyDir(source, target));
    EXPECT_EQ(readFile(target + "/a.txt"), "A");
    EXPECT_EQ(readFile(target + "/sub/b.txt"), "B");
    EXPECT_EQ(readFile(target + "/link.txt"), "A");
    // The link must arrive as a regular file holding the target's content, so the copy does not
    // depend on the source tree.
    EXPECT_FALSE(isSymbolicLink(target + "/link.txt"));
  }
}

TEST(CopyDir, SourceThatIsNoFolder) {
  TempDir dir;
  writeFile(dir / "file", "x");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(copyDir(dir / "file", dir / "dest"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The input folder '" + dir / "file" + "' cannot be verified as a folder.\n");
  // The refusal has to come before the destination is made.
  EXPECT_FALSE(pathExists(dir / "dest"));
}

TEST(CarriageReturns, CreateFileAndDos2unix) {
  TempDir dir;
  // The last "\r" has no "\n" after it, and the expected text shows that it must go as well, not
  // only those in "\r\n" pairs.
  writeFile(dir / "dos.csv", "a,b\r\nc,d\r\n\r");
  createFile(dir / "dos.csv", dir / "unix.csv");
  EXPECT_EQ(readFile(dir / "unix.csv"), "a,b\nc,d\n");

  writeFile(dir / "other.csv", "x\r\n");
  testing::internal::CaptureStderr();
  createFile(dir / "other.csv", dir / "unix.csv");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "File '" + dir / "unix.csv" + "' already exists, please try another.\n");
  // The refused second call must not have touched the first result: the "x" of other.csv is
  // nowhere in it.
  EXPECT_EQ(readFile(dir / "unix.csv"), "a,b\nc,d\n");

  makeDirs(dir / "out");
  const std::string converted = dos2unix(dir / "dos.csv", dir / "out");
  // Part of the name changes from run to run, so a pattern is matched. The inner replace puts a
  // backslash before each special character of the folder's path, so "/t.Ab" becomes "/t\.Ab" and
  // its dot matches only a dot.
  const std::regex form(std::regex_replace(dir / "out", std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "/dos_" +
                        threadIdString() + "-[0-9]{14}_[0-9a-f]+_dos2unix\\.csv");
  EXPECT_TRUE(std::regex_match(converted, form)) << converted;
  EXPECT_EQ(readFile(converted), "a,b\nc,d\n");
}

TEST(Sizes, FileAndFolder) {
  TempDir dir;
  writeFile(dir / "empty", "");
  writeFile(dir / "ten", "0123456789");
  EXPECT_EQ(getFileSize(dir / "empty"), 0u);
  EXPECT_EQ(getFileSize(dir / "ten"), 10u);
  // A missing file gives the same 0 as an empty one, so the size alone cannot tell them apart.
  EXPECT_EQ(getFileSize(dir / "missing"), 0u);
  inFolder(dir.path(), [&] {
    struct stat self {
    }, parent{};
    ::stat(".", &self);
    ::stat("..", &parent);
    // The files add 0 and 10 bytes; the rest is the size of the "." and ".." entries. Those sizes
    // depend on the file system, so they are measured here instead of written down.
    EXPECT_EQ(getFolderSize(), 10u + static_cast<std::size_t>(self.st_size + parent.st_size));
  });
}

TEST(Listings, FilesInDirectorySortedByByte) {
  TempDir dir;
  writeFile(dir / "b", "");
  writeFile(dir / "a", "");
  writeFile(dir / "A", "");
  writeFile(dir / "~", "");
  makeDirs(dir / "sub");
  // Byte order puts "A" (65) before "a" (97). The folder "sub" is listed along with the files,
  // while "~" has to be absent altogether.
  EXPECT_EQ(filesInDirectory(dir.path(), false), (std::vector<std::string>{"A", "a", "b", "sub"}));
  const auto full = filesInDirectory(dir.path() + "/./", true);
  ASSERT_EQ(full.size(), 4u);
  EXPECT_EQ(full[0], normalizePath(dir.path()) + "/A");
}

TEST(Listings, SubdirectoriesNestedBeforeTheirParent) {
  TempDir dir;
  makeDirs(dir / "a/b/c");
  makeDirs(dir / "a/.hidden/inner");
  writeFile(dir / "a/file", "");
  auto bare = subdirectoriesInDirectory(dir / "a", true, false);
  // The directory decides the order of the names, so they are sorted before the comparison.
  std::sort(bare.begin(), bare.end());
  EXPECT_EQ(bare, (std::vector<std::string>{".hidden", "b", "c"}));  // dot folders are not descended
  // Order within one folder follows the directory; "c" always comes before "b".
  const auto full = subdirectoriesInDirectory(dir / "a", true, true);
  const auto c = std::find(full.begin(), full.end(), dir / "a/b/c");
  const auto b = std::find(full.begin(), full.end(), dir / "a/b");
  // Both must be found before their positions are compared; an end iterator would make the order
  // check meaningless.
  ASSERT_NE(c, full.end());
  ASSERT_NE(b, full.end());
  EXPECT_LT(c, b);
  // Without recursion only ".hidden" and "b" remain; the recursive form below adds "c" but not
  // "inner".
  EXPECT_EQ(subdirectoriesInDirectory(dir / "a", false, false).size(), 2u);
  EXPECT_EQ(subdirectoriesInDirectoryRecursive(dir / "a", false).size(), 3u);
}

TEST(Listings, FilesWithExtension) {
  TempDir dir;
  writeFile(dir / "x.nii.gz", "");
  writeFile(dir / "y.gz", "");
  writeFile(dir / "flair_y.nii.gz", "");
  writeFile(dir / "sub/z.nii.gz", "");
  // x.nii.gz ends in ".gz" too but must not match, because its extension counts as ".nii.gz".
  EXPECT_EQ(filesWithExtension(dir.path(), "", ".gz"), (std::vector<std::string>{dir / "y.gz"}));
  EXPECT_EQ(filesWithExtension(dir.path(), "", ".nii.gz"),
            (std::vector<std::string>{dir / "flair_y.nii.gz", dir / "x.nii.gz"}));
  EXPECT_EQ(filesWithExtension(dir.path(), "flair", ".nii.gz"), (std::vector<std::string>{dir / "flair_y.nii.gz"}));
  // Files of the folder itself come before those of its sub-folders: sorted by path alone,
  // "sub/z.nii.gz" would stand before "x.nii.gz".
  EXPECT_EQ(filesWithExtension(dir.path(), "", ".nii.gz", true),
            (std::vector<std::string>{dir / "flair_y.nii.gz", dir / "x.nii.gz", dir / "sub/z.nii.gz"}));
}

TEST(TemporaryFolder, FreshFolderEveryCall) {
  // The doubled "/" is deliberate: the paths are compared as text, so this must be spelled as the
  // function returns it.
  const std::string base = getEnvironmentVariableValue("HOME") + "/.norvidTemp//tmp_" + threadIdString();
  removeAll(base);  // left by an earlier run of this program in the same HOME
  const std::string first = createTemporaryDirectory();
  const std::string second = createTemporaryDirectory();
  const std::string third = createTemporaryDirectory();
  const std::string fourth = createTemporaryDirectory();
  EXPECT_EQ(first, base + "/");
  const std::string stamped = base + "[0-9]{6}/";
  // The stamped form ends in "/" and one more is expected, so a freshly stamped folder ends in
  // "//" and a numbered one in "/1/".
  EXPECT_TRUE(std::regex_match(second, std::regex(stamped + "/"))) << second;
  // Within one second the later calls number sub-folders of the stamped one; across a second they stamp anew.
  EXPECT_TRUE(std::regex_match(third, std::regex(stamped + "(1/|/)"))) << third;
  // The fourth ends in "2/" when the third took "1/" in the same second, in "1/" when only the
  // third was stamped anew, and in "//" when it is stamped itself.
  EXPECT_TRUE(std::regex_match(fourth, std::regex(stamped + "([12]/|/)"))) << fourth;
  for (const std::string& folder : {first, second, third, fourth}) {
    EXPECT_TRUE(directoryExists(folder)) << folder;
  }
  EXPECT_NE(second, third);
  EXPECT_NE(third, fourth);
}

// A program that ends leaves no empty per-run folder behind; one that holds a file (a log) stays.
TEST(TemporaryFolder, EmptyFoldersAreRemovedWhenTheProgramEnds) {
  TempDir dir;
  const std::string record = dir / "made";
  // inChild would not do here: it leaves through _exit, which skips the exit handlers this test is
  // about.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::string empty = createTemporaryDirectory();
    // A sub-folder without files must not save the run's folder from removal.
    createDir(empty + "logs");
    const std::string kept = createTemporaryDirectory();
    writeFile(kept + "run.log", "a line");
    // The child's variables are lost to the parent, so the two names travel through a file.
    writeFile(record, empty + "\n" + kept + "\n");
    std::exit(0);  // as main's return does: the exit handlers run
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string made = readFile(record);
  const std::string empty = made.substr(0, made.find('\n'));
  // The text is both names, each with a line end, so the second is the total less the first and 2:
  // with names of 5 and 7 characters, 14 - 5 - 2 = 7, starting at 6.
  const std::string kept = made.substr(empty.size() + 1, made.size() - empty.size() - 2);
  EXPECT_FALSE(pathExists(empty)) << empty;
  EXPECT_EQ(readFile(kept + "run.log"), "a line");
}
