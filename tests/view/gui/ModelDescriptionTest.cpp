// Reading the model descriptions of an architecture folder, broken ones included.
#include <gtest/gtest.h>

#include <filesystem>

#include "ModelDescription.h"
#include "StartupGlobals.h"
#include "TestSupport.h"

// Writes each case of a table to a temporary folder, reads it back with ModelDescription::read and
// compares the three resulting strings. A field that is missing or not plain text becomes "N.A."
// without touching its neighbours, while content with no usable keys gives "N.A." for all three.
// Reading also writes to the user log, which is searched at the end, so the log folder must exist
// before the first read.
TEST(ModelDescription, FieldsOrNotAvailable) {
  std::filesystem::create_directories(norvid::userVersionFolder);  // the log file lives there
  testsupport::TempDir dir;
  struct Case {
    const char* name;
    const char* content;  // nullptr: a sub-folder
    ModelDescription expected;
  };
  const std::string na = "N.A.";
  const Case cases[] = {
      {"plain.yaml",
       "subjects: 12\ntimestamp: \"2020-05-11 11:20:00\"\narchitecture: 3DResUNet\nother: [1, 2]\n",
       {"12", "2020-05-11 11:20:00", "3DResUNet"}},
      {"quoted.yaml", "subjects: '0012'\ntimestamp: t\narchitecture: \"x: y\"\n", {"0012", "t", "x: y"}},
      {"missing-key.yaml", "subjects: 3\narchitecture: nnUNet\n", {"3", na, "nnUNet"}},
      {"not-text.yaml", "subjects: [1, 2]\ntimestamp: {a: b}\narchitecture:\n", {na, na, na}},
      {"sequence.yaml", "- subjects: 1\n- timestamp: 2\n", {na, na, na}},
      {"scalar.yaml", "just a sentence\n", {na, na, na}},
      {"empty.yaml", "", {na, na, na}},
      {"broken.yaml", "subjects: [1, 2\ntimestamp: : :\n", {na, na, na}},
      {"model.ckpt", "\x89PNG\r\n\x1a\n\x00\x01\x02\xff\xfe{[", {na, na, na}},
      {"saved_models", nullptr, {na, na, na}},
  };
  for (const auto& c : cases) {
    const std::string path = dir / c.name;
    // An empty string is still a non-null pointer, so empty.yaml becomes a file of no bytes; only
    // nullptr makes a folder.
    if (c.content) {
      testsupport::writeFile(path, c.content);
    } else {
      testsupport::makeDirs(path);
    }
    const ModelDescription got = ModelDescription::read(path);
    EXPECT_EQ(got.subjects, c.expected.subjects) << c.name;
    EXPECT_EQ(got.timestamp, c.expected.timestamp) << c.name;
    EXPECT_EQ(got.architecture, c.expected.architecture) << c.name;
  }
  EXPECT_EQ(ModelDescription::read(dir / "absent.yaml").subjects, na);
  // Each problem is logged.
  const std::string log = testsupport::readFile(norvid::userLogFile);
  EXPECT_NE(log.find("broken.yaml"), std::string::npos);
  EXPECT_NE(log.find("saved_models"), std::string::npos);
  // The whole log is searched, so a good file must leave no entry at all.
  EXPECT_EQ(log.find("plain.yaml"), std::string::npos);
}
