#include "AnnotationFontWarmUp.h"

#include <vtkCornerAnnotation.h>
#include <vtkSmartPointer.h>
#include <vtkStdString.h>
#include <vtkTextProperty.h>
#include <vtkTextRenderer.h>

#include "RenderingSetup.h"

namespace {

// A corner annotation starts its first fit at the text property's default size and stops at 100 points.
constexpr int kFirstSize = 12;
constexpr int kLastSize = 100;

}  // namespace

AnnotationFontWarmUp::AnnotationFontWarmUp(const std::vector<std::string>& texts, int dpi) {
  // The cache must have room for every size before its first use, or the warm-up evicts its own faces.
  keepAnnotationFontSizesCached();
  std::string all = "Axial Sagittal Coronal";
  for (const std::string& text : texts)
    all += " " + text;
  // The annotations measure their texts with copies of the annotation's own property. It is made here, so
  // that the thread creates no object the window's thread might create at the same time.
  auto property = vtkSmartPointer<vtkTextProperty>::New();
  property->ShallowCopy(vtkSmartPointer<vtkCornerAnnotation>::New()->GetTextProperty());
  m_thread = std::thread([all, dpi, property]() {
    // The text renderer is made on first use; only text drawing uses it, and nothing draws before wait().
    vtkTextRenderer* renderer = vtkTextRenderer::GetInstance();
    int box[4];
    for (int size = kFirstSize; size <= kLastSize; ++size) {
      property->SetFontSize(size);
      renderer->GetBoundingBox(property, vtkStdString(all), box, dpi);
    }
  });
}

AnnotationFontWarmUp::~AnnotationFontWarmUp() {
  wait();
}

void AnnotationFontWarmUp::wait() {
  if (m_thread.joinable())
    m_thread.join();
}
