#include "tidesim/device_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "device_harness.h"
#include "sim_test_support.h"

namespace tideload::sim {
namespace {

using namespace std::chrono_literals;
using test::Closed;
using testing::BlockCount;
using testing::DataSum;
using testing::DbgItem;
using testing::DeviceInformationRequest;
using testing::Harness;
using testing::StatusReply;

class DeviceModelTest : public ::testing::Test, public Harness {};

TEST_F(DeviceModelTest, AnswersTheDeviceInformationRequestWithTheIdentityBlock) {
    Send(DeviceInformationRequest(16));
    const std::vector<std::string> lines = testing::SplitLines(Output());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "[STATIC DATA]\r\n");
    EXPECT_EQ(lines.back(), "[DEVICE DATA END]\r\n");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "S/N:(ZK24A0137)\r\n"), lines.end());

    Send(DeviceInformationRequest(0));
    EXPECT_EQ(testing::SplitLines(Output()), lines) << "a second reading gives the same block";
}

TEST_F(DeviceModelTest, IgnoresIncompleteOrDamagedRequests) {
    struct Case {
        const char* legend;
        std::string input;
    };
    const Case cases[] = {
        {"TST alone", Closed("$PTST,,,,,00016")},
        {"TST after only the first DBG",
         Closed("$PQXN,C,DBG,700,1,,,,,,") + Closed("$PTST,,,,,00016")},
        {"second DBG before the first", Closed("$PQXN,C,DBG,90,0,,,,,,") +
                                            Closed("$PQXN,C,DBG,700,1,,,,,,") +
                                            Closed("$PTST,,,,,00016")},
        {"TST with a wrong check sum", Closed("$PQXN,C,DBG,700,1,,,,,,") +
                                           Closed("$PQXN,C,DBG,90,0,,,,,,") +
                                           "$PTST,,,,,00016*00\r\n"},
        {"TST without a check sum", Closed("$PQXN,C,DBG,700,1,,,,,,") +
                                        Closed("$PQXN,C,DBG,90,0,,,,,,") + "$PTST,,,,,00016\r\n"},
        {"TST with four data fields", Closed("$PQXN,C,DBG,700,1,,,,,,") +
                                          Closed("$PQXN,C,DBG,90,0,,,,,,") +
                                          Closed("$PTST,,,,00016")},
    };
    for (const Case& c : cases) {
        Send(c.input);
        EXPECT_EQ(Output(), "") << c.legend;
        Send(Closed("$PTST,,,,,00016"));  // clears any half request
        Output();
    }
}

TEST_F(DeviceModelTest, TakesTheRequestInTheShortFormAndAcrossDeliveries) {
    const std::string request =
        Closed("$PDBG,700,1,,,,,,") + Closed("$PDBG,090,0,,,,,,") + Closed("$PTST,,,,,00016");
    for (std::size_t i = 0; i < request.size(); ++i) {
        Send(request.substr(i, 1));
    }
    EXPECT_EQ(testing::SplitLines(Output()).front(), "[STATIC DATA]\r\n");
}

TEST_F(DeviceModelTest, AnswersThePartRequestInTheConfiguredForm) {
    Send(DbgItem(107, 1));
    EXPECT_EQ(Output(), "$PQXN,C,DBG,107,1,,,,,,*12\r\n");

    Harness other;
    other.config.dbg_letter = 'R';
    other.Send(DbgItem(107, 2));
    EXPECT_EQ(other.Output(), "$PQXN,R,DBG,107,2,,,,,,*00\r\n");

    Harness short_form;
    short_form.config.dbg_letter = '\0';
    short_form.Send(Closed("$PQXN,A,DBG,107,1,,,,,,"));
    EXPECT_EQ(short_form.Output(), Closed("$PDBG,107,1,,,,,,"));
}

TEST_F(DeviceModelTest, TakesKernelAndApplicationAndSavesThemAsSent) {
    const auto kernel = testing::TestImage(700, 1);       // 3 data blocks + end block
    const auto application = testing::TestImage(256, 2);  // 1 data block + end block
    EXPECT_EQ(RunPart(1, kernel), (std::vector<int>{0, 1, 2, 3, 4, -8889, -8888}));
    EXPECT_FALSE(Model().UpgradeComplete());
    EXPECT_EQ(RunPart(2, application), (std::vector<int>{0, 1, 2, -8889, -8888}));
    EXPECT_TRUE(Model().UpgradeComplete());

    ASSERT_EQ(observer.images.size(), 2u);
    EXPECT_EQ(observer.images[0].part, 1);
    EXPECT_EQ(observer.images[0].bytes, kernel);
    EXPECT_EQ(observer.images[1].part, 2);
    EXPECT_EQ(observer.images[1].bytes, application);
}

TEST_F(DeviceModelTest, ClassDigitOneTakes264ByteBlocksAndSavesThe263ByteForm) {
    config.identity.class_digit = 1;
    const auto image = testing::TestImage(600, 3);
    EXPECT_EQ(RunPart(1, image, true), (std::vector<int>{0, 1, 2, 3, 4, -8889, -8888}));
    ASSERT_EQ(observer.images.size(), 1u);
    EXPECT_EQ(observer.images[0].bytes, image);
}

TEST_F(DeviceModelTest, ClassDigitOneRefusesAWrong16BitSum) {
    config.identity.class_digit = 1;
    const auto image = testing::TestImage(100, 4);
    Send(DbgItem(107, 1));
    for (int i = 0; i < 5; ++i) {
        Send(DbgItem(103, 2));
    }
    EXPECT_EQ(Statuses(), std::vector<int>{0});
    auto block = testing::SumForm(testing::Block(image, 0));
    block[263] ^= 0x01;
    SendBytes(block);
    EXPECT_EQ(Statuses(), std::vector<int>{-1});
    SendBytes(testing::SumForm(testing::Block(image, 0)));
    EXPECT_EQ(Statuses(), std::vector<int>{1});
}

TEST_F(DeviceModelTest, AsksAgainForADamagedBlockAndTakesTheGoodCopy) {
    const auto image = testing::TestImage(300, 5);
    struct Change {
        std::size_t offset;
        std::uint8_t value;
    };
    struct Case {
        const char* legend;
        std::vector<Change> changes;
        const char* logged;
    };
    const auto good = testing::Block(image, 0);
    const Case cases[] = {
        {"tag", {{1, 'X'}}, "tag"},
        {"length above 256", {{4, 0x2C}, {5, 0x01}}, "length 300 above 256"},
        {"data byte", {{40, static_cast<std::uint8_t>(good[40] ^ 0x5A)}}, "check byte"},
        {"check byte", {{262, static_cast<std::uint8_t>(good[262] ^ 0x5A)}}, "check byte"},
    };
    Send(DbgItem(107, 1));
    for (int i = 0; i < 5; ++i) {
        Send(DbgItem(103, 3));
    }
    EXPECT_EQ(Statuses(), std::vector<int>{0});
    for (const Case& c : cases) {
        std::vector<std::uint8_t> block(good.begin(), good.end());
        for (const Change& change : c.changes) {
            block[change.offset] = change.value;
        }
        SendBytes(block);
        EXPECT_EQ(Statuses(), std::vector<int>{-1}) << c.legend;
        EXPECT_NE(observer.log.back().find(c.logged), std::string::npos)
            << c.legend << ": " << observer.log.back();
    }
    SendBytes(testing::Block(image, 0));
    EXPECT_EQ(Statuses(), std::vector<int>{1});
}

TEST_F(DeviceModelTest, FaultsChangeTheRepliesOfTheTransfer) {
    const auto image = testing::TestImage(512, 6);  // 2 data blocks + end block
    struct Case {
        const char* legend;
        std::vector<const char*> faults;
        std::vector<int> kernel;
        std::vector<int> application;
    };
    const std::vector<int> good = {0, 1, 2, 3, -8889, -8888};
    const Case cases[] = {
        {"no fault", {}, good, good},
        {"resend at block 2", {"resend:2"}, {0, 1, -1, 2, 3, -8889, -8888}, good},
        {"block 2 asked for twice",
         {"resend:2", "resend:2"},
         {0, 1, -1, -1, 2, 3, -8889, -8888},
         good},
        {"resend at block 2 of the application",
         {"resend:2@2"},
         good,
         {0, 1, -1, 2, 3, -8889, -8888}},
        {"wrong count at block 2", {"wrong-count:2"}, {0, 1, 3}, {0, 1, 3}},
        {"stall from block 2", {"stall:2"}, {0, 1}, {0, 1}},
        {"stall from block 3 of the application", {"stall:3@2"}, good, {0, 1, 2}},
        {"byte sum mismatch", {"sum-mismatch"}, {0, 1, 2, 3, -8889, -4445}, good},
        {"upgrade failure of the application",
         {"upgrade-fail:2"},
         good,
         {0, 1, 2, 3, -8889, -4444}},
        {"failure reported at block 2", {"fail-at:2"}, {0, 1, -4444}, {0, 1, -4444}},
        {"failure reported at block 3 of the application", {"fail-at:3@2"}, good, {0, 1, 2, -4444}},
        {"kernel reported programmed without its byte sum",
         {"early-done"},
         {0, 1, 2, 3, -8888},
         good},
        {"application reported programmed without its byte sum",
         {"early-done:2"},
         good,
         {0, 1, 2, 3, -8888}},
        {"block 2 acknowledged twice, the count goes on from 2",
         {"dup-ack:2"},
         {0, 1, 2, 2, 3, -8889, -8888},
         {0, 1, 2, 2, 3, -8889, -8888}},
        {"end block of the application acknowledged twice",
         {"dup-ack:3@2"},
         good,
         {0, 1, 2, 3, 3, -8889, -8888}},
    };
    for (const Case& c : cases) {
        Harness run;
        for (const char* fault : c.faults) {
            std::string error;
            ASSERT_TRUE(AddFault(fault, run.config.faults, error)) << error;
        }
        EXPECT_EQ(run.RunPart(1, image), c.kernel) << c.legend << ", kernel";
        EXPECT_EQ(run.RunPart(2, image), c.application) << c.legend << ", application";
        // Complete only when the application's byte sum was asked for and then found right.
        const bool programmed = c.application.size() >= 2 && c.application.end()[-2] == -8889 &&
                                c.application.back() == -8888;
        EXPECT_EQ(run.Model().UpgradeComplete(), programmed) << c.legend;
    }
}

TEST_F(DeviceModelTest, HangUpFaultStopsAtTheBlockWithoutAnswering) {
    std::string error;
    ASSERT_TRUE(AddFault("hangup:2", config.faults, error));
    EXPECT_EQ(RunPart(1, testing::TestImage(512, 7)), (std::vector<int>{0, 1}));
    EXPECT_TRUE(Model().HangUpRequested());
    Advance(5s);
    EXPECT_EQ(Output(), "") << "nothing more after the hang-up";
}

TEST_F(DeviceModelTest, AckWithSumPutsTheLastAcknowledgementAndTheRequestInOneSentence) {
    std::string error;
    ASSERT_TRUE(AddFault("ack-with-sum", config.faults, error));
    const auto image = testing::TestImage(300, 9);  // 2 data blocks + end block
    Send(DbgItem(107, 1));
    Output();
    for (int i = 0; i < 5; ++i) {
        Send(DbgItem(103, 3));
    }
    for (std::size_t b = 0; b < 3; ++b) {
        SendBytes(testing::Block(image, b));
    }
    EXPECT_EQ(
        testing::SplitLines(Output()),
        (std::vector<std::string>{StatusReply(104, 0), StatusReply(104, 1), StatusReply(104, 2),
                                  Closed("$PQXN,C,DBG,104,3,104,-8889,,,,")}));
    Send(testing::ByteSumSentence(DataSum(image)));
    EXPECT_EQ(Statuses(), std::vector<int>{-8888});
}

TEST_F(DeviceModelTest, StrayAfterYesSendsADbgWithoutStatusBeforeTheFirstStatus) {
    std::string error;
    ASSERT_TRUE(AddFault("stray-after-yes", config.faults, error));
    Send(DbgItem(107, 1));
    Output();
    for (int i = 0; i < 5; ++i) {
        Send(DbgItem(103, 3));
    }
    EXPECT_EQ(testing::SplitLines(Output()),
              (std::vector<std::string>{Closed("$PQXN,C,DBG,103,3,,,,,,"), StatusReply(104, 0)}));
    // The transfer itself is the usual one.
    EXPECT_EQ(RunPart(2, testing::TestImage(300, 10)),
              (std::vector<int>{0, 1, 2, 3, -8889, -8888}));
}

TEST_F(DeviceModelTest, AnswersAWrongByteSumWith4445) {
    const auto image = testing::TestImage(300, 8);
    Send(DbgItem(107, 1));
    for (int i = 0; i < 5; ++i) {
        Send(DbgItem(103, 3));
    }
    for (std::size_t b = 0; b < 3; ++b) {
        SendBytes(testing::Block(image, b));
    }
    EXPECT_EQ(Statuses(), (std::vector<int>{0, 1, 2, 3, -8889}));
    Send(testing::ByteSumSentence(DataSum(image) + 1));
    EXPECT_EQ(Statuses(), std::vector<int>{-4445});
    EXPECT_EQ(Model().CurrentPhase(), DeviceModel::Phase::Idle);
}

TEST_F(DeviceModelTest, ByteSumTextMustBeEightUpperCaseDigitsWithCode040) {
    // An image whose byte sum has a letter among its hexadecimal digits.
    std::vector<std::uint8_t> image;
    char lower[16] = {};
    for (std::size_t size = 10;
         std::string_view(lower).find_first_of("abcdef") == std::string_view::npos; ++size) {
        image = testing::TestImage(size, 9);
        std::snprintf(lower, sizeof lower, "%08x", DataSum(image));
    }
    struct Case {
        const char* legend;
        std::string tps;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"lower-case digits", Closed(std::string("$PTPS,040,") + lower), {-4445}},
        {"seven digits", Closed("$PTPS,040,0000000"), {-4445}},
        {"another code", Closed("$PTPS,041," + std::string(lower)), {}},
        {"too few fields", Closed("$PTPS,040"), {}},
    };
    for (const Case& c : cases) {
        Harness run;
        run.Send(DbgItem(107, 1));
        for (int i = 0; i < 5; ++i) {
            run.Send(DbgItem(103, 2));
        }
        run.SendBytes(testing::Block(image, 0));
        run.SendBytes(testing::Block(image, 1));
        ASSERT_EQ(run.Statuses(), (std::vector<int>{0, 1, 2, -8889})) << c.legend;
        run.Send(c.tps);
        EXPECT_EQ(run.Statuses(), c.expected) << c.legend;
    }
}

TEST_F(DeviceModelTest, EndBlockBeforeTheAnnouncedCountFailsTheUpgrade) {
    const auto image = testing::TestImage(10, 10);  // 1 data block + end block
    Send(DbgItem(107, 1));
    for (int i = 0; i < 5; ++i) {
        Send(DbgItem(103, 3));
    }
    SendBytes(testing::Block(image, 0));
    SendBytes(testing::Block(image, 1));
    EXPECT_EQ(Statuses(), (std::vector<int>{0, 1, 2, -4444}));
    EXPECT_TRUE(observer.images.empty());
}

TEST_F(DeviceModelTest, AnswersFewerThanFiveAnnouncementsAfterAPause) {
    Send(DbgItem(107, 1));
    Output();
    Send(DbgItem(103, 4));
    Send(DbgItem(103, 4));
    Advance(DeviceModel::kAnnounceGap - 1ms);
    EXPECT_EQ(Statuses(), std::vector<int>{});
    Advance(1ms);
    EXPECT_EQ(Statuses(), std::vector<int>{0});
    Send(DbgItem(103, 4));
    Advance(1s);
    EXPECT_EQ(Statuses(), std::vector<int>{}) << "a late copy is not answered again";
}

TEST_F(DeviceModelTest, AsksAgainForABlockThatStopsHalfWay) {
    const auto image = testing::TestImage(10, 11);
    Send(DbgItem(107, 1));
    for (int i = 0; i < 5; ++i) {
        Send(DbgItem(103, 2));
    }
    Output();
    SendBytes(testing::Block(image, 0).first(100));
    Advance(DeviceModel::kPartialBlockTimeout);
    EXPECT_EQ(Statuses(), std::vector<int>{-1});
    SendBytes(testing::Block(image, 0));
    EXPECT_EQ(Statuses(), std::vector<int>{1});
}

TEST_F(DeviceModelTest, HearsANewRequestInTheMiddleOfATransfer) {
    Send(DbgItem(107, 1));
    for (int i = 0; i < 5; ++i) {
        Send(DbgItem(103, 9));
    }
    SendBytes(testing::Block(testing::TestImage(10, 12), 0));
    Output();
    Send(DeviceInformationRequest(16));
    EXPECT_EQ(testing::SplitLines(Output()).front(), "[STATIC DATA]\r\n");
    Send(DbgItem(107, 1));
    EXPECT_EQ(Output(), StatusReply(107, 1));
    EXPECT_EQ(Model().CurrentPhase(), DeviceModel::Phase::Idle);
    // Named again after a block: no repeat but a new start, with its own record.
    ASSERT_EQ(Model().Record().parts.size(), 2u);
    EXPECT_EQ(Model().Record().parts[0].blocks_received, 1);
    EXPECT_EQ(Model().Record().parts[1].blocks_received, 0);
}

TEST_F(DeviceModelTest, IdentityFaults) {
    struct Case {
        const char* fault;
        std::vector<std::string> first_has;
        std::vector<std::string> second_has;
        std::vector<std::string> nowhere;
    };
    const Case cases[] = {
        {"second-serial", {"S/N:(ZK24A0137)\r\n"}, {"S/N:(ZK24A0999)\r\n"}, {}},
        {"no-class", {"S/N:(ZK24A0137)\r\n"}, {"S/N:(ZK24A0137)\r\n"}, {"[ClassA]=0\r\n"}},
        {"sentence-in-block",
         {Closed("$GPTXT,01,01,02,STATIC DATA FOLLOWS")},
         {"[ClassA]=0\r\n"},
         {}},
    };
    for (const Case& c : cases) {
        Harness run;
        std::string error;
        ASSERT_TRUE(AddFault(c.fault, run.config.faults, error)) << error;
        run.Send(DeviceInformationRequest(16));
        const auto first = testing::SplitLines(run.Output());
        run.Send(DeviceInformationRequest(16));
        const auto second = testing::SplitLines(run.Output());
        for (const std::string& line : c.first_has) {
            EXPECT_NE(std::find(first.begin(), first.end(), line), first.end())
                << c.fault << ": " << line;
        }
        for (const std::string& line : c.second_has) {
            EXPECT_NE(std::find(second.begin(), second.end(), line), second.end())
                << c.fault << ": " << line;
        }
        for (const std::string& line : c.nowhere) {
            EXPECT_EQ(std::find(first.begin(), first.end(), line), first.end()) << c.fault;
            EXPECT_EQ(std::find(second.begin(), second.end(), line), second.end()) << c.fault;
        }
    }
}

TEST_F(DeviceModelTest, SilentDeviceSendsNothingAtAll) {
    config.faults.silent = true;
    config.traffic.interval_ms = 1000;
    Send(DeviceInformationRequest(16));
    Send(DbgItem(107, 1));
    Advance(3s);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(Model().NextDeadline(), TimePoint::max()) << "nothing to wake up for";
}

TEST_F(DeviceModelTest, SendsTrafficOncePerIntervalUnlessTheHostIsBehind) {
    config.traffic.interval_ms = 1000;
    config.traffic.targets = 2;
    Advance(0ms);
    auto lines = testing::SplitLines(Output());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 7), "$GPRMC,");
    EXPECT_EQ(lines[1].substr(0, 7), "!AIVDO,");
    EXPECT_EQ(lines[2].substr(0, 7), "!AIVDM,");
    Advance(999ms);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(Model().NextDeadline(), now + 1ms);
    Advance(1ms);
    EXPECT_EQ(testing::SplitLines(Output()).size(), 4u);
    now += 1s;
    Model().Tick(now, true);
    EXPECT_EQ(Output(), "") << "nobody reads: nothing piles up";
}

TEST_F(DeviceModelTest, TrafficNeverLandsInsideTheIdentityBlock) {
    config.traffic.interval_ms = 1000;
    config.faults.noise = true;
    Advance(0ms);
    Send(DeviceInformationRequest(16));
    Advance(1s);
    const auto lines = testing::SplitLines(Output());
    const auto begin = std::find(lines.begin(), lines.end(), "[STATIC DATA]\r\n");
    const auto end = std::find(lines.begin(), lines.end(), "[DEVICE DATA END]\r\n");
    ASSERT_NE(begin, lines.end());
    ASSERT_NE(end, lines.end());
    for (auto line = begin; line != end; ++line) {
        EXPECT_EQ(line->find_first_of("$!"), std::string::npos) << *line;
    }
    EXPECT_GT(lines.size(), static_cast<std::size_t>(end - begin) + 6)
        << "noise and traffic were sent around the block";
}

TEST_F(DeviceModelTest, RepliesWaitForTheLatency) {
    config.latency = 250ms;
    Send(DbgItem(107, 1));
    Advance(0ms);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(Model().NextDeadline(), now + 250ms);
    Advance(249ms);
    EXPECT_EQ(Output(), "");
    Advance(1ms);
    EXPECT_EQ(Output(), StatusReply(107, 1));
}

TEST_F(DeviceModelTest, DropsOverLongLinesAndNoise) {
    std::string noise(300, 'A');
    noise += "\n";
    noise += std::string("\x01\xFF$$!!\r\n", 8);
    Send(noise);
    Send(DbgItem(107, 2));
    EXPECT_EQ(Output(), StatusReply(107, 2));
}

bool Has(const std::vector<std::string>& lines, std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool HasStatusItem(const std::vector<std::string>& lines, std::string_view item) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(item) != std::string::npos;
    });
}

TEST_F(DeviceModelTest, SecondReadingDiffersAlternatesFromTheThirdBlock) {
    AddFaults({"second-reading-differs"});
    // The first block identifies the device; from the second on the host reads
    // until two in a row agree, which they never do.
    const bool other[] = {false, false, true, false, true, false, true};
    std::vector<std::string> previous;
    for (std::size_t i = 0; i < std::size(other); ++i) {
        const auto block = ReadIdentity();
        const bool says_other =
            Has(block, "[ClassA]=1\r\n") && Has(block, "[MKD]Language=1,2,3,7\r\n");
        const bool says_configured =
            Has(block, "[ClassA]=0\r\n") && Has(block, "[MKD]Language=1,2,3,5\r\n");
        EXPECT_EQ(says_other, other[i]) << "reading " << i + 1;
        EXPECT_EQ(says_configured, !other[i]) << "reading " << i + 1;
        EXPECT_TRUE(Has(block, "S/N:(ZK24A0137)\r\n")) << "reading " << i + 1;
        if (i >= 2) {
            EXPECT_NE(block, previous) << "readings " << i << " and " << i + 1 << " agree";
        }
        previous = block;
    }
}

TEST_F(DeviceModelTest, DuplicateAcknowledgementKeepsTheImageWhole) {
    AddFaults({"dup-ack:1"});
    const auto image = testing::TestImage(700, 13);
    EXPECT_EQ(RunPart(1, image), (std::vector<int>{0, 1, 1, 2, 3, 4, -8889, -8888}));
    ASSERT_EQ(observer.images.size(), 1u);
    EXPECT_EQ(observer.images[0].bytes, image) << "the second copy made no block of its own";
}

TEST_F(DeviceModelTest, RestartsAfterTheUpgradeAndNamesTheNewVersions) {
    struct Case {
        const char* legend;
        std::vector<const char*> faults;
        void (*configure)(IdentityConfig&);
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"new versions by default",
         {},
         nullptr,
         {"Firmware V2.4.1\r\n", "KERNEL BOOTLOADER VERSION=B1.1.0*\r\n",
          "DISPLAY BOOTLOADER VERSION=B1.2.0*\r\n"}},
        {"new versions as configured",
         {},
         [](IdentityConfig& c) {
             c.new_firmware = "V3.0.0";
             c.new_kernel_bootloader = "K9";
             c.new_display_bootloader = "D9";
         },
         {"Firmware V3.0.0\r\n", "KERNEL BOOTLOADER VERSION=K9*\r\n",
          "DISPLAY BOOTLOADER VERSION=D9*\r\n"}},
        {"keeps-old-version",
         {"keeps-old-version"},
         nullptr,
         {"Firmware V1.0.3\r\n", "KERNEL BOOTLOADER VERSION=1.02*\r\n",
          "DISPLAY BOOTLOADER VERSION=2.01*\r\n"}},
    };
    const auto image = testing::TestImage(300, 14);  // 2 data blocks + end block
    const std::vector<int> good = {0, 1, 2, 3, -8889, -8888};
    for (const Case& c : cases) {
        Harness run;
        run.config.traffic.interval_ms = 200;
        run.config.restart_time = 1500ms;
        run.AddFaults(c.faults);
        if (c.configure != nullptr) {
            c.configure(run.config.identity);
        }
        EXPECT_TRUE(Has(run.ReadIdentity(), "Firmware V1.0.3\r\n")) << c.legend;
        EXPECT_EQ(run.RunPart(1, image), good) << c.legend;
        EXPECT_EQ(run.RunPart(2, image), good) << c.legend;
        EXPECT_TRUE(run.Model().UpgradeComplete()) << c.legend;
        EXPECT_EQ(run.Model().RestartedAfterUpgrade(), TimePoint::max()) << c.legend;

        const TimePoint programmed = run.now;
        run.Send(DeviceInformationRequest(16));  // lost: the device is restarting
        run.Advance(1500ms - 1ms);
        EXPECT_EQ(run.Output(), "") << c.legend << ": deaf and silent, traffic included";
        EXPECT_EQ(run.Model().NextDeadline(), programmed + 1500ms) << c.legend;
        run.Advance(1ms);
        const auto woke = testing::SplitLines(run.Output());
        ASSERT_FALSE(woke.empty()) << c.legend << ": the traffic resumes";
        EXPECT_EQ(woke[0].substr(0, 7), "$GPRMC,") << c.legend;
        EXPECT_FALSE(Has(woke, "[STATIC DATA]\r\n")) << c.legend << ": no banner after an upgrade";
        EXPECT_EQ(run.Model().RestartedAfterUpgrade(), programmed + 1500ms) << c.legend;
        EXPECT_FALSE(run.Model().IdentityAnsweredAfterUpgrade()) << c.legend;

        const auto after = run.ReadIdentity();
        for (const std::string& line : c.after) {
            EXPECT_TRUE(Has(after, line)) << c.legend << ": " << line;
        }
        EXPECT_TRUE(run.Model().IdentityAnsweredAfterUpgrade()) << c.legend;
    }
}

TEST_F(DeviceModelTest, RebootForgetsTheTransferAndAnnouncesItself) {
    struct Case {
        const char* legend;
        const char* fault;
        int part;
    };
    const Case cases[] = {
        {"at block 2 of the kernel", "reboot:2", 1},
        {"at block 2 of the application", "reboot:2@2", 2},
    };
    const auto image = testing::TestImage(512, 15);  // 2 data blocks + end block
    for (const Case& c : cases) {
        Harness run;
        run.config.traffic.interval_ms = 300;
        run.AddFaults({c.fault});
        if (c.part == 2) {
            EXPECT_EQ(run.RunPart(1, image), (std::vector<int>{0, 1, 2, 3, -8889, -8888}))
                << c.legend;
        }
        EXPECT_EQ(run.RunPart(c.part, image), (std::vector<int>{0, 1})) << c.legend;
        EXPECT_EQ(run.Model().CurrentPhase(), DeviceModel::Phase::Idle) << c.legend;

        run.SendBytes(testing::Block(image, 2));
        run.Send(DeviceInformationRequest(16));  // both lost while restarting
        run.Advance(run.config.restart_time - 1ms);
        EXPECT_EQ(run.Output(), "") << c.legend;
        run.Advance(1ms);
        const auto lines = testing::SplitLines(run.Output());
        ASSERT_FALSE(lines.empty()) << c.legend;
        EXPECT_EQ(lines.front(), "[STATIC DATA]\r\n") << c.legend << ": the boot banner first";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[STATIC DATA]\r\n"), 1)
            << c.legend << ": the lost request stays unanswered";
        const auto end = std::find(lines.begin(), lines.end(), "[DEVICE DATA END]\r\n");
        ASSERT_NE(end, lines.end()) << c.legend;
        ASSERT_NE(end + 1, lines.end()) << c.legend << ": the traffic resumes";
        EXPECT_EQ(end[1].substr(0, 7), "$GPRMC,") << c.legend;

        // The part is forgotten (a transfer that names none is saved as part
        // 0), and block 2 passes this time: the reboot comes once.
        for (int i = 0; i < 5; ++i) {
            run.Send(DbgItem(103, 3));
        }
        for (std::size_t b = 0; b < 3; ++b) {
            run.SendBytes(testing::Block(image, b));
        }
        EXPECT_EQ(run.Statuses(), (std::vector<int>{0, 1, 2, 3, -8889})) << c.legend;
        ASSERT_FALSE(run.observer.images.empty()) << c.legend;
        EXPECT_EQ(run.observer.images.back().part, 0) << c.legend;
    }
}

TEST_F(DeviceModelTest, ProgDelayHoldsTheByteSumAnswerAndThePartEcho) {
    struct Case {
        const char* fault;
        std::chrono::milliseconds delay;
    };
    const Case cases[] = {{"prog-delay:0.5", 500ms}, {"prog-delay:2.25", 2250ms}};
    const auto image = testing::TestImage(300, 16);  // 2 data blocks + end block
    for (const Case& c : cases) {
        Harness run;
        run.config.traffic.interval_ms = 200;
        run.AddFaults({c.fault});
        run.Send(DbgItem(107, 1));
        EXPECT_EQ(run.Output(), StatusReply(107, 1)) << c.fault << ": the kernel named at once";
        for (int i = 0; i < 5; ++i) {
            run.Send(DbgItem(103, 3));
        }
        for (std::size_t b = 0; b < 3; ++b) {
            run.SendBytes(testing::Block(image, b));
        }
        EXPECT_EQ(run.Statuses(), (std::vector<int>{0, 1, 2, 3, -8889})) << c.fault;
        run.Send(testing::ByteSumSentence(DataSum(image)));
        run.Send(DeviceInformationRequest(16));  // asked while the flash is written

        run.Advance(c.delay - 1ms);
        auto lines = testing::SplitLines(run.Output());
        EXPECT_FALSE(lines.empty()) << c.fault << ": the traffic goes on";
        EXPECT_FALSE(HasStatusItem(lines, "DBG,104,")) << c.fault;
        EXPECT_FALSE(Has(lines, "[STATIC DATA]\r\n")) << c.fault;
        run.Advance(1ms);
        lines = testing::SplitLines(run.Output());
        ASSERT_GE(lines.size(), 2u) << c.fault;
        EXPECT_EQ(lines[0], StatusReply(104, -8888)) << c.fault;
        EXPECT_EQ(lines[1], "[STATIC DATA]\r\n") << c.fault << ": the request waits its turn";

        run.Send(DbgItem(107, 2));
        run.Advance(c.delay - 1ms);
        EXPECT_FALSE(HasStatusItem(testing::SplitLines(run.Output()), "DBG,107,")) << c.fault;
        run.Advance(1ms);
        EXPECT_TRUE(Has(testing::SplitLines(run.Output()), StatusReply(107, 2))) << c.fault;
    }
}

TEST_F(DeviceModelTest, ProgDelayPutsTheUpgradeRestartAfterTheLastAnswer) {
    AddFaults({"prog-delay:3"});
    config.restart_time = 1s;
    const auto image = testing::TestImage(10, 19);  // 1 data block + end block
    Send(DbgItem(107, 2));
    Advance(3s);
    Output();
    for (int i = 0; i < 5; ++i) {
        Send(DbgItem(103, 2));
    }
    SendBytes(testing::Block(image, 0));
    SendBytes(testing::Block(image, 1));
    Send(testing::ByteSumSentence(DataSum(image)));
    EXPECT_TRUE(Model().UpgradeComplete());
    const TimePoint answered = now + 3s;
    Advance(3s);
    EXPECT_EQ(Statuses(), (std::vector<int>{0, 1, 2, -8889, -8888}));
    Advance(1s - 1ms);
    EXPECT_EQ(Model().RestartedAfterUpgrade(), TimePoint::max());
    Advance(1ms);
    EXPECT_EQ(Model().RestartedAfterUpgrade(), answered + 1s);
}

TEST_F(DeviceModelTest, FailBetweenRefusesTheApplicationAfterAProgrammedKernel) {
    struct Case {
        const char* legend;
        std::vector<const char*> faults;
        bool send_kernel;
        std::string reply;
    };
    const Case cases[] = {
        {"after a programmed kernel", {"fail-between"}, true, StatusReply(104, -4444)},
        {"without the fault", {}, true, StatusReply(107, 2)},
        {"after a kernel whose byte sum was refused",
         {"fail-between", "sum-mismatch"},
         true,
         StatusReply(107, 2)},
        {"with no kernel sent", {"fail-between"}, false, StatusReply(107, 2)},
    };
    const auto image = testing::TestImage(300, 17);
    for (const Case& c : cases) {
        Harness run;
        run.AddFaults(c.faults);
        if (c.send_kernel) {
            run.RunPart(1, image);
        }
        run.Send(DbgItem(107, 2));
        EXPECT_EQ(run.Output(), c.reply) << c.legend;
    }
}

TEST_F(DeviceModelTest, PartialLineSendsHalfAnAcknowledgementThenNothing) {
    struct Case {
        const char* legend;
        const char* fault;
        int part;
        int block;
    };
    const Case cases[] = {
        {"block 2 of the kernel", "partial-line:2", 1, 2},
        {"end block of the application", "partial-line:3@2", 2, 3},
    };
    const auto image = testing::TestImage(512, 18);  // 2 data blocks + end block
    for (const Case& c : cases) {
        Harness run;
        run.config.traffic.interval_ms = 200;
        run.AddFaults({c.fault});
        if (c.part == 2) {
            EXPECT_EQ(run.RunPart(1, image), (std::vector<int>{0, 1, 2, 3, -8889, -8888}))
                << c.legend;
        }
        run.Send(DbgItem(107, c.part));
        for (int i = 0; i < 5; ++i) {
            run.Send(DbgItem(103, 3));
        }
        for (int b = 0; b + 1 < c.block; ++b) {
            run.SendBytes(testing::Block(image, static_cast<std::size_t>(b)));
        }
        run.Output();
        run.SendBytes(testing::Block(image, static_cast<std::size_t>(c.block - 1)));
        const std::string full = StatusReply(104, c.block);
        EXPECT_EQ(run.Output(), full.substr(0, full.size() / 2)) << c.legend;

        run.Send(DeviceInformationRequest(16));
        run.Send(DbgItem(107, 1));
        run.Advance(5s);
        EXPECT_EQ(run.Output(), "") << c.legend << ": no answers, no traffic";
        EXPECT_EQ(run.Model().NextDeadline(), TimePoint::max()) << c.legend;
    }
}

// The host repeats the byte sum after a silence; the device must neither
// program twice nor stay silent.
TEST_F(DeviceModelTest, RepeatedByteSumGetsTheSameAnswerAndProgramsOnce) {
    struct Case {
        const char* legend;
        std::vector<const char*> faults;
        std::uint32_t sum_error;
        int answer;
    };
    const Case cases[] = {
        {"right sum", {}, 0, -8888},
        {"wrong sum", {}, 1, -4445},
        {"right sum refused by the device", {"sum-mismatch"}, 0, -4445},
        {"right sum, programming failed", {"upgrade-fail"}, 0, -4444},
    };
    const auto image = testing::TestImage(300, 20);  // 2 data blocks + end block
    for (const Case& c : cases) {
        Harness run;
        run.AddFaults(c.faults);
        run.Send(DbgItem(107, 1));
        for (int i = 0; i < 5; ++i) {
            run.Send(DbgItem(103, 3));
        }
        for (std::size_t b = 0; b < 3; ++b) {
            run.SendBytes(testing::Block(image, b));
        }
        run.Output();
        const std::string tps = testing::ByteSumSentence(DataSum(image) + c.sum_error);
        run.Send(tps);
        EXPECT_EQ(run.Statuses(), std::vector<int>{c.answer}) << c.legend;
        run.Send(tps);
        EXPECT_EQ(run.Statuses(), std::vector<int>{c.answer}) << c.legend << ": repeated";
        run.Send(testing::ByteSumSentence(DataSum(image) + 7));
        EXPECT_EQ(run.Statuses(), std::vector<int>{}) << c.legend << ": another sum";
        const auto programmed = std::count(run.observer.log.begin(), run.observer.log.end(),
                                           std::string("part 1 programmed"));
        EXPECT_EQ(programmed, c.answer == -8888 ? 1 : 0) << c.legend;
        EXPECT_EQ(run.Model().Record().parts.size(), 1u) << c.legend;

        run.Send(DbgItem(107, 2));
        EXPECT_EQ(run.Output(), StatusReply(107, 2)) << c.legend;
        run.Send(tps);
        EXPECT_EQ(run.Output(), "")
            << c.legend << ": the part's sum is stale once the next is named";
    }
}

TEST_F(DeviceModelTest, RepeatedPartRequestIsEchoedAgainAndKeepsTheTransfer) {
    struct Case {
        const char* legend;
        int announcements_before;
    };
    const Case cases[] = {
        {"before the announcements", 0},
        {"among the announcements", 2},
        {"after the first status", 5},
    };
    const auto image = testing::TestImage(300, 21);  // 2 data blocks + end block
    for (const Case& c : cases) {
        Harness run;
        run.Send(DbgItem(107, 1));
        EXPECT_EQ(run.Output(), StatusReply(107, 1)) << c.legend;
        for (int i = 0; i < c.announcements_before; ++i) {
            run.Send(DbgItem(103, 3));
        }
        run.Send(DbgItem(107, 1));
        const auto lines = testing::SplitLines(run.Output());
        EXPECT_TRUE(Has(lines, StatusReply(107, 1))) << c.legend << ": echoed again";
        for (int i = c.announcements_before; i < 5; ++i) {
            run.Send(DbgItem(103, 3));
        }
        for (std::size_t b = 0; b < 3; ++b) {
            run.SendBytes(testing::Block(image, b));
        }
        run.Send(testing::ByteSumSentence(DataSum(image)));
        std::vector<int> statuses = run.Statuses();
        if (c.announcements_before == 5) {
            EXPECT_TRUE(Has(lines, StatusReply(104, 0))) << c.legend;
            statuses.insert(statuses.begin(), 0);
        }
        EXPECT_EQ(statuses, (std::vector<int>{0, 1, 2, 3, -8889, -8888}))
            << c.legend << ": nothing was dropped";
        EXPECT_EQ(run.Model().Record().parts.size(), 1u) << c.legend;
    }
}

// While the answer to a command still waits to leave (the flash is being
// written), a repeat of the command gets no answer of its own; once it has
// left, a repeat gets it again.
TEST_F(DeviceModelTest, RepeatWhileTheAnswerWaitsGetsNoSecondAnswer) {
    struct Case {
        const char* legend;
        bool kernel_first;  // run the kernel's blocks and repeat its byte sum
        int answer_code;
        int answer_value;
    };
    const Case cases[] = {
        {"byte sum", true, 104, -8888},
        {"DBG 107=2", false, 107, 2},
    };
    const auto image = testing::TestImage(300, 22);
    for (const Case& c : cases) {
        Harness run;
        run.AddFaults({"prog-delay:2"});
        std::string command = DbgItem(107, 2);
        if (c.kernel_first) {
            run.Send(DbgItem(107, 1));
            for (int i = 0; i < 5; ++i) {
                run.Send(DbgItem(103, 3));
            }
            for (std::size_t b = 0; b < 3; ++b) {
                run.SendBytes(testing::Block(image, b));
            }
            run.Output();
            command = testing::ByteSumSentence(DataSum(image));
        }
        const std::string answer = StatusReply(c.answer_code, c.answer_value);
        run.Send(command);
        run.Advance(1s);
        run.Send(command);
        EXPECT_EQ(run.Output(), "") << c.legend;
        run.Advance(1s);
        EXPECT_EQ(run.Output(), answer) << c.legend << ": one answer for both";
        run.Advance(5s);
        EXPECT_EQ(run.Output(), "") << c.legend;
        run.Send(command);
        EXPECT_EQ(run.Output(), answer) << c.legend << ": a repeat after the answer left";
    }
}

TEST_F(DeviceModelTest, JitterDelaysEachReplyWithinItsBoundAndKeepsTheOrder) {
    // The delays of 30 answers, each to a part request and an identity request.
    const auto delays = [](std::uint32_t seed) {
        Harness run;
        run.config.latency = 100ms;
        run.config.latency_jitter = 60ms;
        run.config.jitter_seed = seed;
        std::vector<long long> seen;
        for (int i = 0; i < 30; ++i) {
            run.Send(DbgItem(107, 1 + i % 2));
            run.Send(DeviceInformationRequest(16));
            const TimePoint sent = run.now;
            run.Advance(std::chrono::duration_cast<std::chrono::milliseconds>(
                run.Model().NextDeadline() - run.now));
            seen.push_back((run.now - sent) / 1ms);
            run.Advance(200ms);
            const auto lines = testing::SplitLines(run.Output());
            EXPECT_TRUE(!lines.empty() && lines.front() == StatusReply(107, 1 + i % 2))
                << "the echo leaves first, round " << i;
        }
        return seen;
    };
    const std::vector<long long> first = delays(7);
    for (const long long delay : first) {
        EXPECT_GE(delay, 100);
        EXPECT_LE(delay, 160);
    }
    EXPECT_GE(std::set<long long>(first.begin(), first.end()).size(), 10u) << "too little jitter";
    EXPECT_EQ(delays(7), first) << "the seed gives the same delays";
    EXPECT_NE(delays(8), first) << "another seed other delays";
}

TEST_F(DeviceModelTest, LateAcknowledgementLeavesLateAndHoldsWhatFollows) {
    struct Case {
        const char* legend;
        int block;
        std::vector<int> on_time;
        std::vector<int> late;
    };
    const Case cases[] = {
        {"block 2", 2, {0, 1}, {2}},
        {"end block", 3, {0, 1, 2}, {3, -8889}},
    };
    const auto image = testing::TestImage(300, 23);  // 2 data blocks + end block
    for (const Case& c : cases) {
        Harness run;
        run.config.faults.late_ack = BlockFault{.block = c.block, .part = 1};
        run.config.faults.late_ack_delay = 4s;
        run.Send(DbgItem(107, 1));
        run.Output();
        for (int i = 0; i < 5; ++i) {
            run.Send(DbgItem(103, 3));
        }
        for (int b = 0; b < c.block; ++b) {
            run.SendBytes(testing::Block(image, static_cast<std::size_t>(b)));
        }
        EXPECT_EQ(run.Statuses(), c.on_time) << c.legend;
        run.Advance(4s - 1ms);
        EXPECT_EQ(run.Statuses(), std::vector<int>{}) << c.legend;
        run.Advance(1ms);
        EXPECT_EQ(run.Statuses(), c.late) << c.legend;
    }
}

TEST_F(DeviceModelTest, RebootWhileProgrammingAnswersNothingAndRestartsOnce) {
    AddFaults({"reboot-programming", "prog-delay:2"});
    const auto image = testing::TestImage(300, 24);  // 2 data blocks + end block
    EXPECT_EQ(RunPart(1, image), (std::vector<int>{0, 1, 2, 3, -8889}));
    Advance(2s - 1ms);
    EXPECT_EQ(Output(), "") << "programming";
    Advance(1ms);
    Send(DbgItem(107, 2));  // lost: restarting
    Advance(config.restart_time);
    const auto lines = testing::SplitLines(Output());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "[STATIC DATA]\r\n") << "the boot banner";
    EXPECT_FALSE(HasStatusItem(lines, "DBG,104,")) << "the byte sum is never answered";
    const RunRecord& record = Model().Record();
    ASSERT_EQ(record.parts.size(), 1u);
    EXPECT_TRUE(record.parts[0].byte_sum_ok);
    EXPECT_FALSE(record.parts[0].programmed_after_sum);

    EXPECT_EQ(RunPart(1, image), (std::vector<int>{0, 1, 2, 3, -8889}));
    Advance(2s);
    EXPECT_EQ(Statuses(), std::vector<int>{-8888}) << "the restart comes once";
    EXPECT_EQ(Model().Record().parts.size(), 2u) << "the part named anew after the restart";
}

}  // namespace
}  // namespace tideload::sim
