#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/upgrade_engine.h"

namespace tideload {

namespace {

constexpr char kTalker[] = "P";
constexpr std::size_t kLineLimit = 82;

// The two fixed sentences that open the device-information request.
constexpr std::string_view kRequestOpen = "$PQXN,C,DBG,700,1,,,,,,*13\r\n";
constexpr std::string_view kRequestSecond = "$PQXN,C,DBG,90,0,,,,,,*2C\r\n";

constexpr std::int16_t kStatusItem = 104;
constexpr std::int16_t kPartItem = 107;
constexpr std::int16_t kNoItem = 999;

std::string_view WithoutLineEnd(const char* text) {
    std::string_view view(text);
    while (!view.empty() && (view.back() == '\n' || view.back() == '\r')) {
        view.remove_suffix(1);
    }
    return view;
}

}  // namespace

bool UpgradeEngine::SendSentence(const char* formatter) {
    if (!sentences_.EncodeSentence(sentenceText_, sizeof sentenceText_, formatter, kTalker)) {
        char log[32];
        std::snprintf(log, sizeof log, "Compose $%s%s fails!", kTalker, formatter);
        host_.LogTx(log);
        return false;
    }
    bool result = true;
    const auto length = static_cast<int>(std::strlen(sentenceText_));
    if (!host_.SendText(reinterpret_cast<const std::uint8_t*>(sentenceText_), length)) {
        // Automatic detection tries port after port; a refusal there is expected and not
        // reported. Once a device is found, every refusal is.
        if (host_.AutoModeSelected() && state_.Stage == StageConnecting) {
            return true;
        }
        host_.ShowMessage("Command sending fail!");
        result = false;
    }
    host_.LogTx(WithoutLineEnd(sentenceText_));
    return result;
}

bool UpgradeEngine::SendDbgItem(std::int16_t code, std::int32_t value) {
    ProprietaryBlock& block = sentences_.store.proprietary;
    block.dbgCodes[0] = code;
    block.dbgValues[0] = value;
    for (int i = 1; i < kDbgItemCount; ++i) {
        block.dbgCodes[i] = kNoItem;
        block.dbgValues[i] = 0;
    }
    return SendSentence("DBG");
}

bool UpgradeEngine::RequestDeviceInformation(std::uint16_t parameter) {
    for (std::string_view fixed : {kRequestOpen, kRequestSecond}) {
        host_.LogTx(fixed);
        if (!host_.SendText(reinterpret_cast<const std::uint8_t*>(fixed.data()),
                            static_cast<int>(fixed.size()))) {
            return false;
        }
    }
    ProprietaryBlock& block = sentences_.store.proprietary;
    // Values outside the printable ranges: the composer writes these fields empty.
    block.tstNumber = 99999;
    block.tstTwoDigit = 99;
    block.tstLowerLetter = '@';
    block.tstUpperLetter = '@';
    block.tstParameter = parameter;
    return SendSentence("TST");
}

void UpgradeEngine::ConsumeSentence(const char* line) {
    if (line == nullptr || (line[0] != '$' && line[0] != '!') || std::strlen(line) > kLineLimit) {
        return;
    }
    if (sentences_.DecodeSentence(line) != DecodeResult::Read ||
        sentences_.received.group != GroupProprietary) {
        return;
    }
    // Only the maker's own sentences ("$P...") carry the device's status; a
    // DBG under another talker is someone else's and moves nothing.
    if (line[1] != 'P') {
        std::memset(sentences_.store.proprietary.dbgFresh, 0,
                    sizeof sentences_.store.proprietary.dbgFresh);
        return;
    }
    TakeStatusItems();
}

// Each status item moves the transfer in the order the items stand, so that
// an acknowledgement and the next request in one sentence are both heard.
void UpgradeEngine::TakeStatusItems() {
    ProprietaryBlock& block = sentences_.store.proprietary;
    bool statusTaken = false;
    for (int i = 0; i < kDbgItemCount; ++i) {
        if (block.dbgFresh[i] == 0) {
            continue;
        }
        block.dbgFresh[i] = 0;
        if (block.dbgCodes[i] == kStatusItem || block.dbgCodes[i] == kPartItem) {
            record_.AddStatus(block.dbgCodes[i], block.dbgValues[i]);
        }
        if (block.dbgCodes[i] == kStatusItem) {
            state_.DeviceStatusCode = block.dbgValues[i];
            statusTaken = true;
            TransferStep(state_.DeviceStatusCode);
        } else if (block.dbgCodes[i] == kPartItem) {
            state_.DevicePartCode = block.dbgValues[i];
        }
    }
    if (!statusTaken) {
        TransferStep(std::nullopt);
    }
}

}  // namespace tideload
