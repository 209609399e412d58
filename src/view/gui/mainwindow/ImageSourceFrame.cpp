/*
 * Stores the record among the owner's direct Qt children, where lookup finds it by type, and
 * deletes the old one before attaching another.
 */
#include "ImageSourceFrame.h"

ImageSourceFrame::ImageSourceFrame(QObject* owner) : QObject(owner) {
  setObjectName("ImageSourceFrame");
}

ImageSourceFrame* ImageSourceFrame::attach(QObject* owner) {
  if (!owner)
    return nullptr;
  delete of(owner);
  return new ImageSourceFrame(owner);
}

ImageSourceFrame* ImageSourceFrame::of(const QObject* owner) {
  return owner ? owner->findChild<ImageSourceFrame*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
