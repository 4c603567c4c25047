#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ais/codec.h"
#include "ais/message_decoder.h"
#include "payload_builder.h"

namespace tideload {
namespace {

class FakeClock final : public AisClock {
  public:
    LocalDateTime Now() override {
        ++reads;
        return now;
    }
    void Set(int year, int month, int day, int hour, int minute, int second) {
        now.date = {static_cast<std::uint16_t>(year), static_cast<std::uint8_t>(month),
                    static_cast<std::uint8_t>(day)};
        now.time = {static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute),
                    static_cast<std::uint8_t>(second), 0};
    }
    // Seconds after 2026-03-01 00:00:00, within March.
    void SetSeconds(int seconds) {
        Set(2026, 3, 1 + seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    }
    LocalDateTime now{};
    int reads = 0;
};

template <class View>
AisMessage Message(const View& view) {
    AisMessage message;
    message.Clear();
    std::memcpy(message.bytes, &view, sizeof view);
    return message;
}

AisMessage Position(std::uint32_t mmsi, std::uint8_t navStatus = 0, std::uint8_t type = 1) {
    AisPositionReport r{};
    r.type = type;
    r.mmsi = mmsi;
    r.navStatus = navStatus;
    r.rot = -4.5F;
    r.sog = 12.5F;
    r.accuracy = 1;
    r.lon = 11.5F;
    r.lat = -33.25F;
    r.cog = 224.0F;
    r.heading = 215;
    r.raim = 1;
    return Message(r);
}

class TargetTable : public ::testing::Test {
  protected:
    void SetUp() override {
        clock_.Set(2026, 12, 15, 2, 30, 0);
        codec_ = std::make_unique<AisCodec>(&clock_);
    }

    std::int32_t Vdm(const AisMessage& message) {
        return codec_->UpdateTarget(message, 1, 0, false);
    }
    std::int32_t Vdo(const AisMessage& message) {
        return codec_->UpdateTarget(message, 0, 0, true);
    }
    const AisTarget& Target(std::int32_t index) { return codec_->Table().targets[index]; }

    FakeClock clock_;
    std::unique_ptr<AisCodec> codec_;
};

TEST_F(TargetTable, StartsEmptyWithOwnShipEntryInUse) {
    EXPECT_EQ(codec_->Table().targetCount, 1);
    EXPECT_EQ(codec_->LastTargetIndex(), -1);
    EXPECT_EQ(codec_->LastMessageCode(), -1);
    for (const int index : {0, 1, kAisTargetCapacity - 1}) {
        const AisTarget& t = Target(index);
        EXPECT_EQ(t.category, kAisEmptyEntry);
        EXPECT_EQ(t.mmsi, 0U);
        EXPECT_EQ(t.lon, 181.0F);
        EXPECT_EQ(t.lat, 91.0F);
        EXPECT_EQ(t.cog, 361.0F);
        EXPECT_EQ(t.heading, 511.0F);
    }
    const AisGroupAssignment& corners = codec_->Latest().type23.message;
    EXPECT_EQ(+corners.lonNE, 181.0F);
    EXPECT_EQ(+corners.latSW, 91.0F);
}

TEST_F(TargetTable, OwnShipTakesTheFirstVdoMmsiAndKeepsIt) {
    EXPECT_EQ(Vdo(Position(211000001)), 0);
    EXPECT_EQ(Target(0).mmsi, 211000001U);
    EXPECT_EQ(Target(0).category, kAisClassA);
    EXPECT_EQ(codec_->Table().targetCount, 1);

    clock_.Set(2026, 12, 15, 2, 31, 0);
    AisMessage other = Position(211000002);
    EXPECT_EQ(Vdo(other), 0);
    EXPECT_EQ(Target(0).mmsi, 211000001U);
    EXPECT_EQ(Target(0).firstSeenTime.minute, 30);
    EXPECT_EQ(Target(0).lastSeenTime.minute, 31);
    EXPECT_EQ(codec_->Table().targetCount, 1);

    // A VDM from own ship's MMSI finds entry 0 first.
    EXPECT_EQ(Vdm(Position(211000001)), 0);
}

TEST_F(TargetTable, NewStationTakesTheNextEntryAndIsFoundAgain) {
    EXPECT_EQ(Vdm(Position(244670316)), 1);
    EXPECT_EQ(codec_->Table().targetCount, 2);
    EXPECT_EQ(Vdm(Position(244670317)), 2);
    EXPECT_EQ(codec_->Table().targetCount, 3);
    codec_->CountMessage(1, false);
    codec_->CountMessage(1, true);

    clock_.Set(2026, 12, 15, 2, 45, 10);
    EXPECT_EQ(Vdm(Position(244670316)), 1);
    EXPECT_EQ(codec_->Table().targetCount, 3);
    const AisTarget& t = Target(1);
    EXPECT_EQ(t.firstSeenDate.year, 2026);
    EXPECT_EQ(t.firstSeenTime.minute, 30);
    EXPECT_EQ(t.lastSeenTime.minute, 45);
    EXPECT_EQ(t.lastSeenTime.second, 10);
    EXPECT_EQ(t.vdmCount, 1U);
    EXPECT_EQ(t.vdoCount, 1U);
    EXPECT_EQ(codec_->LastTargetIndex(), 1);
    EXPECT_EQ(codec_->LastMessageCode(), 1);
}

TEST_F(TargetTable, TypesZeroAndAboveTwentySevenChangeNothing) {
    for (const std::uint8_t type : {std::uint8_t{0}, std::uint8_t{28}, std::uint8_t{63}}) {
        AisMessage message = Position(244670316);
        message.bytes[0] = type;
        EXPECT_EQ(Vdm(message), -1) << int{type};
    }
    EXPECT_EQ(codec_->Table().targetCount, 1);
    EXPECT_EQ(codec_->LastTargetIndex(), -1);
    EXPECT_EQ(clock_.reads, 0);
}

TEST_F(TargetTable, LongRangeBroadcastUpdatesItsStation) {
    AisLongRangeBroadcast report{};
    report.type = 27;
    report.mmsi = 206914217;
    report.accuracy = 1;
    report.navStatus = 5;
    report.lon = 137.0233F;
    report.lat = 4.84F;
    report.sog = 57;
    report.cog = 167;
    const std::int32_t index = Vdm(Message(report));
    ASSERT_EQ(index, 1);
    const AisTarget& t = Target(index);
    EXPECT_EQ(t.mmsi, 206914217U);
    EXPECT_EQ(t.category, kAisClassA);
    EXPECT_EQ(t.navStatus, 5);
    EXPECT_EQ(t.lon, 137.0233F);
    EXPECT_EQ(t.lat, 4.84F);
    EXPECT_EQ(t.sog, 57.0F);
    EXPECT_EQ(t.cog, 167.0F);
    EXPECT_EQ(t.flags & kAisFlagAccuracy, kAisFlagAccuracy);

    report.sog = 63;
    report.cog = 511;
    Vdm(Message(report));
    EXPECT_EQ(t.sog, 102.3F) << "not available, as a type 1 report has it";
    EXPECT_EQ(t.cog, 360.0F);

    AisMessage classB = Message(report);
    classB.bytes[0] = 18;
    Vdm(classB);
    Vdm(Message(report));
    EXPECT_EQ(t.category, kAisClassB) << "a known category is kept";
}

TEST_F(TargetTable, Type26ReachesItsStation) {
    AisSlotBinary message{};
    message.type = 26;
    message.mmsi = 137920605;
    message.destination = 838351848;
    const std::int32_t index = Vdm(Message(message));
    ASSERT_EQ(index, 1);
    EXPECT_EQ(Target(index).mmsi, 137920605U);
    EXPECT_EQ(Target(index).lastSeenTime.hour, 2);
    EXPECT_EQ(codec_->LastMessageCode(), 26);
}

TEST_F(TargetTable, CountMessageIgnoresEntriesNotInUse) {
    codec_->CountMessage(-1, false);
    codec_->CountMessage(1, false);
    codec_->CountMessage(kAisTargetCapacity, true);
    EXPECT_EQ(Target(1).vdmCount, 0U);
    codec_->CountMessage(0, true);
    EXPECT_EQ(Target(0).vdoCount, 1U);
}

TEST_F(TargetTable, PositionReportFields) {
    const std::int32_t index = Vdm(Position(244670316, 5, 3));
    const AisTarget& t = Target(index);
    EXPECT_EQ(t.category, kAisClassA);
    EXPECT_EQ(t.navStatus, 5);
    EXPECT_FLOAT_EQ(t.rot, -4.5F);
    EXPECT_FLOAT_EQ(t.sog, 12.5F);
    EXPECT_FLOAT_EQ(t.lon, 11.5F);
    EXPECT_FLOAT_EQ(t.lat, -33.25F);
    EXPECT_FLOAT_EQ(t.cog, 224.0F);
    EXPECT_FLOAT_EQ(t.heading, 215.0F);
    EXPECT_EQ(t.flags, kAisFlagAccuracy | kAisFlagRaim | kAisFlagDte);
}

TEST_F(TargetTable, NavStatusAndEpfdShareAByteWithoutDisturbingEachOther) {
    const std::int32_t index = Vdm(Position(3669702, 12));
    AisBaseStationReport base{};
    base.type = 4;
    base.mmsi = 3669702;
    base.epfd = 7;
    base.lon = 1.0F;
    base.lat = 2.0F;
    ASSERT_EQ(Vdm(Message(base)), index);
    const AisTarget& t = Target(index);
    EXPECT_EQ(t.navStatus, 12);
    EXPECT_EQ(t.epfd, 7);
    EXPECT_EQ(t.category, kAisFixedStation);
    EXPECT_EQ(t.flags, kAisFlagDte) << "accuracy and RAIM cleared, DTE untouched";
}

// An AIS-SART is told by its MMSI range and its navigational status of 14
// (active) or 15 (test), both of the message at hand.
TEST_F(TargetTable, SartCategoryFromMmsiRangeAndStatus) {
    struct Case {
        const char* legend;
        std::uint32_t mmsi;
        std::uint8_t navStatus;
        std::uint8_t category;
    };
    const Case cases[] = {
        {"SART active", 970123456, 14, kAisSart},
        {"SART test", 970999999, 15, kAisSart},
        {"lowest SART MMSI", 970000000, 14, kAisSart},
        {"SART range, under way", 970000001, 0, kAisClassA},
        {"status 14 outside the range", 969999999, 14, kAisClassA},
        {"status 14 above the range", 971000000, 14, kAisClassA},
    };
    for (const Case& c : cases) {
        const std::int32_t index = Vdm(Position(c.mmsi, c.navStatus));
        EXPECT_EQ(Target(index).category, c.category) << c.legend << ", first message";
        EXPECT_EQ(Target(Vdm(Position(c.mmsi, c.navStatus))).category, c.category)
            << c.legend << ", second message";
    }
    const std::int32_t sart = Vdm(Position(970123456, 0));
    EXPECT_EQ(Target(sart).category, kAisClassA) << "a SART back to status 0";
}

TEST_F(TargetTable, StaticVoyageFieldsTrimmedAndSplit) {
    AisStaticVoyage v{};
    v.type = 5;
    v.mmsi = 351759000;
    v.aisVersion = 2;
    v.imo = 9134270;
    std::strcpy(v.callSign, "3FOF8@@");
    std::strcpy(v.shipName, "ABC@@@@@@@@@@@@@@@@@");
    std::strcpy(v.destination, "NEW YORK@@@@@@@@@@@@");
    v.shipType = 70;
    v.dimensions = (225U << 21) | (70U << 12) | (1U << 6) | 31U;
    v.epfd = 1;
    v.eta = (5U << 16) | (15U << 11) | (14U << 6) | 45U;
    v.draught = 12.2F;
    v.dte = 0;
    const AisTarget& t = Target(Vdm(Message(v)));
    EXPECT_EQ(t.category, kAisClassA);
    EXPECT_EQ(t.aisVersion, 2);
    EXPECT_EQ(t.imo, 9134270U);
    EXPECT_STREQ(t.callSign, "3FOF8");
    EXPECT_STREQ(t.shipName, "ABC");
    EXPECT_STREQ(t.destination, "NEW YORK");
    EXPECT_EQ(t.shipType, 70);
    EXPECT_EQ(t.dimA, 225);
    EXPECT_EQ(t.dimB, 70);
    EXPECT_EQ(t.dimC, 1);
    EXPECT_EQ(t.dimD, 31);
    EXPECT_EQ(t.epfd, 1);
    EXPECT_EQ(t.etaMonth, 5);
    EXPECT_EQ(t.etaDay, 15);
    EXPECT_EQ(t.etaHour, 14);
    EXPECT_EQ(t.etaMinute, 45);
    EXPECT_FLOAT_EQ(t.draught, 12.2F);
    EXPECT_EQ(t.flags & kAisFlagDte, 0);
}

TEST_F(TargetTable, ClassBStaticPartsAndPositions) {
    AisStaticPartA a{};
    a.type = 24;
    a.mmsi = 271041815;
    std::strcpy(a.shipName, "PROGUY@@@@@@@@@@@@@@");
    const std::int32_t index = Vdm(Message(a));
    EXPECT_EQ(codec_->LastMessageCode(), 24);

    AisStaticPartB b{};
    b.type = 24;
    b.mmsi = 271041815;
    b.partNumber = 1;
    b.shipType = 60;
    std::strcpy(b.vendorId, "1D0@@@@");
    std::strcpy(b.callSign, "TC6163@");
    b.dimensions = (15U << 12) | 5U;
    ASSERT_EQ(Vdm(Message(b)), index);
    EXPECT_EQ(codec_->LastMessageCode(), 25);

    AisClassBPosition p{};
    p.type = 18;
    p.mmsi = 271041815;
    p.sog = 5.1F;
    p.lon = -72.25F;
    p.lat = 39.5F;
    p.cog = 34.9F;
    p.heading = 511;
    p.raim = 1;
    p.csUnit = 1;
    p.dsc = 1;
    p.band = 1;
    p.message22 = 1;
    ASSERT_EQ(Vdm(Message(p)), index);

    const AisTarget& t = Target(index);
    EXPECT_EQ(t.category, kAisClassB);
    EXPECT_STREQ(t.shipName, "PROGUY");
    EXPECT_EQ(t.shipType, 60);
    EXPECT_STREQ(t.vendorId, "1D0@@@@") << "kept as received";
    EXPECT_STREQ(t.callSign, "TC6163");
    EXPECT_EQ(t.dimB, 15);
    EXPECT_EQ(t.dimD, 5);
    EXPECT_FLOAT_EQ(t.sog, 5.1F);
    EXPECT_FLOAT_EQ(t.heading, 511.0F);
    EXPECT_EQ(t.classBFlags,
              kAisClassBCsUnit | kAisClassBDsc | kAisClassBBand | kAisClassBMessage22);
    EXPECT_EQ(t.flags & kAisFlagRaim, kAisFlagRaim);

    // Part numbers 2 and 3 are not defined: nothing is taken from them.
    a.partNumber = 3;
    std::strcpy(a.shipName, "OTHER@@@@@@@@@@@@@@@");
    ASSERT_EQ(Vdm(Message(a)), index);
    EXPECT_EQ(codec_->LastMessageCode(), 27);
    EXPECT_STREQ(t.shipName, "PROGUY");
    EXPECT_EQ(t.shipType, 60);
}

TEST_F(TargetTable, CategoriesOfOtherStations) {
    struct Case {
        std::uint8_t type;
        std::uint8_t category;
    };
    const Case cases[] = {
        {9, kAisSarAircraft},   {16, kAisFixedStation},    {17, kAisFixedStation},
        {20, kAisFixedStation}, {21, kAisAidToNavigation}, {22, kAisFixedStation},
        {23, kAisFixedStation}, {6, kAisEmptyEntry},       {7, kAisEmptyEntry},
        {8, kAisEmptyEntry},    {10, kAisEmptyEntry},      {11, kAisEmptyEntry},
        {12, kAisEmptyEntry},   {13, kAisEmptyEntry},      {14, kAisEmptyEntry},
        {15, kAisEmptyEntry},   {25, kAisEmptyEntry},
    };
    std::uint32_t mmsi = 2000000;
    for (const Case& c : cases) {
        AisMessage message = Position(++mmsi);
        message.bytes[0] = c.type;
        const std::int32_t index = Vdm(message);
        ASSERT_GT(index, 0) << int{c.type};
        EXPECT_EQ(Target(index).category, c.category) << "type " << int{c.type};
        EXPECT_EQ(Target(index).mmsi, mmsi) << "type " << int{c.type};
    }
}

TEST_F(TargetTable, SarAircraftFields) {
    AisSarAircraft s{};
    s.type = 9;
    s.mmsi = 111232511;
    s.altitude = 303;
    s.sog = 42.0F;
    s.lon = -6.25F;
    s.lat = 58.125F;
    s.cog = 154.5F;
    s.dte = 1;
    const AisTarget& t = Target(Vdm(Message(s)));
    EXPECT_FLOAT_EQ(t.altitude, 303.0F);
    EXPECT_FLOAT_EQ(t.sog, 42.0F);
    EXPECT_FLOAT_EQ(t.lat, 58.125F);
    EXPECT_FLOAT_EQ(t.cog, 154.5F);
    EXPECT_EQ(t.flags, kAisFlagDte);
}

TEST_F(TargetTable, LatestMessageBuffers) {
    AisInterrogation q{};
    q.type = 15;
    q.mmsi = 3669702;
    q.destination1 = 244670316;
    codec_->UpdateTarget(Message(q), 1, 77, false);
    EXPECT_EQ(+codec_->Latest().type15.message.destination1, 244670316U);
    EXPECT_EQ(+codec_->Latest().type15.newData, 1);
    EXPECT_EQ(+codec_->Latest().type15.channel, 1);
    EXPECT_EQ(+codec_->Latest().type15.extra, 77);

    AisDataLinkManagement d{};
    d.type = 20;
    d.mmsi = 3669702;
    d.reservations[3].increment = 1125;
    codec_->UpdateTarget(Message(d), -48, 5, false);
    EXPECT_EQ(+codec_->Latest().type20.message.reservations[3].increment, 1125);
    EXPECT_EQ(+codec_->Latest().type20.channel, -48);

    AisGroupAssignment g{};
    g.type = 23;
    g.lonNE = 10.0F;
    Vdm(Message(g));
    EXPECT_EQ(+codec_->Latest().type23.message.lonNE, 10.0F);
    EXPECT_EQ(+codec_->Latest().type23.newData, 1);

    codec_->InitAisFieldTables();
    EXPECT_EQ(+codec_->Latest().type15.newData, 0);
    EXPECT_EQ(+codec_->Latest().type23.message.lonNE, 181.0F);
    EXPECT_EQ(codec_->LastMessageCode(), -1);
}

TEST_F(TargetTable, LongSafetyTextsAreCutButStayTerminated) {
    AisSafetyAddressed addressed{};
    addressed.type = 12;
    addressed.mmsi = 2275200;
    std::memset(addressed.text, 'A', sizeof addressed.text - 1);
    Vdm(Message(addressed));
    const auto& kept12 = codec_->Latest().type12;
    EXPECT_EQ(std::strlen(kept12.message.text), sizeof kept12.message.text - 1);
    EXPECT_EQ(kept12.newData, 1);

    AisSafetyBroadcast broadcast{};
    broadcast.type = 14;
    broadcast.mmsi = 2275200;
    std::strcpy(broadcast.text, "RCVD YR TEST MSG");
    Vdm(Message(broadcast));
    EXPECT_STREQ(codec_->Latest().type14.message.text, "RCVD YR TEST MSG");
    std::memset(broadcast.text, 'B', sizeof broadcast.text - 1);
    Vdm(Message(broadcast));
    EXPECT_EQ(std::strlen(codec_->Latest().type14.message.text), 121U);
}

TEST_F(TargetTable, FullTableEvictsTheLeastRecentlyHeardStation) {
    // Entries 1 to 2249 in the order they are heard; the clock plays no part,
    // so entries 700 and 701, stamped earlier than all, are not the oldest.
    for (std::uint32_t i = 1; i < kAisTargetCapacity; ++i) {
        clock_.SetSeconds(i == 700 || i == 701 ? 5 : static_cast<int>(i) + 100);
        ASSERT_EQ(Vdm(Position(200000000 + i)), static_cast<std::int32_t>(i));
        codec_->CountMessage(static_cast<std::int32_t>(i), false);
    }
    clock_.SetSeconds(0);
    Vdo(Position(211000001));  // own ship, heard before all others: never evicted
    EXPECT_EQ(codec_->Table().targetCount, kAisTargetCapacity);
    Vdm(Position(200000001));  // entry 1 heard again: now the most recent

    clock_.SetSeconds(100000);
    const std::int32_t first = Vdm(Position(300000001));
    EXPECT_EQ(first, 2) << "heard longest ago";
    const AisTarget& t = Target(first);
    EXPECT_EQ(t.mmsi, 300000001U);
    EXPECT_EQ(t.vdmCount, 0U);
    EXPECT_EQ(t.firstSeenDate.day, 2);
    EXPECT_EQ(codec_->Table().targetCount, kAisTargetCapacity);

    EXPECT_EQ(Vdm(Position(300000002)), 3);
    // The evicted station is a stranger now and takes the next oldest entry.
    EXPECT_EQ(Vdm(Position(200000002)), 4);
    EXPECT_EQ(Vdm(Position(300000001)), 2) << "still found";
}

TEST_F(TargetTable, ClockSetBackDoesNotEvictTheStationJustHeard) {
    // The table fills from 02:00 on; then the clock goes back an hour (end of
    // daylight saving time) and station 10 is heard again.
    for (std::uint32_t i = 1; i < kAisTargetCapacity; ++i) {
        clock_.Set(2026, 10, 25, 2, static_cast<int>(i % 3600 / 60), static_cast<int>(i % 60));
        Vdm(Position(200000000 + i));
    }
    clock_.Set(2026, 10, 25, 1, 37, 30);
    const std::int32_t heardAgain = Vdm(Position(200000010));
    ASSERT_EQ(heardAgain, 10);
    EXPECT_EQ(Target(heardAgain).lastSeenTime.hour, 1) << "stamps stay local time";
    EXPECT_EQ(Target(heardAgain).lastSeenTime.minute, 37);

    EXPECT_EQ(Vdm(Position(300000001)), 1) << "the station heard longest ago gives way";
    EXPECT_EQ(Vdm(Position(200000010)), 10) << "the station just heard is kept";
}

TEST_F(TargetTable, EvictedEntryStartsFromNotAvailable) {
    for (std::uint32_t i = 1; i < kAisTargetCapacity; ++i) {
        clock_.SetSeconds(static_cast<int>(i));
        AisStaticVoyage v{};
        v.type = 5;
        v.mmsi = 200000000 + i;
        std::strcpy(v.shipName, "OLD NAME");
        v.imo = 1234567;
        Vdm(Message(v));
    }
    clock_.SetSeconds(9000);
    AisStaticPartB b{};
    b.type = 24;
    b.partNumber = 1;
    b.mmsi = 300000000;
    const AisTarget& t = Target(Vdm(Message(b)));
    EXPECT_EQ(t.mmsi, 300000000U);
    EXPECT_STREQ(t.shipName, "");
    EXPECT_EQ(t.imo, 0U);
    EXPECT_EQ(t.lon, 181.0F);
    EXPECT_EQ(t.lat, 91.0F);
    EXPECT_EQ(t.cog, 361.0F);
    EXPECT_EQ(t.heading, 511.0F);
    EXPECT_EQ(t.flags, kAisFlagDte);
}

// The plain rules, written as scans over the entries: the reference the
// indexed table must agree with, message for message.
class ScanReference {
  public:
    std::int32_t Update(std::uint32_t mmsi, bool isOwn, std::uint32_t stamp) {
        int index = -1;
        if (isOwn) {
            index = 0;
            if (mmsi_[0] == 0) {
                mmsi_[0] = mmsi;
            }
        } else {
            for (int i = 0; i < count_ && index < 0; ++i) {
                if (mmsi_[i] == mmsi) {
                    index = i;
                }
            }
            if (index < 0) {
                if (count_ < kAisTargetCapacity) {
                    index = count_++;
                } else {
                    index = 1;
                    for (int i = 2; i < count_; ++i) {
                        if (stamp_[i] < stamp_[index]) {
                            index = i;
                        }
                    }
                }
                mmsi_[index] = mmsi;
            }
        }
        stamp_[index] = stamp;
        return index;
    }

  private:
    std::vector<std::uint32_t> mmsi_ = std::vector<std::uint32_t>(kAisTargetCapacity, 0);
    std::vector<std::uint32_t> stamp_ = std::vector<std::uint32_t>(kAisTargetCapacity, 0);
    int count_ = 1;
};

TEST_F(TargetTable, IndexedLookupAgreesWithScansOverManyMessages) {
    ScanReference reference;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> pick(0, 3200);
    std::uniform_int_distribution<int> step(-3, 6);  // stamps repeat and go back (clock set back)
    int seconds = 50000;
    for (int n = 0; n < 60000; ++n) {
        seconds = std::max(0, seconds + step(random) / 3);
        clock_.SetSeconds(seconds);
        const int station = pick(random);
        const bool isOwn = station == 0;
        const auto mmsi = static_cast<std::uint32_t>(station < 3 ? station : 200000000 + station);
        const std::int32_t expected = reference.Update(mmsi, isOwn, static_cast<std::uint32_t>(n));
        const std::int32_t actual = codec_->UpdateTarget(Position(mmsi), 0, 0, isOwn);
        ASSERT_EQ(actual, expected) << "message " << n << " from " << mmsi;
    }
    EXPECT_EQ(codec_->Table().targetCount, kAisTargetCapacity);
}

// Real traffic through decoder and table: stations, names and positions.
TEST(TargetTableCorpus, GpsdSampleStations) {
    const std::string path = std::string(TIDELOAD_CORPUS) + "/gpsd-sample.aivdm";
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << "corpus file absent: " << path;
    }
    FakeClock clock;
    clock.Set(2026, 12, 15, 3, 0, 0);
    auto codec = std::make_unique<AisCodec>(&clock);
    int updated = 0;
    for (const test::CorpusMessage& m : test::ReadCorpusMessages(path)) {
        PayloadBits bits{};
        if (!test::UnpackArmoured(m.payload, m.fillBits, bits)) {
            continue;
        }
        AisMessage message;
        message.Clear();
        if (DecodeAisMessage(bits, message) && codec->UpdateTarget(message, 0, 0, m.vdo) >= 0) {
            ++updated;
        }
    }
    EXPECT_GT(updated, 90);
    auto find = [&](std::uint32_t mmsi) -> const AisTarget* {
        for (int i = 0; i < codec->Table().targetCount; ++i) {
            if (codec->Table().targets[i].mmsi == mmsi) {
                return &codec->Table().targets[i];
            }
        }
        return nullptr;
    };
    const AisTarget* ever = find(351759000);
    ASSERT_NE(ever, nullptr);
    // This station pads with blanks rather than at signs; only at signs are trimmed.
    EXPECT_STREQ(ever->shipName, "EVER DIADEM         ");
    EXPECT_STREQ(ever->callSign, "3FOF8  ");
    EXPECT_STREQ(ever->destination, "NEW YORK            ");
    EXPECT_EQ(ever->dimA, 225);

    const AisTarget* proguy = find(271041815);
    ASSERT_NE(proguy, nullptr);
    EXPECT_EQ(proguy->category, kAisClassB);
    EXPECT_STREQ(proguy->shipName, "PROGUY");
    EXPECT_STREQ(proguy->callSign, "TC6163");
    EXPECT_EQ(proguy->shipType, 60);

    const AisTarget* vessel = find(371798000);
    ASSERT_NE(vessel, nullptr);
    EXPECT_EQ(vessel->category, kAisClassA);
    EXPECT_NEAR(vessel->lon, -123.395383, 2e-5);
    EXPECT_NEAR(vessel->lat, 48.381633, 2e-5);
    EXPECT_FLOAT_EQ(vessel->heading, 215.0F);

    const AisTarget* aid = find(4000003);
    ASSERT_NE(aid, nullptr);
    EXPECT_EQ(aid->category, kAisAidToNavigation);
}

}  // namespace
}  // namespace tideload
