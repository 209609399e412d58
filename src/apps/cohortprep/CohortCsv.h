#pragma once
// Reader of the cohort CSV: a header line naming the columns, then one line per subject with its
// identifier and the paths of its T1, T1-Gd, T2 and FLAIR images.
#include <cstddef>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace cohortprep {

// One subject: column name ("ID", "T1", "T1GD", "T2", "FLAIR") to cell text.
using CohortRow = std::map<std::string, std::string>;

// The recorded column name of a header cell, or "" when the cell names none of the five columns.
// Case, "-" and "_" are ignored; "PatientID", "Subject_ID", "T1-GD", "T1ce", "T1_pre" and "T2-FLAIR" are
// examples of accepted spellings.
std::string cohortColumnName(const std::string& headerCell);

// One row per data line that has cells, in file order; empty lines are skipped. Cells are split at ","
// with no quoting or trimming; a carriage return before the line feed is dropped. Cells past the fifth
// are ignored. A header without exactly five recognised names is reported on standard error (without a
// line end) and ends the reading with the rows completed so far. A data line with a blank in a cell is
// refused with a message naming the line, and the reading goes on. A file that cannot be opened gives no
// rows and no message. `lineNumbers`, when given, receives the file line of each row (the header is line 1).
// A UTF-8 byte-order mark before the header is skipped. Messages go to `messages`.
std::vector<CohortRow> parseCohortCsv(const std::string& path, std::vector<std::size_t>* lineNumbers = nullptr,
                                      std::ostream& messages = std::cerr);

}  // namespace cohortprep
