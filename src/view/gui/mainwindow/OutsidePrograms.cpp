#include "OutsidePrograms.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "Logging.h"
#include "PathUtils.h"
#include "ShellQuote.h"
#include "StartupGlobals.h"
#include "StringUtils.h"
#include "SystemUtils.h"

namespace outside {

namespace {
// Marker the registration dialog puts into the name of a matrix the user does not keep.
const char* const kThrowAwayMarker = "_reg_to_remove_";
}  // namespace

const char* const kLongRunningTitle = "Long running Application";

std::string commandLine(const QString& program, const QStringList& arguments) {
  std::string command = norvid::shellQuote(program.toStdString());
  for (const QString& argument : arguments)
    command += " " + norvid::shellQuote(argument.toStdString());
  return command;
}

int StartExternalApplication(std::atomic<int>& runningApplications, const QString& program,
                             const QStringList& arguments) {
  ++runningApplications;
  const std::string command = commandLine(program, arguments);
  norvid::Logging(norvid::userLogFile, command);
  const int status = norvid::exitCodeOfStatus(std::system(command.c_str()), -1);
  --runningApplications;
  return status;
}

bool confirmLongRunning(const QString& text, QWidget* parent) {
  // Modal on top of whatever is modal now (the dialog that asked for the run): a box beside a modal dialog
  // is blocked by it and takes neither clicks nor keys.
  if (QWidget* modal = QApplication::activeModalWidget())
    parent = modal;
  QMessageBox box(QMessageBox::Question, kLongRunningTitle, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Cancel);
  // Closing the box without a button counts as Cancel.
  return box.exec() == QMessageBox::Ok;
}

QStringList registrationArguments(const std::string& input, const std::string& output, const std::string& matrix,
                                  const std::string& fixed, const std::string& metrics, bool rigidMode, bool affineMode,
                                  const std::string& radii, const std::string& iterations) {
  const std::string metricWord = metrics == "NCC" ? "NCC-" + radii : metrics;
  const char* mode = rigidMode ? "Rigid" : (affineMode ? "Affine" : "Deformable");
  return {"-i",   QString::fromStdString(input),
          "-o",   QString::fromStdString(output),
          "-rIA", QString::fromStdString(matrix),
          "-rFI", QString::fromStdString(fixed),
          "-rNI", QString::fromStdString(iterations),
          "-rME", QString::fromStdString(metricWord),
          "-reg", mode};
}

std::string registrationParameterFile(const std::string& firstMatrix, const std::vector<std::string>& runFiles) {
  const auto slash = firstMatrix.rfind('/');
  const std::string name = slash == std::string::npos ? firstMatrix : firstMatrix.substr(slash + 1);
  // A bare name stays in the working folder rather than landing in "/".
  const std::string stem = (slash == std::string::npos ? std::string() : firstMatrix.substr(0, slash) + "/") +
                           name.substr(0, name.find('.'));
  const auto taken = [&runFiles](const std::string& path) {
    const std::string normalized = norvid::normalizePath(path);
    return std::any_of(runFiles.begin(), runFiles.end(),
                       [&normalized](const std::string& file) { return norvid::normalizePath(file) == normalized; });
  };
  std::string candidate = stem + ".txt";
  for (int n = 1; taken(candidate); ++n)
    candidate = stem + "_parameters" + (n == 1 ? std::string() : "_" + std::to_string(n)) + ".txt";
  return candidate;
}

std::string registrationParameterLine(const std::string& fixed, const std::string& metrics, bool rigidMode,
                                      bool affineMode, const std::string& radii, const std::string& iterations,
                                      long long secondsSinceEpoch) {
  std::string line = fixed + "," + metrics;
  if (metrics == "NCC")
    line += "," + radii;
  // Affine is tested first here, rigid first for the program's own mode option.
  const char* mode = affineMode ? "Affine" : (rigidMode ? "Rigid" : "Deformable");
  line += std::string(",") + mode + "," + iterations + "," + std::to_string(secondsSinceEpoch) + "\n";
  return line;
}

bool isThrowAwayMatrix(const std::string& matrix) {
  // Only the file name counts: a folder named "removed_cases" or an image named "remover" is the user's.
  const auto slash = matrix.rfind('/');
  const std::string name = slash == std::string::npos ? matrix : matrix.substr(slash + 1);
  return name.find(kThrowAwayMarker) != std::string::npos;
}

std::string deepMedicInput(const std::string& modelDirectory, const std::array<std::string, 4>& images) {
  const std::string lowered = norvid::toLowerCase(modelDirectory);
  if (lowered.find("modalityagnostic") != std::string::npos) {
    for (const std::string& image : images) {
      if (!image.empty())
        return image;
    }
    return std::string();
  }
  return images[0] + "," + images[1] + "," + images[2] + "," + images[3];
}

QStringList deepMedicArguments(const std::string& modelDirectory, const std::string& outputDirectory,
                               const std::string& input, const std::string& maskFile) {
  const QString output = QString::fromStdString(outputDirectory);
  // The GUI's call names the output folder twice, with the same value.
  QStringList arguments = {"-md", QString::fromStdString(modelDirectory), "-o", output,
                           "-i",  QString::fromStdString(input),          "-o", output};
  if (!maskFile.empty())
    arguments << "-m" << QString::fromStdString(maskFile);
  return arguments;
}

std::string deepMedicResult(const std::string& outputDirectory) {
  return outputDirectory + "/predictions/testApiSession/predictions/Segm.nii.gz";
}

}  // namespace outside
