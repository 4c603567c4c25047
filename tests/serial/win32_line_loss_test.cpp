#include "serial/line_loss.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace tideload {
namespace {

// The codes of a failed ReadFile, WriteFile or WaitCommEvent that end a run
// as a lost line; everything else leaves the line to the run's own limits.
TEST(LineLoss, CodesOfALostLine) {
    struct Case {
        const char* legend;
        int code;
        bool lost;
    };
    const Case cases[] = {
        {"the handle of a pulled USB adapter", ERROR_ACCESS_DENIED, true},
        {"a driver whose device went", ERROR_BAD_COMMAND, true},
        {"a device that stopped working", ERROR_GEN_FAILURE, true},
        {"transfers that a removal ended", ERROR_OPERATION_ABORTED, true},
        {"a device no longer attached", ERROR_DEVICE_NOT_CONNECTED, true},
        {"a write that met its time limit", ERROR_TIMEOUT, false},
        {"a port that is not there", ERROR_FILE_NOT_FOUND, false},
        {"a port another program holds", ERROR_SHARING_VIOLATION, false},
        {"a setting the driver refused", ERROR_INVALID_PARAMETER, false},
        {"a transfer under way", ERROR_IO_PENDING, false},
        {"nothing failed", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineLostCode(c.code), c.lost) << c.legend;
    }
}

TEST(LineLoss, ARemovalIsRecordedAsTheSystemAnnouncedIt) {
    const PortError removal = RemovalFailure("\\\\.\\COM7");
    EXPECT_EQ(removal.call, "DBT_DEVICEREMOVECOMPLETE");
    EXPECT_EQ(removal.path, "\\\\.\\COM7");
    EXPECT_EQ(removal.code, ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_TRUE(LineLostCode(removal.code));
}

}  // namespace
}  // namespace tideload
