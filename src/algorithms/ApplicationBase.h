#pragma once
// Progress-reporting base of the in-process image applications.

#include <QObject>
#include <QString>
#include <string>

class ApplicationBase : public QObject {
  Q_OBJECT

 public:
  ApplicationBase() : QObject(nullptr) {}
  ~ApplicationBase() override;

  // Hook for subclasses; nothing uses it yet.
  virtual void Placeholder() {}

 signals:
  void signalProgress(int progress);
  void signalMessage(QString message);

 protected:
  std::string m_text;
};
