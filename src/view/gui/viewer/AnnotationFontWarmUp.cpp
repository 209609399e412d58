#include "AnnotationFontWarmUp.h"

#include <vtkFreeTypeTools.h>
#include <vtkSmartPointer.h>
#include <vtkStdString.h>
#include <vtkTextProperty.h>

#include "ForkGate.h"
#include "PathUtils.h"
#include "Slicer.h"

namespace {

// A new corner annotation starts its fit one above the default font size and goes up to 100 at most; the
// size it ends with, scaled down, lies in between too.
constexpr int kFirstSize = 13;
constexpr int kLastSize = 100;
// The windows' resolution for VTK's text (72 dots per inch, times the screen's pixel ratio of 1 here).
constexpr int kDpi = 72;

}  // namespace

AnnotationFontWarmUp::AnnotationFontWarmUp(const std::vector<std::string>& imageNames) {
  if (imageNames.empty())
    return;
  std::vector<std::string> texts = {"Sagittal", "Coronal", "Axial"};
  for (const std::string& name : imageNames) {
    std::string path, base, extension;
    if (norvid::splitFileName(name, path, base, extension) && !base.empty())
      texts.push_back(base);
  }
  vtkFreeTypeTools* tools = vtkFreeTypeTools::GetInstance();  // made here, not on two threads at once
  m_thread = std::thread([tools, texts]() {
    const ForkGate noForkMeanwhile;
    auto text = vtkSmartPointer<vtkTextProperty>::New();
    Slicer::StyleAnnotationText(text);
    for (int size = kFirstSize; size <= kLastSize; ++size) {
      text->SetFontSize(size);
      for (const std::string& line : texts) {
        int box[4];
        tools->GetBoundingBox(text, vtkStdString(line), kDpi, box);
      }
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
