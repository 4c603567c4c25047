#include "tidesim/device_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "sim_test_support.h"

namespace tideload::sim {
namespace {

using namespace std::chrono_literals;
using testing::BlockCount;
using testing::DataSum;
using testing::DbgItem;
using testing::DeviceInformationRequest;
using testing::HostSentence;
using testing::StatusReply;

// A device model with a hand-driven clock and a simple host around it.
class Harness {
  public:
    Harness() { config.traffic.interval_ms = 0; }

    DeviceModel& Model() {
        if (!model_) {
            model_ = std::make_unique<DeviceModel>(config, observer, now, 1765767600);
        }
        return *model_;
    }

    void Send(std::string_view bytes) {
        Model().Receive(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), now);
    }
    void SendBytes(std::span<const std::uint8_t> bytes) { Model().Receive(bytes, now); }

    void Advance(std::chrono::milliseconds step) {
        now += step;
        Model().Tick(now);
    }

    std::string Output() {
        ByteQueue& transmit = Model().Transmit();
        std::string bytes(transmit.Front());
        transmit.Consume(transmit.Size());
        return bytes;
    }

    // Values of the DBG item 104 in the device's output so far.
    std::vector<int> Statuses() {
        std::vector<int> values;
        for (const std::string& line : testing::SplitLines(Output())) {
            int value = 0;
            if (std::sscanf(line.c_str(), "$PQXN,C,DBG,104,%d,", &value) == 1) {
                values.push_back(value);
            }
        }
        return values;
    }

    // A simple host: names the part, announces the blocks, sends each block
    // when the one before is acknowledged, again when asked (-1), and the byte
    // sum when asked. Returns every status the device gave.
    std::vector<int> RunPart(int part, const std::vector<std::uint8_t>& image,
                             bool sum_form = false) {
        Send(DbgItem(107, part));
        EXPECT_EQ(Output(), StatusReply(107, part));
        const int total = static_cast<int>(BlockCount(image));
        for (int i = 0; i < 5; ++i) {
            Send(DbgItem(103, total));
        }
        std::vector<int> all = Statuses();
        if (all != std::vector<int>{0}) {
            return all;
        }
        int retries = 0;
        for (int k = 0; k < total && retries < 3;) {
            const auto block = testing::Block(image, static_cast<std::size_t>(k));
            if (sum_form) {
                SendBytes(testing::SumForm(block));
            } else {
                SendBytes(block);
            }
            const std::vector<int> replies = Statuses();
            all.insert(all.end(), replies.begin(), replies.end());
            if (replies.empty()) {
                return all;
            }
            if (replies[0] == -1) {
                ++retries;
            } else if (replies[0] == k + 1) {
                ++k;
            } else {
                return all;
            }
        }
        if (!all.empty() && all.back() == -8889) {
            Send(testing::ByteSumSentence(DataSum(image)));
            const std::vector<int> replies = Statuses();
            all.insert(all.end(), replies.begin(), replies.end());
        }
        return all;
    }

    DeviceConfig config;
    testing::RecordingObserver observer;
    TimePoint now = TimePoint{} + 1h;

  private:
    std::unique_ptr<DeviceModel> model_;
};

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
        {"TST alone", HostSentence("$PTST,,,,,00016")},
        {"TST after only the first DBG",
         HostSentence("$PQXN,C,DBG,700,1,,,,,,") + HostSentence("$PTST,,,,,00016")},
        {"second DBG before the first", HostSentence("$PQXN,C,DBG,90,0,,,,,,") +
                                            HostSentence("$PQXN,C,DBG,700,1,,,,,,") +
                                            HostSentence("$PTST,,,,,00016")},
        {"TST with a wrong check sum", HostSentence("$PQXN,C,DBG,700,1,,,,,,") +
                                           HostSentence("$PQXN,C,DBG,90,0,,,,,,") +
                                           "$PTST,,,,,00016*00\r\n"},
        {"TST without a check sum", HostSentence("$PQXN,C,DBG,700,1,,,,,,") +
                                        HostSentence("$PQXN,C,DBG,90,0,,,,,,") +
                                        "$PTST,,,,,00016\r\n"},
        {"TST with four data fields", HostSentence("$PQXN,C,DBG,700,1,,,,,,") +
                                          HostSentence("$PQXN,C,DBG,90,0,,,,,,") +
                                          HostSentence("$PTST,,,,00016")},
    };
    for (const Case& c : cases) {
        Send(c.input);
        EXPECT_EQ(Output(), "") << c.legend;
        Send(HostSentence("$PTST,,,,,00016"));  // clears any half request
        Output();
    }
}

TEST_F(DeviceModelTest, TakesTheRequestInTheShortFormAndAcrossDeliveries) {
    const std::string request = HostSentence("$PDBG,700,1,,,,,,") +
                                HostSentence("$PDBG,090,0,,,,,,") + HostSentence("$PTST,,,,,00016");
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
    short_form.Send(HostSentence("$PQXN,A,DBG,107,1,,,,,,"));
    EXPECT_EQ(short_form.Output(), HostSentence("$PDBG,107,1,,,,,,"));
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
                                  HostSentence("$PQXN,C,DBG,104,3,104,-8889,,,,")}));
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
    EXPECT_EQ(
        testing::SplitLines(Output()),
        (std::vector<std::string>{HostSentence("$PQXN,C,DBG,103,3,,,,,,"), StatusReply(104, 0)}));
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
        {"lower-case digits", HostSentence(std::string("$PTPS,040,") + lower), {-4445}},
        {"seven digits", HostSentence("$PTPS,040,0000000"), {-4445}},
        {"another code", HostSentence("$PTPS,041," + std::string(lower)), {}},
        {"too few fields", HostSentence("$PTPS,040"), {}},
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
         {HostSentence("$GPTXT,01,01,02,STATIC DATA FOLLOWS")},
         {"[ClassA]=0\r\n"},
         {}},
        {"second-reading-differs",
         {"[ClassA]=0\r\n", "[MKD]Language=1,2,3,5\r\n", "S/N:(ZK24A0137)\r\n"},
         {"[ClassA]=1\r\n", "[MKD]Language=1,2,3,7\r\n", "S/N:(ZK24A0137)\r\n"},
         {}},
    };
    for (const Case& c : cases) {
        Harness run;
        std::string error;
        ASSERT_TRUE(AddFault(c.fault, run.config.faults, error)) << error;
        run.Send(DeviceInformationRequest(16));
        const auto first = testing::SplitLines(run.Output());
        run.Send(DeviceInformationRequest(16));
        auto second = testing::SplitLines(run.Output());
        if (c.fault == std::string("second-reading-differs")) {
            // The second block is still the configured one; the third differs.
            EXPECT_EQ(second, first);
            run.Send(DeviceInformationRequest(16));
            second = testing::SplitLines(run.Output());
        }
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

}  // namespace
}  // namespace tideload::sim
