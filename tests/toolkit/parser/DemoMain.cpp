// A small program that registers one option of each type and prints what it read, so that the
// parser's rules can be checked through a real process (standard output, standard error, exit code).
//
// Without DEMO_ACTIONS it reads every option and prints "name=value" lines. With DEMO_ACTIONS it runs
// the listed actions instead, one per line, fields separated by "|":
//   type|NAME  desc|NAME|NEWLINES  has|NAME|EXECUTE  get|bool|int|size|float|string|NAME
//   usage  help  version  notice  laconic|NAME  example|TEXT
//   optional|LACONIC|VERBOSE|TYPE|RANGE|LINE1  required|LACONIC|VERBOSE|TYPE|RANGE|LINE1
//   writecwl|FOLDER|OVERWRITE  readcwl|FOLDER  runcwl|CWL|CONFIG|SKIPCONFIG
//   writeparams|FOLDER  readparams|FILE|DESCRIPTIONS  config|CONFIGFOLDER|CWLFOLDER
// DEMO_ALLOW_NO_ARGUMENTS=1 accepts a run without arguments.
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "CmdParser.h"

using norvid::CmdParser;

namespace {

// Cuts the text with getline, which keeps empty pieces in the middle but drops an empty last one;
// the check after the loop puts that back. An empty text gives no pieces.
std::vector<std::string> split(const std::string& text, char delimiter) {
  std::vector<std::string> pieces;
  std::string piece;
  std::istringstream in(text);
  while (std::getline(in, piece, delimiter))
    pieces.push_back(piece);
  // For "type|" getline yields "type" alone; the added empty piece makes it {"type", ""}.
  if (!text.empty() && text.back() == delimiter)
    pieces.emplace_back();
  return pieces;
}

// A field left off the end of an action reads as empty, so "type" and "type|" mean the same to the
// actions.
std::string field(const std::vector<std::string>& fields, std::size_t i) {
  return i < fields.size() ? fields[i] : std::string();
}

// Asks for the options in a fixed order, which matters: a query can run a built-in such as help
// that it meets while scanning, and that ends the process.
void readEverything(CmdParser& parser) {
  std::string dataDir, inputFile, subject, extra, logFile;
  int number = 0;
  // Starts at a value that is not the parser's own default, so the report shows whether an absent
  // option was written (0) or left alone (7).
  std::size_t size = 7;
  float threshold = 0;
  bool gpuFromFalse = false;
  // The same option is read into false and into true. An absent "-g" leaves both as they were and
  // prints "0,1"; a given one prints the same digit twice.
  bool gpuFromTrue = true;
  parser.getParameterValueAsString("d", dataDir);
  parser.getParameterValueAsString("f", inputFile);
  parser.getParameterValueAsString("s", subject);
  parser.getParameterValueAsInt("n", number);
  parser.getParameterValueAsSize("n", size);
  parser.getParameterValueAsFloat("t", threshold);
  parser.getParameterValueAsBool("g", gpuFromFalse);
  parser.getParameterValueAsBool("g", gpuFromTrue);
  parser.getParameterValueAsString("ex", extra);
  parser.getParameterValueAsString("log", logFile);
  // Printing starts after the last query, so a query that ends the process leaves no half report
  // before its own text.
  std::cout << "dataDir=" << dataDir << "\n"
            << "inputFile=" << inputFile << "\n"
            << "subject=" << subject << "\n"
            << "number=" << number << "\n"
            << "size=" << size << "\n"
            << "threshold=" << threshold << "\n"
            << "gpu=" << gpuFromFalse << "," << gpuFromTrue << "\n"
            << "extra=" << extra << "\n"
            << "LogFile=" << logFile << "\n";
}

// Needs at least one field, since the verb is read without a check; main skips empty lines for
// that reason.
void runAction(CmdParser& parser, const std::vector<std::string>& f) {
  const std::string& verb = f[0];
  if (verb == "type") {
    // Results are fetched before anything is printed, here and below. A parser error that ends the
    // process inside the call then leaves standard output empty, which the tests rely on.
    const int type = parser.getDataType(field(f, 1));
    const std::string text = parser.getDataTypeAsString(field(f, 1));
    std::cout << type << " " << text << "\n";
  } else if (verb == "desc") {
    const std::string text = parser.getDescription(field(f, 1), field(f, 2) == "1");
    std::cout << "[" << text << "]\n";
  } else if (verb == "has") {
    // A left-out flag counts as on here, because the test is against "0"; for the description
    // above it counts as off, because the test is against "1".
    const bool present = parser.hasParameter(field(f, 1), field(f, 2) != "0");
    std::cout << present << "\n";
  } else if (verb == "get") {
    const std::string& kind = field(f, 1);
    const std::string& name = field(f, 2);
    if (kind == "bool") {
      bool a = false, b = true;
      parser.getParameterValueAsBool(name, a);
      parser.getParameterValueAsBool(name, b);
      std::cout << a << "," << b << "\n";
    } else if (kind == "int") {
      int v = 0;
      parser.getParameterValueAsInt(name, v);
      std::cout << v << "\n";
    } else if (kind == "size") {
      std::size_t v = 0;
      parser.getParameterValueAsSize(name, v);
      std::cout << v << "\n";
    } else if (kind == "float") {
      float v = 0;
      parser.getParameterValueAsFloat(name, v);
      std::cout << v << "\n";
    } else {
      // The start value would show up as "[unset]" if the parser left the variable alone. This
      // branch also takes kinds that match none of the names above.
      std::string v = "unset";
      parser.getParameterValueAsString(name, v);
      std::cout << "[" << v << "]\n";
    }
  } else if (verb == "usage") {
    parser.echoUsage();
  } else if (verb == "help") {
    parser.echoHelp();
  } else if (verb == "version") {
    parser.echoVersion();
  } else if (verb == "notice") {
    parser.echoCopyrightNotice();
  } else if (verb == "laconic") {
    const std::string laconic = parser.getLaconicParameter(field(f, 1));
    std::cout << "[" << laconic << "]\n";
  } else if (verb == "example") {
    parser.exampleUsage(field(f, 1));
  } else if (verb == "optional" || verb == "required") {
    // The type is given as its number, for instance 2 for STRING. A missing or non-numeric field
    // becomes 0, which is FILE.
    const auto type = static_cast<CmdParser::DataType>(std::atoi(field(f, 3).c_str()));
    if (verb == "optional") {
      parser.addOptionalParameter(field(f, 1), field(f, 2), type, field(f, 4), field(f, 5));
    } else {
      parser.addRequiredParameter(field(f, 1), field(f, 2), type, field(f, 4), field(f, 5));
    }
  } else if (verb == "writecwl") {
    const bool written = parser.writeCWLFile(field(f, 1), field(f, 2) != "0");
    std::cout << "written=" << written << "\n";
  } else if (verb == "readcwl") {
    parser.readCWLFile(field(f, 1));
  } else if (verb == "runcwl") {
    parser.runCWL(field(f, 1), field(f, 2), field(f, 3) == "1");
  } else if (verb == "writeparams") {
    parser.writeParameterFile(field(f, 1));
  } else if (verb == "readparams") {
    for (const auto& p : CmdParser::readParameterFile(field(f, 1), field(f, 2) == "1")) {
      std::cout << "[" << p.laconic << "|" << p.verbose << "|" << p.dataType << "|" << p.dataTypeText << "|"
                << p.dataRange << "|" << p.description_line1 << "|" << p.length << "]\n";
    }
  } else if (verb == "config") {
    const std::string commandLine = parser.getCommandLineFromConfig(field(f, 1), field(f, 2));
    std::cout << commandLine << "\n";
  } else {
    // Exit code 2 keeps a misspelled action apart from the parser's own errors, which the tests
    // expect as 1.
    std::cerr << "unknown demo action '" << verb << "'\n";
    std::exit(2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  CmdParser parser(argc, argv, "demo");
  // Being set is enough; the value is not looked at. The flag has to be in place before the first
  // query, where the word count is checked.
  if (std::getenv("DEMO_ALLOW_NO_ARGUMENTS"))
    parser.allowNoArguments = true;
  parser.setDescription("Reads one option of each type and prints what it read.");
  parser.addRequiredParameter("d", "dataDir", CmdParser::DIRECTORY, "Existing folder",
                              "Folder holding the subject data");
  // The third description line is empty on purpose: help and usage stop there, while the CWL file
  // and the parameter file still carry the fourth.
  parser.addOptionalParameter("f", "inputFile", CmdParser::FILE, "NIfTI file", "Image to read",
                              "Any format the image reader knows", "",
                              "Fourth line, left out by help after the empty third");
  parser.addOptionalParameter("s", "subject", CmdParser::STRING, "", "Subject name");
  parser.addOptionalParameter("n", "number", CmdParser::INTEGER, "0 to 100", "How many rounds");
  parser.addOptionalParameter("t", "threshold", CmdParser::FLOAT, "0.0 to 1.0", "Probability threshold");
  parser.addOptionalParameter("g", "gpu", CmdParser::BOOL, "true or false", "Run on the graphics card");
  parser.addOptionalParameter("ex", "extra", CmdParser::NONE, "", "An option of no particular type", "Second line",
                              "Third line");
  parser.addOptionalParameter("log", "LogFile", CmdParser::FILE, "", "Log file to write");
  parser.AddExampleUsage("./demo -d /data/cohort -s Subject1", "Reads the cohort folder and one subject");

  const char* actions = std::getenv("DEMO_ACTIONS");
  // Unset and empty differ: without the variable the full report is printed, with an empty one no
  // action runs and nothing is printed.
  if (!actions) {
    readEverything(parser);
    return 0;
  }
  for (const std::string& line : split(actions, '\n')) {
    if (!line.empty())
      runAction(parser, split(line, '|'));
  }
  return 0;
}
