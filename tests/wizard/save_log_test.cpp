// The window's side of the record: the boxes it showed, the port it tried
// and what the system said, and "Save log..." through the platform's save
// dialog onto a real file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "wizard_fixture.h"

namespace tideload::test {
namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SaveLogTest : public WizardTest {
  protected:
    SaveLogTest() {
        folder = std::filesystem::temp_directory_path() /
                 ("tideload-save-log-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    ~SaveLogTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
};

TEST_F(SaveLogTest, APortThatDoesNotOpenIsRecordedWithTheCallThatRefusedIt) {
    EXPECT_FALSE(form->SpeedButtonSaveLog.Visible()) << "nothing to save before a run";
    StartManual("/dev/tideload-no-such-port");

    const UpgradeRecord& record = form->Record();
    EXPECT_EQ(record.edition, "firmware");
    EXPECT_EQ(record.port, "/dev/tideload-no-such-port");
    EXPECT_EQ(record.portFailure.call, "open");
    EXPECT_EQ(record.portFailure.path, "/dev/tideload-no-such-port");
    EXPECT_EQ(record.portFailure.text, "No such file or directory");
    ASSERT_EQ(record.boxes.size(), 1u);
    EXPECT_EQ(record.boxes[0].caption, "Warning");
    EXPECT_EQ(record.boxes[0].text, "Serial port open error! Please check!     ");
    EXPECT_EQ(record.Result(), "failed");
}

TEST_F(SaveLogTest, TheLogGoesWhereTheUserSaysAndHoldsTheLinesBothWays) {
    StartManual(device.Path());
    DeviceSays("[STATIC DATA]\r\nFirmware V1.0.3\r\nS/N:(ZK24A0137)\r\n");
    ASSERT_TRUE(PumpUntil([&] { return form->Lines().Count() >= 3; }));
    form->SpeedButtonCancel.Click();

    EXPECT_TRUE(form->SpeedButtonSaveLog.Visible()) << "a run that did not finish offers its log";
    const auto path = folder / "chosen.log";
    platform.saveFileName = path.string();
    form->SpeedButtonSaveLog.Click();
    EXPECT_EQ(platform.saveTitle, "Save log");
    EXPECT_EQ(platform.suggestedSaveName.rfind("tideload-unknown-", 0), 0u)
        << "no reading was taken: " << platform.suggestedSaveName;
    const std::string text = ReadText(path);
    EXPECT_NE(text.find("port: " + device.Path()), std::string::npos) << text;
    EXPECT_NE(text.find("< S/N:(ZK24A0137)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("> "), std::string::npos) << "the identity request sent: " << text;

    // Cancelled: nothing is written. A folder that cannot take the file: a box says why.
    std::filesystem::remove(path);
    platform.saveFileName.clear();
    form->SpeedButtonSaveLog.Click();
    EXPECT_FALSE(std::filesystem::exists(path));
    platform.saveFileName = (folder / "no-such-folder" / "x.log").string();
    form->SpeedButtonSaveLog.Click();
    const auto* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text.rfind("The log could not be saved.\nopen " + platform.saveFileName +
                                  ": No such file or directory",
                              0),
              0u)
        << box->text;
}

TEST_F(SaveLogTest, TheLogPanelsContextMenuOffersTheSame) {
    for (const TMemo* memo : {&form->MemoRX, &form->MemoTX}) {
        ASSERT_EQ(memo->PopupItems.size(), 1u);
        EXPECT_EQ(memo->PopupItems[0].Caption, "Save log...");
    }
    const auto path = folder / "from-menu.log";
    platform.saveFileName = path.string();
    form->MemoRX.PopupItems[0].OnClick();
    EXPECT_NE(ReadText(path).find("tideload support log\n"), std::string::npos);
}

}  // namespace
}  // namespace tideload::test
