/*
 * Pins the path functions with tables of inputs and results, then exercises those that look at the
 * file system, the current folder or the running program. The current folder belongs to the whole
 * process, so the test that changes it goes through inFolder. The last test runs a copy of this
 * very program with a filter naming the same test, and an environment variable tells the child
 * which branch to take.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <stdexcept>
#include <string>

#include "PathUtils.h"
#include "ShellQuote.h"
#include "TestSupport.h"

using namespace testsupport;
using namespace norvid;

namespace {

// Runs the body with the given folder as current folder and restores the old one.
template <typename F>
void inFolder(const std::string& folder, F body) {
  // A failed ASSERT inside the body returns from the body alone, so the old folder still comes
  // back. The ASSERTs here need a void function for the same reason: they return from it.
  const std::string old = getCWD();
  ASSERT_EQ(::chdir(folder.c_str()), 0);
  body();
  ASSERT_EQ(::chdir(old.c_str()), 0);
}

}  // namespace

TEST(SplitFileName, FolderBaseAndCompoundExtension) {
  struct Case {
    const char* name;
    const char* path;
    const char* base;
    const char* extension;
  };
  // Path, base and extension come back separately. A name without a folder gets "./", a dot in a
  // folder's name starts no extension, and a slash at the end is ignored, so "a/b/" splits like
  // "a/b". Double endings such as ".nii.gz" stay in one piece, and backslashes in the folder turn
  // into slashes.
  const Case cases[] = {
      {"a/b.nii.gz", "a/", "b", ".nii.gz"},
      {"x.tar.bz2", "./", "x", ".tar.bz2"},
      {"x.gz", "./", "x", ".gz"},
      {"dir/scan.nii", "dir/", "scan", ".nii"},
      {"README", "./", "README", ""},
      {"lib.d/file", "lib.d/", "file", ""},
      {"/x", "/", "x", ""},
      {"a/b/", "a/", "b", ""},
      {"data/run.1", "data/", "run", ".1"},
      {"/abs/dir/img.nii.zip", "/abs/dir/", "img", ".nii.zip"},
      {"a\\b/c.txt", "a/b/", "c", ".txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path, base, extension;
    EXPECT_TRUE(splitFileName(c.name, path, base, extension));
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(extension, c.extension);
  }
}

// Passing false skips the lookup on disk, so these names need not exist.
TEST(FilenameAccessors, WithoutExistenceCheck) {
  EXPECT_EQ(getFilenameBase("dir/scan.nii.gz", false), "scan");
  EXPECT_EQ(getFilenameExtension("dir/scan.nii.gz", false), ".nii.gz");
  EXPECT_EQ(getFilenamePath("dir/scan.nii.gz", false), "dir/");
}

TEST(FilenameAccessors, ExistingFolderAndFile) {
  TempDir dir;
  makeDirs(dir / "run.1");
  writeFile(dir / "img.nii.gz", "x");
  // An existing folder is returned whole instead of being split, while a file yields its folder
  // with a slash at the end.
  EXPECT_EQ(getFilenamePath(dir.path()), dir.path());  // no "/" added
  EXPECT_EQ(getFilenameBase(dir / "run.1"), "run");
  EXPECT_EQ(getFilenameExtension(dir / "run.1"), ".1");
  EXPECT_EQ(getFilenamePath(dir / "img.nii.gz"), dir.path() + "/");
  EXPECT_EQ(getFilenameBase(dir / "img.nii.gz"), "img");
}

// Each call ends the process, so EXPECT_EXIT runs it in a child and matches stderr there. The
// expected text is a regex, hence the escaped brackets and parentheses.
TEST(FilenameAccessorsDeathTest, MissingNameEndsWithMessage) {
  EXPECT_EXIT(getFilenameBase("/no/such/file.nii"), testing::ExitedWithCode(1),
              "\\[getFilenameBase\\(\\)\\] Supplied file name'/no/such/file.nii'wasn't found.");
  EXPECT_EXIT(getFilenameExtension("/no/such/file.nii"), testing::ExitedWithCode(1),
              "\\[getFilenameExtension\\(\\)\\] Supplied file name'/no/such/file.nii'wasn't found.");
  EXPECT_EXIT(getFilenamePath("/no/such/file.nii"), testing::ExitedWithCode(1),
              "\\[getFilenamePath\\(\\)\\] Supplied file name'/no/such/file.nii'wasn't found.");
}

TEST(NormalizePath, Table) {
  // In "a/../../b" the first ".." cancels "a" and the second has nothing left to cancel, so it
  // stays and gives "../b". At the root there is nothing above, so "/.." is just "/". An empty
  // path stays empty, whereas "./" becomes ".".
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {".", "."},
      {"./", "."},
      {"../..", "../.."},
      {"a\\b", "a/b"},
      {"/a/./b/../c/", "/a/c"},
      {"a/../../b", "../b"},
      {"/..", "/"},
      {"a//b", "a/b"},
      {"/", "/"},
      {"a/b/..", "a"},
      {"/a/b/../../..", "/"},
      {"x/./", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(normalizePath(c.first), c.second);
  }
}

TEST(JoinPath, Table) {
  EXPECT_EQ(joinPath("", "x"), "x");
  // An absolute second part replaces the first altogether.
  EXPECT_EQ(joinPath("a", "/x"), "/x");
  EXPECT_EQ(joinPath("a/", "x"), "a/x");
  // An empty second part still adds the slash.
  EXPECT_EQ(joinPath("a", ""), "a/");
  EXPECT_EQ(joinPath("a", "x"), "a/x");
  EXPECT_TRUE(isAbsolutePath("/a"));
  EXPECT_FALSE(isAbsolutePath("a"));
  EXPECT_FALSE(isAbsolutePath(""));
}

TEST(RelativePath, Table) {
  struct Case {
    const char* target;
    const char* base;
    const char* result;
  };
  // Paths are compared by whole folder names, not by characters: "/a/bc" is no child of "/a/b" and
  // gives "../bc". With nothing in common, "/x/y" climbs once for each of the two folders in
  // "/a/b". A relative target comes back as it is, whatever the base.
  const Case cases[] = {
      {"/a/b/c", "/a/b", "c"},    {"/a/b", "/a/b/c", ".."},   {"/x/y", "/a/b", "../../x/y"},
      {"/a/bc", "/a/b", "../bc"}, {"/a/b", "/a/b/", "."},     {"rel/x", "/any", "rel/x"},
      {"", "/any", ""},           {"/a/./b/../c", "/a", "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(relativePath(c.target, c.base), c.result);
  }
}

TEST(CurrentFolder, CwdAbsoluteAndRealPath) {
  TempDir dir;
  makeDirs(dir / "real/sub");
  ASSERT_EQ(::symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
  inFolder(dir.path(), [&] {
    const std::string cwd = getCWD();
    EXPECT_EQ(cwd.back(), '/');
    // getCWD ends in a slash, so a name can be appended directly. absolutePath also accepts names
    // that do not exist, such as "y" here, whereas realPath throws for them.
    EXPECT_EQ(absolutePath("x/../y"), normalizePath(cwd + "y"));
    EXPECT_EQ(absolutePath("/p/./q"), "/p/q");
    EXPECT_EQ(realPath("link/sub/.."), realPath("real"));
    EXPECT_THROW(realPath("missing/x"), std::runtime_error);
  });
}

TEST(Executable, PathAndName) {
  const std::string full = getFullPath();
  EXPECT_EQ(full, binPath("toolkit_core_tests"));
  EXPECT_EQ(getExecutablePath(), binDir());
  EXPECT_EQ(getExecutableName(), "toolkit_core_tests");
}

// The installed program may be replaced while it runs; the next log line must not end it.
TEST(Executable, NameSurvivesReplacedProgram) {
  // This branch runs only in the child. It deletes the program it is running from and then asks
  // for its name; on Linux the link /proc/self/exe then reads with " (deleted)" appended.
  if (getenv("QUILLON_CORE_SELF_DELETE")) {
    ASSERT_EQ(::unlink(getFullPath().c_str()), 0);
    printf("name=[%s]\n", getExecutableName().c_str());
    return;
  }
  TempDir dir;
  // The child deletes itself, so it must be a copy, never the real test program.
  ASSERT_EQ(sh("cp " + shellQuote(binPath("toolkit_core_tests")) + " " + shellQuote(dir / "copy.bin")), 0);
  const auto r = runProgram(dir / "copy.bin", {"--gtest_filter=Executable.NameSurvivesReplacedProgram"},
                            {{"QUILLON_CORE_SELF_DELETE", "1"}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The closing bracket right after "copy" rules out any suffix left over from the deletion.
  EXPECT_NE(r.out.find("name=[copy]"), std::string::npos) << r.out;
  EXPECT_FALSE(exists(dir / "copy.bin"));
}
