#include "engine/device_info.h"

#include <cstring>

#include "engine/text_copy.h"

namespace tideload {

namespace {

constexpr char kBlockStart[] = "[STATIC DATA]";
constexpr char kBlockEnd[] = "[DEVICE DATA END]";
constexpr char kFirmwareKey[] = "Firmware";
constexpr char kSerialKey[] = "S/N:(";
constexpr char kClassKey[] = "[ClassA]=";
constexpr char kLanguageKey[] = "[MKD]Language=";
constexpr char kKernelKey[] = "KERNEL BOOTLOADER VERSION=";
constexpr char kDisplayKey[] = "DISPLAY BOOTLOADER VERSION=";

// The text that follows key in line, or nullptr when the line lacks the key.
const char* After(const char* line, const char* key) {
    const char* found = std::strstr(line, key);
    return found == nullptr ? nullptr : found + std::strlen(key);
}

// The character at offset, or nullptr when the text ends before it.
const char* CharacterAt(const char* text, std::size_t offset) {
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\0') {
            return nullptr;
        }
    }
    return text[offset] == '\0' ? nullptr : text + offset;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "d,d,d,d" up to the line end; a longer list may follow after a comma.
bool LanguageWellFormed(const char* text) {
    for (int i = 0; i < 7; ++i) {
        if (i % 2 == 0 ? !IsDigit(text[i]) : text[i] != ',') {
            return false;
        }
    }
    const char rest = text[7];
    return rest == '\0' || rest == '\r' || rest == '\n' || rest == ',';
}

}  // namespace

int DeviceLineCollector::CollectDeviceLine(const char* line) {
    if (line == nullptr) {
        return Ignored;
    }
    if (!inBlock_) {
        if (std::strstr(line, kBlockStart) == nullptr) {
            return Ignored;
        }
        inBlock_ = true;
        count_ = 0;
        Store(line);
        return Started;
    }
    // A sentence line also ends the block: the device has gone back to talking NMEA.
    if (std::strchr(line, '!') != nullptr || std::strchr(line, '$') != nullptr ||
        std::strstr(line, kBlockEnd) != nullptr) {
        ResetCollector();
        return Complete;
    }
    Store(line);
    if (count_ >= kSlotCount) {
        ResetCollector();
        return Overflow;
    }
    return Stored;
}

void DeviceLineCollector::ResetCollector() {
    inBlock_ = false;
    count_ = 0;
}

void DeviceLineCollector::Store(const char* line) {
    CopyText(lines_[count_], line);
    ++count_;
}

void ClearDeviceRecord(DeviceRecord& record) {
    std::memset(record.firmware, 0, sizeof record.firmware);
    std::memset(record.serialNumber, 0, sizeof record.serialNumber);
    std::memset(record.language, 0, sizeof record.language);
    record.languageWellFormed = 0;
    record.classA = -1;
    record.imagesChosen = 0;
}

void ParseDeviceLine(const char* line, DeviceRecord& record, std::uint8_t bootloaderEdition) {
    if (const char* firmware = std::strstr(line, kFirmwareKey);
        firmware != nullptr && bootloaderEdition == 0) {
        // The word and one separating character are skipped; a line that ends
        // sooner gives the empty text.
        const char* version = CharacterAt(firmware, sizeof kFirmwareKey);
        CopyText(record.firmware, version == nullptr ? "" : version);
    }
    if (const char* serial = After(line, kSerialKey)) {
        CopyText(record.serialNumber, serial, std::strcspn(serial, ")"));
    }
    if (const char* classDigit = After(line, kClassKey)) {
        record.classA = static_cast<unsigned char>(*classDigit) - '0';
    }
    if (const char* digits = After(line, kLanguageKey)) {
        for (int i = 0; i < 4; ++i) {
            // A missing character reads as 0xFF, which no language rule uses.
            const char* digit = CharacterAt(digits, static_cast<std::size_t>(2 * i));
            record.language[i] =
                digit == nullptr
                    ? 0xFF
                    : static_cast<std::uint8_t>(static_cast<unsigned char>(*digit) - '0');
        }
        record.languageWellFormed = LanguageWellFormed(digits) ? 1 : 0;
    }
    if (bootloaderEdition != 0) {
        if (const char* kernel = After(line, kKernelKey)) {
            CopyText(record.firmware, kernel);
        }
        if (const char* display = After(line, kDisplayKey)) {
            CopyText(record.firmware, display);
        }
    }
}

bool ReadingWellFormed(const DeviceRecord& record) {
    return record.classA >= 0 && record.classA <= 9 && record.languageWellFormed != 0;
}

bool SameReading(const DeviceRecord& first, const DeviceRecord& second) {
    return std::strcmp(first.firmware, second.firmware) == 0 &&
           std::strcmp(first.serialNumber, second.serialNumber) == 0 &&
           first.classA == second.classA &&
           std::memcmp(first.language, second.language, sizeof first.language) == 0;
}

void BootloaderVersionGatherer::Consume(const char* line, char* versions, int capacity) {
    const auto size = static_cast<std::size_t>(capacity);
    if (const char* kernel = After(line, kKernelKey)) {
        CopyText(versions, size, kernel);
        lineState_ = 1;
        CutAt(versions, '*');
    }
    if (const char* display = After(line, kDisplayKey); display != nullptr && lineState_ == 1) {
        const std::size_t used = std::strlen(versions);
        CopyText(versions + used, size - used, ", ");
        const std::size_t joined = std::strlen(versions);
        CopyText(versions + joined, size - joined, display);
        lineState_ = 2;
        CutAt(versions, '*');
    }
}

}  // namespace tideload
