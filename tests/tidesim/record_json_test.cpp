#include "tidesim/record_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tideload::sim {
namespace {

using nlohmann::json;

TEST(RecordJsonTest, WritesEveryKeyWithItsValue) {
    RunRecord run;
    run.parts.push_back(PartRecord{.part = 1,
                                   .blocks_announced = 33,
                                   .blocks_received = 33,
                                   .block_bytes_received = 8679,
                                   .image_complete = true,
                                   .byte_sum_ok = true,
                                   .programmed_after_sum = true,
                                   .has_last_status = true,
                                   .last_status = -8888});
    run.parts.push_back(PartRecord{.part = 2,
                                   .blocks_announced = 33,
                                   .blocks_received = 4,
                                   .block_bytes_received = 1100,
                                   .programmed_without_sum = true});
    run.restarted_after_upgrade = true;
    run.hung_up = true;
    const RecordHeader header{
        .chaos = ChaosSettings{.seed = 4000000000u, .level = 2, .time_scale = 0.05, .blocks = 33},
        .drew = {{"latency", "120 ms"}, {"resend", "block 3 of the \"kernel\"\\"}},
        .end = "hung-up",
    };
    const json record = json::parse(RecordJson(header, run));
    EXPECT_EQ(record["seed"], 4000000000u);
    EXPECT_EQ(record["level"], 2);
    EXPECT_EQ(record["time_scale"], 0.05);
    EXPECT_EQ(record["drew"],
              (json{{"latency", "120 ms"}, {"resend", "block 3 of the \"kernel\"\\"}}));
    ASSERT_EQ(record["parts"].size(), 2u);
    EXPECT_EQ(record["parts"][0], (json{{"part", 1},
                                        {"blocks_announced", 33},
                                        {"blocks_received", 33},
                                        {"block_bytes_received", 8679},
                                        {"image_complete", true},
                                        {"byte_sum_ok", true},
                                        {"programmed_after_sum", true},
                                        {"programmed_without_sum", false},
                                        {"last_status", -8888}}));
    EXPECT_EQ(record["parts"][1]["blocks_received"], 4);
    EXPECT_EQ(record["parts"][1]["block_bytes_received"], 1100);
    EXPECT_EQ(record["parts"][1]["image_complete"], false);
    EXPECT_EQ(record["parts"][1]["programmed_without_sum"], true);
    EXPECT_TRUE(record["parts"][1]["last_status"].is_null());
    EXPECT_EQ(record["restarted_after_upgrade"], true);
    EXPECT_EQ(record["reported_new_version"], false);
    EXPECT_EQ(record["hung_up"], true);
    EXPECT_EQ(record["end"], "hung-up");
}

TEST(RecordJsonTest, ARunWithoutChaosHasNoSeedNorLevel) {
    const json record = json::parse(RecordJson(RecordHeader{.end = "stopped"}, RunRecord{}));
    EXPECT_TRUE(record["seed"].is_null());
    EXPECT_TRUE(record["level"].is_null());
    EXPECT_EQ(record["drew"], json::object());
    EXPECT_EQ(record["parts"], json::array());
    EXPECT_EQ(record["hung_up"], false);
    EXPECT_EQ(record["end"], "stopped");
}

}  // namespace
}  // namespace tideload::sim
