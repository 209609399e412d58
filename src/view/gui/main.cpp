// Quillon: the GUI, or, when the first argument names an application of the CWL folder, a launcher
// for that application.
#include <unistd.h>

#include <QApplication>
#include <QSurfaceFormat>
#include <QVTKOpenGLNativeWidget.h>
#include <itkFileOutputWindow.h>
#include <vtkFileOutputWindow.h>
#include <vtkSmartPointer.h>

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "AnnotationFontWarmUp.h"
#include "CmdParser.h"
#include "CwlLauncher.h"
#include "DialogHelpers.h"
#include "FileUtils.h"
#include "FontConfigWarmUp.h"
#include "HeapReturn.h"
#include "ImageReadAhead.h"
#include "InstallationLookups.h"
#include "OpenGLCheck.h"
#include "PathUtils.h"
#include "RenderingSetup.h"
#include "SanitizerSupport.h"
#include "SettledShow.h"
#include "StartupGlobals.h"
#include "StringUtils.h"
#include "SystemUtils.h"
#include "fMainWindow.h"

int main(int argc, char** argv) {
  norvid::keepLargeBlocksOutOfHeap();
  const std::string cwlDefinitionsFolder =
      norvid::normalizePath(norvid::getExecutablePath() + "../etc/cwlDefinitions/");
  const std::vector<std::string> cwlApplications =
      cwllauncher::readableDescriptions(norvid::filesInDirectory(cwlDefinitionsFolder, true));

  norvid::CmdParser parser(argc, argv, "Quillon");
  parser.allowNoArguments = true;
  parser.addOptionalParameter("i", "images", norvid::CmdParser::FILE, "NIfTI or DICOM",
                              "Input coregistered image(s) to load into Quillon",
                              "Multiple images are delineated using ','");
  parser.addOptionalParameter("m", "mask", norvid::CmdParser::FILE, "NIfTI or DICOM",
                              "Input mask [coregistered with image(s)] to load into Quillon", "Accepts only one file");
  parser.addOptionalParameter("mo", "maskOpacity", norvid::CmdParser::FLOAT, "0-1", "Opacity of the Input mask",
                              "Needs 'm' to be passed");
  parser.addOptionalParameter("tu", "tumorPt", norvid::CmdParser::FILE, ".txt",
                              "Tumor Point file for the image(s) being loaded");
  parser.addOptionalParameter("ts", "tissuePt", norvid::CmdParser::FILE, ".txt",
                              "Tissue Point file for the image(s) being loaded");
  parser.addOptionalParameter("a", "advanced", norvid::CmdParser::BOOL, "none",
                              "Advanced visualizer which does *not* consider", "origin information during loading");
  parser.addOptionalParameter("c", "comparisonMode", norvid::CmdParser::BOOL, "true or false",
                              "Enable/Disable comparison mode", "comparison mode during loading");
  parser.AddExampleUsage(
      "-i C:/data/input1.nii.gz,C:/data/input2.nii.gz -m C:/data/inputMask.nii.gz -tu C:/data/init_seed.txt -ts "
      "C:/data/init_BRIMOR.txt",
      "Load the input images and ROI with seed points");
  parser.setDescription("Entry point for all Quillon applications");

  // Launcher mode comes before any query, so the parser's checks and built-ins play no part in it.
  if (argc > 1 && !cwlApplications.empty()) {
    const std::string match = cwllauncher::findApplication(cwlApplications, argv[1]);
    if (!match.empty()) {
      return cwllauncher::launch(match, std::vector<std::string>(argv + 2, argv + argc));
    }
  }

  if (parser.hasParameter("u", false)) {
    parser.echoUsage();
    cwllauncher::printCWLApplications(cwlApplications);
    return 0;
  }
  if (parser.hasParameter("h", false)) {
    parser.echoHelp();
    cwllauncher::printCWLApplications(cwlApplications);
    return 0;
  }

  std::string images, mask, tumorPointFile, tissuePointFile;
  float maskOpacity = 1.0f;
  bool comparisonMode = false;
  if (parser.hasParameter("i"))
    parser.getParameterValueAsString("i", images);
  if (parser.hasParameter("m")) {
    parser.getParameterValueAsString("m", mask);
    if (parser.hasParameter("mo"))
      parser.getParameterValueAsFloat("mo", maskOpacity);
  }
  if (parser.hasParameter("tu"))
    parser.getParameterValueAsString("tu", tumorPointFile);
  if (parser.hasParameter("ts"))
    parser.getParameterValueAsString("ts", tissuePointFile);
  if (parser.hasParameter("c"))
    parser.getParameterValueAsBool("c", comparisonMode);

  // The per-user folders first: the OpenGL flag file, the error logs and the per-run temporary folder
  // all live in them.
  for (const auto& folder : {norvid::userSettingsFolder, norvid::userVersionFolder, norvid::userDataFolder,
                             norvid::sampleDataFolder, norvid::pretrainedModelsFolder}) {
    norvid::createDir(folder);
  }
  // Set before the images are read ahead, which may write to ITK's.
  vtkSmartPointer<vtkFileOutputWindow> vtkErrors = vtkSmartPointer<vtkFileOutputWindow>::New();
  vtkErrors->SetFileName((norvid::userSettingsFolder + "vtk_errors.txt").c_str());
  vtkOutputWindow::SetInstance(vtkErrors);
  itk::FileOutputWindow::Pointer itkErrors = itk::FileOutputWindow::New();
  itkErrors->SetFileName(norvid::userSettingsFolder + "itk_errors.txt");
  itkErrors->FlushOn();
  itk::OutputWindow::SetInstance(itkErrors);

  // WebEngine refuses to start as root inside its sandbox.
  if (geteuid() == 0)
    norvid::setEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
  QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);  // the help browser shares GL with the views
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  norvid::pinSoftwareGlDriver();
  // The command-line images are probed and read on threads of their own while the GUI starts; the load
  // below takes what they read.
  const std::vector<std::string> imageList =
      images.empty() ? std::vector<std::string>() : norvid::stringSplit(images, ",");
  ImageReadAhead readAhead(imageList);
  // So are the fonts of the views' annotations, which the first frame of an image needs.
  keepAnnotationFontSizesCached();
  AnnotationFontWarmUp fontWarmUp(imageList);
  const FontConfigWarmUp fontConfigWarmUp;
  QApplication app(argc, argv);
  // Lookup failures (no data folder) become a message box from here on.
  norvid::setLookupFailureReporter([](const std::string& message) { norvid::ShowErrorMessage(message, "Error"); });

  runOpenGLCheckOnce(norvid::userSettingsFolder + "openglVersionCheck.txt");
  chooseViewSamplesForRenderer();

  fMainWindow window;
  window.useImagesReadAhead(&readAhead);
  // Declared after the window, so it runs while the window, the display and the web engine still exist.
  const norvid::LeakCheckAtScopeEnd leakCheck;

  if (parser.hasParameter("a"))
    window.EnableAdvancedVisualizer();

  std::vector<QString> existingImages;
  std::string maskFile;
  if (!images.empty()) {
    for (const auto& image : imageList) {
      if (norvid::fileExists(image))
        existingImages.push_back(QString::fromStdString(image));
    }
    if (existingImages.empty()) {
      std::cerr << "No valid images were provided.\n";
      return 1;
    }
    for (const auto& piece : norvid::stringSplit(mask, ",")) {
      if (norvid::fileExists(piece)) {
        maskFile = piece;
        break;
      }
    }
  }

  const std::string previousNumericLocale = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "POSIX");
  QApplication::processEvents();
  if (!existingImages.empty()) {
    window.LoadFromCommandLine(existingImages, comparisonMode, maskFile, tumorPointFile, tissuePointFile, maskOpacity,
                               false);
  }
  fontWarmUp.wait();
  SettledShow::showMaximized(&window, {window.m_axialView, window.m_coronalView, window.m_sagittalView});
  window.show();
  std::setlocale(LC_NUMERIC, previousNumericLocale.c_str());
  return app.exec();
}
