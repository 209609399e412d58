#pragma once
// The command-line parser every program builds in main: options are registered with a short and a long
// name, a type, a range text and up to five description lines, then read through typed getters. The
// parser prints usage, help and version texts and writes the program's CWL description itself, and it
// ends the process (exit code 0 after a built-in option, 1 after any error), so callers never see a
// parse failure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace norvid {

class CmdParser {
 public:
  // Plain integer values: they are stored in option records and parameter files.
  enum DataType { FILE = 0, DIRECTORY, STRING, INTEGER, FLOAT, BOOL, NONE };

  // One registered option. Both names are stored without dashes.
  struct Parameter {
    std::string laconic;
    std::string verbose;
    int dataType = NONE;
    std::string dataTypeText;
    std::string dataRange;
    std::string description_line1;
    std::string description_line2;
    std::string description_line3;
    std::string description_line4;
    std::string description_line5;
    std::uint64_t length = 0;  // laconic plus verbose length

    Parameter() = default;
    Parameter(const std::string& laconicName, const std::string& verboseName, int type, const std::string& range,
              const std::string& line1, const std::string& line2 = "", const std::string& line3 = "",
              const std::string& line4 = "", const std::string& line5 = "");
  };

  // The type text of a DataType value ("UNKNOWN" for any other number).
  static std::string dataTypeToText(int type);

  CmdParser(int argc, char** argv, const std::string& exeName = "");
  virtual ~CmdParser();

  void addOptionalParameter(const std::string& laconic, const std::string& verbose, DataType type,
                            const std::string& range, const std::string& description_line1,
                            const std::string& description_line2 = "", const std::string& description_line3 = "",
                            const std::string& description_line4 = "", const std::string& description_line5 = "");
  void addRequiredParameter(const std::string& laconic, const std::string& verbose, DataType type,
                            const std::string& range, const std::string& description_line1,
                            const std::string& description_line2 = "", const std::string& description_line3 = "",
                            const std::string& description_line4 = "", const std::string& description_line5 = "");

  void setDescription(const std::string& text);
  void AddExampleUsage(const std::string& command, const std::string& result);
  // Deprecated: use AddExampleUsage.
  void exampleUsage(const std::string& text);

  // True when the option is on the command line; position is then the index of its word in argv.
  // Usage, help and version words met on the way are acted on when executeBuiltins is true.
  bool compareParameter(const std::string& name, int& position, bool executeBuiltins = true);
  bool hasParameter(const std::string& name, bool executeBuiltins = true);

  void getParameterValueAsBool(const std::string& name, bool& value);
  void getParameterValueAsInt(const std::string& name, int& value);
  void getParameterValueAsSize(const std::string& name, std::size_t& value);
  void getParameterValueAsFloat(const std::string& name, float& value);
  void getParameterValueAsString(const std::string& name, std::string& value);

  // Lookups by exact short or long name; -1, "" and "" when no option has that name.
  int getDataType(const std::string& name);
  std::string getDataTypeAsString(const std::string& name);
  std::string getDescription(const std::string& name, bool newLines);

  // Computes the help columns and enforces the required options; runs once.
  void checkRequiredParameters();
  // Maps built-in words to their short names and long names to short names.
  void normalizeParameterName(std::string& name);

  void echoUsage();
  void echoHelp();
  void echoVersion();
  void echoCopyrightNotice();

  // Writes <folder><executableName>.cwl; false (after a message on standard error) when it cannot.
  bool writeCWLFile(const std::string& folder, bool overwrite);
  // Registers the inputs of <folder><executableName>.cwl as options of this parser.
  void readCWLFile(const std::string& folder);
  // Starts "cwl-runner" on the CWL file and, unless skipConfig, the configuration file.
  void runCWL(const std::string& cwlFile, const std::string& configFile, bool skipConfig);

  // Writes <folder><executableName>.txt with one line per option.
  void writeParameterFile(const std::string& folder);
  static std::vector<Parameter> readParameterFile(const std::string& file, bool withDescriptions);
  std::string getLaconicParameter(const std::string& verbose);
  // The program's command line built from <configFolder><executableName>.yml; values missing there are
  // taken from the "default" entries of <cwlFolder><executableName>.cwl. Every word (program name, option
  // names, values) is one shell-quoted word.
  std::string getCommandLineFromConfig(const std::string& configFolder, const std::string& cwlFolder);

  // A run without any argument is accepted (set before the first query).
  bool allowNoArguments = false;

 private:
  void initialize(int argc, char** argv, const std::string& exeName);
  void addParameter(std::vector<Parameter>& list, const std::string& laconic, const std::string& verbose, DataType type,
                    const std::string& range, const std::string& line1, const std::string& line2,
                    const std::string& line3, const std::string& line4, const std::string& line5);
  void computeColumns();
  const Parameter* findParameter(const std::string& name) const;
  void requireNonEmptyName(const std::string& name) const;
  // Resolves the value word after the option; false when the option is absent.
  bool valueWord(const std::string& name, std::string& word);
  // The registered option a (normalised) word stands for, or null.
  const Parameter* optionNamedBy(const std::string& word) const;
  // For each argument, whether it is the value of the option before it (and so neither an option nor a
  // built-in): the word after an option that takes a value, for a BOOL option only when it does not
  // start with "-" (the BOOL getter reads such a word as the next option).
  std::vector<bool> valuePositions();
  void failTypeCheck(const std::string& name, const char* asType);
  void writeEntries(const std::vector<Parameter>& list, bool withTypes) const;
  std::string workingFolder(const std::string& folder) const;

  std::string executableName;
  std::string executableFolder;
  std::string version;
  std::string exampleLine;
  std::string description;
  int argc = 0;
  std::vector<std::string> argv;
  std::vector<Parameter> requiredParameters;
  std::vector<Parameter> optionalParameters;
  std::uint64_t columnWidth = 0;
  bool checksDone = false;
  bool countCheckPending = true;
  std::vector<std::pair<std::string, std::string>> examples;
  std::uint64_t longestLaconicLength = 0;
};

}  // namespace norvid
