#include "StringUtils.h"

#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "FileUtils.h"
#include "PathUtils.h"

namespace norvid {

double parseDecimal(const char* text, char** end) {
  // Made once and never freed: threads may parse while the program ends.
  static const locale_t point = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text, end, point);
}

std::vector<std::string> stringSplit(const std::string& text, const std::string& delimiter) {
  std::vector<std::string> pieces;
  if (text.empty()) {
    return pieces;
  }
  if (delimiter.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  const char cut = delimiter[0];
  std::string::size_type start = 0;
  // Empty pieces between delimiters are kept: "a,,b," cut at "," gives "a", "" and "b", and only
  // the empty piece after the last comma is left out.
  for (std::string::size_type pos = text.find(cut); pos != std::string::npos; pos = text.find(cut, start)) {
    pieces.push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
  if (start < text.size()) {
    pieces.push_back(text.substr(start));
  }
  return pieces;
}

std::string replaceString(const std::string& text, const std::string& search, const std::string& replacement) {
  // An empty search text would match at the same position forever, because start would not
  // advance.
  if (search.empty()) {
    return text;
  }
  std::string result;
  std::string::size_type start = 0;
  for (std::string::size_type pos = text.find(search); pos != std::string::npos; pos = text.find(search, start)) {
    result.append(text, start, pos - start);
    result += replacement;
    // Continues behind the match in the original text, so matches do not overlap: replacing "aa"
    // by "b" in "aaa" gives "ba".
    start = pos + search.size();
  }
  result.append(text, start, std::string::npos);
  return result;
}

char* toCharArray(const std::string& text) {
  char* copy = new char[text.size() + 1];
  // Copies by length, so zero bytes inside the text are copied as well; the terminator is added
  // separately.
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

char* toCharArray(const char* text) {
  // A null pointer is treated as an empty text, so the caller still gets an array to release.
  return toCharArray(std::string(text ? text : ""));
}

std::size_t countCharacterInFile(const std::string& file, const std::string& character) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return 0;
  }
  // An empty argument counts the zero bytes of the file.
  const char wanted = character.empty() ? '\0' : character[0];
  // The stream buffer iterators deliver raw bytes without skipping white space, which counting
  // line ends depends on.
  return static_cast<std::size_t>(
      std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), wanted));
}

namespace {

std::string withoutQuotes(const std::string& line) {
  std::string result;
  result.reserve(line.size());
  for (char c : line) {
    if (c != '"') {
      result += c;
    }
  }
  return result;
}

}  // namespace

std::size_t countColumnsInFile(const std::string& file, const std::string& delimiter) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) {
    return 0;
  }
  return stringSplit(withoutQuotes(line), delimiter).size();
}

std::vector<std::vector<std::string>> readCSVFile(const std::string& file) {
  const std::size_t columns = countColumnsInFile(file, ",");
  std::vector<std::vector<std::string>> table;
  table.reserve(countCharacterInFile(file, "\n") + 1);
  std::ifstream in(file, std::ios::binary);
  std::string line;
  // A last line without a line end is still a row.
  while (std::getline(in, line)) {
    // The row starts with one empty cell per column of the first line, and the loop below fills
    // what is there. With three columns, "1,2" becomes "1", "2", "" and "1,2,3,4" loses its fourth
    // cell.
    std::vector<std::string> row(columns);
    const std::vector<std::string> pieces = stringSplit(line, ",");
    for (std::size_t i = 0; i < pieces.size() && i < columns; ++i) {
      row[i] = pieces[i];
    }
    table.push_back(std::move(row));
  }
  return table;
}

std::vector<FileListRow> parseCSVFileList(const std::string& csvFile, const std::string& fileColumns,
                                          const std::string& labelColumns, bool checkFilesExist, bool relativeToCSV,
                                          const std::string& lineDelimiter, const std::string& columnDelimiter,
                                          const std::string& listDelimiter) {
  if (!fileExists(csvFile)) {
    std::cerr << "Supplied file name, '" << csvFile << "' wasn't found.\n";
    std::exit(1);
  }
  const std::size_t lineCount = countCharacterInFile(csvFile, "\n");
  const char lineEnd = lineDelimiter.empty() ? '\n' : lineDelimiter[0];
  std::vector<std::vector<std::string>> lines;
  std::ifstream in(csvFile, std::ios::binary);
  std::string line;
  for (std::size_t i = 0; i < lineCount && std::getline(in, line, lineEnd); ++i) {
    lines.push_back(stringSplit(withoutQuotes(line), columnDelimiter));
  }
  std::vector<FileListRow> rows;
  if (lines.empty()) {
    return rows;
  }
  const std::vector<std::string>& header = lines[0];
  auto columnsOf = [&](const std::string& names) {
    std::vector<std::size_t> positions;
    for (const std::string& name : stringSplit(names, listDelimiter)) {
      const auto found = std::find(header.begin(), header.end(), name);
      if (found == header.end()) {
        std::cerr << "Column '" << name << "' wasn't found in the header of '" << csvFile << "'.\n";
        std::exit(1);
      }
      positions.push_back(static_cast<std::size_t>(found - header.begin()));
    }
    return positions;
  };
  const std::vector<std::size_t> fileCols = columnsOf(fileColumns);
  const std::vector<std::size_t> labelCols = columnsOf(labelColumns);
  const std::string prefix = relativeToCSV ? getFilenamePath(csvFile) : getCWD();

  for (std::size_t r = 1; r < lines.size(); ++r) {
    const std::vector<std::string>& cells = lines[r];
    FileListRow row;
    for (std::size_t col : fileCols) {
      const bool present = col < cells.size() && !cells[col].empty();
      std::string name = col < cells.size() ? cells[col] : std::string();
      if (!fileExists(name)) {
        name = prefix + name;
      }
      // A short line has no cell here; prefixing nothing would name the folder itself.
      if (checkFilesExist && (!present || !fileExists(name))) {
        std::cerr << "File name in list does not exist. Location: row = " << r << ", col = " << col << "\n";
        std::exit(1);
      }
      row.files.push_back(name);
    }
    for (std::size_t col : labelCols) {
      row.labels.push_back(col < cells.size() ? parseDecimal(cells[col].c_str()) : 0.0);
    }
    if (labelCols.empty()) {
      row.labels.push_back(1.0);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

bool endsWith(const std::string& text, const std::string& ending) {
  // The size test has to come first: with a longer ending the unsigned subtraction would wrap
  // around and compare would throw.
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool isPlainWord(const std::string& text) {
  if (text.empty())
    return false;
  for (const char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '_' && c != '-')
      return false;
  }
  return true;
}

std::vector<std::string> splitNameList(const std::string& list) {
  std::vector<std::string> names = stringSplit(list, ",");
  for (std::string& name : names) {
    const std::string::size_type first = name.find_first_not_of(" \t");
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" \t") - first + 1);
  }
  return names;
}

std::string plainWordListProblem(const std::string& what, const std::string& list) {
  for (const std::string& entry : splitNameList(list)) {
    if (!isPlainWord(entry))
      return "The " + what + " '" + entry + "' is not a plain word: only letters, digits, '_' and '-' may name it.";
  }
  return "";
}

std::string toLowerCase(std::string text) {
  for (char& c : text) {
    // Comparing against the plain range keeps the result independent of the locale.
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace norvid
