// The command lines fullrun builds, run through a real shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FullRunCommands.h"

namespace {

struct ScriptCase {
  std::string program;
  std::string script;
};

// The ending is cut once and only at the very end of the path. So "cohortprep.exe.exe" still keeps
// one ".exe", "my.exe.tools" in a folder name stays whole, and "/opt/q.exe/", whose file name is
// empty, just gets ".py" added after the slash.
TEST(FullRunCommands, FallbackScriptLosesOnlyTheProgramsOwnExeEnding) {
  const std::vector<ScriptCase> cases = {
      {"/opt/q/bin/cohortprep", "/opt/q/bin/cohortprep.py"},
      {"/opt/q/bin/cohortprep.exe", "/opt/q/bin/cohortprep.py"},
      {"/opt/my.exe.tools/bin/cohortprep", "/opt/my.exe.tools/bin/cohortprep.py"},
      {"/opt/my.exe.tools/bin/cohortprep.exe", "/opt/my.exe.tools/bin/cohortprep.py"},
      {"/opt/q/bin/cohortprep.exe.exe", "/opt/q/bin/cohortprep.exe.py"},
      {"/opt/q.exe/", "/opt/q.exe/.py"},
      {"cohortprep.exe", "cohortprep.py"},
  };
  for (const ScriptCase& c : cases)
    EXPECT_EQ(fullrun::fallbackScriptPath(c.program), c.script) << c.program;
}

TEST(FullRunCommands, ArchitectureNamesAreJoinedWithCommas) {
  EXPECT_EQ(fullrun::joinArchitectureNames({}), "");
  EXPECT_EQ(fullrun::joinArchitectureNames({"nnunet"}), "nnunet");
  EXPECT_EQ(fullrun::joinArchitectureNames({"3dresunet", "deepMedic", "nnunet"}), "3dresunet,deepMedic,nnunet");
}

TEST(FullRunCommands, FixedWordsStandUnquotedAndTheGpuFlagIsOneOrZero) {
  EXPECT_EQ(fullrun::halvoCommand("/b/Halvo_CLI", "/o", "a,b", "STAPLE", true),
            "'/b/Halvo_CLI' -t 0 -d '/o/DataForHalvo' -a 'a,b' -lF 'STAPLE' -g 1");
  EXPECT_EQ(fullrun::halvoCommand("/b/Halvo_CLI", "/o", "a", "x", false),
            "'/b/Halvo_CLI' -t 0 -d '/o/DataForHalvo' -a 'a' -lF 'x' -g 0");
  // Inside single quotes the shell has no escape, so the quote in it's.csv closes the word, stands
  // escaped on its own and opens the word again.
  EXPECT_EQ(fullrun::cohortprepCommand("/b/cohortprep", "it's.csv", "/o"), "'/b/cohortprep' -i 'it'\\''s.csv' -o '/o'");
  EXPECT_EQ(fullrun::fallbackCommand("/b/python", "/b/c.py", "in", "out"), "'/b/python' '/b/c.py' -i 'in' -o 'out'");
}

TEST(FullRunCommands, RunCommandReportsAnyFailureAsNonZero) {
  EXPECT_EQ(fullrun::runCommand("true"), 0);
  EXPECT_NE(fullrun::runCommand("exit 3"), 0);
  // $$ is the shell's own process number, so the shell dies by a signal and gives no exit status;
  // that must not be read as 0.
  EXPECT_NE(fullrun::runCommand("kill -9 $$"), 0);
  EXPECT_NE(fullrun::runCommand("'/no/such/program' 2>/dev/null"), 0);
}

}  // namespace
