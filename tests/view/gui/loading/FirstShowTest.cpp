// The start-up show of the main window with an image loaded: the window is mapped at the size its layout
// settles on and each view draws once, at its final size, showing the image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>
#include <QtTest/QTest>
#include <filesystem>
#include <memory>
#include <vector>

#include <vtkCallbackCommand.h>
#include <vtkRenderWindow.h>

#include "LoadingFixtures.h"
#include "SettledShow.h"
#include "StartupGlobals.h"
#include "ViewWaits.h"

namespace {

// The size of every frame a render window finishes.
class FrameSizes {
 public:
  explicit FrameSizes(vtkRenderWindow* window) : m_window(window) {
    auto callback = vtkSmartPointer<vtkCallbackCommand>::New();
    callback->SetClientData(this);
    callback->SetCallback([](vtkObject* caller, unsigned long, void* self, void*) {
      const int* size = static_cast<vtkRenderWindow*>(caller)->GetSize();
      static_cast<FrameSizes*>(self)->sizes.push_back(QSize(size[0], size[1]));
    });
    m_tag = window->AddObserver(vtkCommand::EndEvent, callback);
  }
  ~FrameSizes() { m_window->RemoveObserver(m_tag); }
  std::vector<QSize> sizes;

 private:
  vtkRenderWindow* m_window;
  unsigned long m_tag = 0;
};

// The window's size and its native window's size at its first expose.
class FirstExpose : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && !seen) {
      seen = true;
      nativeSize = static_cast<QWindow*>(watched)->size();
    }
    return false;
  }
  bool seen = false;
  QSize nativeSize;
};

int brightPixels(const QImage& frame) {
  int bright = 0;
  for (int y = 0; y < frame.height(); y += 2)
    for (int x = 0; x < frame.width(); x += 2)
      bright += qGray(frame.pixel(x, y)) > 60;
  return bright;
}

// An image whose information-bar texts widen the window after it is shown.
std::string writeImage(const testsupport::TempDir& dir) {
  loading::Geometry geometry;
  geometry.size = {240, 240, 20};
  return loading::writeNifti(dir / "t1.nii.gz", geometry);
}

// A main window built as at start-up (not resized beforehand: it takes its size from its layout) with the
// image loaded.
std::unique_ptr<fMainWindow> windowWithImage(const std::string& file) {
  std::filesystem::create_directories(norvid::userVersionFolder);
  auto window = std::make_unique<fMainWindow>();
  window->LoadFromCommandLine({QString::fromStdString(file)}, false, "", "", "", 1.0f, false);
  return window;
}

std::vector<ViewWidget*> viewsOf(fMainWindow& window) {
  return {window.m_axialView, window.m_coronalView, window.m_sagittalView};
}

std::string sizeText(const QSize& size) {
  return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

}  // namespace

TEST(StartupShow, SettlesOnTheLayoutAPlainShowEndsWithAfterItsLaterPasses) {
  testsupport::TempDir dir("settled-layout");
  const std::string file = writeImage(dir);
  auto plain = windowWithImage(file);
  plain->showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(plain.get()));
  ASSERT_TRUE(guitest::waitForViewsSized(viewsOf(*plain)));
  QTest::qWait(300);
  auto settled = windowWithImage(file);
  const std::vector<ViewWidget*> views = viewsOf(*settled);
  SettledShow::showMaximized(settled.get(), {views.begin(), views.end()});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(settled.get()));
  ASSERT_TRUE(guitest::waitForViewsSized(viewsOf(*settled)));
  QTest::qWait(300);

  EXPECT_EQ(sizeText(settled->size()), sizeText(plain->size()));
  for (int v = 0; v < 3; ++v) {
    EXPECT_EQ(sizeText(viewsOf(*settled)[v]->size()), sizeText(viewsOf(*plain)[v]->size())) << "view " << v;
    EXPECT_EQ(viewsOf(*settled)[v]->mapTo(settled.get(), QPoint(0, 0)),
              viewsOf(*plain)[v]->mapTo(plain.get(), QPoint(0, 0)))
        << "view " << v;
  }
  plain.reset();
  settled.reset();
  QApplication::processEvents();
}

TEST(StartupShow, EachViewDrawsOnceAtItsSettledSizeInAWindowMappedAtItsSettledSize) {
  testsupport::TempDir dir("first-show");
  auto window = windowWithImage(writeImage(dir));
  ASSERT_EQ(window->m_slicerManagers.size(), 1u);
  const std::vector<ViewWidget*> views = viewsOf(*window);
  std::vector<std::unique_ptr<FrameSizes>> frames;
  for (ViewWidget* view : views)
    frames.push_back(std::make_unique<FrameSizes>(view->renderWindow()));
  window->winId();  // the native window exists before the show, so its expose can be watched
  FirstExpose expose;
  window->windowHandle()->installEventFilter(&expose);

  SettledShow::showMaximized(window.get(), {views.begin(), views.end()});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_TRUE(guitest::waitForViewsSized(views));
  QTest::qWait(300);  // any later layout pass and its frames

  EXPECT_TRUE(expose.seen);
  EXPECT_EQ(sizeText(expose.nativeSize), sizeText(window->size())) << "mapped at one size, then resized";
  const char* names[] = {"axial", "coronal", "sagittal"};
  for (size_t v = 0; v < views.size(); ++v) {
    const QSize final = views[v]->size() * views[v]->devicePixelRatioF();
    ASSERT_EQ(frames[v]->sizes.size(), 1u) << names[v] << ": first frame at " << sizeText(frames[v]->sizes[0]);
    EXPECT_EQ(sizeText(frames[v]->sizes[0]), sizeText(final)) << names[v];
    EXPECT_GT(brightPixels(views[v]->grabFramebuffer()), 50) << names[v] << " does not show the image";
  }
  frames.clear();
  window.reset();
  QApplication::processEvents();
}
