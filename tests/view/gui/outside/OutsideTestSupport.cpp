/*
 * Gives tests that meet modal dialogs and external tools a way to run unattended and look at the
 * outcome afterwards. Constructors install a responder or set an environment variable and the
 * matching destructors clear it, so each helper must be alive before the tested action starts. The
 * long-running question is answered from a timer instead, since it opens only after the helper has
 * returned. The remaining functions write a NIfTI volume and read back log lines.
 */
#include "OutsideTestSupport.h"

#include <itkImage.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionIteratorWithIndex.h>
#include <itkNiftiImageIO.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "StandinCalls.h"
#include "StartupGlobals.h"
#include "TestSupport.h"

namespace outsidetest {

RecordedBoxes::RecordedBoxes() {
  // The responder holds a pointer to this object, so entries land in the instance that was
  // constructed, not in a copy of it.
  norvid::setMessageBoxResponder([this](QMessageBox& box) {
    boxes.push_back({box.windowTitle(), box.text(), box.parentWidget()});
  });
}

RecordedBoxes::~RecordedBoxes() {
  norvid::setMessageBoxResponder({});
}

QStringList RecordedBoxes::texts() const {
  QStringList all;
  for (const Box& box : boxes)
    all << box.text;
  return all;
}

ScriptedChooser::ScriptedChooser() {
  norvid::setChooserResponder([this](const norvid::ChooserRequest& request) {
    requests.push_back(request);
    // Once the queue is used up, further choosers count as cancelled, yet their requests are still
    // recorded.
    if (answers.empty())
      return QString();
    QString answer = answers.front();
    answers.pop_front();
    return answer;
  });
}

ScriptedChooser::~ScriptedChooser() {
  norvid::setChooserResponder({});
}

QPointer<QTimer> answerLongRunning(Answer answer, QString* asked) {
  // The question is found by its title among the windows (it is modal over the dialog that asked).
  auto* timer = new QTimer();
  // Polls every 20 ms, because the question does not exist yet when this function returns.
  timer->setInterval(20);
  // `asked` is kept as a plain pointer, so the string must live until the question is answered.
  QObject::connect(timer, &QTimer::timeout, [timer, answer, asked]() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (!box || !box->isVisible() || box->windowTitle() != "Long running Application")
        continue;
      // Stopped before the click so that no later tick answers a second question; deletion is
      // deferred because this runs inside the timer's own signal.
      timer->stop();
      timer->deleteLater();
      if (asked)
        *asked = box->text();
      if (answer == Answer::Close)
        box->close();
      else
        box->button(answer == Answer::Ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
      return;
    }
  });
  timer->start();
  return timer;
}

StandinLog::StandinLog(const std::string& file) : m_file(file) {
  // Drops entries left by an earlier run; a file that does not exist is fine.
  std::remove(m_file.c_str());
  setenv("QUILLON_STANDIN_LOG", m_file.c_str(), 1);
}

StandinLog::~StandinLog() {
  unsetenv("QUILLON_STANDIN_LOG");
}

std::vector<std::vector<std::string>> StandinLog::calls(const std::string& tool) const {
  std::vector<std::vector<std::string>> result;
  for (const testsupport::StandinCall& call : testsupport::readStandinCalls(m_file)) {
    // The first argument is the program path and is cut off; the emptiness check keeps begin() + 1
    // valid.
    if (!call.argv.empty() && call.tool == tool)
      result.emplace_back(call.argv.begin() + 1, call.argv.end());
  }
  return result;
}

void writeImage(const std::string& path, const std::array<unsigned, 3>& size,
                const std::function<float(unsigned, unsigned, unsigned)>& value, const std::array<double, 9>& direction,
                const std::array<double, 3>& origin) {
  using Image = itk::Image<float, 3>;
  auto image = Image::New();
  Image::SizeType itkSize;
  for (unsigned d = 0; d < 3; ++d)
    itkSize[d] = size[d];
  image->SetRegions(Image::RegionType(itkSize));
  Image::DirectionType itkDirection;
  Image::PointType itkOrigin;
  for (unsigned r = 0; r < 3; ++r) {
    itkOrigin[r] = origin[r];
    // The nine direction values are read row by row: r = 1, c = 2 takes element 5.
    for (unsigned c = 0; c < 3; ++c)
      itkDirection(r, c) = direction[3 * r + c];
  }
  image->SetDirection(itkDirection);
  image->SetOrigin(itkOrigin);
  image->Allocate();
  for (itk::ImageRegionIteratorWithIndex<Image> it(image, image->GetBufferedRegion()); !it.IsAtEnd(); ++it) {
    const auto index = it.GetIndex();
    it.Set(value(index[0], index[1], index[2]));
  }
  auto writer = itk::ImageFileWriter<Image>::New();
  writer->SetImageIO(itk::NiftiImageIO::New());
  writer->SetInput(image);
  writer->SetFileName(path);
  writer->Update();
}

std::vector<std::string> logLines() {
  std::vector<std::string> lines;
  std::ifstream in(norvid::userLogFile);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

}  // namespace outsidetest
