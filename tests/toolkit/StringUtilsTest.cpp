/*
 * Checks the text helpers with small tables, then the functions that read delimited files, and
 * last parseCSVFileList, which turns a list into rows of file names and labels. The file tests
 * write their own input into a temporary folder. The two ways of failing differ: the counting
 * functions and readCSVFile answer a missing file with zero or an empty table, whereas
 * parseCSVFileList ends the process with code 1.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "PathUtils.h"
#include "StringUtils.h"
#include "TestSupport.h"

using namespace testsupport;
using namespace norvid;
using Pieces = std::vector<std::string>;

TEST(StringSplit, Table) {
  // A delimiter ends a piece rather than standing between two: "a," gives one piece, "," gives one
  // empty piece and an empty text gives none. An empty delimiter leaves the text whole.
  const std::pair<std::pair<const char*, const char*>, Pieces> cases[] = {
      {{"", ","}, {}},          {{"a;b", ";"}, {"a", "b"}},
      {{"a;b", ""}, {"a;b"}},   {{"a,,b", ","}, {"a", "", "b"}},
      {{",a", ","}, {"", "a"}}, {{"a,", ","}, {"a"}},
      {{",", ","}, {""}},       {{"a:b", ":x"}, {"a", "b"}},  // only the first character counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first.first) + " | " + c.first.second);
    EXPECT_EQ(stringSplit(c.first.first, c.first.second), c.second);
  }
}

TEST(ReplaceString, Table) {
  // Replaced text is not searched again, or this call would never finish. An empty search text
  // changes nothing.
  EXPECT_EQ(replaceString("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(replaceString("aaa", "b", "x"), "aaa");
  EXPECT_EQ(replaceString("abc", "", "x"), "abc");
  EXPECT_EQ(replaceString("2021:03:07", ":", "-"), "2021-03-07");
  EXPECT_EQ(replaceString("xyxy", "xy", ""), "");
}

// Only A to Z change: UTF-8 bytes of a folder name must survive untouched.
TEST(ToLowerCase, Table) {
  EXPECT_EQ(toLowerCase("DeepMedic, nnUNet"), "deepmedic, nnunet");
  EXPECT_EQ(toLowerCase(""), "");
  EXPECT_EQ(toLowerCase("A-Z_az09"), "a-z_az09");
  EXPECT_EQ(toLowerCase("\xC3\x84rzte"), "\xC3\x84rzte");
}

TEST(ToCharArray, OwnedCopy) {
  // The caller owns the array and must free it with delete[]. The explicit length 4 carries the
  // null byte in the middle, and the copy adds a terminator, which makes the five bytes compared
  // below.
  std::unique_ptr<char[]> a(toCharArray(std::string("ab\0c", 4)));
  EXPECT_EQ(std::string(a.get(), 5), std::string("ab\0c\0", 5));
  std::unique_ptr<char[]> b(toCharArray("xyz"));
  EXPECT_STREQ(b.get(), "xyz");
}

TEST(DelimitedFiles, CountCharactersAndColumns) {
  TempDir dir;
  writeFile(dir / "q.csv", "\"a\",\"b\",c\n1,2,3\n4");
  // Line ends are counted, not lines: the third line, "4", has none. The commas are two in each of
  // the first two lines, and the column count of 3 comes from the first line, not from the short
  // last one.
  EXPECT_EQ(countCharacterInFile(dir / "q.csv", "\n"), 2u);
  EXPECT_EQ(countCharacterInFile(dir / "q.csv", ","), 4u);
  EXPECT_EQ(countColumnsInFile(dir / "q.csv", ","), 3u);
  EXPECT_EQ(countCharacterInFile(dir / "missing", "\n"), 0u);
  EXPECT_EQ(countColumnsInFile(dir / "missing", ","), 0u);
  writeFile(dir / "empty", "");
  EXPECT_EQ(countColumnsInFile(dir / "empty", ","), 0u);
}

TEST(DelimitedFiles, ReadCSVFile) {
  TempDir dir;
  // The header sets the width at three cells, and shorter rows are filled up with empty ones.
  // Quotes stay part of a cell here, while parseCSVFileList removes them.
  writeFile(dir / "t.csv", "h1,\"h2\",h3\na\nb,c,d,extra\nlast,row");
  const auto table = readCSVFile(dir / "t.csv");
  ASSERT_EQ(table.size(), 4u);  // a last line without a line end is kept
  EXPECT_EQ(table[0], (Pieces{"h1", "\"h2\"", "h3"}));
  EXPECT_EQ(table[1], (Pieces{"a", "", ""}));
  EXPECT_EQ(table[2], (Pieces{"b", "c", "d"}));  // cells beyond the header's count are dropped
  EXPECT_EQ(table[3], (Pieces{"last", "row", ""}));
  EXPECT_TRUE(readCSVFile(dir / "missing").empty());
}

TEST(FileList, FilesAndLabels) {
  TempDir dir;
  writeFile(dir / "x.nii.gz", "");
  writeFile(dir / "list.csv", "ID,img,y\ns1,x.nii.gz,2.5\n\"s2\",\"missing.nii.gz\",abc\n");
  const std::string old = getCWD();
  // Moving to "/" makes the two bases for relative names tell apart: the list's own folder or the
  // current one.
  ASSERT_EQ(::chdir("/"), 0);

  // The fourth argument turns off the check that files exist, so the missing one is still listed;
  // the fifth resolves names against the list's folder. The label "abc" is no number and reads as
  // 0.
  const auto rows = parseCSVFileList(dir / "list.csv", "img", "y", false, true);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].files, (Pieces{dir.path() + "/x.nii.gz"}));
  EXPECT_EQ(rows[0].labels, (std::vector<double>{2.5}));
  EXPECT_EQ(rows[1].files, (Pieces{dir.path() + "/missing.nii.gz"}));
  EXPECT_EQ(rows[1].labels, (std::vector<double>{0.0}));

  // Files follow the order of the requested columns, not that of the header. Without a label
  // column each row gets the label 1.
  const auto fromCwd = parseCSVFileList(dir / "list.csv", "img,ID", "", false, false);
  ASSERT_EQ(fromCwd.size(), 2u);
  EXPECT_EQ(fromCwd[0].files, (Pieces{"/x.nii.gz", "/s1"}));
  EXPECT_EQ(fromCwd[0].labels, (std::vector<double>{1.0}));
  ASSERT_EQ(::chdir(old.c_str()), 0);
}

TEST(FileList, OtherDelimitersAndUnterminatedLastLine) {
  TempDir dir;
  writeFile(dir / "a", "");
  writeFile(dir / "b", "");
  // The "/" of TempDir binds tighter than "+", so the paths are built first. The last line has no
  // line end and is not read, unlike in readCSVFile.
  writeFile(dir / "l.csv", "f;g\n" + dir / "a" + ";" + dir / "b" + "\nnot;read");
  // The last three arguments separate rows, cells and the requested column names, in that order;
  // "g:f" therefore puts b before a.
  const auto rows = parseCSVFileList(dir / "l.csv", "g:f", "", true, false, "\n", ";", ":");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].files, (Pieces{dir / "b", dir / "a"}));
  writeFile(dir / "none.csv", "no line end");
  EXPECT_TRUE(parseCSVFileList(dir / "none.csv", "", "", true).empty());
}

TEST(FileListDeathTest, FailuresEndTheProcess) {
  TempDir dir;
  writeFile(dir / "list.csv", "ID,img\ns1,absent.nii.gz\ns2\n");
  writeFile(dir / "short.csv", "ID,img\ns2\n");
  // Rows and columns in the messages count from 0 with the header as row 0, so the first data
  // row's img cell is row 1, col 1. A row too short to have that cell is reported like a missing
  // file.
  EXPECT_EXIT(parseCSVFileList(dir / "nothing.csv", "img", ""), testing::ExitedWithCode(1),
              "Supplied file name, '.*nothing.csv' wasn't found.");
  EXPECT_EXIT(parseCSVFileList(dir / "list.csv", "img", "", true), testing::ExitedWithCode(1),
              "File name in list does not exist. Location: row = 1, col = 1");
  EXPECT_EXIT(parseCSVFileList(dir / "short.csv", "img", "", true), testing::ExitedWithCode(1),
              "File name in list does not exist. Location: row = 1, col = 1");
  // An unknown column name ends the process even with the file check off.
  EXPECT_EXIT(parseCSVFileList(dir / "list.csv", "T1", "", false), testing::ExitedWithCode(1), "T1");
}
