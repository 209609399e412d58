#pragma once
// Text splitting and replacing, and small readers of delimited text files.
#include <string>
#include <vector>

namespace norvid {

// One data line of a file-list CSV.
struct FileListRow {
  std::vector<std::string> files;
  std::vector<double> labels;
};

// Cuts at every occurrence of the delimiter's first character; a trailing empty piece is dropped.
std::vector<std::string> stringSplit(const std::string& text, const std::string& delimiter);

// strtod with a point as the decimal mark whatever the program's locale: the GUI runs in the user's
// locale, where a decimal comma would cut "12.5" (a DICOM position, a label value) to 12.
double parseDecimal(const char* text, char** end = nullptr);
// Replaces every occurrence left to right; inserted text is never searched again.
std::string replaceString(const std::string& text, const std::string& search, const std::string& replacement);

// True when the text ends with `ending` (always for an empty one).
bool endsWith(const std::string& text, const std::string& ending);
// True for a non-empty text of ASCII letters, digits, "_" and "-" only: a name that can become part of a
// file name without reaching another folder.
bool isPlainWord(const std::string& text);
// The entries of a comma-separated list of names ("STAPLE, SIMPLE"), cut as stringSplit cuts it, each
// without the blanks and tabs around it.
std::vector<std::string> splitNameList(const std::string& list);
// Empty when every entry of splitNameList(list) is a plain word; else the refusal naming the first that is
// not, with `what` naming the kind ("fusion method"), without a line end.
std::string plainWordListProblem(const std::string& what, const std::string& list);
// The text with A to Z turned into a to z; every other byte, UTF-8 included, stays as it is.
std::string toLowerCase(std::string text);
// A newly allocated zero-terminated copy; the caller releases it with delete[].
char* toCharArray(const std::string& text);
char* toCharArray(const char* text);

// Number of bytes of the file equal to the first byte of `character`; 0 when unreadable.
std::size_t countCharacterInFile(const std::string& file, const std::string& character);
// Number of cells of the first line, double quotes removed; 0 when empty or unreadable.
std::size_t countColumnsInFile(const std::string& file, const std::string& delimiter);
// The file as a table of cells cut at ","; every row has the first line's number of cells.
std::vector<std::vector<std::string>> readCSVFile(const std::string& file);
// The data lines of a file-list CSV: the named file columns (prefixed when not found as written) and
// label columns. A missing CSV, a missing column or (with checkFilesExist) a missing listed file ends
// the process with exit code 1.
std::vector<FileListRow> parseCSVFileList(const std::string& csvFile, const std::string& fileColumns,
                                          const std::string& labelColumns, bool checkFilesExist = true,
                                          bool relativeToCSV = false, const std::string& lineDelimiter = "\n",
                                          const std::string& columnDelimiter = ",",
                                          const std::string& listDelimiter = ",");

}  // namespace norvid
