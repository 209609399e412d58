#pragma once
// What the outside-program tests share: recorded message boxes and choosers, answering the long-running
// question, the stand-ins' call log, and small NIfTI fixtures.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "DialogHelpers.h"

class QWidget;

namespace outsidetest {

// Records the toolkit's message boxes instead of showing them.
struct RecordedBoxes {
  struct Box {
    QString title;
    QString text;
    QWidget* parent = nullptr;
  };
  std::vector<Box> boxes;
  RecordedBoxes();
  ~RecordedBoxes();
  QStringList texts() const;
};

// Answers the toolkit's choosers from a queue (an empty text is a cancelled chooser) and records each request.
struct ScriptedChooser {
  std::deque<QString> answers;
  std::vector<norvid::ChooserRequest> requests;
  ScriptedChooser();
  ~ScriptedChooser();
};

// Answers the next "Long running Application" question from the event loop: OK, Cancel, or closing the
// box. `asked` receives the question's text. Delete the returned timer when no question came.
enum class Answer { Ok, Cancel, Close };
QPointer<QTimer> answerLongRunning(Answer answer, QString* asked = nullptr);

// The stand-ins' call log: QUILLON_STANDIN_LOG points at a fresh file for the object's life.
class StandinLog {
 public:
  explicit StandinLog(const std::string& file);
  ~StandinLog();
  // Calls of one tool, each as its argument vector after the program path.
  std::vector<std::vector<std::string>> calls(const std::string& tool) const;

 private:
  std::string m_file;
};

// A float NIfTI volume with the given grid; voxel value = `value(x, y, z)`.
void writeImage(const std::string& path, const std::array<unsigned, 3>& size,
                const std::function<float(unsigned, unsigned, unsigned)>& value,
                const std::array<double, 9>& direction = {1, 0, 0, 0, 1, 0, 0, 0, 1},
                const std::array<double, 3>& origin = {0, 0, 0});

// Lines of the day's log file of the GUI (empty when there is none yet).
std::vector<std::string> logLines();

}  // namespace outsidetest
