// In-process preprocessing: bias correction, denoising and histogram matching.
#include "fMainWindow.h"

void fMainWindow::ImageDenoising() {}

void fMainWindow::ImageBiasCorrection() {}

void fMainWindow::ImageHistogramMatching() {}

void fMainWindow::CallImageHistogramMatching(const std::string, const std::string, const std::string) {}
