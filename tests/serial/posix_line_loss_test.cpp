#include "serial/line_loss.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tideload {
namespace {

// The codes of a failed read, write or wait that end a run as a lost line;
// everything else leaves the line to the run's own limits.
TEST(LineLoss, CodesOfALostLine) {
    struct Case {
        const char* legend;
        int code;
        bool lost;
    };
    const Case cases[] = {
        {"a pulled USB adapter, a far end that closed", EIO, true},
        {"a device node whose device went", ENXIO, true},
        {"a driver that unbound", ENODEV, true},
        {"a write that met its time limit", ETIMEDOUT, false},
        {"no byte there yet", EAGAIN, false},
        {"a port another program holds", EBUSY, false},
        {"a setting the driver refused", EINVAL, false},
        {"an interrupted call", EINTR, false},
        {"nothing failed", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineLostCode(c.code), c.lost) << c.legend;
    }
}

TEST(LineLoss, ARemovalIsRecordedAsTheSystemAnnouncedIt) {
    const PortError removal = RemovalFailure("/dev/ttyUSB0");
    EXPECT_TRUE(LineLostCode(removal.code));
    EXPECT_EQ(removal.Describe(), "udev remove /dev/ttyUSB0: No such device (errno 19)");
}

}  // namespace
}  // namespace tideload
