#include <cctype>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image_builder.h"
#include "engine/image_format.h"
#include "engine_fixture.h"

namespace tideload {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::DeviceDbg;
using test::Framed;

// A raw block as the engine sent it, and the image it came from reassembled.
struct ReceivedImage {
    std::vector<std::uint8_t> firmware;
    int blocks = 0;
    bool endBlockSeen = false;
};

// Reassembles the firmware from every block in sent[first, last), checking
// each block's trailer against its data: the check byte for 263-byte blocks,
// the 16-bit sum for 264-byte blocks.
ReceivedImage Reassemble(const std::vector<std::vector<std::uint8_t>>& sent, std::size_t first,
                         std::size_t last, std::size_t expectedSize) {
    ReceivedImage image;
    for (std::size_t i = first; i < last; ++i) {
        const auto& bytes = sent[i];
        if (bytes.empty() || bytes[0] == '$') {
            continue;
        }
        EXPECT_EQ(bytes.size(), expectedSize) << "transmission " << i;
        if (bytes.size() < static_cast<std::size_t>(kBlockSize)) {
            continue;
        }
        EXPECT_TRUE(HasBlockTag(bytes.data())) << "block " << image.blocks + 1;
        EXPECT_FALSE(image.endBlockSeen) << "block sent after the end block";
        ++image.blocks;
        const int length = BlockDataLength(bytes.data());
        if (length == 0) {
            image.endBlockSeen = true;
        }
        unsigned sum = 0;
        for (int k = 0; k < length; ++k) {
            sum += bytes[static_cast<std::size_t>(kBlockDataOffset + k)];
        }
        if (bytes.size() == static_cast<std::size_t>(kWideBlockSize)) {
            EXPECT_EQ(bytes[kBlockCheckOffset] | (bytes[kBlockCheckOffset + 1] << 8),
                      static_cast<int>(sum & 0xFFFF))
                << "16-bit sum of block " << image.blocks;
        } else {
            EXPECT_EQ(bytes[kBlockCheckOffset], BlockCheckByte(bytes.data(), length))
                << "check byte of block " << image.blocks;
        }
        image.firmware.insert(image.firmware.end(), bytes.begin() + kBlockDataOffset,
                              bytes.begin() + kBlockDataOffset + length);
    }
    return image;
}

// Every raw (non-sentence) transmission in sent[first, last), run together.
std::vector<std::uint8_t> RawBytes(const std::vector<std::vector<std::uint8_t>>& sent,
                                   std::size_t first, std::size_t last) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = first; i < last; ++i) {
        if (!sent[i].empty() && sent[i][0] != '$') {
            bytes.insert(bytes.end(), sent[i].begin(), sent[i].end());
        }
    }
    return bytes;
}

std::string Hex8(const Bytes& firmware) {
    char text[9];
    std::snprintf(
        text, sizeof text, "%08X",
        static_cast<unsigned>(std::accumulate(firmware.begin(), firmware.end(), std::uint32_t{0})));
    return text;
}

std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class TransferTest : public test::EngineFixture {
  protected:
    // A kernel of six blocks (five data blocks and the end block).
    void StartSmallKernel(const test::Identity& identity = {}) {
        kernel = SyntheticFirmware(5 * 256, 11);
        kernelImage = BuildImage(kernel);
        program.WriteBytes("Bin/App_700.SBIN", kernelImage);
        program.InstallImage("App_703.SBIN", SyntheticFirmware(100, 12));
        program.InstallCatalogue(test::kCatalogueRows);
        PrepareKernel(identity);
        PressYes();
        ASSERT_EQ(state.TransferActive, 1);
    }

    // The 1-based number of the kernel block that left last, 0 when the last
    // transmission was no block of it.
    int LastBlock() const {
        const Bytes& last = host.sent.back();
        for (std::size_t i = 0; i * kBlockSize < kernelImage.size(); ++i) {
            if (last.size() == static_cast<std::size_t>(kBlockSize) &&
                std::equal(last.begin(), last.end(),
                           kernelImage.begin() + static_cast<long>(i * kBlockSize))) {
                return static_cast<int>(i) + 1;
            }
        }
        return 0;
    }

    // Kernel programmed; the application (one data block and the end block) is announced.
    void StartApplication() {
        ASSERT_EQ(AcknowledgeBlocks(), 6);
        Feed(DeviceDbg(104, -8889));
        Feed(DeviceDbg(104, -8888));
        Feed(DeviceDbg(107, 2));
        Feed(Framed("GPTXT,01,01,02,prepare"));
        Feed(Framed("GPTXT,01,01,02,start"));
        ASSERT_EQ(state.UpgradePart, 2);
        ASSERT_EQ(state.TransferActive, 1);
        ASSERT_EQ(state.BlockTotal, 2);
    }

    Bytes kernel;
    Bytes kernelImage;
};

TEST_F(TransferTest, KernelThenApplicationReachTheDeviceUnchanged) {
    const Bytes kernelFirmware = SyntheticFirmware(239 * 256, 1);
    const Bytes application = SyntheticFirmware(3000, 2);
    program.InstallImage("App_700.SBIN", kernelFirmware);
    program.InstallImage("App_703.SBIN", application);
    program.InstallCatalogue(test::kCatalogueRows);
    PrepareKernel();
    EXPECT_EQ(state.BlockNumber, 240);
    EXPECT_EQ(state.UpgradePart, 1);

    const std::size_t announced = host.sent.size();
    PressYes();
    EXPECT_EQ(state.Stage, StageTransfer);
    EXPECT_EQ(state.PreparePending, 0);
    EXPECT_EQ(state.ContinueAnswer, -1);
    EXPECT_EQ(state.BlockTotal, 240);
    EXPECT_EQ(host.advanceCount, 1);
    ASSERT_EQ(host.sent.size(), announced + 5);
    for (std::size_t i = announced; i < host.sent.size(); ++i) {
        EXPECT_EQ(Text(host.sent[i]), Framed("PDBG,103,240,,0,,0,,0"));
    }

    const std::size_t kernelStart = host.sent.size();
    EXPECT_EQ(AcknowledgeBlocks(), 240);
    EXPECT_EQ(state.BlockNumber, 241);
    const auto kernelReceived = Reassemble(host.sent, kernelStart, host.sent.size(), kBlockSize);
    EXPECT_EQ(kernelReceived.blocks, 240);
    EXPECT_TRUE(kernelReceived.endBlockSeen);
    EXPECT_TRUE(kernelReceived.firmware == kernelFirmware);
    // Byte for byte, what left is the image file.
    EXPECT_TRUE(RawBytes(host.sent, kernelStart, host.sent.size()) == BuildImage(kernelFirmware));
    EXPECT_EQ(host.blockCount, "240/240");
    EXPECT_EQ(host.progress.back(), 100);
    EXPECT_EQ(host.partStatus, "Upgrade AIS Kernel");
    EXPECT_EQ(host.txLog.back(), "Tx BlkCnt = 240");

    Feed(DeviceDbg(104, -8889));
    EXPECT_EQ(state.Stage, StageProgramming);
    EXPECT_EQ(Text(host.sent.back()), Framed("PTPS,040," + Hex8(kernelFirmware)));

    Feed(DeviceDbg(104, -8888));
    EXPECT_EQ(state.Stage, StageTransfer);
    EXPECT_EQ(state.UpgradePart, 2);
    EXPECT_EQ(state.TransferActive, 0);
    EXPECT_EQ(state.PreparePending, 1);
    EXPECT_EQ(state.DevicePartCode, -1);
    // The application image read with the kernel's stays for the second part.
    EXPECT_TRUE(engine.ImageOpen());
    EXPECT_EQ(host.partStatus, "Kernel Upgrade Finished");
    EXPECT_EQ(Text(host.sent.back()), Framed("PQXN,R,DBG,107,2,,0,,0,,0"));

    // The engine waits for the device to ask for the application.
    const std::size_t waiting = host.sent.size();
    Feed(DeviceDbg(104, -8888));
    Feed(Framed("GPTXT,01,01,02,still programming"));
    EXPECT_EQ(host.sent.size(), waiting);
    EXPECT_TRUE(host.pauses.empty());

    Feed(DeviceDbg(107, 2));
    EXPECT_EQ(state.DevicePartCode, 2);
    Feed(Framed("GPTXT,01,01,02,next line"));
    EXPECT_EQ(host.pauses, std::vector<int>{2000});
    EXPECT_EQ(state.ContinueAnswer, 1);
    EXPECT_EQ(state.BlockNumber, 13);
    EXPECT_STREQ(state.NewVersion, "V2.4.1");

    const std::size_t applicationAnnounced = host.sent.size();
    Feed(Framed("GPTXT,01,01,02,one more"));
    EXPECT_EQ(state.TransferActive, 1);
    ASSERT_EQ(host.sent.size(), applicationAnnounced + 5);
    EXPECT_EQ(Text(host.sent.back()), Framed("PQXN,R,DBG,103,13,,0,,0,,0"));

    const std::size_t applicationStart = host.sent.size();
    EXPECT_EQ(AcknowledgeBlocks(), 13);
    const auto applicationReceived =
        Reassemble(host.sent, applicationStart, host.sent.size(), kBlockSize);
    EXPECT_TRUE(applicationReceived.firmware == application);
    EXPECT_TRUE(RawBytes(host.sent, applicationStart, host.sent.size()) == BuildImage(application));
    EXPECT_EQ(host.partStatus, "Upgrade AIS Application");

    Feed(DeviceDbg(104, -8889));
    EXPECT_EQ(Text(host.sent.back()), Framed("PTPS,040," + Hex8(application)));
    Feed(DeviceDbg(104, -8888));
    EXPECT_EQ(state.UpgradeFinished, 1);
    EXPECT_TRUE(host.finishEnabled);
    EXPECT_EQ(host.partStatus, "Application Upgrade Finished");
    EXPECT_EQ(host.upgradeMessage[1], "Firmware upgrade finished.");
    EXPECT_EQ(host.upgradeMessage[2], "Please restart your AIS device.");
    EXPECT_EQ(host.abortCount, 0);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(TransferTest, ClassOneDeviceGetsBlocksEndingInTheSixteenBitSum) {
    const Bytes firmware = SyntheticFirmware(1000, 3);
    program.InstallImage("App_700.SBIN", firmware, 200);
    program.InstallImage("App_703.SBIN", firmware);
    program.InstallCatalogue(test::kCatalogueRows);
    test::Identity identity;
    identity.classDigit = "1";
    PrepareKernel(identity);
    PressYes();
    const std::size_t start = host.sent.size();
    EXPECT_EQ(AcknowledgeBlocks(), 6);
    const auto received = Reassemble(host.sent, start, host.sent.size(), kWideBlockSize);
    EXPECT_TRUE(received.firmware == firmware);
    EXPECT_TRUE(received.endBlockSeen);
    // Apart from the trailer, each block is the file's block unchanged.
    const Bytes image = BuildImage(firmware, 200);
    const Bytes sent = RawBytes(host.sent, start, host.sent.size());
    ASSERT_EQ(sent.size(), 6u * kWideBlockSize);
    for (std::size_t block = 0; block < 6; ++block) {
        EXPECT_TRUE(
            std::equal(image.begin() + static_cast<long>(block * kBlockSize),
                       image.begin() + static_cast<long>(block * kBlockSize + kBlockCheckOffset),
                       sent.begin() + static_cast<long>(block * kWideBlockSize)))
            << "block " << block + 1;
    }
}

// A first reading that the second contradicts is not trusted: a third
// reading that agrees with the second decides the block form and the
// application image.
TEST(AgreeingReadingsTest, DecideBlockFormAndApplication) {
    struct Case {
        const char* legend;
        const char* firstClass;
        const char* firstLanguage;
        const char* secondClass;
        const char* secondLanguage;
        std::size_t blockSize;
        const char* application;
    };
    const Case cases[] = {
        {"class 0 first, 1 later; language for 703 first, 704 later", "0", "1,2,3,6", "1",
         "1,2,3,7", kWideBlockSize, "Bin\\App_704.SBIN"},
        {"class 1 first, 0 later; language for 704 first, 703 later", "1", "1,2,3,7", "0",
         "1,2,3,6", kBlockSize, "Bin\\App_703.SBIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        test::FirmwareFolder folder;
        test::CaseEngine run(folder.Folder());
        const Bytes firmware = SyntheticFirmware(600, 21);
        folder.InstallImage("App_700.SBIN", firmware);
        folder.InstallImage("App_703.SBIN", Bytes(10, 3));
        folder.InstallImage("App_704.SBIN", Bytes(10, 4));
        folder.InstallCatalogue(
            "Bin\\App_700.SBIN,K1\nBin\\App_703.SBIN,V703\nBin\\App_704.SBIN,V704\n");
        test::Identity first;
        first.classDigit = c.firstClass;
        first.language = c.firstLanguage;
        test::Identity second;
        second.classDigit = c.secondClass;
        second.language = c.secondLanguage;
        run.FeedReadings(first, second);
        ASSERT_EQ(run.state.DeviceInfoReady, 0);
        for (const auto& line : test::IdentityLines(second)) {
            run.Feed(line);
        }
        ASSERT_EQ(run.state.DeviceInfoReady, 1);
        EXPECT_STREQ(run.engine.Reading(0).applicationImage, c.application);
        run.Feed(Framed("GPTXT,01,01,02,prepare"));
        ASSERT_EQ(run.state.ContinueAnswer, 99);
        EXPECT_STREQ(run.state.NewVersion,
                     c.application == std::string("Bin\\App_703.SBIN") ? "V703" : "V704");
        run.state.ContinueAnswer = 1;
        run.engine.ConsumeDeviceLine(nullptr);
        const std::size_t start = run.host.sent.size();
        run.Feed(DeviceDbg(104, 0));
        for (int block = 1; block <= 3; ++block) {
            run.Feed(DeviceDbg(104, block));
        }
        const auto received = Reassemble(run.host.sent, start, run.host.sent.size(), c.blockSize);
        EXPECT_EQ(received.blocks, 4);
        EXPECT_TRUE(received.firmware == firmware);
    }
}

// From the end block on the device writes its flash: the page blinks the
// status line, warns, and tells how long the device has taken so far.
TEST_F(TransferTest, ProgrammingBlinksTheStatusLineAndCountsTheTime) {
    StartSmallKernel();
    for (int status = 0; status < 5; ++status) {
        Feed(DeviceDbg(104, status));
        EXPECT_FALSE(engine.DeviceProgramming()) << "block " << status + 1 << " in flight";
    }
    Feed(DeviceDbg(104, 5));
    EXPECT_TRUE(engine.DeviceProgramming()) << "the end block is in flight";
    Feed(DeviceDbg(104, 6));
    ASSERT_EQ(state.Stage, StageTransfer);
    host.upgradeStatusColour = 0x123456;
    const auto ticks = [this](int count) {
        for (int i = 0; i < count; ++i) {
            engine.AnimateUpgradeMessages(0);
        }
    };
    ticks(4);
    EXPECT_EQ(host.upgradeStatusColour, 0x123456u);
    ticks(1);
    EXPECT_EQ(host.upgradeStatusColour, 0x0000FFu);
    ticks(5);
    EXPECT_EQ(host.upgradeStatusColour, 0x000000u);
    EXPECT_EQ(host.partStatus, "Programming AIS Kernel");
    EXPECT_EQ(host.upgradeMessage[1], "Do not turn off or disconnect the device !");
    EXPECT_EQ(host.upgradeMessageColour[1], 0x0000FFu);
    EXPECT_EQ(host.upgradeMessage[2], "Programming for 1 s");
    EXPECT_EQ(host.upgradeStatus, "System Programming, Please Wait...");
    EXPECT_EQ(engine.ProgrammingTicks(), 10);

    // Between the parts the kernel is still in hand.
    Feed(DeviceDbg(104, -8889));
    Feed(DeviceDbg(104, -8888));
    ASSERT_EQ(state.UpgradePart, 2);
    EXPECT_TRUE(engine.DeviceProgramming());
    ticks(300);
    EXPECT_EQ(host.partStatus, "Programming AIS Kernel");
    EXPECT_EQ(host.upgradeMessage[2], "Programming for 30 s") << "counted from the kernel's end";

    // The device asks for the application: programming is over.
    Feed(DeviceDbg(107, 2));
    EXPECT_FALSE(engine.DeviceProgramming());
    ticks(1);
    EXPECT_EQ(engine.ProgrammingTicks(), 0);
}

TEST_F(TransferTest, DeviceStatusDecidesWhichBlockLeaves) {
    StartSmallKernel();
    struct Step {
        const char* legend;
        int status;
        int expectedBlock;
    };
    const Step steps[] = {
        {"status -1 with no block in hand yet sends block 1", -1, 1},
        {"status 0 while block 1 is in hand repeats it", 0, 1},
        {"status -1 repeats the block in hand", -1, 1},
        {"acknowledged block 1", 1, 2},
        {"acknowledged block 2", 2, 3},
        {"status n - 1 repeats block 3", 2, 3},
    };
    for (const auto& step : steps) {
        const std::size_t before = host.sent.size();
        Feed(DeviceDbg(104, step.status));
        ASSERT_EQ(host.sent.size(), before + 1) << step.legend;
        EXPECT_EQ(LastBlock(), step.expectedBlock) << step.legend;
        EXPECT_EQ(state.BlockNumber, step.expectedBlock) << step.legend;
        EXPECT_EQ(state.DeviceStatusCode, -10) << step.legend;
    }
}

// Where a part's transfer stands when the device speaks.
enum class Point {
    Announced,        // block count announced, no status yet
    SecondBlockSent,  // block 1 acknowledged, block 2 in flight
    AllAcknowledged,  // the end block acknowledged
    ByteSumSent,      // -8889 answered with TPS
    BetweenParts,     // the kernel programmed, 107 = 2 sent, the device not yet asking
};

struct DeviceWordCase {
    const char* legend;
    int part;  // 1 kernel, 2 application
    Point point;
    std::string word;   // the device's line
    const char* error;  // the box that ends the run
    const char* statusLine;
    int repeats = 1;  // times the device says its word; the last one ends the run
};

void PrintTo(const DeviceWordCase& c, std::ostream* out) {
    *out << c.legend;
}

const char kEarlyProgrammed[] =
    "Firmware Upgrade Failure (the device reported -8888 before the check sum was sent)";
const char kCheckSumBox[] =
    "Please check the RS-232 cableline is serviceable     \n"
    "or try to use another PC to upgrade your AIS         \n"
    "and try again.";

const char kRestartedAtKernelBlock2[] =
    "The device restarted during the upgrade (kernel, block 2 of 6).\n"
    "Run the upgrade again; if the device no longer starts, use the bootloader edition.";
const char kRestartedAtKernelBlock6[] =
    "The device restarted during the upgrade (kernel, block 6 of 6).\n"
    "Run the upgrade again; if the device no longer starts, use the bootloader edition.";
const char kRestartedAtApplicationBlock2[] =
    "The device restarted during the upgrade (application, block 2 of 2).\n"
    "Run the upgrade again; if the device no longer starts, use the bootloader edition.";

const DeviceWordCase kDeviceWordCases[] = {
    {"kernel: -8888 after the last acknowledgement, before the check sum", 1,
     Point::AllAcknowledged, DeviceDbg(104, -8888), kEarlyProgrammed, kEarlyProgrammed},
    {"application: -8888 after the last acknowledgement, before the check sum", 2,
     Point::AllAcknowledged, DeviceDbg(104, -8888), kEarlyProgrammed, kEarlyProgrammed},
    {"application: -8888 while a block is in flight", 2, Point::SecondBlockSent,
     DeviceDbg(104, -8888), kEarlyProgrammed, kEarlyProgrammed},
    {"kernel: -8888 right after the announcements", 1, Point::Announced, DeviceDbg(104, -8888),
     kEarlyProgrammed, kEarlyProgrammed},
    {"kernel: -4444 while a block is in flight", 1, Point::SecondBlockSent, DeviceDbg(104, -4444),
     "Firmware Upgrade Failure (Error Code=-4444)", "Firmware Upgrade Failure (Error Code=-4444)"},
    {"application: -4444 while a block is in flight", 2, Point::SecondBlockSent,
     DeviceDbg(104, -4444), "Firmware Upgrade Failure (Error Code=-4444)",
     "Firmware Upgrade Failure (Error Code=-4444)"},
    {"kernel: -4445 while a block is in flight", 1, Point::SecondBlockSent, DeviceDbg(104, -4445),
     kCheckSumBox, "Firmware Check Sum Error (Error Code=-4445)"},
    {"kernel: -4444 right after the announcements", 1, Point::Announced, DeviceDbg(104, -4444),
     "Firmware Upgrade Failure (Error Code=-4444)", "Firmware Upgrade Failure (Error Code=-4444)"},
    {"kernel: -4444 after the last acknowledgement", 1, Point::AllAcknowledged,
     DeviceDbg(104, -4444), "Firmware Upgrade Failure (Error Code=-4444)",
     "Firmware Upgrade Failure (Error Code=-4444)"},
    {"kernel: -8889 while a block is in flight", 1, Point::SecondBlockSent, DeviceDbg(104, -8889),
     "Firmware Upgrade Failure (the device asked for the check sum at block 2 of 6)",
     "Firmware Upgrade Failure (the device asked for the check sum at block 2 of 6)"},
    {"kernel: status 0 while block 2 is in flight", 1, Point::SecondBlockSent, DeviceDbg(104, 0),
     "Incorrect block count! (2 -> 0)", nullptr},
    {"application: -4445 after the check sum", 2, Point::ByteSumSent, DeviceDbg(104, -4445),
     kCheckSumBox, "Firmware Check Sum Error (Error Code=-4445)"},
    {"between the parts: -4444 instead of asking for the application", 1, Point::BetweenParts,
     DeviceDbg(104, -4444), "Firmware Upgrade Failure (Error Code=-4444)",
     "Firmware Upgrade Failure (Error Code=-4444)"},
    {"between the parts: -4445", 1, Point::BetweenParts, DeviceDbg(104, -4445), kCheckSumBox,
     "Firmware Check Sum Error (Error Code=-4445)"},
    {"kernel: a block beyond the image acknowledged after the end block", 1, Point::AllAcknowledged,
     DeviceDbg(104, 7), "Incorrect block count! (6 -> 7)", nullptr},
    {"application: a block beyond the image acknowledged after the check sum", 2,
     Point::ByteSumSent, DeviceDbg(104, 3), "Incorrect block count! (2 -> 3)", nullptr},
    {"kernel: block 2 asked for again eleven times in a row", 1, Point::SecondBlockSent,
     DeviceDbg(104, -1),
     "Firmware Upgrade Failure (the device asked for block 2 of 6 of the kernel 11 times in a "
     "row)",
     "Firmware Upgrade Failure (the device asked for block 2 of 6 of the kernel 11 times in a "
     "row)",
     11},
    {"kernel: the block before asked for eleven times in a row", 1, Point::SecondBlockSent,
     DeviceDbg(104, 1),
     "Firmware Upgrade Failure (the device asked for block 2 of 6 of the kernel 11 times in a "
     "row)",
     nullptr, 11},
    {"kernel: the identity block while a block is in flight", 1, Point::SecondBlockSent,
     "[STATIC DATA]\r\n", kRestartedAtKernelBlock2, kRestartedAtKernelBlock2},
    {"kernel: the identity block while the device programs", 1, Point::ByteSumSent,
     "[STATIC DATA]\r\n", kRestartedAtKernelBlock6, kRestartedAtKernelBlock6},
    {"between the parts: the identity block", 1, Point::BetweenParts, "[STATIC DATA]\r\n",
     kRestartedAtKernelBlock6, kRestartedAtKernelBlock6},
    {"application: the identity block while a block is in flight", 2, Point::SecondBlockSent,
     "[STATIC DATA]\r\n", kRestartedAtApplicationBlock2, kRestartedAtApplicationBlock2},
};

// The device's word ends the run as a failure: never as finished, nothing
// more sent, the image closed.
class DeviceWordTest : public TransferTest, public testing::WithParamInterface<DeviceWordCase> {
  protected:
    // The record tells what scripts and the support log read: how far the
    // run got, what the device said last, and what that means for it.
    void ExpectRecordOfFailure(const DeviceWordCase& c) {
        const UpgradeRecord& record = engine.Record();
        const bool blockSent = c.part == 2 || c.point != Point::Announced;
        EXPECT_EQ(record.Result(), blockSent ? "failed-partial" : "failed");
        EXPECT_EQ(record.Exit(), blockSent ? ExitPartial : ExitUnchanged);
        if (blockSent) {
            // Announcing the application sends no block: the kernel's last one stands.
            const int part = c.point == Point::Announced ? 1 : c.part;
            EXPECT_EQ(record.outcome.part, part);
            const int total = part == 2 ? 2 : 6;
            EXPECT_EQ(record.outcome.blockTotal, total);
            EXPECT_EQ(record.outcome.block, c.point == Point::SecondBlockSent ? 2 : total);
        }
        int item = 0;
        int value = 0;
        if (std::sscanf(c.word.c_str(), "$PQXN,R,DBG,%d,%d", &item, &value) == 2) {
            ASSERT_FALSE(record.statuses.empty());
            EXPECT_EQ(record.statuses.back().item, item);
            EXPECT_EQ(record.statuses.back().value, value);
        }
        EXPECT_EQ(record.images[0].blocks, 6);
        EXPECT_EQ(record.images[1].blocks, 2);
    }

    void Reach(Point point) {
        if (point == Point::Announced) {
            return;
        }
        if (point == Point::SecondBlockSent) {
            Feed(DeviceDbg(104, 0));
            Feed(DeviceDbg(104, 1));
            ASSERT_EQ(state.BlockNumber, 2);
            return;
        }
        ASSERT_EQ(AcknowledgeBlocks(), state.BlockTotal);
        if (point == Point::ByteSumSent || point == Point::BetweenParts) {
            Feed(DeviceDbg(104, -8889));
            ASSERT_EQ(Text(host.sent.back()).rfind("$PTPS,040,", 0), 0u);
        }
        if (point == Point::BetweenParts) {
            Feed(DeviceDbg(104, -8888));
            ASSERT_EQ(state.UpgradePart, 2);
            ASSERT_EQ(state.TransferActive, 0);
        }
    }
};

TEST_P(DeviceWordTest, EndsTheRunAsAFailure) {
    const DeviceWordCase& c = GetParam();
    StartSmallKernel();
    if (c.part == 2) {
        StartApplication();
    }
    Reach(c.point);
    for (int i = 1; i < c.repeats; ++i) {
        Feed(c.word);
    }
    ASSERT_TRUE(host.errors.empty());
    const std::size_t before = host.sent.size();
    Feed(c.word);
    EXPECT_EQ(host.sent.size(), before) << "sent after the device's word";
    // The exit path: a failure before the first block leaves the device as it was.
    EXPECT_EQ(engine.Outcome().firstBlockSent, c.part == 2 || c.point != Point::Announced);
    EXPECT_FALSE(engine.Outcome().finished);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].first, c.error);
    EXPECT_EQ(host.errors[0].second, "Error");
    if (c.statusLine != nullptr) {
        EXPECT_EQ(host.upgradeStatus, c.statusLine);
    }
    EXPECT_EQ(state.UpgradeFinished, 0);
    EXPECT_FALSE(host.finishEnabled);
    EXPECT_NE(host.upgradeMessage[1], "Firmware upgrade finished.");
    EXPECT_EQ(state.Stage, StageIdle);
    EXPECT_EQ(state.TransferActive, 0);
    EXPECT_FALSE(engine.ImageOpen());
    ExpectRecordOfFailure(c);
    // Later words of the device change nothing.
    Feed(DeviceDbg(104, -8888));
    Feed(DeviceDbg(104, -8889));
    EXPECT_EQ(host.sent.size(), before);
    EXPECT_EQ(state.UpgradeFinished, 0);
}

std::string DeviceWordName(const testing::TestParamInfo<DeviceWordCase>& info) {
    std::string name;
    for (const char* p = info.param.legend; *p != '\0'; ++p) {
        const bool word = std::isalnum(static_cast<unsigned char>(*p)) != 0;
        if (word) {
            name.push_back(*p);
        } else if (!name.empty() && name.back() != '_') {
            name.push_back('_');
        }
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Statuses, DeviceWordTest, testing::ValuesIn(kDeviceWordCases),
                         DeviceWordName);

TEST_F(TransferTest, LastAcknowledgementAndByteSumRequestInOneSentence) {
    StartSmallKernel();
    Feed(DeviceDbg(104, 0));
    for (int block = 1; block < 6; ++block) {
        Feed(DeviceDbg(104, block));
    }
    ASSERT_EQ(state.BlockNumber, 6);
    Feed(Framed("PQXN,R,DBG,104,6,104,-8889,,,,"));
    EXPECT_EQ(state.Stage, StageProgramming);
    EXPECT_EQ(Text(host.sent.back()), Framed("PTPS,040," + Hex8(kernel)));
    Feed(DeviceDbg(104, -8888));
    EXPECT_EQ(state.UpgradePart, 2);
    EXPECT_EQ(Text(host.sent.back()), Framed("PQXN,R,DBG,107,2,,0,,0,,0"));
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(TransferTest, NothingLeavesAfterYesUntilTheDevicesFirstStatus) {
    StartSmallKernel();
    const std::size_t announced = host.sent.size();
    Feed(Framed("PQXN,R,DBG,103,6,,,,,,"));
    Feed(Framed("PTPS,,"));
    EXPECT_EQ(host.sent.size(), announced);
    EXPECT_EQ(state.BlockNumber, 0);
    Feed(DeviceDbg(104, 0));
    ASSERT_EQ(host.sent.size(), announced + 1);
    EXPECT_EQ(LastBlock(), 1);
    // Block 1 is in flight; neither a stray sentence nor the device's word
    // for it sends a second block before the acknowledgement.
    Feed(Framed("PQXN,R,DBG,105,1,,,,,,"));
    EXPECT_EQ(host.sent.size(), announced + 1);
    Feed(DeviceDbg(104, 1));
    ASSERT_EQ(host.sent.size(), announced + 2);
    EXPECT_EQ(LastBlock(), 2);
}

TEST_F(TransferTest, SentenceWithoutStatusAfterTheLastAcknowledgementSendsNothing) {
    StartSmallKernel();
    ASSERT_EQ(AcknowledgeBlocks(), 6);
    const std::size_t before = host.sent.size();
    Feed(Framed("PQXN,R,DBG,103,6,,,,,,"));
    EXPECT_EQ(state.Stage, StageProgramming);
    EXPECT_EQ(host.sent.size(), before);
    Feed(DeviceDbg(104, -8889));
    EXPECT_EQ(Text(host.sent.back()), Framed("PTPS,040," + Hex8(kernel)));
}

TEST_F(TransferTest, SentenceWithoutStatusWhileWaitingChangesNothing) {
    StartSmallKernel();
    Feed(DeviceDbg(104, 0));
    const std::size_t before = host.sent.size();
    Feed(DeviceDbg(105, 1));
    Feed(Framed("PTPS,,"));
    Feed(Framed("GPGLL,5300.0000,N,00800.0000,E,120000.00,A,A"));
    EXPECT_EQ(host.sent.size(), before);
    EXPECT_EQ(state.BlockNumber, 1);
    // The acknowledgement still moves the transfer on.
    Feed(DeviceDbg(104, 1));
    EXPECT_EQ(LastBlock(), 2);
}

TEST_F(TransferTest, NonProprietarySentenceDoesNotReachTheTransfer) {
    StartSmallKernel();
    const std::size_t before = host.sent.size();
    Feed(Framed("GPGLL,5300.0000,N,00800.0000,E,120000.00,A,A"));
    Feed(Framed("AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0", '!'));
    EXPECT_EQ(host.sent.size(), before);
    Feed(DeviceDbg(104, 0));
    EXPECT_EQ(LastBlock(), 1);
}

TEST_F(TransferTest, WrongBlockNumberStopsTheTransfer) {
    StartSmallKernel();
    Feed(DeviceDbg(104, 0));
    Feed(DeviceDbg(104, 1));
    Feed(DeviceDbg(104, 2));
    ASSERT_EQ(state.BlockNumber, 3);
    const std::size_t before = host.sent.size();
    Feed(DeviceDbg(104, 5));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].first, "Incorrect block count! (3 -> 5)");
    EXPECT_EQ(host.errors[0].second, "Error");
    EXPECT_EQ(host.sent.size(), before);
    EXPECT_EQ(state.Stage, StageIdle);
    EXPECT_EQ(state.TransferActive, 0);
    EXPECT_EQ(state.DeviceInfoReady, 0);
    EXPECT_FALSE(engine.ImageOpen());
    EXPECT_EQ(host.abortCount, 0);
}

TEST_F(TransferTest, ByteSumGoesOutAsEightHexDigits) {
    Bytes firmware(18, 0xFF);
    firmware.push_back(189);  // 18 x 255 + 189 = 0x12AB
    program.InstallImage("App_700.SBIN", firmware);
    program.InstallImage("App_703.SBIN", firmware);
    program.InstallCatalogue(test::kCatalogueRows);
    PrepareKernel();
    EXPECT_EQ(state.ImageByteSum, 0x12ABu);
    PressYes();
    EXPECT_EQ(AcknowledgeBlocks(), 2);
    Feed(DeviceDbg(104, -8889));
    EXPECT_EQ(Text(host.sent.back()), Framed("PTPS,040,000012AB"));
    const std::string tps = Framed("PTPS,040,000012AB");
    EXPECT_EQ(host.txLog.back(), tps.substr(0, tps.size() - 2));
    EXPECT_EQ(state.DeviceStatusCode, -10);
}

TEST_F(TransferTest, DeviceFailuresEndTheUpgrade) {
    struct Case {
        const char* legend;
        int status;
        const char* statusLine;
        const char* box;
    };
    const Case cases[] = {
        {"byte sum mismatch", -4445, "Firmware Check Sum Error (Error Code=-4445)",
         "Please check the RS-232 cableline is serviceable     \n"
         "or try to use another PC to upgrade your AIS         \n"
         "and try again."},
        {"programming failed", -4444, "Firmware Upgrade Failure (Error Code=-4444)",
         "Firmware Upgrade Failure (Error Code=-4444)"},
    };
    for (const auto& c : cases) {
        WizardState caseState;
        caseState.ProgramFolder = program.Folder();
        caseState.Stage = StageReadInfo;
        caseState.DeviceIdentified = 1;
        test::RecordingHost caseHost(caseState);
        UpgradeEngine caseEngine(caseState, caseHost);
        const Bytes firmware = SyntheticFirmware(300, 5);
        program.InstallImage("App_700.SBIN", firmware);
        program.InstallImage("App_703.SBIN", firmware);
        program.InstallCatalogue(test::kCatalogueRows);
        auto feed = [&](const std::string& line) {
            if (!caseEngine.ConsumeDeviceLine(line.c_str())) {
                caseEngine.ConsumeSentence(line.c_str());
            }
        };
        for (int reading = 0; reading < 2; ++reading) {
            for (const auto& line : test::IdentityLines({})) {
                feed(line);
            }
        }
        feed(Framed("GPTXT,01,01,02,x"));
        caseState.ContinueAnswer = 1;
        caseEngine.ConsumeDeviceLine(nullptr);
        feed(DeviceDbg(104, 0));
        feed(DeviceDbg(104, 1));
        feed(DeviceDbg(104, 2));
        feed(DeviceDbg(104, 3));
        feed(DeviceDbg(104, -8889));
        ASSERT_EQ(caseState.Stage, StageProgramming) << c.legend;
        feed(DeviceDbg(104, c.status));
        EXPECT_EQ(caseHost.upgradeStatus, c.statusLine) << c.legend;
        ASSERT_EQ(caseHost.errors.size(), 1u) << c.legend;
        EXPECT_EQ(caseHost.errors[0].first, c.box) << c.legend;
        EXPECT_EQ(caseHost.errors[0].second, "Error") << c.legend;
        EXPECT_EQ(caseHost.abortCount, 1) << c.legend;
        EXPECT_EQ(caseState.Stage, StageIdle) << c.legend;
        EXPECT_FALSE(caseEngine.ImageOpen()) << c.legend;
        EXPECT_EQ(caseHost.progress.back(), 100) << c.legend;
    }
}

TEST_F(TransferTest, MissingImageRefusesThePreparation) {
    struct Case {
        const char* legend;
        bool kernel;
        bool application;
    };
    for (const Case c :
         {Case{"no kernel image", false, true}, Case{"no application image", true, false}}) {
        test::FirmwareFolder folder;
        WizardState caseState;
        caseState.ProgramFolder = folder.Folder();
        caseState.Stage = StageReadInfo;
        caseState.DeviceIdentified = 1;
        test::RecordingHost caseHost(caseState);
        UpgradeEngine caseEngine(caseState, caseHost);
        if (c.kernel) {
            folder.InstallImage("App_700.SBIN", Bytes(10, 1));
        }
        if (c.application) {
            folder.InstallImage("App_703.SBIN", Bytes(10, 1));
        }
        folder.InstallCatalogue("Bin\\App_703.SBIN,V2\n");
        for (int reading = 0; reading < 2; ++reading) {
            for (const auto& line : test::IdentityLines({})) {
                caseEngine.ConsumeDeviceLine(line.c_str());
            }
        }
        EXPECT_FALSE(caseEngine.ConsumeDeviceLine(Framed("GPTXT,01,01,02,x").c_str())) << c.legend;
        EXPECT_EQ(caseHost.upgradeStatus, "No firmware is found or incorrect firmware!")
            << c.legend;
        ASSERT_EQ(caseHost.errors.size(), 1u) << c.legend;
        // The program's text, then the file and the system's reason.
        EXPECT_EQ(caseHost.errors[0].first,
                  "No firmware is found or incorrect firmware!     \nopen " + folder.Folder() +
                      (c.kernel ? "Bin/App_703.SBIN" : "Bin/App_700.SBIN") +
                      ": No such file or directory")
            << c.legend;
        EXPECT_EQ(caseHost.abortCount, 1) << c.legend;
        EXPECT_FALSE(caseEngine.ImageOpen()) << c.legend;
    }
}

TEST(RefusedImageTest, StopsWithItsReason) {
    Bytes damaged = BuildImage(SyntheticFirmware(600, 4));
    damaged[kBlockSize + kBlockCheckOffset] ^= 0xFF;
    struct Case {
        const char* legend;
        Bytes kernelImage;
        const char* status;
    };
    const Case cases[] = {
        {"damaged check byte", damaged, "Invalid BIN file! (Incorrect check sum in block 2)"},
        {"the end block alone", BuildImage(Bytes{}), "Invalid BIN file! (No code data)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        test::FirmwareFolder folder;
        test::CaseEngine run(folder.Folder());
        folder.WriteBytes("Bin/App_700.SBIN", c.kernelImage);
        folder.InstallImage("App_703.SBIN", Bytes(10, 1));
        folder.InstallCatalogue(test::kCatalogueRows);
        run.FeedReadings({}, {});
        ASSERT_EQ(run.state.PreparePending, 1);
        EXPECT_FALSE(run.engine.ConsumeDeviceLine(Framed("GPTXT,01,01,02,x").c_str()));
        EXPECT_EQ(run.host.upgradeStatus, c.status);
        EXPECT_EQ(run.host.messages,
                  std::vector<std::string>{"Invalid firmware upgrade BIN file format!\n" +
                                           folder.Folder() + "Bin/App_700.SBIN: " + c.status});
        EXPECT_EQ(run.host.abortCount, 1);
        EXPECT_FALSE(run.engine.ImageOpen());
        EXPECT_NE(run.state.ContinueAnswer, 99);
    }
}

TEST_F(TransferTest, MissingCatalogueStopsWithNoVersionDetected) {
    program.InstallImage("App_700.SBIN", Bytes(10, 1));
    program.InstallImage("App_703.SBIN", Bytes(10, 1));
    test::TempFolder elsewhere;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.Path());
    AcceptDevice();
    Feed(Framed("GPTXT,01,01,02,x"));
    std::filesystem::current_path(previous);
    EXPECT_EQ(host.upgradeStatus, "No firmware version is detected!");
    ASSERT_EQ(host.errors.size(), 1u);
    // The program's line as it is, then where the catalogue was looked for.
    EXPECT_EQ(host.errors[0].first,
              "No firmware version is detected!     \nno Bin/Firmware.csv in " + program.Folder() +
                  " or in the current folder");
    EXPECT_EQ(host.errors[0].second, "Error");
    EXPECT_EQ(host.abortCount, 1);
    EXPECT_FALSE(engine.ImageOpen());
}

TEST_F(TransferTest, BlockThatCannotBeWrittenEndsTheUpgrade) {
    StartSmallKernel();
    host.sendSucceeds = false;
    Feed(DeviceDbg(104, 0));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].first, "Command sending fail!");
    EXPECT_EQ(host.errors[0].second, "Error");
    EXPECT_EQ(host.resetCount, 1);
    EXPECT_EQ(host.abortCount, 1);
    EXPECT_EQ(host.txLog.back(), "Tx BlkCnt = 1");
}

TEST_F(TransferTest, ByteSumThatCannotBeSentEndsTheUpgrade) {
    StartSmallKernel();
    EXPECT_EQ(AcknowledgeBlocks(), 6);
    host.sendSucceeds = false;
    Feed(DeviceDbg(104, -8889));
    EXPECT_EQ(host.messages, std::vector<std::string>{"Command sending fail!"});
    EXPECT_EQ(host.abortCount, 1);
    EXPECT_EQ(state.Stage, StageIdle);
    EXPECT_FALSE(engine.ImageOpen());
}

TEST_F(TransferTest, NoClosesTheImageAndAborts) {
    program.InstallImage("App_700.SBIN", Bytes(10, 1));
    program.InstallImage("App_703.SBIN", Bytes(10, 1));
    program.InstallCatalogue(test::kCatalogueRows);
    PrepareKernel();
    ASSERT_TRUE(engine.ImageOpen());
    state.ContinueAnswer = 0;
    EXPECT_FALSE(engine.ConsumeDeviceLine(nullptr));
    EXPECT_FALSE(engine.ImageOpen());
    EXPECT_EQ(host.abortCount, 1);
}

TEST_F(TransferTest, YesBeforeTheImageIsPreparedIsRefused) {
    program.InstallImage("App_700.SBIN", Bytes(10, 1));
    program.InstallImage("App_703.SBIN", Bytes(10, 1));
    program.InstallCatalogue(test::kCatalogueRows);
    AcceptDevice();
    const std::size_t before = host.sent.size();
    PressYes();
    EXPECT_EQ(host.sent.size(), before);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_TRUE(
        host.errors[0].first.starts_with("No firmware is found or incorrect firmware!     \n"))
        << host.errors[0].first;
    EXPECT_EQ(host.abortCount, 1);
    EXPECT_EQ(state.TransferActive, 0);
    EXPECT_EQ(host.advanceCount, 0);
}

TEST_F(TransferTest, VersionPageTakesEveryLine) {
    program.InstallImage("App_700.SBIN", Bytes(10, 1));
    program.InstallImage("App_703.SBIN", Bytes(10, 1));
    program.InstallCatalogue(test::kCatalogueRows);
    PrepareKernel();
    const std::string status = DeviceDbg(104, 7);
    EXPECT_TRUE(engine.ConsumeDeviceLine(status.c_str()));
    EXPECT_TRUE(engine.ConsumeDeviceLine(nullptr));
    EXPECT_EQ(state.DeviceStatusCode, -1);
    EXPECT_EQ(state.ContinueAnswer, 99);
}

// Silence after a command that only restates what the device holds repeats
// it, a few times; silence after a block never repeats the block.
TEST(CommandRepeatTest, RepeatsOnlyCommandsThatRestateTheDevicesState) {
    struct Repeat {
        const char* legend;
        Point point;
        const char* repeated;  // start of the text that is repeated; nullptr: nothing is
    };
    const Repeat cases[] = {
        {"a block in flight", Point::SecondBlockSent, nullptr},
        {"the end block acknowledged, the request for the sum lost", Point::AllAcknowledged,
         "$PTPS,040,"},
        {"the byte sum sent, no answer", Point::ByteSumSent, "$PTPS,040,"},
        {"the kernel programmed, the device not asking for the application", Point::BetweenParts,
         "$PQXN,R,DBG,107,2,"},
    };
    for (const Repeat& c : cases) {
        SCOPED_TRACE(c.legend);
        test::FirmwareFolder folder;
        test::CaseEngine run(folder.Folder());
        folder.InstallImage("App_700.SBIN", SyntheticFirmware(5 * 256, 11));
        folder.InstallImage("App_703.SBIN", SyntheticFirmware(100, 12));
        folder.InstallCatalogue(test::kCatalogueRows);
        const auto feed = [&](const std::string& line) { run.Feed(line); };
        run.FeedReadings({}, {});
        feed(Framed("GPTXT,01,01,02,prepare"));
        run.state.ContinueAnswer = 1;
        run.engine.ConsumeDeviceLine(nullptr);
        const int acknowledged = c.point == Point::SecondBlockSent ? 1 : 6;
        for (int status = 0; status <= acknowledged; ++status) {
            feed(DeviceDbg(104, status));
        }
        if (c.point == Point::ByteSumSent || c.point == Point::BetweenParts) {
            feed(DeviceDbg(104, -8889));
        }
        if (c.point == Point::BetweenParts) {
            feed(DeviceDbg(104, -8888));
        }
        const std::size_t before = run.host.sent.size();
        const auto ticks = [&](int count) {
            for (int i = 0; i < count; ++i) {
                run.engine.RepeatUnansweredCommand();
            }
            return run.host.sent.size() - before;
        };
        EXPECT_EQ(ticks(UpgradeEngine::kRepeatAfterTicks - 1), 0u) << "too early";
        if (c.repeated == nullptr) {
            EXPECT_EQ(ticks(1000), 0u);
            continue;
        }
        EXPECT_EQ(ticks(1), 1u);
        EXPECT_TRUE(Text(run.host.sent.back()).starts_with(c.repeated))
            << Text(run.host.sent.back());
        EXPECT_EQ(ticks(1000), static_cast<std::size_t>(UpgradeEngine::kCommandRepeats))
            << "a bounded number of repeats";
        EXPECT_TRUE(run.host.errors.empty());
    }
}

// The device's answer ends the repeats: the part it asks for is taken up.
TEST_F(TransferTest, AnAnswerEndsTheRepeats) {
    StartSmallKernel();
    ASSERT_EQ(AcknowledgeBlocks(), 6);
    Feed(DeviceDbg(104, -8889));
    Feed(DeviceDbg(104, -8888));
    for (int i = 0; i < UpgradeEngine::kRepeatAfterTicks; ++i) {
        engine.RepeatUnansweredCommand();
    }
    Feed(DeviceDbg(107, 2));
    const std::size_t before = host.sent.size();
    for (int i = 0; i < 500; ++i) {
        engine.RepeatUnansweredCommand();
    }
    EXPECT_EQ(host.sent.size(), before);
}

// What was checked is what is sent: the images are read once, before the
// first block, and files changed or cut short on disk afterwards change
// nothing that leaves.
TEST_F(TransferTest, ImagesChangedOnDiskAfterTheCheckAreSentAsChecked) {
    StartSmallKernel();
    const Bytes application = SyntheticFirmware(100, 12);
    Bytes swapped = kernelImage;
    std::swap(swapped[kBlockDataOffset], swapped[kBlockDataOffset + 1]);
    program.WriteBytes("Bin/App_700.SBIN", swapped);
    program.WriteBytes("Bin/App_703.SBIN", Bytes(100, 0));

    const std::size_t start = host.sent.size();
    ASSERT_EQ(AcknowledgeBlocks(), 6);
    EXPECT_TRUE(RawBytes(host.sent, start, host.sent.size()) == kernelImage);
    Feed(DeviceDbg(104, -8889));
    EXPECT_EQ(Text(host.sent.back()), Framed("PTPS,040," + Hex8(kernel)));

    Feed(DeviceDbg(104, -8888));
    Feed(DeviceDbg(107, 2));
    Feed(Framed("GPTXT,01,01,02,prepare"));
    Feed(Framed("GPTXT,01,01,02,start"));
    const std::size_t applicationStart = host.sent.size();
    ASSERT_EQ(AcknowledgeBlocks(), 2);
    EXPECT_TRUE(RawBytes(host.sent, applicationStart, host.sent.size()) == BuildImage(application));
    Feed(DeviceDbg(104, -8889));
    EXPECT_EQ(Text(host.sent.back()), Framed("PTPS,040," + Hex8(application)));
    Feed(DeviceDbg(104, -8888));
    EXPECT_EQ(state.UpgradeFinished, 1);
}

// A damaged application image is found before the kernel's first block, and
// the box names it.
TEST_F(TransferTest, DamagedApplicationImageStopsBeforeTheKernel) {
    program.InstallImage("App_700.SBIN", SyntheticFirmware(600, 1));
    Bytes damaged = BuildImage(SyntheticFirmware(600, 2));
    damaged[kBlockSize + kBlockCheckOffset] ^= 0x01;
    program.WriteBytes("Bin/App_703.SBIN", damaged);
    program.InstallCatalogue(test::kCatalogueRows);
    AcceptDevice();
    const std::size_t before = host.sent.size();
    Feed(Framed("GPTXT,01,01,02,prepare"));
    EXPECT_EQ(host.sent.size(), before);
    EXPECT_NE(state.ContinueAnswer, 99);
    EXPECT_EQ(host.upgradeStatus, "Invalid BIN file! (Incorrect check sum in block 2)");
    EXPECT_EQ(host.messages, std::vector<std::string>{
                                 "Invalid firmware upgrade BIN file format!\n" + program.Folder() +
                                 "Bin/App_703.SBIN: Invalid BIN file! (Incorrect check sum "
                                 "in block 2)"});
    EXPECT_EQ(host.abortCount, 1);
    EXPECT_FALSE(engine.Outcome().firstBlockSent);
}

// Only the maker's own sentences carry the device's status.
TEST_F(TransferTest, DbgUnderAnotherTalkerMovesNothing) {
    StartSmallKernel();
    Feed(DeviceDbg(104, 0));
    ASSERT_EQ(LastBlock(), 1);
    const std::size_t before = host.sent.size();
    Feed(Framed("GPDBG,104,1,,0,,0,,0"));
    Feed(Framed("GPDBG,104,-4444,,0,,0,,0"));
    EXPECT_EQ(host.sent.size(), before);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(state.TransferActive, 1);
    Feed(DeviceDbg(104, 1));
    EXPECT_EQ(LastBlock(), 2);
}

class ConfirmationTest : public TransferTest {
  protected:
    // Both parts programmed; the engine asks the restarted device.
    void FinishUpgrade() {
        StartSmallKernel();
        StartApplication();
        ASSERT_EQ(AcknowledgeBlocks(), 2);
        Feed(DeviceDbg(104, -8889));
        Feed(DeviceDbg(104, -8888));
        ASSERT_EQ(state.UpgradeFinished, 1);
        ASSERT_EQ(engine.Outcome().confirmation, Confirmation::Waiting);
        ASSERT_STREQ(state.NewVersion, "V2.4.1");
    }

    // Timer1 ticks; returns the identity requests sent meanwhile.
    int Seconds(int count) {
        int requests = 0;
        for (int i = 0; i < count; ++i) {
            const std::size_t before = host.sent.size();
            engine.ConfirmationStep();
            for (std::size_t k = before; k < host.sent.size(); ++k) {
                requests += Text(host.sent[k]).starts_with("$PTST") ? 1 : 0;
            }
        }
        return requests;
    }
};

struct ConfirmationCase {
    const char* legend;
    std::string firmware;  // what the restarted device reports
    Confirmation expected;
    const char* status;
    const char* warning;  // the box, nullptr for none
};

void PrintTo(const ConfirmationCase& c, std::ostream* out) {
    *out << c.legend;
}

class ConfirmationCaseTest : public ConfirmationTest,
                             public testing::WithParamInterface<ConfirmationCase> {};

TEST_P(ConfirmationCaseTest, TheRestartedDeviceNamesTheVersionItRuns) {
    const ConfirmationCase& c = GetParam();
    FinishUpgrade();
    EXPECT_EQ(Seconds(7), 3) << "a request at once and every three seconds";
    EXPECT_EQ(host.upgradeStatus, "Waiting for the restarted device to report its version... 7 s");
    EXPECT_EQ(host.upgradeMessage[1], "Firmware upgrade finished.");
    EXPECT_EQ(host.upgradeMessage[2], "Please restart your AIS device.");
    test::Identity restarted;
    restarted.firmware = c.firmware;
    FeedIdentity(restarted);
    EXPECT_EQ(engine.Outcome().confirmation, c.expected);
    EXPECT_EQ(host.upgradeStatus, c.status);
    if (c.warning != nullptr) {
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_EQ(host.errors[0].first, c.warning);
        EXPECT_EQ(host.errors[0].second, "Warning");
    } else {
        EXPECT_TRUE(host.errors.empty());
    }
    EXPECT_EQ(Seconds(10), 0) << "nothing more is asked";
    EXPECT_EQ(state.UpgradeFinished, 1);
}

const ConfirmationCase kConfirmationCases[] = {
    {"the version installed", "V2.4.1", Confirmation::Confirmed, "The device now runs V2.4.1.",
     nullptr},
    {"the old version", "V1.0", Confirmation::OtherVersion,
     "The device reports V1.0, but V2.4.1 was installed.",
     "The device reports V1.0, but V2.4.1 was installed.\nRun the upgrade again; if the "
     "device no longer starts, use the bootloader edition."},
};

INSTANTIATE_TEST_SUITE_P(Versions, ConfirmationCaseTest, testing::ValuesIn(kConfirmationCases),
                         [](const testing::TestParamInfo<ConfirmationCase>& param) {
                             return param.param.expected == Confirmation::Confirmed
                                        ? "Confirmed"
                                        : "OtherVersion";
                         });

TEST_F(ConfirmationTest, NoAnswerWithinFiveMinutesLeavesTheVersionUnconfirmed) {
    FinishUpgrade();
    EXPECT_EQ(Seconds(300), 100);
    EXPECT_EQ(engine.Outcome().confirmation, Confirmation::Waiting);
    EXPECT_EQ(Seconds(1), 0);
    EXPECT_EQ(engine.Outcome().confirmation, Confirmation::NoAnswer);
    EXPECT_EQ(host.upgradeStatus,
              "The device did not report its version after the upgrade: V2.4.1 is not confirmed.");
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(ConfirmationTest, FinishEndsTheWaiting) {
    FinishUpgrade();
    Seconds(2);
    engine.EndConfirmation();
    EXPECT_EQ(engine.Outcome().confirmation, Confirmation::NoAnswer);
    EXPECT_EQ(Seconds(5), 0);
    FeedIdentity({});
    EXPECT_EQ(engine.Outcome().confirmation, Confirmation::NoAnswer);
}

// One bit flipped anywhere in one reading of the identity block: the device
// is either identified as it is (after a further reading) or refused, never
// given another device's images. The receive path drops NUL bytes and ends
// lines at LF, so a flip that makes either is left out.
TEST(CorruptedReadingTest, OneFlippedBitNeverChoosesOtherImages) {
    const test::Identity sound{"V2.4.1", "ZK24A0137", "0", "1,2,3,6"};
    const std::vector<std::string> lines = test::IdentityLines(sound);
    const auto chosen = [](const std::vector<std::vector<std::string>>& readings, int& errors) {
        test::TempFolder folder;
        test::CaseEngine run(folder.Folder());
        // The device answers each request with a reading until one is accepted.
        for (const auto& reading : readings) {
            if (run.state.DeviceInfoReady == 1) {
                break;
            }
            for (const auto& line : reading) {
                run.Feed(line);
            }
        }
        errors = static_cast<int>(run.host.errors.size());
        return run.state.DeviceInfoReady == 1
                   ? std::string(run.engine.Reading(0).applicationImage) + "/" +
                         std::to_string(run.engine.Reading(0).classA)
                   : std::string();
    };
    int errors = 0;
    const std::string expected = chosen({lines, lines}, errors);
    ASSERT_EQ(expected, "Bin\\App_703.SBIN/0");
    int flips = 0;
    int identified = 0;
    for (std::size_t line = 1; line + 1 < lines.size(); ++line) {
        for (std::size_t at = 0; at + 2 < lines[line].size(); ++at) {
            for (int bit = 0; bit < 8; ++bit) {
                std::vector<std::string> corrupted = lines;
                const char flipped = static_cast<char>(corrupted[line][at] ^ (1 << bit));
                if (flipped == '\0' || flipped == '\n' || flipped == '\r') {
                    continue;
                }
                corrupted[line][at] = flipped;
                ++flips;
                for (int which = 0; which < 2; ++which) {
                    const std::vector<std::vector<std::string>> readings =
                        which == 0 ? std::vector{corrupted, lines, lines}
                                   : std::vector{lines, corrupted, lines};
                    const std::string result = chosen(readings, errors);
                    const std::string where = "line " + std::to_string(line) + " byte " +
                                              std::to_string(at) + " bit " + std::to_string(bit) +
                                              (which == 0 ? " of the first" : " of the second") +
                                              " reading";
                    if (result.empty()) {
                        EXPECT_EQ(errors, 1) << where << ": refused without a word";
                    } else {
                        EXPECT_EQ(result, expected) << where;
                        ++identified;
                    }
                }
            }
        }
    }
    EXPECT_GT(flips, 300);
    // A flip in the first reading is outvoted by the two sound ones after it.
    EXPECT_GE(identified, flips);
}

}  // namespace
}  // namespace tideload
