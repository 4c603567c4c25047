#pragma once

#include <cstdint>

namespace tideload {

// One reading of the device's identity block.
struct DeviceRecord {
    char firmware[80] = {};
    char serialNumber[80] = {};
    std::int32_t classA = -1;
    char kernelImage[80] = {};
    char applicationImage[80] = {};
    std::uint8_t imagesChosen = 0;
    std::uint8_t language[4] = {};
    // The language line read as four digits joined by commas.
    std::uint8_t languageWellFormed = 0;
};

// The lines of the identity block, from "[STATIC DATA]" up to (not including)
// the line that ends it. Each block is written from slot 0 on; later slots keep
// what earlier, longer blocks left there, and every slot is parsed.
class DeviceLineCollector {
  public:
    static constexpr int kSlotCount = 300;
    static constexpr int kSlotSize = 200;

    enum Result : int {
        Overflow = -1,  // 300 lines: the block is dropped
        Ignored = 0,
        Started = 1,
        Stored = 2,
        Complete = 3,
    };

    int CollectDeviceLine(const char* line);
    void ResetCollector();

    bool InBlock() const { return inBlock_; }
    int Count() const { return count_; }
    const char* Slot(int index) const { return lines_[index]; }

  private:
    void Store(const char* line);

    char lines_[kSlotCount][kSlotSize] = {};
    bool inBlock_ = false;
    int count_ = 0;
};

void ClearDeviceRecord(DeviceRecord& record);
// Feeds every field that the line carries into the record.
void ParseDeviceLine(const char* line, DeviceRecord& record, std::uint8_t bootloaderEdition);
// The identity block carries no check sum, so a reading is trusted only when
// the fields that choose the images have their form (a class digit, language
// digits and commas) ...
bool ReadingWellFormed(const DeviceRecord& record);
// ... and a second reading agrees with it on every field that chooses or
// names the images (the texts are the device's own: they are compared, not
// judged).
bool SameReading(const DeviceRecord& first, const DeviceRecord& second);

// Gathers the kernel and display bootloader version lines into one text
// "kernel, display" of at most capacity - 1 characters.
class BootloaderVersionGatherer {
  public:
    void Consume(const char* line, char* versions, int capacity);

  private:
    int lineState_ = 0;  // 1 after a kernel line, 2 after the display line was appended
};

}  // namespace tideload
