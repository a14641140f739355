// Message boxes reach the installed handler with their texts; clearing the
// handler restores the default answer.
#include "platform/win/msgbox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Installs a recording handler, calls MessageBox with full and with null arguments, then checks
// the recorded fields. The first two answers come from the handler; the last two, after the swap
// back, depend on the button type.
TEST(MessageBoxHandler, RecordsCallsAndReturnsTheHandlersAnswer) {
  std::vector<zvwin::MessageBoxCall> calls;
  auto previous = zvwin::setMessageBoxHandler([&](const zvwin::MessageBoxCall& c) {
    calls.push_back(c);
    return IDCANCEL;
  });
  int owner = 0;
  EXPECT_EQ(MessageBox(&owner, "Error: unknown.", "Cannot Proceed", MB_ICONWARNING | MB_OK), IDCANCEL);
  // Null text must arrive as an empty string.
  EXPECT_EQ(MessageBox(nullptr, nullptr, nullptr, MB_OK), IDCANCEL);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].owner, &owner);
  EXPECT_EQ(calls[0].text, "Error: unknown.");
  EXPECT_EQ(calls[0].caption, "Cannot Proceed");
  EXPECT_EQ(calls[0].type, MB_ICONWARNING | MB_OK);
  EXPECT_EQ(calls[1].text, "");
  // The lambda refers to the local calls vector, so it must not stay installed past this test.
  zvwin::setMessageBoxHandler(previous);
  EXPECT_EQ(MessageBox(nullptr, "x", "y", MB_OK), IDOK);
  EXPECT_EQ(MessageBox(nullptr, "x", "y", MB_YESNO), IDYES);
}

}  // namespace
