#include "wizard/record_json.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace tideload {
namespace {

using Json = nlohmann::json;

Json Written(const UpgradeRecord& record) {
    JsonWriter out;
    WriteRecordJson(out, record);
    return Json::parse(std::string(out.Text()));
}

TEST(RecordJsonTest, WhatIsNotKnownIsNull) {
    UpgradeRecord record;
    record.edition = "firmware";
    record.Begin();
    const Json json = Written(record);
    for (const char* key : {"program", "port", "portFriendlyName", "message", "currentVersion",
                            "newVersion", "reportedVersion", "answer", "portError"}) {
        EXPECT_TRUE(json[key].is_null()) << key;
    }
    EXPECT_EQ(json["result"], "failed");
    EXPECT_EQ(json["exitCode"], 1);
    EXPECT_EQ(json["edition"], "firmware") << "kept from run to run";
    EXPECT_TRUE(json["transfer"]["part"].is_null());
    EXPECT_TRUE(json["images"].empty());
}

TEST(RecordJsonTest, DeviceTextsBecomeUtf8WithoutTheirLineEnds) {
    UpgradeRecord record;
    record.Begin();
    DeviceRecord reading;
    std::snprintf(reading.serialNumber, sizeof reading.serialNumber, "ZK\xe9\x31\r\n");
    std::snprintf(reading.firmware, sizeof reading.firmware, "V1.0.3 ");
    reading.classA = 1;
    reading.language[0] = 1;
    reading.language[1] = 2;
    reading.language[2] = 3;
    reading.language[3] = 5;
    reading.languageWellFormed = 1;
    record.readings.push_back(reading);
    record.currentVersion = "V1.0.3\r";
    const Json json = Written(record);
    EXPECT_EQ(json["readings"][0]["serialNumber"], "ZK\xc3\xa9\x31");
    EXPECT_EQ(json["readings"][0]["firmware"], "V1.0.3");
    EXPECT_EQ(json["readings"][0]["classA"], 1);
    EXPECT_EQ(json["readings"][0]["language"], "1,2,3,5");
    EXPECT_EQ(json["currentVersion"], "V1.0.3");
    EXPECT_TRUE(Written(UpgradeRecord{})["readings"].empty());
}

TEST(RecordJsonTest, TheRunAsItWent) {
    UpgradeRecord record;
    record.Begin();
    record.answer = "yes";
    record.images[0] = {"Bin\\App_700.SBIN", 2367, 4294967295u, 9};
    record.outcome.firstBlockSent = true;
    record.outcome.part = 2;
    record.outcome.block = 4;
    record.outcome.blockTotal = 9;
    record.AddStatus(104, -8888);
    record.AddStatus(107, 2);
    record.AddBox("Error", "Firmware Upgrade Failure (Error Code=-4444)");
    record.portFailure = {"tcsetattr", "/dev/ttyUSB0", 5, "Input/output error"};
    const Json json = Written(record);
    EXPECT_EQ(json["result"], "failed-partial");
    EXPECT_EQ(json["exitCode"], 3);
    EXPECT_EQ(json["message"], "Firmware Upgrade Failure (Error Code=-4444)");
    ASSERT_EQ(json["images"].size(), 1u) << "an image never read is not listed";
    EXPECT_EQ(json["images"][0]["byteSum"], 4294967295u);
    EXPECT_EQ(json["transfer"]["part"], "application");
    EXPECT_EQ(json["statuses"][1]["item"], 107);
    EXPECT_EQ(json["portError"]["call"], "tcsetattr");
    EXPECT_EQ(json["portError"]["text"], "Input/output error");

    record.interrupted = true;
    EXPECT_EQ(Written(record)["result"], "interrupted");
    record.outcome.finished = true;
    record.outcome.confirmation = Confirmation::NoAnswer;
    EXPECT_EQ(Written(record)["result"], "not-confirmed") << "programmed, whatever came after";
    EXPECT_EQ(Written(record)["exitCode"], 4);
}

TEST(RecordJsonTest, StatusesBeyondTheLimitAreCountedNotStored) {
    UpgradeRecord record;
    record.Begin();
    const auto room = record.statuses.capacity();
    for (std::size_t i = 0; i < UpgradeRecord::kStatusLimit + 10; ++i) {
        record.AddStatus(104, static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(record.statuses.size(), UpgradeRecord::kStatusLimit);
    EXPECT_EQ(record.statuses.capacity(), room) << "no status costs an allocation";
    EXPECT_EQ(Written(record)["statusesLeftOut"], 10);
}

}  // namespace
}  // namespace tideload
