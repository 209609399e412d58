// Sibling-program paths: the name rules, tried in order, case-sensitive, no disk access.
#include <gtest/gtest.h>

#include "InstallationLookups.h"
#include "StartupGlobals.h"
#include "TestSupport.h"

namespace {

TEST(ApplicationPath, NameRules) {
  const struct {
    const char* name;
    const char* expected;  // after executableDirectory
  } cases[] = {
      {"GlimraPipeline", "GlimraPipeline"},
      {"DeepMedic", "DeepMedic"},
      {"cohortprep", "cohortprep"},
      {"Halvo_CLI", "Halvo_CLI"},
      {"Preprocessing", "Preprocessing"},
      {"sparvel", "SparvelGUI.py"},
      {"my_sparvel_tool", "SparvelGUI.py"},
      {"Velmora", "Velmora.py"},
      {"velmora", "velmora"},
      {"itksnap", "itksnap"},
      {"pellan", "pellan"},
      {"pellan_sparvel", "pellan_sparvel"},  // the first rule wins and keeps the name
      {"itksnapVelmora", "itksnapVelmora"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(norvid::getApplicationPath(c.name), norvid::executableDirectory + c.expected) << c.name;
  }
}

TEST(ApplicationPath, IsTheExecutableFolder) {
  EXPECT_EQ(norvid::executableDirectory, testsupport::binDir());
  EXPECT_EQ(norvid::getApplicationPath("nothing-here"), testsupport::binDir() + "nothing-here");
}

TEST(DataDirectory, BuildTreeDataBesideBin) {
  // The test programs sit in <build>/bin, beside the mirrored <build>/data.
  EXPECT_EQ(norvid::getDataDirectory(), testsupport::binDir() + "../data/");
}

}  // namespace
