// Quillon against MRtrix3's mrview (Debian package mrtrix3): time from process start until the X screen
// shows the image, and the peak resident memory of the program, for one and four 240x240x155 float .nii.gz
// images and one 512x512x400 image. Both programs are measured the same way: the display is grabbed over
// and over, and the first grab that holds a rendered image counts. Run under a display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" <build>/bin/quillon_loading_bench [runs] [--keep-screens]
// Prints medians, the ratio Quillon / mrview, and for memory the peak of each program, what a loaded image
// adds over the same program started without one, and that as a multiple of the image's float voxels.
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ImageTypes.h"
#include "ImageWriting.h"

namespace {

// A head-sized smooth blob with a little texture, so that compression and the shown grey levels are as
// on real data. `scale` tells the images of one subject apart.
void writeVolume(const std::string& fileName, unsigned nx, unsigned ny, unsigned nz, float scale) {
  auto image = ImageTypeFloat3D::New();
  ImageTypeFloat3D::RegionType region;
  region.SetSize({{nx, ny, nz}});
  image->SetRegions(region);
  image->Allocate();
  float* voxel = image->GetBufferPointer();
  for (unsigned z = 0; z < nz; ++z)
    for (unsigned y = 0; y < ny; ++y)
      for (unsigned x = 0; x < nx; ++x) {
        const double dx = (x - nx / 2.0) / (nx / 3.0), dy = (y - ny / 2.0) / (ny / 2.6),
                     dz = (z - nz / 2.0) / (nz / 2.5);
        const double r = dx * dx + dy * dy + dz * dz;
        *voxel++ = r < 1 ? static_cast<float>(scale * 1000 * (1 - r) + (x * 7 + y * 3 + z) % 17) : 0.0f;
      }
  if (!WriteImage<ImageTypeFloat3D>(image, fileName)) {
    std::fprintf(stderr, "could not write %s\n", fileName.c_str());
    std::exit(1);
  }
}

// A rendered grey-level image on screen: many grey levels, each covering a sizeable area. Widgets have a
// few flat colours, and their anti-aliased text has many levels but few pixels of each.
bool showsImage(const QImage& screen) {
  std::vector<int> count(256, 0);
  for (int y = 0; y < screen.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
    for (int x = 0; x < screen.width(); ++x) {
      const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
      if (std::abs(r - g) <= 2 && std::abs(g - b) <= 2)
        ++count[g];
    }
  }
  int levels = 0;
  for (int v = 8; v < 248; ++v)
    if (count[v] >= 60)
      ++levels;
  return levels >= 120;
}

struct Start {
  double imageMs = -1;   // start to the first grab showing the image; -1 when none did
  double reportMs = -1;  // start to Quillon's first-frame report on standard error
  double peakMb = -1;    // the child's maximum resident size
};

struct Program {
  QString name;
  QString path;
  QStringList (*arguments)(const QStringList& images);
  bool reportsFirstFrame;
};

QStringList quillonArguments(const QStringList& images) {
  return images.isEmpty() ? QStringList() : QStringList{"-i", images.join(",")};
}

QStringList mrviewArguments(const QStringList& images) {
  return images;
}

// Starts the program, grabs the screen until it shows an image (or `noImageMs` passes when none is given),
// lets it settle, ends it and collects its peak memory.
Start timeOneStart(const Program& program, const QStringList& images, const QString& home, bool keepScreens,
                   const QString& screenFile) {
  std::vector<std::string> words{program.path.toStdString()};
  for (const QString& argument : program.arguments(images))
    words.push_back(argument.toStdString());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(&word[0]);
  argv.push_back(nullptr);
  const std::string homeText = home.toStdString();

  int errPipe[2];
  if (pipe(errPipe) != 0)
    return {};
  QElapsedTimer clock;
  clock.start();
  const pid_t child = fork();
  if (child == 0) {
    setenv("HOME", homeText.c_str(), 1);
    dup2(errPipe[1], 2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(errPipe[0]);
    close(errPipe[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(errPipe[1]);
  fcntl(errPipe[0], F_SETFL, O_NONBLOCK);

  Start result;
  struct rusage usage;
  std::memset(&usage, 0, sizeof usage);
  std::string err;
  QScreen* screen = QGuiApplication::primaryScreen();
  const qint64 limitMs = images.isEmpty() ? 4000 : 60000;
  bool ended = false;
  QImage last;
  while (clock.elapsed() < limitMs) {
    const double grabStart = clock.nsecsElapsed() / 1e6;
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    char buffer[4096];
    ssize_t got;
    while ((got = read(errPipe[0], buffer, sizeof buffer)) > 0)
      err.append(buffer, static_cast<size_t>(got));
    if (result.reportMs < 0 && err.find("quillon: first frame of the three views") != std::string::npos)
      result.reportMs = clock.nsecsElapsed() / 1e6;
    if (wait4(child, nullptr, WNOHANG, &usage) == child) {
      ended = true;
      break;
    }
    if (!images.isEmpty() && showsImage(shot)) {
      result.imageMs = grabStart;
      break;
    }
    last = shot;
    QThread::msleep(5);
  }
  if (!ended) {
    // What the program does right after the first frame (the rest of a load, the first events) counts
    // for its memory.
    QThread::msleep(1500);
    if (keepScreens)
      screen->grabWindow(0).save(screenFile);
    char buffer[4096];
    while (read(errPipe[0], buffer, sizeof buffer) > 0) {
    }
    kill(child, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (wait4(child, nullptr, WNOHANG, &usage) == child) {
        ended = true;
        break;
      }
      QThread::msleep(100);
    }
    if (!ended) {
      kill(child, SIGKILL);
      wait4(child, nullptr, 0, &usage);
    }
  }
  result.peakMb = usage.ru_maxrss / 1024.0;
  close(errPipe[0]);
  if (keepScreens && !last.isNull())
    last.save(screenFile + ".before.png");
  return result;
}

double median(std::vector<double> values) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }), values.end());
  if (values.empty())
    return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Case {
  const char* label;
  QStringList images;
  double floatMb;  // the float voxels of the images
};

struct Figures {
  double imageMs, reportMs, peakMb;
};

// The programs take turns run by run, so that a change in the machine's load falls on both alike.
std::vector<Figures> measure(const std::vector<Program>& programs, const QStringList& images,
                             const std::vector<QString>& homes, int runs, bool keep, const QString& screenFile) {
  std::vector<std::vector<double>> ms(programs.size()), report(programs.size()), peak(programs.size());
  for (int run = 0; run < runs; ++run) {
    for (size_t p = 0; p < programs.size(); ++p) {
      const Start start = timeOneStart(programs[p], images, homes[p], keep && run == 0,
                                       screenFile.isEmpty() ? QString() : screenFile.arg(programs[p].name));
      ms[p].push_back(start.imageMs);
      report[p].push_back(start.reportMs);
      peak[p].push_back(start.peakMb);
    }
  }
  std::vector<Figures> figures;
  for (size_t p = 0; p < programs.size(); ++p)
    figures.push_back({median(ms[p]), median(report[p]), median(peak[p])});
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  int runs = 3;
  bool keepScreens = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--keep-screens") == 0)
      keepScreens = true;
    else
      runs = std::max(1, std::atoi(argv[i]));
  }
  const QString mrview = QStandardPaths::findExecutable("mrview");
  if (mrview.isEmpty()) {
    std::printf("mrview was not found: install the Debian package mrtrix3 (tools/install-deps.sh --bench)\n");
    return 1;
  }
  // mrview asks for OpenGL 3.3 core, which Mesa's software renderer under Xvfb grants only when told to;
  // both programs get the same environment.
  setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
  setenv("QUILLON_REPORT_FIRST_FRAME", "1", 1);
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);

  QTemporaryDir work;
  const QString folder = work.path();
  std::printf("writing the images into %s ...\n", folder.toUtf8().constData());
  std::fflush(stdout);
  const char* names[] = {"t1.nii.gz", "t1ce.nii.gz", "t2.nii.gz", "flair.nii.gz"};
  QStringList four;
  float scale = 1;
  for (const char* name : names) {
    const QString file = folder + "/" + name;
    writeVolume(file.toStdString(), 240, 240, 155, scale);
    scale += 0.5f;
    four << file;
  }
  const QString large = folder + "/ct.nii.gz";
  writeVolume(large.toStdString(), 512, 512, 400, 1);
  const double brainMb = 240.0 * 240 * 155 * 4 / 1e6;
  const double largeMb = 512.0 * 512 * 400 * 4 / 1e6;
  const std::vector<Case> cases = {
      {"one 240x240x155", {four[0]}, brainMb},
      {"four 240x240x155", four, 4 * brainMb},
      {"one 512x512x400", {large}, largeMb},
  };

  const std::vector<Program> programs = {
      {"Quillon", QGuiApplication::applicationDirPath() + "/Quillon", quillonArguments, true},
      {"mrview", mrview, mrviewArguments, false},
  };
  std::vector<QString> homes;
  for (const Program& program : programs) {
    const QString home = folder + "/home-" + program.name;
    QDir().mkpath(home);
    homes.push_back(home);
    // The first start of a user does one-time work (Quillon's OpenGL check, fonts): not measured.
    timeOneStart(program, {four[0]}, home, false, QString());
  }

  const std::vector<Figures> empty = measure(programs, {}, homes, runs, false, QString());

  std::printf("\n%d runs each, medians; memory is the peak resident size (MB) of the process\n", runs);
  std::printf("no image: Quillon %.0f MB, mrview %.0f MB\n\n", empty[0].peakMb, empty[1].peakMb);
  std::printf("%-18s | %10s %10s %6s | %9s %9s %6s | %9s %9s %6s\n", "images", "Quillon ms", "mrview ms", "ratio",
              "Quillon", "added", "xfloat", "mrview", "added", "xfloat");
  for (const Case& c : cases) {
    const std::vector<Figures> figures = measure(
        programs, c.images, homes, runs, keepScreens,
        folder + "/screen-%1-" + QString::number(c.images.size()) + "-" + QString::number(c.floatMb, 'f', 0) + ".png");
    const double addedQ = figures[0].peakMb - empty[0].peakMb;
    const double addedM = figures[1].peakMb - empty[1].peakMb;
    std::printf("%-18s | %10.0f %10.0f %6.2f | %9.0f %9.0f %6.2f | %9.0f %9.0f %6.2f\n", c.label, figures[0].imageMs,
                figures[1].imageMs, figures[0].imageMs / figures[1].imageMs, figures[0].peakMb, addedQ,
                addedQ / c.floatMb, figures[1].peakMb, addedM, addedM / c.floatMb);
    std::printf("%-18s   Quillon's own first-frame report: %.0f ms\n", "", figures[0].reportMs);
    std::fflush(stdout);
  }
  std::printf("\ngoals: time ratio at most 1.00; Quillon's added memory at most 1.50 x the float voxels\n");
  if (keepScreens) {
    work.setAutoRemove(false);
    std::printf("screens kept in %s\n", folder.toUtf8().constData());
  }
  return 0;
}
