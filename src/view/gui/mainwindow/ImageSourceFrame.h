#pragma once
// The source frame of a loaded image (SourceFrame.h), kept with the image's manager as a Qt child so that
// it lives exactly as long as the manager.
#include <QObject>

#include "SourceFrame.h"

class ImageSourceFrame : public QObject, public SourceFrame {
  Q_OBJECT

 public:
  // A record held by `owner` as a Qt child; an earlier record of the owner is replaced.
  static ImageSourceFrame* attach(QObject* owner);
  // The owner's record, or null.
  static ImageSourceFrame* of(const QObject* owner);

 private:
  explicit ImageSourceFrame(QObject* owner);
};
