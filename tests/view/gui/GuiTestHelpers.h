#pragma once
// Answering modal boxes from a test: the callback runs on the next modal widget that appears.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace guitest {

// Polls for the application's active modal widget and hands it to `answer` once, from the event
// loop, so a following exec() in the test's call returns when the callback closes it. `seen` is set
// when a modal widget was found. Delete the returned timer (if still there) when no box came.
QPointer<QTimer> answerNextModal(std::function<void(QWidget*)> answer, bool* seen = nullptr);

}  // namespace guitest
