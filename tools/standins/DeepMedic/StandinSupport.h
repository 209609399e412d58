#pragma once
// Shared behaviour of the outside-program stand-ins used by the tests and the sample runs.
//
// Environment switches (all optional):
//   QUILLON_STANDIN_LOG       file that receives one line per call: the tool name, then every word of the
//                             argument vector (argv[0] included), separated by tabs; a tab, line feed or
//                             backslash inside a word is written as \t, \n or \\.
//   QUILLON_STANDIN_FAIL      comma-separated list of "tool" or "tool=text": the call ends with status
//                             QUILLON_STANDIN_FAIL_STATUS (default 1) without writing anything; with "=text"
//                             only when some argument contains text.
//   QUILLON_STANDIN_FAIL_SIGNAL  a signal number: a failing call ends by that signal instead of a status.
//   QUILLON_STANDIN_NOOUTPUT  same format: the call ends with status 0 but writes nothing.
//   QUILLON_STANDIN_SLOW      same format: the call writes its result, cuts it to half its length in place
//                             (what an outside program killed while writing leaves), creates the file named
//                             by QUILLON_STANDIN_SLOW_MARK (when set), sleeps QUILLON_STANDIN_SLOW_SECONDS
//                             (default 30) and only then puts the whole result back and ends.
#include <optional>
#include <string>
#include <vector>

namespace standin {

enum class Outcome { Normal, Fail, NoOutput };

void recordCall(const std::string& tool, int argc, char** argv);
Outcome requestedOutcome(const std::string& tool, int argc, char** argv);
// The status a failing call ends with; ends the call by QUILLON_STANDIN_FAIL_SIGNAL instead when it is set.
int failStatus();
// The slow ending of QUILLON_STANDIN_SLOW for a call that has just written `resultFile`; nothing otherwise.
void finishSlowlyIfAsked(const std::string& tool, int argc, char** argv, const std::string& resultFile);

// Start of a stand-in interpreter called as "python <script> ...": sets `script` to the script's base name,
// logs the call, and ends it when the script is missing or a failure or silence was asked for. Returns the
// exit status when the call ends here, nothing when the script should run.
std::optional<int> startScript(int argc, char** argv, std::string& script);

// Value after `option` (the last occurrence wins); empty when absent or last.
std::string optionValue(int argc, char** argv, const std::string& option, int first = 1);
bool hasOption(int argc, char** argv, const std::string& option, int first = 1);

std::vector<std::string> split(const std::string& text, char delimiter);
bool endsWith(const std::string& text, const std::string& ending);
bool isDirectory(const std::string& path);
bool isReadableFile(const std::string& path);
std::string baseName(const std::string& path);
// Creates the folder that will hold `file`, with all missing parents.
bool makeParentFolders(const std::string& file);

// ITK ends the program on a NIfTI file whose geometry is not finite, so every image is asked about first:
// empty when `path` holds no NIfTI header or a usable one, otherwise the refusal naming the file and the
// reason ("Cannot read '<path>': its sform ...").
std::string nonFiniteGeometryError(const std::string& path);

}  // namespace standin
