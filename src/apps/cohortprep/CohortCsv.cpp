#include "CohortCsv.h"

#include <cctype>
#include <fstream>
#include <iostream>

#include "StringUtils.h"

namespace cohortprep {

namespace {

const char* const kHeaderMessage =
    "All required headers were not found in CSV. Please ensure the following are present: "
    "'PatientID,T1,T1GD,T2,T2FLAIR'";
const char* const kBlankMessage = "Please ensure that there are no spaces in the file paths.";
const std::size_t kColumnCount = 5;

}  // namespace

std::string cohortColumnName(const std::string& headerCell) {
  std::string token;
  for (char c : headerCell) {
    if (c != '-' && c != '_') {
      token += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (token == "patientid" || token == "subjectid" || token == "subject" || token == "subid") {
    return "ID";
  }
  if (token == "t1gd" || token == "t1ce" || token == "t1post") {
    return "T1GD";
  }
  if (token == "t1" || token == "t1pre") {
    return "T1";
  }
  if (token == "t2") {
    return "T2";
  }
  if (token.find("fl") != std::string::npos) {
    return "FLAIR";
  }
  return "";
}

std::vector<CohortRow> parseCohortCsv(const std::string& path, std::vector<std::size_t>* lineNumbers,
                                      std::ostream& messages) {
  std::vector<CohortRow> rows;
  if (lineNumbers)
    lineNumbers->clear();
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return rows;
  }
  std::vector<std::string> header;
  bool headerRead = false;
  std::string line;
  std::size_t lineNumber = 0;
  while (std::getline(file, line)) {
    ++lineNumber;
    // A file saved with Windows line ends would otherwise carry "\r" in every last cell.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    // A spreadsheet's "CSV UTF-8" starts the file with a byte-order mark, which names no column.
    if (!headerRead && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
      line.erase(0, 3);
    // Cells separated by ","; an empty line has none, and a "," at the end adds no empty cell.
    const std::vector<std::string> cells = norvid::stringSplit(line, ",");
    if (!headerRead) {
      headerRead = true;
      for (const std::string& cell : cells) {
        const std::string name = cohortColumnName(cell);
        if (!name.empty()) {
          header.push_back(name);
        }
      }
      continue;
    }
    // A blank line names no subject; starting the pipeline for it would write into the trees' roots.
    if (cells.empty())
      continue;
    if (header.size() != kColumnCount) {
      messages << kHeaderMessage;
      return rows;
    }
    CohortRow row;
    bool blank = false;
    for (std::size_t j = 0; j < cells.size() && j < kColumnCount && !blank; ++j) {
      blank = cells[j].find(' ') != std::string::npos;
      row[header[j]] = cells[j];
    }
    if (blank) {
      // Only this row is refused: the rows after it are still read.
      messages << kBlankMessage << " Skipping line " << lineNumber << " of the CSV.\n";
      continue;
    }
    rows.push_back(row);
    if (lineNumbers)
      lineNumbers->push_back(lineNumber);
  }
  return rows;
}

}  // namespace cohortprep
