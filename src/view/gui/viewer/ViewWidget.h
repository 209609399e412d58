#pragma once
// The widget a view draws in: VTK's OpenGL widget, with its frame handed to Qt by a plain copy.
#include <QVTKOpenGLNativeWidget.h>

class ViewWidget : public QVTKOpenGLNativeWidget {
  Q_OBJECT

 public:
  using QVTKOpenGLNativeWidget::QVTKOpenGLNativeWidget;

 protected:
  // The base class hands VTK's frame to the widget's framebuffer with a filtered blit under VTK's scissor
  // box; a software renderer (Mesa's llvmpipe) draws such a blit with a shader it compiles in every context,
  // 25 to 40 ms per view on the first frame. When the two framebuffers have one size the frame is copied
  // unfiltered with the scissor test off instead, which the renderer does as a plain memory copy; the
  // pixels are the same, and a GPU copies either way.
  void paintGL() override;
};
