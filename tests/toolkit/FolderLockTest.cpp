// The folder lock between processes: a second run is refused while the first lives, a killed holder leaves
// no stale lock, and the children a holder starts work under its lock instead of being refused by it.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "BackgroundProcess.h"
#include "FolderLock.h"
#include "ShellQuote.h"
#include "TestSupport.h"

using namespace testsupport;

namespace {

const int kStartMs = 10000;

std::string inUse(const std::string& folder) {
  return norvid::folderInUseMessage(folder) + "\n";
}

}  // namespace

TEST(FolderLock, ASecondRunIsRefusedUntilTheFirstEndsOrIsKilled) {
  TempDir dir;
  const std::string folder = dir / "out 'folder'";
  makeDirs(folder);
  {
    BackgroundProcess first("folder_lock_probe", {folder, "hold", "60000"});
    ASSERT_TRUE(first.waitForOutput("locked", kStartMs));
    const ProcessResult second = runProgram("folder_lock_probe", {folder});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.err, inUse(folder));
    EXPECT_NE(second.err.find("'" + folder + "'"), std::string::npos);
    EXPECT_EQ(second.out, "");
    // A forged list of held locks does not let an unrelated run in.
    const ProcessResult forged =
        runProgram("folder_lock_probe", {folder}, {{"NORVID_FOLDER_LOCKS", "0,1,2,3,4,5,6,7,8,9"}});
    EXPECT_EQ(forged.exitCode, 1);
    first.signalGroup(SIGKILL);
    first.wait();
  }
  // The kernel released the killed holder's lock.
  const ProcessResult after = runProgram("folder_lock_probe", {folder});
  EXPECT_EQ(after.exitCode, 0) << after.err;
  EXPECT_EQ(after.out, "locked\n");
}

TEST(FolderLock, ChildrenOfTheHolderWorkUnderItsLock) {
  TempDir dir;
  const std::string folder = dir / "out";
  const std::string inner = folder + "/DataForHalvo";
  makeDirs(inner);
  const std::string probe = norvid::shellQuote(binPath("folder_lock_probe"));
  struct Case {
    const char* what;
    std::string childCommand;
    std::string childOutput;
  };
  const Case cases[] = {
      {"same folder", probe + " " + norvid::shellQuote(folder), "locked\nchild status 0\n"},
      {"a folder inside it", probe + " " + norvid::shellQuote(inner), "locked\nchild status 0\n"},
      {"grandchild on the same folder",
       probe + " " + norvid::shellQuote(inner) + " run " + norvid::shellQuote(probe + " " + norvid::shellQuote(folder)),
       "locked\nlocked\nchild status 0\nchild status 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BackgroundProcess holder("folder_lock_probe", {folder, "run", c.childCommand, "hold", "60000"});
    EXPECT_TRUE(holder.waitForOutput("locked\n" + c.childOutput, kStartMs)) << holder.outputSoFar();
    // While the holder lives, an outside run is still refused.
    EXPECT_EQ(runProgram("folder_lock_probe", {folder}).exitCode, 1);
    holder.signalGroup(SIGKILL);
    holder.wait();
  }
}

TEST(FolderLock, AFolderThatCannotHoldTheLockFileIsAProblemNamingIt) {
  TempDir dir;
  const ProcessResult r = runProgram("folder_lock_probe", {dir / "missing"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "cannot lock the folder '" + dir / "missing" + "': cannot open '" + dir / "missing" +
                       "/.quillon.lock': No such file or directory\n");
}
