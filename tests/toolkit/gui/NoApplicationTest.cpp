// Before the GUI's application object exists, an error box cannot be shown: the text goes to
// standard error instead of aborting the program.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "DialogHelpers.h"

namespace {

TEST(ShowErrorMessage, WithoutApplicationWritesStandardError) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  testing::internal::CaptureStderr();
  norvid::ShowErrorMessage("Data Directory not found. Please re-install", "Error");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Data Directory not found. Please re-install\n");
}

}  // namespace
