// Result files are written whole or not at all: on every failure the earlier file stays as it was, no
// temporary is left behind, and the problem names the file with the system's reason.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "ResultFile.h"
#include "SmallDisk.h"
#include "TestSupport.h"

using namespace testsupport;
using norvid::copyResultFile;
using norvid::isTemporaryResultName;
using norvid::removeTemporaryResultFiles;
using norvid::writeResultFile;

namespace fs = std::filesystem;

namespace {

// Hidden names are listed too, so a temporary left beside a result shows up in the comparisons
// below. The names are sorted because directory iteration has no defined order.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the body in a child with a file-size limit (SIGXFSZ ignored, so write() fails with EFBIG); the
// child's exit status: 0 when the body returned true.
template <typename F>
int withFileSizeLimit(rlim_t bytes, F body) {
  // The limit is set in a child because it would otherwise bind the whole test process. The body
  // works on the child's copy of memory, so anything it assigns, such as a problem text, is lost
  // to the parent; only the exit status comes back.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(body() ? 0 : 3);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // -1 marks a child that ended by a signal, so a crash is not mistaken for a body that returned
  // false (3).
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(WriteResultFile, ReplacesTheFileWholeAndLeavesNothingElse) {
  TempDir dir;
  writeFile(dir / "result.yaml", "old: 1\n");
  std::string problem;
  const std::string content(300000, 'r');
  ASSERT_TRUE(writeResultFile(dir / "result.yaml", content, problem)) << problem;
  EXPECT_EQ(readFile(dir / "result.yaml"), content);
  // Empty content is a valid result: it gives a file of zero bytes, not a failure.
  ASSERT_TRUE(writeResultFile(dir / "empty", "", problem)) << problem;
  EXPECT_EQ(readFile(dir / "empty"), "");
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"empty", "result.yaml"}));
  struct stat info {};
  ASSERT_EQ(::stat((dir / "empty").c_str(), &info), 0);
  // The umask can only be read by setting it, so it is cleared and put back at once. With a mask
  // of 022 the expected mode is 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);  // like any file the user creates, not a private temporary
}

TEST(WriteResultFile, FailuresKeepTheEarlierFileAndNameTheReason) {
  TempDir dir;
  makeDirs(dir / "a folder/inside");
  struct Case {
    const char* what;
    std::string target;
    std::string reason;
  };
  // The first target fails because its parent folder does not exist, the second because a file
  // cannot be renamed over a folder. In both, the problem must name the final target, not a
  // temporary.
  const Case cases[] = {
      {"missing folder", dir / "no/such/result.yaml", "No such file or directory"},
      {"a folder in the way of the rename", dir / "a folder", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string problem;
    EXPECT_FALSE(writeResultFile(c.target, "content", problem));
    EXPECT_EQ(problem, "cannot write '" + c.target + "': " + c.reason);
  }
  EXPECT_TRUE(fs::is_directory(dir / "a folder/inside"));
  // Also shows that the failed rename left no temporary beside the folder.
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"a folder"}));
}

TEST(WriteResultFile, ShortWriteKeepsTheEarlierFile) {
  TempDir dir;
  writeFile(dir / "result.yaml", "old: 1\n");
  std::string problem;
  // 200000 bytes cannot fit under the 4096-byte limit, so the writer must notice that only part
  // was written and return false, which arrives here as 3.
  EXPECT_EQ(
      withFileSizeLimit(4096, [&] { return writeResultFile(dir / "result.yaml", std::string(200000, 'x'), problem); }),
      3);
  EXPECT_EQ(readFile(dir / "result.yaml"), "old: 1\n");
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"result.yaml"}));
}

// A real full file system: writes and copies fail with the system's reason, and succeed once there is room.
TEST(WriteResultFile, FullDiskFailsWithItsReasonAndWorksAfterSpaceIsFreed) {
  SmallDisk disk(64 * 1024);
  if (!disk.available())
    GTEST_SKIP() << "mounting a small tmpfs needs root";
  TempDir dir;
  const std::string big(256 * 1024, 'b');
  // The source lies outside the small disk, so the copy can fail only on its destination.
  writeFile(dir / "source.bin", big);
  writeFile(disk / "kept.bin", "earlier");

  std::string problem;
  EXPECT_FALSE(writeResultFile(disk / "kept.bin", big, problem));
  EXPECT_EQ(problem, "cannot write '" + disk / "kept.bin" + "': No space left on device");
  EXPECT_FALSE(copyResultFile(dir / "source.bin", disk / "copy.bin", problem));
  EXPECT_EQ(problem, "cannot write '" + disk / "copy.bin" + "': No space left on device");
  EXPECT_EQ(readFile(disk / "kept.bin"), "earlier");
  // The failed copy leaves neither a partial copy.bin nor a temporary, which would keep using up
  // the scarce space.
  EXPECT_EQ(entries(disk.path()), (std::vector<std::string>{"kept.bin"}));

  ASSERT_TRUE(disk.grow(1024 * 1024));
  EXPECT_TRUE(copyResultFile(dir / "source.bin", disk / "copy.bin", problem)) << problem;
  EXPECT_EQ(readFile(disk / "copy.bin"), big);
}

TEST(CopyResultFile, CopiesEveryByteOverAnEarlierCopy) {
  TempDir dir;
  std::string content;
  // 7 and 256 share no factor, so each run of 256 bytes holds every byte value once, zero and
  // newline included; i = 37 gives 259 % 256 = 3.
  for (int i = 0; i < 300000; ++i)
    content += static_cast<char>(i * 7 % 256);
  writeFile(dir / "src.bin", content);
  // The earlier copy is longer than the source: overwriting it in place without truncating would
  // leave 200000 bytes of 'o' at the end.
  writeFile(dir / "dst.bin", std::string(500000, 'o'));
  std::string problem;
  ASSERT_TRUE(copyResultFile(dir / "src.bin", dir / "dst.bin", problem)) << problem;
  EXPECT_EQ(readFile(dir / "dst.bin"), content);
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"dst.bin", "src.bin"}));
}

TEST(CopyResultFile, RefusedSourcesLeaveTheDestinationAlone) {
  TempDir dir;
  writeFile(dir / "src", "precious");
  writeFile(dir / "dst", "earlier");
  makeDirs(dir / "folder");
  // The link gives the source a second path, so comparing the path texts would not reveal that
  // both are one file.
  ASSERT_EQ(::symlink((dir / "src").c_str(), (dir / "alias").c_str()), 0);
  struct Case {
    const char* what;
    std::string source;
    std::string destination;
    std::string problem;
  };
  const Case cases[] = {
      {"missing source", dir / "nothing", dir / "dst",
       "cannot read '" + dir / "nothing" + "': No such file or directory"},
      {"folder as source", dir / "folder", dir / "dst",
       "cannot read '" + dir / "folder" + "': it is not a regular file"},
      {"same file through a link", dir / "src", dir / "alias", "cannot copy '" + dir / "src" + "' onto itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string problem;
    EXPECT_FALSE(copyResultFile(c.source, c.destination, problem));
    EXPECT_EQ(problem, c.problem);
  }
  EXPECT_EQ(readFile(dir / "src"), "precious");
  EXPECT_EQ(readFile(dir / "dst"), "earlier");
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"alias", "dst", "folder", "src"}));
}

// A writer killed in the middle of its write (here by SIGXFSZ, the signal a file-size limit sends) leaves
// only its temporary: the final name keeps the earlier file, and the next run can clear the leftover.
TEST(ResultFileTemporaries, AKilledWriterLeavesOnlyATemporaryThatIsCleared) {
  TempDir dir;
  const std::string target = dir / "image.nii.gz";
  writeFile(target, "earlier");
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The limit starts zeroed, so the first call turns core dumps off and the deliberate kill
    // leaves no core file.
    rlimit limit{};
    ::setrlimit(RLIMIT_CORE, &limit);
    limit.rlim_cur = limit.rlim_max = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string problem;
    // SIGXFSZ keeps its default action here, unlike in withFileSizeLimit, so the process dies
    // inside this call. If it returned, the child would exit normally and the check for a signal
    // below would fail.
    writeResultFile(target, std::string(200000, 'x'), problem);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;

  EXPECT_EQ(readFile(target), "earlier");
  std::vector<std::string> names = entries(dir.path());
  ASSERT_EQ(names.size(), 2u);
  // '.' sorts before 'i', so the temporary comes first and image.nii.gz second.
  EXPECT_TRUE(isTemporaryResultName(names[0])) << names[0];
  // A hidden file that is no temporary must survive the clearing, hence the count of 1.
  writeFile(dir / ".hidden", "h");
  EXPECT_EQ(removeTemporaryResultFiles(dir.path()), 1);
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{".hidden", "image.nii.gz"}));
}

TEST(ResultFileTemporaries, OnlyTheWritersOwnNamesCountAsTemporaries) {
  struct Case {
    const char* name;
    bool temporary;
  };
  // A leading dot alone is not enough: the name also needs a result name before ".part-" and
  // numbers after it. ".part-1-0" lacks the first, ".x.part-" the second.
  const Case cases[] = {
      {".s1_brain_t1.nii.gz.part-1234-0", true},
      {"s1_brain_t1.nii.gz", false},
      {".s1_brain_t1.nii.gz", false},
      {".part-1-0", false},
      {".x.part-", false},
      {"x.part-1-0", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isTemporaryResultName(c.name), c.temporary) << c.name;
}
