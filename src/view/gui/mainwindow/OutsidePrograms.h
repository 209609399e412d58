#pragma once
// Running the outside programs the main window starts (pipeline, DeepMedic, registration, 3-D viewer):
// the quoted command line, the counted and logged run, the long-running question, and the argument
// lists and side files of each program.
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <string>
#include <vector>

class QWidget;

namespace outside {

// The program path followed by its arguments, each handed to the shell as one quoted word.
std::string commandLine(const QString& program, const QStringList& arguments);

// Raises the running-programs counter, logs the command to the day's log file, runs it through the
// shell and waits, lowers the counter and returns the decoded status (0 is success).
int StartExternalApplication(std::atomic<int>& runningApplications, const QString& program,
                             const QStringList& arguments);

// Title of the question asked before a program that keeps the GUI busy for minutes.
extern const char* const kLongRunningTitle;
// Asks that question with OK (the default) and Cancel, modal over the window that is modal at the time
// (else over `parent`); true only for OK.
bool confirmLongRunning(const QString& text, QWidget* parent);

// Registration of one moving image through the program "Preprocessing".
QStringList registrationArguments(const std::string& input, const std::string& output, const std::string& matrix,
                                  const std::string& fixed, const std::string& metrics, bool rigidMode, bool affineMode,
                                  const std::string& radii, const std::string& iterations);
// The parameter file of a run: beside the first matrix, named after it up to its first dot, ".txt". When
// that is one of the run's own files (a matrix the user named "mat.txt"), "_parameters" (and a number when
// needed) goes before ".txt": the parameter file never overwrites a matrix, image or output.
std::string registrationParameterFile(const std::string& firstMatrix, const std::vector<std::string>& runFiles);
// Its one line: fixed image, metric, the radius for "NCC" only, mode, iterations, seconds since 1970.
std::string registrationParameterLine(const std::string& fixed, const std::string& metrics, bool rigidMode,
                                      bool affineMode, const std::string& radii, const std::string& iterations,
                                      long long secondsSinceEpoch);
// True for a matrix the user did not ask to keep: its file name carries the dialog's throw-away marker.
bool isThrowAwayMatrix(const std::string& matrix);

// DeepMedic's input value from the saved images in the order T1, T1-Gd, T2, FLAIR (empty when not
// saved): a modality-agnostic model gets the first saved one alone, any other model all four joined by ",".
std::string deepMedicInput(const std::string& modelDirectory, const std::array<std::string, 4>& images);
QStringList deepMedicArguments(const std::string& modelDirectory, const std::string& outputDirectory,
                               const std::string& input, const std::string& maskFile);
// Where DeepMedic leaves its label map under the output folder.
std::string deepMedicResult(const std::string& outputDirectory);

}  // namespace outside
