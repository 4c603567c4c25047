#include "wizard/record_json.h"

#include <cstdio>
#include <ctime>

#include "wizard/device_text.h"

namespace tideload {

namespace {

void TextOrNull(JsonWriter& out, std::string_view text) {
    if (text.empty()) {
        out.Null();
    } else {
        out.String(text);
    }
}

std::string_view PartName(std::int32_t part) {
    return part == 2 ? "application" : "kernel";
}

void WriteReading(JsonWriter& out, const DeviceRecord& reading) {
    out.BeginObject();
    out.Key("serialNumber");
    TextOrNull(out, DeviceField(reading.serialNumber));
    out.Key("firmware");
    TextOrNull(out, DeviceField(reading.firmware));
    out.Key("classA");
    if (reading.classA < 0) {
        out.Null();
    } else {
        out.Int(reading.classA);
    }
    out.Key("language");
    if (reading.languageWellFormed != 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%u,%u,%u,%u", reading.language[0], reading.language[1],
                      reading.language[2], reading.language[3]);
        out.String(text);
    } else {
        out.Null();
    }
    out.EndObject();
}

void WriteImages(JsonWriter& out, const UpgradeRecord& record) {
    out.BeginArray();
    for (int part = 1; part <= 2; ++part) {
        const ImageFacts& image = record.images[part - 1];
        if (image.file.empty()) {
            continue;
        }
        out.BeginObject();
        out.Key("part");
        out.String(PartName(part));
        out.Key("file");
        out.String(image.file);
        out.Key("bytes");
        out.Int(image.size);
        out.Key("byteSum");
        out.Int(image.byteSum);
        out.Key("blocks");
        out.Int(image.blocks);
        out.EndObject();
    }
    out.EndArray();
}

void WriteTransfer(JsonWriter& out, const UpgradeOutcome& outcome) {
    out.BeginObject();
    out.Key("firstBlockSent");
    out.Bool(outcome.firstBlockSent);
    out.Key("part");
    if (outcome.part == 0) {
        out.Null();
    } else {
        out.String(PartName(outcome.part));
    }
    out.Key("block");
    out.Int(outcome.block);
    out.Key("blockTotal");
    out.Int(outcome.blockTotal);
    out.Key("finished");
    out.Bool(outcome.finished);
    out.EndObject();
}

void WriteStatuses(JsonWriter& out, const UpgradeRecord& record) {
    out.BeginArray();
    for (const StatusEvent& status : record.statuses) {
        out.BeginObject();
        out.Key("ms");
        out.Int(status.milliseconds);
        out.Key("item");
        out.Int(status.item);
        out.Key("value");
        out.Int(status.value);
        out.EndObject();
    }
    out.EndArray();
}

void WriteBoxes(JsonWriter& out, const UpgradeRecord& record) {
    out.BeginArray();
    for (const BoxEvent& box : record.boxes) {
        out.BeginObject();
        out.Key("ms");
        out.Int(box.milliseconds);
        out.Key("caption");
        out.String(box.caption);
        out.Key("text");
        out.String(box.text);
        out.EndObject();
    }
    out.EndArray();
}

void WritePortFailure(JsonWriter& out, const PortFailure& failure) {
    if (failure.code == 0) {
        out.Null();
        return;
    }
    out.BeginObject();
    out.Key("call");
    out.String(failure.call);
    out.Key("path");
    out.String(failure.path);
    out.Key("code");
    out.Int(failure.code);
    out.Key("text");
    out.String(failure.text);
    out.EndObject();
}

}  // namespace

std::string UtcTimeText(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    const std::tm* utc = std::gmtime(&seconds);
    char text[32] = {};
    if (utc == nullptr || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc) == 0) {
        return {};
    }
    return text;
}

void WriteRecordJson(JsonWriter& out, const UpgradeRecord& record) {
    out.BeginObject();
    out.Key("program");
    TextOrNull(out, record.program);
    out.Key("edition");
    out.String(record.edition);
    out.Key("port");
    TextOrNull(out, record.port);
    out.Key("portFriendlyName");
    TextOrNull(out, record.portFriendlyName);
    out.Key("startedAt");
    TextOrNull(out, UtcTimeText(record.startedAt));
    out.Key("milliseconds");
    out.Int(record.MillisecondsSinceStart());
    out.Key("result");
    out.String(record.Result());
    out.Key("exitCode");
    out.Int(record.Exit());
    out.Key("message");
    TextOrNull(out, record.LastBox());
    out.Key("statusLine");
    TextOrNull(out, record.statusLine);
    out.Key("currentVersion");
    TextOrNull(out, DeviceField(record.currentVersion));
    out.Key("newVersion");
    TextOrNull(out, DeviceField(record.newVersion));
    out.Key("confirmation");
    out.String(ConfirmationName(record.outcome.confirmation));
    out.Key("reportedVersion");
    TextOrNull(out, DeviceField(record.outcome.reportedVersion));
    out.Key("answer");
    TextOrNull(out, record.answer);
    out.Key("readings");
    out.BeginArray();
    for (const DeviceRecord& reading : record.readings) {
        WriteReading(out, reading);
    }
    out.EndArray();
    out.Key("images");
    WriteImages(out, record);
    out.Key("transfer");
    WriteTransfer(out, record.outcome);
    out.Key("statuses");
    WriteStatuses(out, record);
    out.Key("statusesLeftOut");
    out.Int(static_cast<std::int64_t>(record.statusesLeftOut));
    out.Key("boxes");
    WriteBoxes(out, record);
    out.Key("portError");
    WritePortFailure(out, record.portFailure);
    out.EndObject();
}

}  // namespace tideload
