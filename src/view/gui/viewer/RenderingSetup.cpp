#include "RenderingSetup.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <vtkFreeTypeTools.h>
#include <vtkOpenGLRenderWindow.h>

#include <algorithm>
#include <cctype>

bool isSoftwareRenderer(const std::string& renderer) {
  std::string text = renderer;
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  // Hardware drivers built on LLVM name it too ("AMD Radeon ... LLVM 15"): only the rasterisers count.
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (text.find(name) != std::string::npos)
      return true;
  return false;
}

void chooseViewSamplesForRenderer() {
  // The context every other one shares with exists from the application's construction on; reading its
  // renderer costs no context of its own.
  QOpenGLContext* shared = QOpenGLContext::globalShareContext();
  QOpenGLContext probe;
  QOpenGLContext* context = shared;
  if (!context) {
    if (!probe.create())
      return;
    context = &probe;
  }
  QOffscreenSurface surface;
  surface.setFormat(context->format());
  surface.create();
  if (!context->makeCurrent(&surface))
    return;
  const GLubyte* text = context->functions()->glGetString(GL_RENDERER);
  const std::string renderer = text ? reinterpret_cast<const char*>(text) : "";
  context->doneCurrent();
  if (!isSoftwareRenderer(renderer))
    return;
  vtkOpenGLRenderWindow::SetGlobalMaximumNumberOfMultiSamples(0);
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setSamples(0);
  // Qt gives a web view's framebuffer its own depth and stencil; the window only composes it.
  format.setDepthBufferSize(0);
  format.setStencilBufferSize(0);
  QSurfaceFormat::setDefaultFormat(format);
}

void keepAnnotationFontSizesCached() {
  // Sizes 1 to 100 of the one annotation font, and a few more for the other texts.
  constexpr unsigned kFaces = 128;
  vtkFreeTypeTools* fonts = vtkFreeTypeTools::GetInstance();
  fonts->SetMaximumNumberOfFaces(std::max(fonts->GetMaximumNumberOfFaces(), kFaces));
  fonts->SetMaximumNumberOfSizes(std::max(fonts->GetMaximumNumberOfSizes(), kFaces));
}
