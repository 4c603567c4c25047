#include "wizard/support_log_text.h"

#include <cstdio>
#include <ctime>

#include "wizard/device_text.h"
#include "wizard/record_json.h"

namespace tideload {

namespace {

void AddField(std::string& text, std::string_view name, std::string_view value) {
    text.append(name);
    text.append(": ");
    text.append(value.empty() ? std::string_view("-") : value);
    text.push_back('\n');
}

std::string SerialNumber(const UpgradeRecord& record) {
    return record.readings.empty() ? std::string()
                                   : DeviceField(record.readings.front().serialNumber);
}

}  // namespace

std::string SupportLogText(const UpgradeRecord& record, const SupportLog& log) {
    std::string text = "tideload support log\n";
    AddField(text, "program", record.program);
    AddField(text, "edition", record.edition);
    AddField(text, "started", UtcTimeText(record.startedAt));
    std::string port = record.port;
    if (!record.portFriendlyName.empty() && record.portFriendlyName != record.port) {
        port += " (" + record.portFriendlyName + ")";
    }
    AddField(text, "port", port);
    AddField(text, "serial number", SerialNumber(record));
    AddField(text, "current version", DeviceField(record.currentVersion));
    AddField(text, "new version", DeviceField(record.newVersion));
    AddField(text, "result",
             std::string(record.Result()) + " (exit code " + std::to_string(record.Exit()) + ")");
    AddField(text, "message", record.LastBox());

    JsonWriter json;
    WriteRecordJson(json, record);
    text.append("record: ");
    text.append(json.Text());
    text.push_back('\n');

    text.append("lines: seconds since the start, < received, > sent\n");
    log.ForEach(
        [&text](const SupportLog::Line& line) {
            char stamp[40];
            std::snprintf(stamp, sizeof stamp, "%10.3f %c ",
                          static_cast<double>(line.milliseconds) / 1000.0,
                          static_cast<char>(line.direction));
            text.append(stamp);
            text.append(line.text, line.length);
            if (line.fullLength > line.length) {
                text.append(" [" + std::to_string(line.fullLength) + " bytes, cut]");
            }
            text.push_back('\n');
        },
        [&text](std::size_t leftOut) {
            text.append("... " + std::to_string(leftOut) + " lines left out ...\n");
        });
    return text;
}

std::string SupportLogFileName(const UpgradeRecord& record) {
    std::string serial;
    for (const char c : SerialNumber(record)) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                           (c >= 'a' && c <= 'z') || c == '-' || c == '_';
        serial.push_back(plain ? c : '_');
    }
    const std::time_t seconds = std::chrono::system_clock::to_time_t(record.startedAt);
    const std::tm* local = std::localtime(&seconds);
    char stamp[32] = "unknown-time";
    if (local != nullptr) {
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", local);
    }
    return "tideload-" + (serial.empty() ? std::string("unknown") : serial) + "-" + stamp + ".log";
}

}  // namespace tideload
