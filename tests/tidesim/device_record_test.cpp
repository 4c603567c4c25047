// The device's own account of a run (DeviceModel::Record), which a chaos
// campaign tallies.

#include <gtest/gtest.h>

#include "device_harness.h"
#include "sim_test_support.h"
#include "tidesim/device_model.h"

namespace tideload::sim {
namespace {

using namespace std::chrono_literals;
using testing::DbgItem;
using testing::Harness;

// Turns one record into a line naming every field, so a failed EXPECT_EQ prints both sides field
// by field; a missing status is printed with "none" before the stored value, so it never reads the
// same as a reported status of equal value.
std::string Show(const PartRecord& p) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "part %d: announced %d, received %d, %llu bytes, complete %d, sum ok %d, "
                  "programmed after sum %d, without %d, last status %s%d",
                  p.part, static_cast<int>(p.blocks_announced), static_cast<int>(p.blocks_received),
                  static_cast<unsigned long long>(p.block_bytes_received), p.image_complete,
                  p.byte_sum_ok, p.programmed_after_sum, p.programmed_without_sum,
                  p.has_last_status ? "" : "none ", static_cast<int>(p.last_status));
    return text;
}

// Keeps the lines in record order, so comparing two lists also checks that parts appear in the
// same order and the same number.
std::vector<std::string> Show(const std::vector<PartRecord>& parts) {
    std::vector<std::string> shown;
    for (const PartRecord& part : parts) {
        shown.push_back(Show(part));
    }
    return shown;
}

// Bytes one block adds to block_bytes_received; three blocks count as 789.
constexpr std::uint64_t kBlockBytes = 263;

// The record of a part that went through as it should: all three blocks of the test image (two
// data blocks and the end block) arrived, 3 × 263 = 789 bytes, and the part was programmed after
// its byte sum.
PartRecord Programmed(int part) {
    return PartRecord{.part = part,
                      .blocks_announced = 3,
                      .blocks_received = 3,
                      .block_bytes_received = 3 * kBlockBytes,
                      .image_complete = true,
                      .byte_sum_ok = true,
                      .programmed_after_sum = true,
                      .has_last_status = true,
                      .last_status = -8888};
}

TEST(DeviceRecordTest, SaysWhatEachPartCameTo) {
    // Each case names the faults to inject, how many parts to send in turn from part 1, and the
    // record expected afterwards; the legend tags every failed expectation.
    struct Case {
        const char* legend;
        std::vector<const char*> faults;
        int parts_sent;  // a careful host stops after a failed part
        std::vector<PartRecord> parts;
        bool restarted_after_upgrade;
        bool reported_new_version;
        bool hung_up;
    };
    // In the hang-up case the bytes of two blocks count (526) though only one block counts as
    // received; in the refused-sum case byte_sum_ok stays true, which is what sets it apart from a
    // wrong sum.
    const Case cases[] = {
        {"a clean upgrade", {}, 2, {Programmed(1), Programmed(2)}, true, true, false},
        {"the kernel reported programmed without its byte sum",
         {"early-done"},
         1,
         {PartRecord{.part = 1,
                     .blocks_announced = 3,
                     .blocks_received = 3,
                     .block_bytes_received = 3 * kBlockBytes,
                     .image_complete = true,
                     .programmed_without_sum = true,
                     .has_last_status = true,
                     .last_status = -8888}},
         false,
         false,
         false},
        {"a hang-up when block 2 arrives",
         {"hangup:2"},
         1,
         {PartRecord{.part = 1,
                     .blocks_announced = 3,
                     .blocks_received = 1,
                     .block_bytes_received = 2 * kBlockBytes,
                     .has_last_status = true,
                     .last_status = 1}},
         false,
         false,
         true},
        {"the right byte sum refused",
         {"sum-mismatch"},
         1,
         {PartRecord{.part = 1,
                     .blocks_announced = 3,
                     .blocks_received = 3,
                     .block_bytes_received = 3 * kBlockBytes,
                     .image_complete = true,
                     .byte_sum_ok = true,
                     .has_last_status = true,
                     .last_status = -4445}},
         false,
         false,
         false},
        {"the old version named after the upgrade",
         {"keeps-old-version"},
         2,
         {Programmed(1), Programmed(2)},
         true,
         false,
         false},
        {"a damaged copy of block 2 asked for again",
         {"resend:2@2"},
         2,
         {Programmed(1),
          [] {
              // resend:2@2 makes part 2 take block 2 twice, so its bytes come to four blocks,
              // 1052, while blocks_received stays at three.
              PartRecord part = Programmed(2);
              part.block_bytes_received += kBlockBytes;
              return part;
          }()},
         true,
         true,
         false},
    };
    const auto image = testing::TestImage(300, 30);  // 2 data blocks + end block
    for (const Case& c : cases) {
        // A fresh harness per case keeps the faults and the record of one case out of the next.
        Harness run;
        run.AddFaults(c.faults);
        // A case with parts_sent of 1 never sends part 2, so its record holds a single entry.
        for (int part = 1; part <= c.parts_sent; ++part) {
            run.RunPart(part, image);
        }
        // Waiting out the restart time and then reading the identity both come before the record
        // is read, since the last three expectations concern the restart, the version named and
        // the hang-up.
        run.Advance(run.config.restart_time);
        run.ReadIdentity();
        const RunRecord& record = run.Model().Record();
        EXPECT_EQ(Show(record.parts), Show(c.parts)) << c.legend;
        EXPECT_EQ(record.restarted_after_upgrade, c.restarted_after_upgrade) << c.legend;
        EXPECT_EQ(record.reported_new_version, c.reported_new_version) << c.legend;
        EXPECT_EQ(record.hung_up, c.hung_up) << c.legend;
    }
}

TEST(DeviceRecordTest, AWrongByteSumIsNoRightOne) {
    Harness run;
    const auto image = testing::TestImage(10, 31);  // 1 data block + end block
    run.Send(DbgItem(107, 2));
    for (int i = 0; i < 5; ++i) {
        run.Send(DbgItem(103, 2));
    }
    run.SendBytes(testing::Block(image, 0));
    run.SendBytes(testing::Block(image, 1));
    // XOR with 0x100 flips one bit above the sum's low byte, so the sum is wrong though its low
    // byte is right; the image is whole, yet byte_sum_ok stays false and the part is not
    // programmed.
    run.Send(testing::ByteSumSentence(testing::DataSum(image) ^ 0x100));
    EXPECT_EQ(run.Statuses(), (std::vector<int>{0, 1, 2, -8889, -4445}));
    const PartRecord& part = run.Model().Record().parts.at(0);
    EXPECT_TRUE(part.image_complete);
    EXPECT_FALSE(part.byte_sum_ok);
    EXPECT_FALSE(part.programmed_after_sum);
    EXPECT_EQ(part.last_status, -4445);
}

// Bytes of a block count even when the block never becomes whole: a host
// that sent something shows it.
TEST(DeviceRecordTest, CountsTheBytesOfHalfAndRefusedBlocks) {
    Harness run;
    const auto image = testing::TestImage(300, 32);
    run.Send(DbgItem(107, 1));
    for (int i = 0; i < 5; ++i) {
        run.Send(DbgItem(103, 3));
    }
    // Only the first 100 bytes of block 0 go out, and the partial-block timeout then passes before
    // anything else is sent.
    run.SendBytes(testing::Block(image, 0).first(100));
    run.Advance(DeviceModel::kPartialBlockTimeout);
    auto damaged =
        std::vector<std::uint8_t>(testing::Block(image, 0).begin(), testing::Block(image, 0).end());
    // One flipped data bit makes the whole block fail its check; its 263 bytes still count, giving
    // 100 + 263 = 363 with no block received.
    damaged[50] ^= 0x01;
    run.SendBytes(damaged);
    EXPECT_EQ(run.Statuses(), (std::vector<int>{0, -1, -1}));
    const PartRecord& part = run.Model().Record().parts.at(0);
    EXPECT_EQ(part.block_bytes_received, 100 + kBlockBytes);
    EXPECT_EQ(part.blocks_received, 0);
    EXPECT_EQ(part.last_status, -1);
}

// Each naming that starts a transfer has its entry; a part named again after
// a restart appears again.
TEST(DeviceRecordTest, APartNamedAgainAfterARestartHasANewEntry) {
    Harness run;
    // reboot:2 restarts the device at block 2 of the first part, after statuses 0 and 1.
    run.AddFaults({"reboot:2"});
    const auto image = testing::TestImage(300, 33);
    EXPECT_EQ(run.RunPart(1, image), (std::vector<int>{0, 1}));
    run.Advance(run.config.restart_time);
    run.Output();
    // Part 1 is named again after the restart, so it gets a second entry; the first keeps its one
    // block and 526 bytes.
    run.RunPart(1, image);
    run.RunPart(2, image);
    PartRecord restarted{.part = 1,
                         .blocks_announced = 3,
                         .blocks_received = 1,
                         .block_bytes_received = 2 * kBlockBytes,
                         .has_last_status = true,
                         .last_status = 1};
    EXPECT_EQ(Show(run.Model().Record().parts),
              Show(std::vector<PartRecord>{restarted, Programmed(1), Programmed(2)}));
}

}  // namespace
}  // namespace tideload::sim
