/*
 * Collects box texts and titles through a responder that points to this object, so the destructor
 * must replace it.
 */
#include "GuiImageFixtures.h"

#include <QMessageBox>

#include "DialogHelpers.h"

namespace guitest {

RecordedBoxes::RecordedBoxes() {
  norvid::setMessageBoxResponder([this](QMessageBox& box) {
    texts << box.text();
    titles << box.windowTitle();
  });
}

RecordedBoxes::~RecordedBoxes() {
  norvid::setMessageBoxResponder({});
}

}  // namespace guitest
