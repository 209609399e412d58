// The cursor cross as the screen shows it: started with an image on the command line, the cross is there
// at once in every view, and after the window is resized it is drawn at the cursor's new screen place; it
// stays there after every action that shows a view (a further image, comparison mode and its wheel, leaving
// it, Close All and a new load). Pixels are read from the views' frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include "ViewWidget.h"
#include <QWheelEvent>
#include <functional>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <vtkImageActor.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include "DialogHelpers.h"
#include "OtherToolFiles.h"
#include "Slicer.h"
#include "SlicerManager.h"
#include "StartupGlobals.h"
#include "TestSupport.h"
#include "ViewWaits.h"
#include "fImagesPanel.h"
#include "fMainWindow.h"

namespace {

ViewWidget* viewWidget(fMainWindow& window, int view) {
  return view == 0 ? window.m_axialView : view == 1 ? window.m_coronalView : window.m_sagittalView;
}

// Widget position (Qt coordinates) of a world point in a view.
QPoint widgetPointOf(Slicer* view, const double world[3]) {
  vtkRenderer* renderer = view->GetRenderer();
  renderer->SetWorldPoint(world[0], world[1], world[2], 1.0);
  renderer->WorldToDisplay();
  double display[3];
  renderer->GetDisplayPoint(display);
  const int height = view->GetRenderWindow()->GetSize()[1];
  return QPoint(static_cast<int>(std::lround(display[0])), height - 1 - static_cast<int>(std::lround(display[1])));
}

// The cross is tinted red or green over the grey image: a pixel of it has clearly unequal channels.
bool tinted(QRgb pixel) {
  const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
  const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
  return high - low > 25;
}

struct CrossSeen {
  double alongRow = 0;     // share of tinted pixels on the cursor's row across the image
  double alongColumn = 0;  // the same on the cursor's column
};

// Looks at the frame of a view for the cross through the cursor's voxel, spanning the shown slice.
CrossSeen crossInFrame(ViewWidget* widget, Slicer* view) {
  const QImage frame = widget->grabFramebuffer();
  double origin[3], spacing[3];
  view->GetInputOrigin(origin);
  view->GetInputSpacing(spacing);
  const int* d = view->GetImageActor()->GetDisplayExtent();
  double low[3], high[3], centre[3];
  for (int a = 0; a < 3; ++a) {
    low[a] = d[2 * a] * spacing[a] + origin[a];
    high[a] = d[2 * a + 1] * spacing[a] + origin[a];
    centre[a] = std::round((view->GetCurrentPosition()[a] - origin[a]) / spacing[a]) * spacing[a] + origin[a];
  }
  const QPoint c = widgetPointOf(view, centre), p = widgetPointOf(view, low), q = widgetPointOf(view, high);
  CrossSeen seen;
  auto share = [&](bool row) {
    const int from = (row ? std::min(p.x(), q.x()) : std::min(p.y(), q.y())) + 3;
    const int to = (row ? std::max(p.x(), q.x()) : std::max(p.y(), q.y())) - 3;
    int hits = 0, total = 0;
    for (int i = from; i <= to; ++i) {
      const QPoint at = row ? QPoint(i, c.y()) : QPoint(c.x(), i);
      if (!frame.rect().contains(at))
        continue;
      ++total;
      // The line is one pixel wide; its place may round to either neighbour.
      bool hit = false;
      for (int off = -1; off <= 1 && !hit; ++off) {
        const QPoint near = row ? QPoint(at.x(), at.y() + off) : QPoint(at.x() + off, at.y());
        hit = frame.rect().contains(near) && tinted(frame.pixel(near));
      }
      hits += hit;
    }
    return total > 0 ? static_cast<double>(hits) / total : 0.0;
  };
  seen.alongRow = share(true);
  seen.alongColumn = share(false);
  return seen;
}

class CursorCrossTest : public ::testing::Test {
 protected:
  CursorCrossTest() {
    norvid::setMessageBoxResponder([this](QMessageBox& box) { m_boxes << box.text(); });
    std::filesystem::create_directories(norvid::userVersionFolder);
    m_window = std::make_unique<fMainWindow>();
  }
  ~CursorCrossTest() override {
    m_window.reset();
    QApplication::processEvents();
    norvid::setMessageBoxResponder({});
  }

  bool viewsSized() {
    return guitest::waitForViewsSized({m_window->m_axialView, m_window->m_coronalView, m_window->m_sagittalView});
  }

  void expectCrossInEveryView(const char* when) {
    SlicerManager* image = m_window->m_slicerManagers.at(0);
    for (int view = 0; view < 3; ++view) {
      const CrossSeen seen = crossInFrame(viewWidget(*m_window, view), image->GetSlicer(view));
      EXPECT_GT(seen.alongRow, 0.9) << when << ", view " << view;
      EXPECT_GT(seen.alongColumn, 0.9) << when << ", view " << view;
    }
  }

  QStringList m_boxes;
  std::unique_ptr<fMainWindow> m_window;
};

}  // namespace

TEST_F(CursorCrossTest, StartedWithAnImageTheCrossShowsAtOnceAndFollowsAResize) {
  // As the program does for "-i": the image is loaded before the window is first shown.
  const std::string file = othertools::nibabelFile("anatomical.nii");
  m_window->LoadFromCommandLine({QString::fromStdString(file)}, false, "", "", "", 1.0f, false);
  ASSERT_EQ(m_window->m_slicerManagers.size(), 1u) << m_boxes.join("\n").toStdString();
  m_window->resize(900, 700);
  m_window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  ASSERT_TRUE(viewsSized());
  expectCrossInEveryView("first shown");

  // A click places the cursor elsewhere (and draws the cross there) before the resize.
  m_window->activateWindow();
  if (!QTest::qWaitForWindowActive(m_window.get()))
    QApplication::setActiveWindow(m_window.get());
  Slicer* axial = m_window->m_slicerManagers[0]->GetSlicer(0);
  const double* was = axial->GetCurrentPosition();
  const double target[3] = {was[0] + 12, was[1] - 10, was[2]};
  QTest::mouseClick(viewWidget(*m_window, 0), Qt::LeftButton, Qt::NoModifier, widgetPointOf(axial, target));
  QApplication::processEvents();
  ASSERT_NEAR(axial->GetCurrentPosition()[0], target[0], 2.0);
  expectCrossInEveryView("after a click");

  // Larger in both directions: every view's image, and the cursor on it, moves on the screen.
  const QSize before = viewWidget(*m_window, 0)->size();
  m_window->resize(1500, 1000);
  ASSERT_TRUE(QTest::qWaitFor([&]() { return viewWidget(*m_window, 0)->size() != before; }, 10000));
  ASSERT_TRUE(viewsSized());
  expectCrossInEveryView("after a resize");
}

namespace {

// One wheel notch forward over the widget's centre, as the window system delivers it.
void wheelOver(QWidget* target) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent event(at, target->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

}  // namespace

TEST_F(CursorCrossTest, TheCrossShowsInEveryShownViewAfterEachAction) {
  const testsupport::TempDir dir("cross");
  // Two files with the same voxels: the second is a further image of the same grid.
  const std::string first = dir / "first.nii", second = dir / "second.nii";
  std::filesystem::copy_file(othertools::nibabelFile("anatomical.nii"), first);
  std::filesystem::copy_file(othertools::nibabelFile("anatomical.nii"), second);
  m_window->resize(1000, 760);
  m_window->show();
  m_window->activateWindow();
  if (!QTest::qWaitForWindowActive(m_window.get()))
    QApplication::setActiveWindow(m_window.get());
  auto keepActive = [this]() {
    if (QApplication::activeWindow() != m_window.get())
      QApplication::setActiveWindow(m_window.get());
  };
  auto images = [this]() {
    std::vector<std::pair<ViewWidget*, Slicer*>> views;
    SlicerManager* shown = nullptr;
    for (SlicerManager* manager : m_window->m_slicerManagers)
      if (manager->GetSlicer(0)->GetDisplayMode())
        shown = manager;
    if (shown)
      for (int view = 0; view < 3; ++view)
        views.emplace_back(viewWidget(*m_window, view), shown->GetSlicer(view));
    return views;
  };
  auto comparison = [this]() {
    std::vector<std::pair<ViewWidget*, Slicer*>> views;
    const auto viewers = m_window->GetComparisonViewers();
    for (std::size_t i = 0; i < viewers.size(); ++i)
      views.emplace_back(viewWidget(*m_window, static_cast<int>(i)), viewers[i].Get());
    return views;
  };
  auto load = [this](const std::string& file) { m_window->openImages({QString::fromStdString(file)}); };
  QPushButton* compare = m_window->m_imagesPanel->m_comparisonButton;

  struct Action {
    const char* what;
    std::function<void()> act;
    std::function<std::vector<std::pair<ViewWidget*, Slicer*>>()> views;
  };
  const Action actions[] = {
      {"the first image loaded", [&]() { load(first); }, images},
      {"a further image by File > Load", [&]() { load(second); }, images},
      {"the wheel over the axial view", [&]() { keepActive(), wheelOver(viewWidget(*m_window, 0)); }, images},
      {"comparison mode", [&]() { QTest::mouseClick(compare, Qt::LeftButton); }, comparison},
      {"the wheel in comparison mode", [&]() { keepActive(), wheelOver(viewWidget(*m_window, 1)); }, comparison},
      {"the slice slider in comparison mode", [&]() { QTest::keyClick(m_window->m_viewSliders[0], Qt::Key_Up); },
       comparison},
      {"a click in a comparison view",
       [&]() {
         keepActive();
         QWidget* view = viewWidget(*m_window, 0);
         QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                           QPoint(view->width() / 2 + 15, view->height() / 2 - 10));
       },
       comparison},
      {"comparison mode left", [&]() { QTest::mouseClick(compare, Qt::LeftButton); }, images},
      {"Close All and a new load", [&]() { m_window->CloseAllImages(), load(first); }, images},
  };
  for (const Action& action : actions) {
    action.act();
    QApplication::processEvents();
    ASSERT_TRUE(viewsSized()) << action.what;
    const auto views = action.views();
    ASSERT_FALSE(views.empty()) << action.what;
    for (std::size_t i = 0; i < views.size(); ++i) {
      const CrossSeen seen = crossInFrame(views[i].first, views[i].second);
      EXPECT_GT(seen.alongRow, 0.9) << "after " << action.what << ", view " << i;
      EXPECT_GT(seen.alongColumn, 0.9) << "after " << action.what << ", view " << i;
    }
  }
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
}
