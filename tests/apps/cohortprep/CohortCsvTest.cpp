/*
 * Writes small CSV texts to a temporary folder, reads them with parseCohortCsv and compares both
 * the rows and the exact text on standard error. A table of named cases drives one parameterised
 * test; a few plain tests cover what the table cannot express: absent files, the line numbers
 * reported beside the rows, and header spellings. Expected rows are keyed by the canonical column
 * names (ID, T1, T1GD, T2, FLAIR), whatever spelling the header used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CohortCsv.h"
#include "TestSupport.h"

using cohortprep::CohortRow;

namespace {

// Ends without a line feed, unlike the messages about refused rows; the comparison is exact, so
// adding one here fails the header cases.
const std::string kHeaderMessage =
    "All required headers were not found in CSV. Please ensure the following are present: "
    "'PatientID,T1,T1GD,T2,T2FLAIR'";
// Shared start of the message for a refused row; the cases append the line number and a line feed.
const std::string kBlankMessage = "Please ensure that there are no spaces in the file paths.";

// One table entry. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct CsvCase {
  std::string name;
  std::string text;
  std::vector<CohortRow> rows;
  std::string message;  // written to standard error
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CsvCase; a failure then prints the case's name instead of the raw bytes of the struct.
void PrintTo(const CsvCase& c, std::ostream* os) {
  *os << c.name;
}

const CohortRow kRow1 = {{"ID", "s1"}, {"T1", "a"}, {"T1GD", "b"}, {"T2", "c"}, {"FLAIR", "d"}};
const CohortRow kRow2 = {{"ID", "s2"}, {"T1", "e"}, {"T1GD", "f"}, {"T2", "g"}, {"FLAIR", "h"}};
// A std::string rather than a literal, so that the cases can join text to it with +. It and the
// rows above must stay before kCases, which copies them during static initialisation, in order of
// definition.
const std::string kHeader = "PatientID,T1,T1GD,T2,FLAIR\n";

const std::vector<CsvCase> kCases = {
    {"synonyms", "Subject-ID,T1_Pre,T1-GD,T2,T2-FLAIR\ns1,a,b,c,d\n", {kRow1}, ""},
    {"columnsInAnyOrder",
     "FLAIR,T2,T1GD,T1,PatientID\na,b,c,d,s1\n",
     {{{"FLAIR", "a"}, {"T2", "b"}, {"T1GD", "c"}, {"T1", "d"}, {"ID", "s1"}}},
     ""},
    {"unrecognisedColumnAddsNoName",
     "PatientID,Notes,T1,T1GD,T2,FLAIR\ns1,p1,p2,p3,p4\n",
     {{{"ID", "s1"}, {"T1", "p1"}, {"T1GD", "p2"}, {"T2", "p3"}, {"FLAIR", "p4"}}},
     ""},
    {"bareIdIsNotAnIdentifierColumn", "ID,T1,T1GD,T2,FLAIR\ns1,a,b,c,d\ns2,e,f,g,h\n", {}, kHeaderMessage},
    // A spreadsheet's "CSV UTF-8" starts with a byte-order mark; only the one before the header is skipped.
    {"byteOrderMarkBeforeTheHeaderIsSkipped", "\xEF\xBB\xBFPatientID,T1,T1GD,T2,FLAIR\ns1,a,b,c,d\n", {kRow1}, ""},
    {"byteOrderMarkInsideTheHeaderStillKeepsANameFromMatching",
     "PatientID,\xEF\xBB\xBFT1,T1GD,T2,FLAIR\ns1,a,b,c,d\n",
     {},
     kHeaderMessage},
    {"duplicateT1LaterCellWins",
     "PatientID,T1,T1,T2,FLAIR\ns1,a,b,c,d\n",
     {{{"ID", "s1"}, {"T1", "b"}, {"T2", "c"}, {"FLAIR", "d"}}},
     ""},
    {"windowsLineEnds", "PatientID,T1,T1GD,T2,FLAIR\r\ns1,a,b,c,d\r\ns2,e,f,g,h\r\n", {kRow1, kRow2}, ""},
    {"windowsLineEndsAfterT2", "PatientID,T1,T1GD,FLAIR,T2\r\ns1,a,b,d,c\r\n", {kRow1}, ""},
    {"blankInThirdRowRefusesThatRowOnly",
     kHeader + "s1,a,b,c,d\ns2,e,f,g,h\ns3,a b,c,d,e\ns4,a,b,c,d\n",
     {kRow1, kRow2, {{"ID", "s4"}, {"T1", "a"}, {"T1GD", "b"}, {"T2", "c"}, {"FLAIR", "d"}}},
     kBlankMessage + " Skipping line 4 of the CSV.\n"},
    {"blankInIdentifier", kHeader + "s 1,a,b,c,d\n", {}, kBlankMessage + " Skipping line 2 of the CSV.\n"},
    {"blanksInTwoRows",
     kHeader + "s1,a,b,c,d\ns2,e,f,g,h i\n\ns3, ,b,c,d\n",
     {kRow1},
     kBlankMessage + " Skipping line 3 of the CSV.\n" + kBlankMessage + " Skipping line 5 of the CSV.\n"},
    {"emptyLinesAreSkipped", kHeader + "\ns1,a,b,c,d\n\n\r\ns2,e,f,g,h\n\n", {kRow1, kRow2}, ""},
    {"onlyEmptyLines", kHeader + "\n\n\n", {}, ""},
    {"headerCheckAfterEmptyLines", "PatientID,T1,T2,FLAIR\n\n\ns1,a,b,c\n", {}, kHeaderMessage},
    {"sixthCellIgnored", kHeader + "s1,a,b,c,d,free text notes\n", {kRow1}, ""},
    {"headerOnly", kHeader, {}, ""},
    {"emptyFile", "", {}, ""},
    {"emptyCellAndTrailingComma",
     kHeader + "s1,a,,c,d\ns2,e,f,g,h,\n",
     {{{"ID", "s1"}, {"T1", "a"}, {"T1GD", ""}, {"T2", "c"}, {"FLAIR", "d"}}, kRow2},
     ""},
    {"lastLineWithoutLineFeed", kHeader + "s1,a,b,c,d\ns2,e,f,g,h", {kRow1, kRow2}, ""},
    {"shortLine", kHeader + "s1,a,b\n", {{{"ID", "s1"}, {"T1", "a"}, {"T1GD", "b"}}}, ""},
    {"pathsAreNotTested",
     kHeader + "s1,/no/such/t1.nii.gz,b,c,d\n",
     {{{"ID", "s1"}, {"T1", "/no/such/t1.nii.gz"}, {"T1GD", "b"}, {"T2", "c"}, {"FLAIR", "d"}}},
     ""},
};

class CohortCsvReading : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CohortCsvReading, GivesTheRowsAndTheMessage) {
  const CsvCase& c = GetParam();
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "cohort.csv", c.text);
  ::testing::internal::CaptureStderr();
  const std::vector<CohortRow> rows = cohortprep::parseCohortCsv(dir / "cohort.csv");
  // Fetching the text also ends the capture, so it is done once, directly after the parse.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
  EXPECT_EQ(rows, c.rows);
}

// The last argument names each test after its case; without it they would be numbered.
INSTANTIATE_TEST_SUITE_P(Cases, CohortCsvReading, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CsvCase>& info) { return info.param.name; });

// The table's tests run under the suite name Cases/CohortCsvReading, so these plain tests can use
// the bare name without sharing its fixture.
TEST(CohortCsvReading, MissingFileGivesNothingAndNoMessage) {
  testsupport::TempDir dir;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(cohortprep::parseCohortCsv(dir / "absent.csv").empty());
  EXPECT_TRUE(cohortprep::parseCohortCsv("").empty());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(CohortCsvReading, NumbersEachRowWithItsFileLine) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "cohort.csv", kHeader + "\ns1,a,b,c,d\n\ns2,a b,c,d,e\n,,,,\ns3,a,b,c,d\n");
  std::vector<std::size_t> lines;
  ::testing::internal::CaptureStderr();
  const std::vector<CohortRow> rows = cohortprep::parseCohortCsv(dir / "cohort.csv", &lines);
  ::testing::internal::GetCapturedStderr();
  // Fatal on purpose: rows[1] below needs at least two rows.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(lines, (std::vector<std::size_t>{3, 6, 7}));
  // The reader keeps a row whose identifier is empty; refusing it is left to the caller.
  EXPECT_EQ(rows[1].at("ID"), "");
}

// An empty name means the cell is not recognised. Case and the choice of hyphen or underscore do
// not matter in the accepted spellings, but a blank before or after a name keeps it from matching.
TEST(CohortCsvReading, HeaderSpellings) {
  const std::vector<std::pair<std::string, std::string>> spellings = {
      {"PatientID", "ID"}, {"SUBJECT_ID", "ID"},   {"sub-id", "ID"}, {"Subject", "ID"}, {"T1ce", "T1GD"},
      {"t1_post", "T1GD"}, {"T1", "T1"},           {"T1-pre", "T1"}, {"t2", "T2"},      {"T2FLAIR", "FLAIR"},
      {"fl", "FLAIR"},     {"Flair_img", "FLAIR"}, {"ID", ""},       {" T1", ""},       {"T2 ", ""},
      {"T1w", ""},         {"Notes", ""}};
  for (const auto& [cell, name] : spellings) {
    EXPECT_EQ(cohortprep::cohortColumnName(cell), name) << cell;
  }
}

}  // namespace
