// A small viewer: one image in three linked views (axial, coronal, sagittal) with the cursor at the
// image centre, a label mask and a chosen preset; writes a screenshot of the three views side by side.
//
//   viewer_demo --output shot.png [--preset 0..5] [--size pixels] [--image file.nii.gz]
//
// Without --image the program shows a synthetic volume: a bright ball in a dim box, with a cube of mask
// label 4 (blue) at the centre.
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QSurfaceFormat>
#include <QThread>
#include <QVTKOpenGLNativeWidget.h>
#include "ViewWidget.h"
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <iostream>
#include <string>

#include <itkImageFileReader.h>
#include <itkNiftiImageIOFactory.h>
#include <vtkGenericOpenGLRenderWindow.h>

#include "InteractorStyleNavigator.h"
#include "Landmarks.h"
#include "MaskLabelVisibility.h"
#include "SanitizerSupport.h"
#include "SlicerManager.h"

namespace {

// The radius of 24 is in millimetres, not voxels: dz carries the slice spacing, so the ball stays
// round on the anisotropic grid and spans slices 5 to 35 of 0 to 39. Values fall linearly from 200
// at voxel (32, 32, 20) to just above 128 at the edge, then drop to 40.
ImageTypeFloat3D::Pointer syntheticImage() {
  // Repeats the region size set below; SetPixel checks no bounds, so the two must change together.
  const int n[3] = {64, 64, 40};
  auto image = ImageTypeFloat3D::New();
  ImageTypeFloat3D::RegionType region;
  region.SetSize({{64, 64, 40}});
  image->SetRegions(region);
  ImageTypeFloat3D::SpacingType spacing;
  spacing.Fill(1.0);
  spacing[2] = 1.5;
  image->SetSpacing(spacing);
  image->Allocate();
  for (int z = 0; z < n[2]; ++z)
    for (int y = 0; y < n[1]; ++y)
      for (int x = 0; x < n[0]; ++x) {
        const double dx = x - 32, dy = y - 32, dz = (z - 20) * 1.5;
        const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
        image->SetPixel({{x, y, z}}, static_cast<float>(r < 24 ? 200 - 3 * r : 40));
      }
  return image;
}

ImageTypeFloat3D::Pointer readImage(const std::string& path) {
  // Must come before Update, which looks for a registered format that can read the file. Update
  // throws itk::ExceptionObject on failure, and main turns that into exit code 1.
  itk::NiftiImageIOFactory::RegisterOneFactory();
  auto reader = itk::ImageFileReader<ImageTypeFloat3D>::New();
  reader->SetFileName(path);
  reader->Update();
  return reader->GetOutput();
}

}  // namespace

int main(int argc, char** argv) {
  std::string output, imagePath;
  int preset = 0, size = 256;
  // Words are taken as name and value pairs, so a lone "--output" is never looked at and ends in
  // the usage error below.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--output")
      output = argv[i + 1];
    else if (option == "--image")
      imagePath = argv[i + 1];
    else if (option == "--preset")
      preset = std::atoi(argv[i + 1]);
    else if (option == "--size")
      size = std::atoi(argv[i + 1]);
  }
  if (output.empty()) {
    std::cerr << "usage: viewer_demo --output shot.png [--preset 0..5] [--size pixels] [--image file]\n";
    return 2;
  }

  // Set before the application and its widgets exist, because an OpenGL context takes its format
  // when it is created.
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  norvid::pinSoftwareGlDriver();
  QApplication app(argc, argv);

  ImageTypeFloat3D::Pointer image;
  try {
    image = imagePath.empty() ? syntheticImage() : readImage(imagePath);
  } catch (const itk::ExceptionObject& e) {
    std::cerr << "Cannot read '" << imagePath << "': " << e.GetDescription() << "\n";
    return 1;
  }

  // Declared before the manager, which receives their addresses, so they are destroyed after it.
  Landmarks landmarks(0), seeds(1), tissue(2);
  SlicerManager manager(3, &landmarks, &seeds, &tissue);
  manager.SetImage(image);
  manager.SetFilename(imagePath.empty() ? "synthetic.nii.gz" : imagePath);

  vtkImageData* data = manager.GetImage();
  auto mask = vtkSmartPointer<vtkImageData>::New();
  mask->SetExtent(data->GetExtent());
  mask->SetSpacing(data->GetSpacing());
  mask->SetOrigin(data->GetOrigin());
  mask->AllocateScalars(VTK_FLOAT, 1);
  const int* e = data->GetExtent();
  // Extents are inclusive and the division drops the half: 0..63 gives 31, 0..39 gives 19. The
  // limits 6, 6 and 4 below make 13 x 13 x 9 voxels, close to a cube at a slice spacing of 1.5.
  const int c[3] = {(e[0] + e[1]) / 2, (e[2] + e[3]) / 2, (e[4] + e[5]) / 2};
  for (int z = e[4]; z <= e[5]; ++z)
    for (int y = e[2]; y <= e[3]; ++y)
      for (int x = e[0]; x <= e[1]; ++x) {
        const bool inCube = std::abs(x - c[0]) <= 6 && std::abs(y - c[1]) <= 6 && std::abs(z - c[2]) <= 4;
        // Zeros are written too, since AllocateScalars leaves the memory uninitialised.
        mask->SetScalarComponentFromFloat(x, y, z, 0, inCube ? 4.0f : 0.0f);
      }
  MaskLabelVisibility shownLabels;
  manager.SetMask(mask);
  manager.SetMaskLabelVisibility(&shownLabels);

  QWidget window;
  window.setWindowTitle("viewer_demo");
  auto* layout = new QHBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ViewWidget* widgets[3];
  vtkSmartPointer<vtkGenericOpenGLRenderWindow> windows[3];
  for (int i = 0; i < 3; ++i) {
    widgets[i] = new ViewWidget(&window);
    windows[i] = widgets[i]->renderWindow();
    widgets[i]->setFixedSize(size, size);
    layout->addWidget(widgets[i]);
  }
  window.show();
  // The views draw once the window is on the screen.
  QElapsedTimer clock;
  clock.start();
  // The window handle is null until Qt creates the native window, and the expose event arrives
  // only through processEvents. After 30 seconds the program goes on regardless.
  while ((!window.windowHandle() || !window.windowHandle()->isExposed()) && clock.elapsed() < 30000) {
    app.processEvents();
    QThread::msleep(10);
  }

  for (int i = 0; i < 3; ++i) {
    manager.SetRenderWindow(i, windows[i]);
    auto style = vtkSmartPointer<InteractorStyleNavigator>::New();
    style->AutoAdjustCameraClippingRangeOn();
    manager.SetInteractorStyleNavigator(i, style);
    manager.GetSlicer(i)->SetMask(mask);
    manager.SetDisplayMode(i, true);
  }
  manager.SetPreset(preset);
  // Only view 0 is given the cursor directly, so the update from view 0 follows it, and rendering
  // comes last, before the frames are grabbed.
  manager.GetSlicer(0)->SetCursorToImageCenter();
  manager.UpdateViews(0);
  manager.Render();
  app.processEvents();

  // View i fills columns i * size to (i + 1) * size - 1. Each grab is scaled because a
  // high-density display can return more pixels than the widget's nominal size.
  QImage shot(3 * size, size, QImage::Format_RGB32);
  shot.fill(Qt::black);
  QPainter painter(&shot);
  for (int i = 0; i < 3; ++i)
    painter.drawImage(i * size, 0, widgets[i]->grabFramebuffer().scaled(size, size));
  painter.end();
  // The format is fixed to PNG whatever the file's extension.
  if (!shot.save(QString::fromStdString(output), "PNG")) {
    std::cerr << "Cannot write '" << output << "'\n";
    return 1;
  }
  norvid::checkLeaksNow();
  return 0;
}
