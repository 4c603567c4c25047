#include "serial/port_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tideload {
namespace {

TEST(PortError, DescribeNamesTheCallThePathTheTextAndTheErrno) {
    struct Case {
        const char* legend;
        PortError error;
        const char* expected;
    };
    const Case cases[] = {
        {"a busy port",
         {"open", "/dev/ttyUSB0", EBUSY, "Device or resource busy"},
         "open /dev/ttyUSB0: Device or resource busy (errno 16)"},
        {"a lock file",
         {"lock file", "/run/lock/LCK..ttyUSB0", EBUSY, "Device or resource busy"},
         "lock file /run/lock/LCK..ttyUSB0: Device or resource busy (errno 16)"},
        {"a call without a path",
         {"tcgetattr", "", EBADF, "Bad file descriptor"},
         "tcgetattr: Bad file descriptor (errno 9)"},
        {"a code without a text",
         {"read", "/dev/ttyACM0", 4242, ""},
         "read /dev/ttyACM0: errno 4242"},
        {"nothing failed", {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.Describe(), c.expected) << c.legend;
    }
}

TEST(PortError, TheSystemsOwnTextForEachCode) {
    struct Case {
        const char* legend;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"missing device", ENOENT, "No such file or directory"},
        {"held port", EBUSY, "Device or resource busy"},
        {"no terminal", ENOTTY, "Inappropriate ioctl for device"},
        {"write time limit", ETIMEDOUT, "Connection timed out"},
        {"a code the system does not know", 4242, "Unknown error 4242"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemErrorText(c.code), c.text) << c.legend;
    }
}

TEST(PortError, SystemFailureFillsInTheText) {
    const PortError error = SystemFailure("flock", "/dev/ttyS0", EBUSY);
    EXPECT_TRUE(error.Failed());
    EXPECT_EQ(error.Describe(), "flock /dev/ttyS0: Device or resource busy (errno 16)");
}

}  // namespace
}  // namespace tideload
