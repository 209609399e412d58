/*
 * Keeps a program's command-line options in a required and an optional list, answers typed queries
 * by scanning the arguments, and writes or reads the options as a CWL description, a parameter
 * file or a YAML configuration. The constructor stores the arguments and adds the built-in
 * options. The program's own options must be registered before the first query, because that query
 * checks the argument count, fixes the column widths and looks for missing required options, once.
 * The typed getters check the declared type, then search through compareParameter, which also acts
 * on built-in words. Wrong usage and unreadable input files end the process.
 */
#include "CmdParser.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "BuildSettings.h"
#include "FileUtils.h"
#include "PathUtils.h"
#include "ShellQuote.h"
#include "StringUtils.h"
#include "SystemUtils.h"
#include "TimeUtils.h"
#include "Version.h"

namespace norvid {

namespace {

const char* const kEmptyNameMessage = "Parameter cannot be an empty string. Please try again.\n";

// Words that name a built-in option, compared in lower case, and the short name they stand for.
struct BuiltinWords {
  const char* laconic;
  std::vector<std::string> words;
};

const std::vector<BuiltinWords>& builtinWords() {
  // Entries must be in lower case, since normalizeParameterName lowers the asked name before
  // searching here: "--Help" and "H" both give "h", while an entry with a capital would never
  // match. The table is built on the first call and shared afterwards.
  static const std::vector<BuiltinWords> table = {
      {"u", {"usage", "-usage", "--usage", "u", "-u", "--u"}},
      {"h", {"help", "-help", "--help", "h", "-h", "--h"}},
      {"v", {"version", "-version", "--version", "v", "-v", "--v"}},
      {"rt", {"run-test", "-run-test", "--run-test", "rt", "-rt", "--rt"}},
      {"cwl", {"cwl", "-cwl", "--cwl"}},
  };
  return table;
}

// Guards registration and hides the type lines in the help text. A new built-in needs its short
// name here, its words in builtinWords, its record in initialize and its action in
// compareParameter.
bool isBuiltinLaconic(const std::string& name) {
  return name == "u" || name == "h" || name == "v" || name == "rt" || name == "cwl";
}

// Dashes inside a name go as well, so "max-iter" becomes "maxiter". The Parameter constructor and
// normalizeParameterName must both use this function, or a typed "--max-iter" would no longer
// equal the stored name.
std::string removeDashes(const std::string& name) {
  return replaceString(replaceString(name, "--", ""), "-", "");
}

// Ends the process with status 1. std::exit does not unwind the stack, so destructors of local
// objects in the callers do not run; close or flush anything that matters before calling.
[[noreturn]] void fail(const std::string& message) {
  std::cerr << message;
  std::cerr.flush();
  std::exit(1);
}

std::string rule() {
  return std::string(74, '=');
}

// The rights setting may carry its own lead-in; the year goes between lead-in and holder.
std::string rightsLine(const std::string& year) {
  const std::string leadIn = "Copyright (c) ";
  std::string holder = QUILLON_RIGHTS;
  if (holder.compare(0, leadIn.size(), leadIn) == 0)
    holder = holder.substr(leadIn.size());
  return leadIn + year + " " + holder;
}

// A folder for the CWL and parameter files when the caller gives none: $HOME/tmp, or the first of
// $HOME/tmp1 ... $HOME/tmp4096 that does not exist yet, created on the way.
std::string getParserTemporaryDirectory() {
  const std::string base = getEnvironmentVariableValue("HOME") + "/tmp";
  std::string folder = base;
  if (directoryExists(folder)) {
    // Preset for the case where all 4096 numbered folders exist: the last one is then reused. With
    // tmp and tmp1 present, the loop stops at tmp2.
    folder = base + "4096";
    for (int i = 1; i <= 4096; ++i) {
      const std::string candidate = base + std::to_string(i);
      if (!directoryExists(candidate)) {
        folder = candidate;
        break;
      }
    }
  }
  folder += "/";
  createDir(folder);
  return folder;
}

// Expects the bare word, so readCWLFile cuts off a trailing "?" first. Matching is case-sensitive,
// and an unknown word gives NONE, which registers an option that takes no value.
int dataTypeFromCwlWord(const std::string& word) {
  if (word == "File")
    return CmdParser::FILE;
  if (word == "Directory")
    return CmdParser::DIRECTORY;
  if (word == "string")
    return CmdParser::STRING;
  if (word == "int")
    return CmdParser::INTEGER;
  if (word == "float")
    return CmdParser::FLOAT;
  if (word == "boolean")
    return CmdParser::BOOL;
  return CmdParser::NONE;
}

// STRING, NONE and unknown texts all become "string". An option declared NONE therefore comes back
// from a written CWL file as STRING, and from then on it takes a value.
std::string cwlWordFromTypeText(const std::string& text) {
  if (text == "FILE")
    return "File";
  if (text == "DIRECTORY")
    return "Directory";
  if (text == "INTEGER")
    return "int";
  if (text == "FLOAT")
    return "float";
  if (text == "BOOL")
    return "boolean";
  return "string";
}

// Reads the names that dataTypeToText writes, plus "BOOLEAN". Other text, including the empty text
// of a missing field, gives -1 and not NONE, so a caller can tell a bad type from an option
// without a value.
int dataTypeFromParameterFileText(const std::string& text) {
  if (text == "FILE")
    return CmdParser::FILE;
  if (text == "DIRECTORY")
    return CmdParser::DIRECTORY;
  if (text == "STRING")
    return CmdParser::STRING;
  if (text == "INTEGER")
    return CmdParser::INTEGER;
  if (text == "FLOAT")
    return CmdParser::FLOAT;
  if (text == "BOOL" || text == "BOOLEAN")
    return CmdParser::BOOL;
  if (text == "NONE")
    return CmdParser::NONE;
  return -1;
}

// Loads a YAML file; a missing or malformed file ends the process with a message.
YAML::Node loadYaml(const std::string& path, const std::string& shownWhenMissing) {
  // BadFile derives from YAML::Exception, so its handler must stand first or a missing file would
  // be reported as malformed. An empty file is no error: it loads as a null node, which callers
  // have to test for.
  try {
    return YAML::LoadFile(path);
  } catch (const YAML::BadFile&) {
    fail("File '" + shownWhenMissing + "' not found.\n");
  } catch (const YAML::Exception& e) {
    fail("File '" + path + "' is not a valid YAML file: " + e.what() + "\n");
  }
}

[[noreturn]] void failLayout(const std::string& path, const std::string& detail) {
  fail("File '" + path + "' does not have the expected layout: " + detail + ".\n");
}

// The text of a scalar entry of a mapping; anything else ends the process with a message.
std::string scalarEntry(const YAML::Node& map, const std::string& key, const std::string& path,
                        const std::string& where) {
  const YAML::Node value = map[key];
  // IsDefined has to be asked first: a missing key yields an invalid node, on which IsScalar
  // throws.
  if (!value.IsDefined() || !value.IsScalar())
    failLayout(path, where + " has no text '" + key + "'");
  return value.as<std::string>();
}

// One field "<sep>text<sep>" of a parameter-file line starting at `start`; `start` moves past the
// blank that follows it and `closed` tells whether the closing separator was there. A field without
// its opening separator is empty; one without its closing separator runs to the end of the line.
std::string readField(const std::string& line, char separator, std::size_t& start, bool& closed) {
  // With separator '#', the line "#input# ..." read from 0 gives "input", sets `closed` and moves
  // `start` to 8, where the next field begins. An unclosed field moves `start` to the line's end,
  // so the fields after it come out empty.
  closed = false;
  if (start >= line.size() || line[start] != separator)
    return "";
  const std::size_t close = line.find(separator, start + 1);
  if (close == std::string::npos) {
    std::string text = line.substr(start + 1);
    start = line.size();
    return text;
  }
  closed = true;
  std::string text = line.substr(start + 1, close - start - 1);
  // Skips the separator and one blank. When the separator is the line's last character this lands
  // one past the end, so `start` must be compared with the size before it is used as an index.
  start = close + 2;
  return text;
}

}  // namespace

// ----------------------------------------------------------------------------------------------------
// Option records

std::string CmdParser::dataTypeToText(int type) {
  switch (type) {
    case FILE:
      return "FILE";
    case DIRECTORY:
      return "DIRECTORY";
    case STRING:
      return "STRING";
    case INTEGER:
      return "INTEGER";
    case FLOAT:
      return "FLOAT";
    case BOOL:
      return "BOOL";
    case NONE:
      return "NONE";
    default:
      return "UNKNOWN";
  }
}

// Names are stored without dashes, and length is computed from the stripped members, not from the
// arguments. Members are initialised in the order of their declaration, so laconic and verbose
// have to be declared before length.
CmdParser::Parameter::Parameter(const std::string& laconicName, const std::string& verboseName, int type,
                                const std::string& range, const std::string& line1, const std::string& line2,
                                const std::string& line3, const std::string& line4, const std::string& line5)
    : laconic(removeDashes(laconicName)),
      verbose(removeDashes(verboseName)),
      dataType(type),
      dataTypeText(dataTypeToText(type)),
      dataRange(range),
      description_line1(line1),
      description_line2(line2),
      description_line3(line3),
      description_line4(line4),
      description_line5(line5),
      length(laconic.size() + verbose.size()) {}

// ----------------------------------------------------------------------------------------------------
// Construction and registration

CmdParser::CmdParser(int argcIn, char** argvIn, const std::string& exeName) {
  // A null entry becomes an empty string, so argv keeps one element per argument and an index
  // below argc stays valid.
  for (int i = 0; i < argcIn; ++i)
    argv.emplace_back(argvIn[i] ? argvIn[i] : "");
  initialize(argcIn, argvIn, exeName);
}

CmdParser::~CmdParser() = default;

void CmdParser::initialize(int argcIn, char** argvIn, const std::string& exeName) {
  version = versionText;
  std::string fullPath = replaceString(getFullPath(), "\\", "/");
  if (fullPath.empty() && argcIn > 0 && argvIn && argvIn[0])
    fullPath = argvIn[0];
  const std::size_t slash = fullPath.rfind('/');
  // "/opt/app/tool" gives the folder "/opt/app/" and the name "tool"; a path without a slash gives
  // "./" and the whole path as name. A non-empty exeName replaces the name but not the folder.
  executableFolder = slash == std::string::npos ? std::string("./") : fullPath.substr(0, slash + 1);
  if (executableFolder.empty() || executableFolder.back() != '/')
    executableFolder += "/";
  executableName = !exeName.empty() ? exeName : (slash == std::string::npos ? fullPath : fullPath.substr(slash + 1));
  argc = argcIn;
  checksDone = false;
  countCheckPending = true;
  allowNoArguments = false;
  columnWidth = 0;
  exampleLine.clear();

  // The built-ins go through the list directly because addParameter refuses their names. Type NONE
  // tells valuePositions that the word after them is not their value.
  optionalParameters.emplace_back("u", "usage", NONE, "", "Prints basic usage message");
  optionalParameters.emplace_back("h", "help", NONE, "", "Prints verbose usage information");
  optionalParameters.emplace_back("v", "version", NONE, "", "Prints information about software version");
  optionalParameters.emplace_back("rt", "run-test", NONE, "", "Runs the tests");
  optionalParameters.emplace_back("cwl", "cwl", NONE, "", "Generates a .cwl file for the software");
}

// Shared by both public add methods. It does not look for duplicates: a second option with the
// same name is appended, and lookups return the first match, with the required list searched
// before the optional one.
void CmdParser::addParameter(std::vector<Parameter>& list, const std::string& laconic, const std::string& verbose,
                             DataType type, const std::string& range, const std::string& line1,
                             const std::string& line2, const std::string& line3, const std::string& line4,
                             const std::string& line5) {
  // Dropping the option without an error also lets readCWLFile read back the "rt" and "cwl"
  // entries that writeCWLFile puts into its file.
  if (isBuiltinLaconic(laconic))
    return;  // built-ins cannot be replaced
  if (laconic.empty())
    fail("Laconic parameter cannot be empty");
  if (verbose.empty())
    fail("Verbose parameter cannot be empty");
  if (line1.empty())
    fail("Failure to initialize an empty string as description_line1");
  std::string verboseName = verbose;
  // Blanks are removed because the name has to be typed as one word: "input file" is registered as
  // "inputfile".
  verboseName.erase(std::remove(verboseName.begin(), verboseName.end(), ' '), verboseName.end());
  list.emplace_back(laconic, verboseName, type, range, line1, line2, line3, line4, line5);
}

void CmdParser::addOptionalParameter(const std::string& laconic, const std::string& verbose, DataType type,
                                     const std::string& range, const std::string& description_line1,
                                     const std::string& description_line2, const std::string& description_line3,
                                     const std::string& description_line4, const std::string& description_line5) {
  addParameter(optionalParameters, laconic, verbose, type, range, description_line1, description_line2,
               description_line3, description_line4, description_line5);
}

void CmdParser::addRequiredParameter(const std::string& laconic, const std::string& verbose, DataType type,
                                     const std::string& range, const std::string& description_line1,
                                     const std::string& description_line2, const std::string& description_line3,
                                     const std::string& description_line4, const std::string& description_line5) {
  addParameter(requiredParameters, laconic, verbose, type, range, description_line1, description_line2,
               description_line3, description_line4, description_line5);
}

void CmdParser::setDescription(const std::string& text) {
  description = text;
}

void CmdParser::AddExampleUsage(const std::string& command, const std::string& result) {
  // The longer "./" form must be removed before the "/" form, or "./tool -i a" would keep its
  // leading dot. echoHelp puts the executable name in front again.
  std::string cleaned = replaceString(command, executableName + ".exe", "");
  cleaned = replaceString(cleaned, "./" + executableName, "");
  cleaned = replaceString(cleaned, "/" + executableName, "");
  examples.emplace_back(cleaned, result);
}

void CmdParser::exampleUsage(const std::string& text) {
  std::cerr << "!!! CmdParser::exampleUsage() IS DEPRECATED; use CmdParser::AddExampleUsage instead !!!\n";
  // Kept apart from examples: this one line is also printed when a required option is missing.
  exampleLine = replaceString(replaceString(text, executableName + ".exe", ""), "./" + executableName, "");
}

// ----------------------------------------------------------------------------------------------------
// Queries

void CmdParser::normalizeParameterName(std::string& name) {
  // Lower case serves the built-in words alone. The program's own options are compared as typed,
  // so "-I" and "-i" can be two different options.
  const std::string lower = toLowerCase(name);
  for (const auto& builtin : builtinWords()) {
    if (std::find(builtin.words.begin(), builtin.words.end(), lower) != builtin.words.end()) {
      name = builtin.laconic;
      break;
    }
  }
  // longestLaconicLength, used just below, is set by computeColumns, which this check runs.
  // Without it the length test would work on a width that was never computed.
  if (!checksDone)
    checkRequiredParameters();
  // Names no longer than the longest short name keep their dashes: the prefix rule of the scan matches them.
  if (name.size() > longestLaconicLength) {
    // With a longest short name of 3, "--input" is longer, loses its dashes and becomes the short
    // name "i" of the option called "input"; "-i" and "--i" stay as typed. A name that matches
    // nothing is left without its dashes.
    name = removeDashes(name);
    for (const auto* list : {&requiredParameters, &optionalParameters}) {
      for (const auto& p : *list) {
        if (p.verbose == name)
          name = p.laconic;
      }
    }
  }
}

// Finds the first argument that names the option and returns its index in `position`, which is
// left untouched when the result is false. Built-in words act only if the scan reaches them: "tool
// -i x -h" answers a query for "i" at index 1 and prints no help, while a query for an absent
// option runs on to "-h".
bool CmdParser::compareParameter(const std::string& name, int& position, bool executeBuiltins) {
  if (countCheckPending) {
    // Cleared first so the count is tested once. The required check, started further down through
    // normalizeParameterName, calls this method again for each required option.
    countCheckPending = false;
    const long long registered = static_cast<long long>(requiredParameters.size() + optionalParameters.size());
    // Two words are allowed per registered option, less five because the built-ins take no value.
    // With three options of the program's own the limit is 2 * 8 - 5 = 11, so an argc of 12,
    // program name included, is refused.
    const bool extra = argc > 2 * registered - 5;
    const bool none = !extra && argc <= 1 && !allowNoArguments;
    if (extra || none) {
      std::cerr << (extra ? "Extra parameters passed, please check usage. Exiting.\n\n"
                          : "Insufficient parameters passed, please check usage. Exiting.\n\n");
      std::cerr.flush();
      // Widths only: the required check must not run in place of the usage text.
      if (!checksDone) {
        computeColumns();
        checksDone = true;
      }
      echoUsage();
      std::exit(1);
    }
  }

  std::string asked = name;
  // Runs before the argc test so that the widths and the required check are settled even when
  // there are no arguments to scan.
  normalizeParameterName(asked);
  if (argc < 2)
    return false;

  const std::vector<bool> isValue = valuePositions();
  for (int i = 1; i < argc; ++i) {
    // "fullrun -o rt" names the output folder "rt": a built-in word acts only where an option stands.
    if (isValue[static_cast<std::size_t>(i)])
      continue;
    std::string word = argv[i];
    normalizeParameterName(word);
    // With executeBuiltins false these words do nothing by themselves: they answer a query for
    // that same option and are skipped for others.
    if (word == "u" || word == "h" || word == "v") {
      if (executeBuiltins) {
        if (word == "u")
          echoUsage();
        if (word == "h")
          echoHelp();
        if (word == "v")
          echoVersion();
        std::cout.flush();
        std::exit(0);
      }
      if (asked == word) {
        position = i;
        return true;
      }
      continue;
    }
    // Unlike the three words above, "rt" and "cwl" ignore executeBuiltins: either one ends the
    // process as soon as a scan reaches it.
    if (word == "rt") {
      std::cout.flush();
      std::exit(0);
    }
    if (word == "cwl") {
      const bool written = writeCWLFile(executableFolder, true);
      std::cout.flush();
      std::exit(written ? 0 : 1);
    }
    if (!checksDone)
      checkRequiredParameters();
    const std::string& shorter = word.size() < asked.size() ? word : asked;
    const std::string& longer = word.size() < asked.size() ? asked : word;
    const std::size_t difference = longer.size() - shorter.size();
    // Either side may carry the dashes: asked "i" matches the words "i", "-i" and "--i", and asked
    // "-i" matches the word "i". Long names were already turned into short ones by
    // normalizeParameterName.
    if (word == asked || (difference == 1 && "-" + shorter == longer) ||
        (difference == 2 && "--" + shorter == longer)) {
      position = i;
      return true;
    }
  }
  return false;
}

// Expects a word already passed through normalizeParameterName, since long names are not compared
// here. The pointer refers into the option lists, so registering another option can invalidate it.
const CmdParser::Parameter* CmdParser::optionNamedBy(const std::string& word) const {
  for (const auto* list : {&requiredParameters, &optionalParameters}) {
    for (const auto& p : *list) {
      if (word == p.laconic || word == "-" + p.laconic || word == "--" + p.laconic)
        return &p;
    }
  }
  return nullptr;
}

// Marks the arguments that are values of the option before them. For "tool -o rt -b -i x", with o
// and i of type STRING and b of type BOOL, positions 2 and 5 are marked. Going left to right
// matters: a word already marked as a value cannot name an option, so it claims no value of its
// own.
std::vector<bool> CmdParser::valuePositions() {
  std::vector<bool> isValue(static_cast<std::size_t>(std::max(argc, 1)), false);
  for (int i = 2; i < argc; ++i) {
    const auto previous = static_cast<std::size_t>(i - 1);
    if (isValue[previous])
      continue;
    std::string option = argv[i - 1];
    normalizeParameterName(option);
    const Parameter* p = optionNamedBy(option);
    if (!p || p->dataType == NONE)
      continue;
    const std::string word = argv[i];
    // A BOOL value is optional, so a following word that starts with "-" is the next option. Other
    // types take the next word whatever it is, which lets "-n -5" pass a negative number.
    isValue[previous + 1] = p->dataType != BOOL || (!word.empty() && word[0] != '-');
  }
  return isValue;
}

bool CmdParser::hasParameter(const std::string& name, bool executeBuiltins) {
  int position = 0;
  return compareParameter(name, position, executeBuiltins);
}

void CmdParser::computeColumns() {
  std::uint64_t longest = 0;
  std::uint64_t longestLaconic = 0;
  for (const auto* list : {&optionalParameters, &requiredParameters}) {
    for (const auto& p : *list) {
      longest = std::max(longest, p.length);
      longestLaconic = std::max<std::uint64_t>(longestLaconic, p.laconic.size());
    }
  }
  // The extra 5 and the offsets in writeEntries belong together; changing one alone shifts the
  // descriptions out of line.
  columnWidth = longest + 5;
  longestLaconicLength = longestLaconic;
}

void CmdParser::checkRequiredParameters() {
  if (checksDone)
    return;
  computeColumns();
  checksDone = true;  // before the queries below, which would otherwise come back here
  // Without arguments nothing is reported here; compareParameter's count check covers that case
  // and honours allowNoArguments.
  if (argc == 1 || requiredParameters.empty())
    return;

  for (std::size_t i = 0; i < requiredParameters.size(); ++i) {
    const std::string laconic = requiredParameters[i].laconic;
    int position = 0;
    // Built-ins are executed during this search, so "tool --help" prints the help and exits
    // instead of complaining about a missing option.
    if (!compareParameter(laconic, position, true)) {
      std::cout << "The required parameter '" << laconic
                << "' is missing from the command line arguments you provided. See '" << executableName
                << " --help' for extended help.\n\n"
                << "An exemplary usage scenario: \n\n"
                << executableName << " " << exampleLine << "\n\n";
      std::cout.flush();
      std::exit(1);
    }
  }
}

void CmdParser::requireNonEmptyName(const std::string& name) const {
  if (name.empty())
    fail(kEmptyNameMessage);
}

// Compares the bare stored names, short or long, without stripping dashes from the argument:
// "input" is found, "--input" is not. The pointer is valid until the next registration.
const CmdParser::Parameter* CmdParser::findParameter(const std::string& name) const {
  for (const auto* list : {&requiredParameters, &optionalParameters}) {
    for (const auto& p : *list) {
      if (p.laconic == name || p.verbose == name)
        return &p;
    }
  }
  return nullptr;
}

int CmdParser::getDataType(const std::string& name) {
  requireNonEmptyName(name);
  if (!checksDone)
    checkRequiredParameters();
  const Parameter* p = findParameter(name);
  // -1 marks an unregistered name. The typed getters take it for a wrong type, so asking them for
  // an unknown option ends the process.
  return p ? p->dataType : -1;
}

std::string CmdParser::getDataTypeAsString(const std::string& name) {
  requireNonEmptyName(name);
  if (!checksDone)
    checkRequiredParameters();
  const Parameter* p = findParameter(name);
  return p ? p->dataTypeText : std::string();
}

std::string CmdParser::getDescription(const std::string& name, bool newLines) {
  requireNonEmptyName(name);
  if (!checksDone)
    checkRequiredParameters();
  const Parameter* p = findParameter(name);
  if (!p)
    return "";
  const std::string separator = newLines ? "\n" : " ";
  // All five lines are joined, empty ones too, so a one-line description ends with four
  // separators.
  return p->description_line1 + separator + p->description_line2 + separator + p->description_line3 + separator +
         p->description_line4 + separator + p->description_line5;
}

// ----------------------------------------------------------------------------------------------------
// Typed getters

void CmdParser::failTypeCheck(const std::string& name, const char* asType) {
  fail("The data type of the requested parameter, '" + name + "' is classified as '" + getDataTypeAsString(name) +
       "' and cannot be returned as a " + asType + ".\n");
}

// Returns true once the option is present, even if it is the last argument; the word is then
// empty. The next argument is taken as it stands, dashes included.
bool CmdParser::valueWord(const std::string& name, std::string& word) {
  int position = 0;
  if (!compareParameter(name, position, true))
    return false;
  word = position + 1 < argc ? argv[position + 1] : std::string();
  return true;
}

void CmdParser::getParameterValueAsBool(const std::string& name, bool& value) {
  if (getDataType(name) != BOOL)
    failTypeCheck(name, "BOOL");
  int position = 0;
  if (!compareParameter(name, position, true))
    return;  // absent: the caller's value stays
  if (position + 1 >= argc) {
    value = true;
    return;
  }
  const std::string& next = argv[position + 1];
  // In step with valuePositions: an empty word or one starting with "-" is not this option's
  // value, so the option acts as a switch and gives true. "-b 0", "-b no" and a spelling not
  // listed, such as "yEs", give false.
  value = next.empty() || next[0] == '-' || next == "1" || next == "true" || next == "True" || next == "TRUE" ||
          next == "yes" || next == "Yes" || next == "YES";
}

void CmdParser::getParameterValueAsInt(const std::string& name, int& value) {
  if (getDataType(name) != INTEGER)
    failTypeCheck(name, "INTEGER");
  std::string word;
  // An absent option gives -1, the same as a typed "-1"; hasParameter tells them apart. strtol
  // reads the leading digits, so "12abc" gives 12, and a missing or non-numeric value gives 0.
  value = valueWord(name, word) ? static_cast<int>(std::strtol(word.c_str(), nullptr, 10)) : -1;
}

void CmdParser::getParameterValueAsSize(const std::string& name, std::size_t& value) {
  if (getDataType(name) != INTEGER)
    failTypeCheck(name, "INTEGER");
  std::string word;
  if (!valueWord(name, word)) {
    value = 0;
    return;
  }
  // Read as a signed int, then widened: "-1" gives the largest value.
  const int number = static_cast<int>(std::strtol(word.c_str(), nullptr, 10));
  value = static_cast<std::size_t>(static_cast<long long>(number));
}

void CmdParser::getParameterValueAsFloat(const std::string& name, float& value) {
  if (getDataType(name) != FLOAT)
    failTypeCheck(name, "FLOAT");
  std::string word;
  value = valueWord(name, word) ? static_cast<float>(parseDecimal(word.c_str())) : -1.0f;
}

void CmdParser::getParameterValueAsString(const std::string& name, std::string& value) {
  const int type = getDataType(name);
  // Paths are plain text here, so FILE and DIRECTORY pass too, and a NONE option yields whatever
  // word follows it. An absent option and an empty value both give an empty string.
  if (type != FILE && type != DIRECTORY && type != STRING && type != NONE)
    failTypeCheck(name, "STRING");
  std::string word;
  value = valueWord(name, word) ? word : std::string();
}

// ----------------------------------------------------------------------------------------------------
// Usage, help, version and notice

void CmdParser::writeEntries(const std::vector<Parameter>& list, bool withTypes) const {
  // Counts in signed arithmetic: an option registered after the widths were fixed, or a short name
  // longer than the longest one counted, must give no blanks rather than a wrapped huge count.
  const long long width = static_cast<long long>(columnWidth);
  const long long longestLaconic = static_cast<long long>(longestLaconicLength);
  // Continuation lines start at width + 6, the column where the first description line begins.
  const std::string indent(static_cast<std::size_t>(width + 6), ' ');
  for (const auto& p : list) {
    const long long ll = static_cast<long long>(p.laconic.size());
    const long long vl = static_cast<long long>(p.verbose.size());
    const long long lead = std::max(0LL, longestLaconic - ll);
    // Fits short names of two letters; the two adjustments below correct for one and for three.
    // With width 14 and longest short name 3, "u, usage" has lead 2 and gap 14 - 3 - 2 - 5 = 4,
    // raised to 5. Bracketed text of 15 characters plus 5 blanks gives column 20, equal to the
    // indent.
    long long gap = std::max(0LL, width - 3 - lead - vl);
    if (ll == 1)
      ++gap;
    if (ll == longestLaconic && gap > 0)
      --gap;

    std::cout << "[" << std::string(static_cast<std::size_t>(lead), ' ') << "-" << p.laconic << ", --" << p.verbose
              << "]" << std::string(static_cast<std::size_t>(gap), ' ') << p.description_line1 << " \n";
    for (const std::string* line :
         {&p.description_line2, &p.description_line3, &p.description_line4, &p.description_line5}) {
      if (line->empty())
        break;
      std::cout << indent << *line << "\n";
    }
    if (withTypes && !isBuiltinLaconic(p.laconic)) {
      std::cout << indent << "Expected Type  :: " << p.dataTypeText << "\n";
      std::cout << indent << "Expected Range :: " << p.dataRange << "\n";
    }
    std::cout << "\n";
  }
}

void CmdParser::echoUsage() {
  // Called directly before any query, this runs the required check first, which can end the
  // process with its own message. compareParameter avoids that by setting checksDone beforehand.
  if (!checksDone)
    checkRequiredParameters();
  std::cout << "Executable Name: " << executableName << " v" << version << "\n\n";
  std::cout << "Usage:\n\n";
  std::cout << "Required parameters:\n\n";
  writeEntries(requiredParameters, false);
  std::cout << "Optional parameters:\n\n";
  writeEntries(optionalParameters, false);
  echoCopyrightNotice();
}

void CmdParser::echoHelp() {
  if (!checksDone)
    checkRequiredParameters();
  std::cout << "Executable Name: " << executableName << " v" << version << "\n\n";
  std::cout << "Description:\n\n" << description << "\n\n";
  std::cout << "Usage:\n\n";
  std::cout << ":::Required parameters:::\n\n";
  writeEntries(requiredParameters, true);
  std::cout << ":::Optional parameters:::\n\n";
  writeEntries(optionalParameters, true);
  if (!exampleLine.empty()) {
    std::cout << "For example: \n\n" << executableName << " " << exampleLine << "\n";
  }
  if (!examples.empty()) {
    std::cout << "Examples of Usage:\n\n";
    for (const auto& example : examples) {
      std::cout << " Command: " << executableName << " " << example.first << "\n";
      std::cout << " Result : " << example.second << "\n\n";
    }
    std::cout << "\n";
  }
  echoCopyrightNotice();
}

void CmdParser::echoVersion() {
  std::cout << "Executable Name: " << executableName << "\n";
  std::cout << "        Version: " << version << "\n";
  echoCopyrightNotice();
}

void CmdParser::echoCopyrightNotice() {
  std::cout << "\n" << rule() << "\n";
  std::cout << "Contact: " << QUILLON_CONTACT << "\n\n";
  std::cout << rightsLine(getCurrentYear()) << "\n";
  std::cout << "Software licensed under the " << QUILLON_LICENSE << "; see the documentation for its terms.";
  std::cout << "\n" << rule() << "\n";
}

// ----------------------------------------------------------------------------------------------------
// CWL description

std::string CmdParser::workingFolder(const std::string& folder) const {
  std::string result = replaceString(folder, "\\", "/");
  // An empty or missing folder is replaced by a new temporary one, and a later call may pick
  // another, because the first then exists. To write a file and read it back, pass a folder that
  // exists.
  if (result.empty() || !directoryExists(result))
    result = getParserTemporaryDirectory();
  if (result.back() != '/')
    result += "/";
  return result;
}

bool CmdParser::writeCWLFile(const std::string& folder, bool overwrite) {
  if (!checksDone)
    checkRequiredParameters();
  const std::string path = workingFolder(folder) + executableName + ".cwl";
  // An existing file counts as success without being read, so it may describe an older set of
  // options.
  if (!overwrite && std::ifstream(path).is_open())
    return true;

  YAML::Node doc;
  doc["cwlVersion"] = "v1.0";
  doc["class"] = "CommandLineTool";
  doc["baseCommand"] = executableName;
  doc["inputs"] = YAML::Node(YAML::NodeType::Map);
  // Readers use the inputs only; the runner rejects a tool without an outputs section.
  doc["outputs"] = YAML::Node(YAML::NodeType::Sequence);
  doc["outputs"].SetStyle(YAML::EmitterStyle::Flow);
  doc["hints"]["SoftwareRequirement"]["packages"][executableName]["version"].push_back(version);

  // A YAML::Node is a handle to shared data, so entries added through `inputs` appear in `doc`.
  YAML::Node inputs = doc["inputs"];
  auto addInput = [&inputs](const Parameter& p, bool optional) {
    YAML::Node entry = inputs[p.verbose];
    // The "?" is what readCWLFile uses to tell the lists apart: an optional INTEGER is written as
    // "int?", a required one as "int".
    entry["type"] = cwlWordFromTypeText(p.dataTypeText) + (optional ? "?" : "");
    // An empty range is written as "none" and is read back as that text, not as empty.
    entry["label"] = p.dataRange.empty() ? std::string("none") : p.dataRange;
    entry["inputBinding"]["position"] = 1;
    entry["inputBinding"]["prefix"] = "-" + p.laconic;
    std::string docText;
    for (const std::string* line : {&p.description_line1, &p.description_line2, &p.description_line3,
                                    &p.description_line4, &p.description_line5}) {
      // The lines are merged with a full stop after each, so reading the file back gives one first
      // line holding them all.
      if (!line->empty())
        docText += *line + ".";
    }
    entry["doc"] = docText;
  };
  for (const auto& p : requiredParameters)
    addInput(p, false);
  for (const auto& p : optionalParameters) {
    if (p.verbose == "help" || p.verbose == "usage" || p.verbose == "version" || p.verbose == "LogFile")
      continue;
    addInput(p, true);
  }

  std::ofstream out(path, std::ios::out | std::ios::trunc);
  if (out.is_open()) {
    out << doc << "\n";
    out.close();
  }
  // Tested after close, so a failure while the last buffered data is written is caught as well as
  // a failed open.
  if (!out) {
    std::cerr << "File '" << path << "' cannot be written.\n";
    return false;
  }
  return true;
}

// Appends the inputs of the CWL file to the option lists. Options added here come after the
// required check and the width calculation, which are not repeated, so a required option from the
// file is not reported as missing. An empty document or one without inputs adds nothing.
void CmdParser::readCWLFile(const std::string& folder) {
  if (!checksDone)
    checkRequiredParameters();
  const std::string path = workingFolder(folder) + executableName + ".cwl";
  const YAML::Node doc = loadYaml(path, folder);
  if (doc.IsNull())
    return;
  if (!doc.IsMap())
    failLayout(path, "the document is not a mapping");
  const YAML::Node inputs = doc["inputs"];
  if (!inputs.IsDefined() || inputs.IsNull())
    return;
  if (!inputs.IsMap())
    failLayout(path, "'inputs' is not a mapping");

  for (const auto& input : inputs) {
    if (!input.first.IsScalar())
      failLayout(path, "an input name is not a text");
    const std::string verbose = input.first.as<std::string>();
    const std::string where = "input '" + verbose + "'";
    const YAML::Node& entry = input.second;
    if (!entry.IsMap())
      failLayout(path, where + " is not a mapping");
    const YAML::Node binding = entry["inputBinding"];
    if (!binding.IsDefined() || !binding.IsMap())
      failLayout(path, where + " has no mapping 'inputBinding'");
    const std::string laconic = replaceString(scalarEntry(binding, "prefix", path, where), "-", "");
    const std::string range = scalarEntry(entry, "label", path, where);
    const std::string docText = scalarEntry(entry, "doc", path, where);
    const std::string typeText = scalarEntry(entry, "type", path, where);

    // Without a "?" the position is npos and substr keeps the whole text. "int?" gives an optional
    // INTEGER, "File" a required FILE.
    const std::size_t question = typeText.find('?');
    const auto type = static_cast<DataType>(dataTypeFromCwlWord(typeText.substr(0, question)));
    if (question != std::string::npos) {
      addOptionalParameter(laconic, verbose, type, range, docText);
    } else {
      addRequiredParameter(laconic, verbose, type, range, docText);
    }
  }
}

namespace {

// A relative path that starts with "-" names the same file with "./" in front, and then cannot be taken
// for an option: the runner's own options end at "--", but the inputs file goes on to the tool's options.
std::string pathWord(const std::string& path) {
  return shellQuote(!path.empty() && path[0] == '-' ? "./" + path : path);
}

}  // namespace

// Blocks until the runner ends and returns nothing, so the caller cannot learn whether it
// succeeded. Both paths go through pathWord because the shell interprets the command string.
void CmdParser::runCWL(const std::string& cwlFile, const std::string& configFile, bool skipConfig) {
  std::string command = "cwl-runner -- " + pathWord(cwlFile);
  if (!skipConfig)
    command += " " + pathWord(configFile);
  const int status = std::system(command.c_str());
  (void)status;  // the runner reports its own failures
}

// ----------------------------------------------------------------------------------------------------
// Parameter file and configuration

void CmdParser::writeParameterFile(const std::string& folder) {
  if (!checksDone)
    checkRequiredParameters();
  const std::string path = workingFolder(folder) + executableName + ".txt";
  std::ofstream out(path, std::ios::out | std::ios::trunc);
  // A file that cannot be opened is skipped without a message, so callers must not take the return
  // as proof that it exists.
  if (!out.is_open())
    return;
  const std::string& name = parameterFileSeparators[0];
  const std::string& type = parameterFileSeparators[1];
  const std::string& range = parameterFileSeparators[2];
  for (const auto* list : {&requiredParameters, &optionalParameters}) {
    for (const auto& p : *list) {
      // The order of name, type and range and the single blank between them are what readField
      // relies on. A field's text must not contain its own separator, or reading would end it
      // early.
      out << name << p.verbose << name << " " << type << p.dataTypeText << type << " " << range << p.dataRange << range
          << " " << p.description_line1 << " " << p.description_line2 << " " << p.description_line3 << " "
          << p.description_line4 << " " << p.description_line5 << "\n";
    }
  }
}

// Returns the records without registering them. Their short names stay empty because the file does
// not hold them, and the five description lines come back joined in the first.
std::vector<CmdParser::Parameter> CmdParser::readParameterFile(const std::string& file, bool withDescriptions) {
  std::ifstream in(file);
  if (!in.is_open())
    fail("File '" + file + "' not found.\n");
  std::vector<Parameter> records;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty())
      continue;
    std::size_t start = 0;
    Parameter p;
    bool closed = false;
    // Only the first character of each separator is used here, while writeParameterFile writes the
    // whole string, so separators must be one character long.
    p.verbose = replaceString(readField(line, parameterFileSeparators[0][0], start, closed), "-", "");
    p.dataTypeText = readField(line, parameterFileSeparators[1][0], start, closed);
    p.dataType = dataTypeFromParameterFileText(p.dataTypeText);
    p.dataRange = readField(line, parameterFileSeparators[2][0], start, closed);
    // the description follows a complete range field only
    if (withDescriptions && closed && start < line.size())
      p.description_line1 = line.substr(start);
    p.length = p.verbose.size();
    records.push_back(p);
  }
  return records;
}

std::string CmdParser::getLaconicParameter(const std::string& verbose) {
  requireNonEmptyName(verbose);
  if (!checksDone)
    checkRequiredParameters();
  for (const auto* list : {&requiredParameters, &optionalParameters}) {
    for (const auto& p : *list) {
      if (p.verbose == verbose)
        return p.laconic;
    }
  }
  return "";
}

// Turns the configuration's "long name: value" pairs into one command line, in the file's order:
// "input: a.txt" for an option with short name "i" adds the words "-i" and "a.txt". Both files are
// loaded up front, so the CWL file must exist even when no default is needed.
std::string CmdParser::getCommandLineFromConfig(const std::string& configFolder, const std::string& cwlFolder) {
  if (!checksDone)
    checkRequiredParameters();
  const std::string configPath = workingFolder(configFolder) + executableName + ".yml";
  const std::string cwlPath = workingFolder(cwlFolder) + executableName + ".cwl";
  const YAML::Node config = loadYaml(configPath, configPath);
  const YAML::Node cwl = loadYaml(cwlPath, cwlPath);

  // Names come from the registered options, which a CWL description can bring: every word is quoted.
  std::string commandLine = shellQuote(executableName);
  if (config.IsNull())
    return commandLine;
  if (!config.IsMap())
    failLayout(configPath, "the document is not a mapping");
  for (const auto& item : config) {
    if (!item.first.IsScalar())
      failLayout(configPath, "an option name is not a text");
    const std::string key = item.first.as<std::string>();
    // The key must equal the registered long name exactly, with no dashes and the same case;
    // otherwise the process ends below.
    const std::string laconic = getLaconicParameter(key);
    if (laconic.empty())
      fail("No matching parameter found for '" + key + "'.\n");

    std::string value;
    if (item.second.IsScalar()) {
      value = item.second.as<std::string>();
    } else if (item.second.IsNull()) {
      // Lookups of missing keys give invalid nodes: test IsDefined before anything else.
      YAML::Node fallback;
      const YAML::Node inputs = cwl.IsMap() ? cwl["inputs"] : YAML::Node();
      if (inputs.IsDefined() && inputs.IsMap()) {
        const YAML::Node entry = inputs[key];
        if (entry.IsDefined() && entry.IsMap() && entry["default"].IsDefined()) {
          fallback = entry["default"];
        }
      }
      // Still null if the CWL file has no such input, no default, or a null default. writeCWLFile
      // writes no "default" entries, so they have to be added to the file separately.
      if (fallback.IsNull()) {
        fail("There is no value specified for parameter'" + key + "'Default is also not specified.\n");
      }
      if (!fallback.IsScalar())
        failLayout(cwlPath, "the default of '" + key + "' is not a text");
      value = fallback.as<std::string>();
    } else {
      failLayout(configPath, "the value of '" + key + "' is not a text");
    }
    commandLine += " " + shellQuote("-" + laconic) + " " + shellQuote(value);
  }
  return commandLine;
}

}  // namespace norvid
