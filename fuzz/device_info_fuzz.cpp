// Lines of any content into the identity-block collector and parser, the
// image choice that follows a reading, the bootloader version gatherer and
// the catalogue's version field.
//
// Input: byte 0 bit 0 is the edition (1 bootloader); the rest are lines
// separated by '\n', each handed over as the receive path would (its '\n'
// kept) but without the receive path's length limit, since the collector
// takes any text.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/device_info.h"
#include "engine/firmware_catalogue.h"
#include "fuzz_input.h"

using tideload::DeviceLineCollector;
using tideload::DeviceRecord;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const auto edition = static_cast<std::uint8_t>(data[0] & 0x01U);
    auto collector = std::make_unique<DeviceLineCollector>();
    DeviceRecord readings[2];
    int readingCount = 0;
    tideload::BootloaderVersionGatherer gatherer;
    char versions[50] = {};

    tideload::fuzz::ForEachLine(data + 1, size - 1, [&](std::string_view line) {
        const tideload::fuzz::ExactText text(line);
        gatherer.Consume(text.get(), versions, static_cast<int>(sizeof versions));
        char version[80] = {};
        tideload::CatalogueVersionField(text.get(), version);

        if (collector->CollectDeviceLine(text.get()) != DeviceLineCollector::Complete) {
            return;
        }
        DeviceRecord& record = readings[readingCount % 2];
        tideload::ClearDeviceRecord(record);
        for (int slot = 0; slot < DeviceLineCollector::kSlotCount; ++slot) {
            tideload::ParseDeviceLine(collector->Slot(slot), record, edition);
        }
        ++readingCount;
        tideload::ReadingWellFormed(record);
        if (readingCount >= 2) {
            tideload::SameReading(readings[0], readings[1]);
        }
        if (tideload::ChooseImageFiles(record, edition) >= 0) {
            tideload::ImagePath("/nonexistent/", record.kernelImage);
            tideload::ImagePath("/nonexistent/", record.applicationImage);
        }
    });
    return 0;
}
