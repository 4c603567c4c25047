#include "serial/port_error.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace tideload {
namespace {

TEST(PortError, DescribeNamesTheCallThePathTheTextAndTheErrorCode) {
    struct Case {
        const char* legend;
        PortError error;
        const char* expected;
    };
    const Case cases[] = {
        {"a port held by another program",
         {"CreateFileW", "\\\\.\\COM12", ERROR_ACCESS_DENIED, "Access is denied"},
         "CreateFileW \\\\.\\COM12: Access is denied (error 5)"},
        {"a call without a path",
         {"GetCommState", "", ERROR_INVALID_HANDLE, "The handle is invalid"},
         "GetCommState: The handle is invalid (error 6)"},
        {"a code without a text",
         {"ReadFile", "\\\\.\\COM3", 0x20001234, ""},
         "ReadFile \\\\.\\COM3: error 536875572"},
        {"nothing failed", {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.Describe(), c.expected) << c.legend;
    }
}

// The exact words differ between Windows versions and wine; what a
// description needs is a text without the line break and the full stop.
TEST(PortError, TheSystemsTextEndsWithoutLineBreakOrFullStop) {
    const int codes[] = {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_PARAMETER,
                         ERROR_TIMEOUT};
    for (const int code : codes) {
        const std::string text = SystemErrorText(code);
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << code << ": " << text;
        const char last = text.back();
        EXPECT_TRUE(last != '.' && last != ' ') << code << ": " << text;
    }
}

TEST(PortError, ACodeTheSystemDoesNotKnowHasNoText) {
    // Bit 29 marks codes of applications: the system has no message for them.
    EXPECT_EQ(SystemErrorText(0x20001234), "");
}

}  // namespace
}  // namespace tideload
