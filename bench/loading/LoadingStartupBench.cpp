// Time from starting `Quillon -i` with four 240x240x155 .nii.gz images to the first rendered frame of the three
// views. Run under a display: xvfb-run -a -s "-screen 0 1920x1080x24" <build>/bin/quillon_loading_bench [runs]
// The program reports the frame on standard error when QUILLON_REPORT_FIRST_FRAME is set.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <itkImageRegionIteratorWithIndex.h>

#include "ImageTypes.h"
#include "ImageWriting.h"

namespace {

// A brain-sized volume with a smooth blob, so that compression works as on real data.
void writeVolume(const std::string& fileName, float scale) {
  auto image = ImageTypeFloat3D::New();
  ImageTypeFloat3D::RegionType region;
  region.SetSize({{240, 240, 155}});
  image->SetRegions(region);
  image->Allocate();
  itk::ImageRegionIteratorWithIndex<ImageTypeFloat3D> it(image, region);
  for (; !it.IsAtEnd(); ++it) {
    const auto i = it.GetIndex();
    const double dx = (i[0] - 120) / 80.0, dy = (i[1] - 120) / 90.0, dz = (i[2] - 77) / 60.0;
    const double r = dx * dx + dy * dy + dz * dz;
    it.Set(r < 1 ? static_cast<float>(scale * (1000 * (1 - r)) + (i[0] * 7 + i[1] * 3 + i[2]) % 17) : 0.0f);
  }
  WriteImage<ImageTypeFloat3D>(image, fileName);
}

// Milliseconds to the reported frame, or -1 when the program ended or took longer than a minute.
double timeOneStart(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  QElapsedTimer clock;
  clock.start();
  process.start(program, arguments);
  QByteArray err;
  double result = -1;
  while (clock.elapsed() < 60000) {
    if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning)
      break;
    err += process.readAllStandardError();
    if (err.contains("quillon: first frame of the three views")) {
      result = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      break;
    }
  }
  process.terminate();
  if (!process.waitForFinished(3000)) {
    process.kill();
    process.waitForFinished(3000);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QTemporaryDir work;
  const QString folder = work.path();
  const char* names[] = {"t1.nii.gz", "t1ce.nii.gz", "t2.nii.gz", "flair.nii.gz"};
  QStringList images;
  float scale = 1;
  for (const char* name : names) {
    const QString file = folder + "/" + name;
    writeVolume(file.toStdString(), scale);
    scale += 0.5f;
    images << file;
  }
  QDir().mkpath(folder + "/home");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", folder + "/home");
  environment.insert("QUILLON_REPORT_FIRST_FRAME", "1");
  environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
  const QString program = QCoreApplication::applicationDirPath() + "/Quillon";

  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const double ms = timeOneStart(program, {"-i", images.join(",")}, environment);
    std::printf("run %d: %s\n", run + 1, ms < 0 ? "no frame reported" : (std::to_string(ms) + " ms").c_str());
    if (ms >= 0)
      times.push_back(ms);
  }
  if (times.empty()) {
    std::printf("no run reported a frame (is there a display?)\n");
    return 1;
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  std::printf("Quillon -i with four 240x240x155 images, start to first frame of the three views:\n");
  std::printf("  median %.0f ms over %zu runs; goal 2000 ms; ratio to goal %.2f\n", median, times.size(),
              median / 2000.0);
  return 0;
}
