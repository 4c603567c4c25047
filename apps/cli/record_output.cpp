#include "record_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/open_file.h"
#include "json/json_writer.h"
#include "platform/utf8_path.h"
#include "wizard/record_json.h"
#include "wizard/support_log_text.h"

namespace tideload {

namespace {

void WriteText(const std::string& path, const std::string& text) {
    UniqueFile opened = OpenFile(path, "wb");
    if (!opened.IsOpen()) {
        std::fprintf(stderr, "tideload-cli: cannot write the log: open %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return;
    }
    std::FILE* file = opened.Release();
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int write_error = errno;
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "tideload-cli: cannot write the log: write %s: %s\n", path.c_str(),
                     std::strerror(written ? errno : write_error));
        return;
    }
    std::fprintf(stderr, "tideload-cli: support log written to %s\n", path.c_str());
}

}  // namespace

bool LogIsFolder(const std::string& log) {
    std::error_code error;
    return log.ends_with('/') || log.ends_with('\\') ||
           std::filesystem::is_directory(PathFromUtf8(log), error);
}

void WriteRecordOutputs(const Options& options, const UpgradeRecord& record,
                        const SupportLog& lines) {
    if (!options.log.empty()) {
        const std::string path =
            LogIsFolder(options.log)
                ? Utf8FromPath(PathFromUtf8(options.log) / PathFromUtf8(SupportLogFileName(record)))
                : options.log;
        WriteText(path, SupportLogText(record, lines));
    }
    if (options.json) {
        JsonWriter out(stdout);
        WriteRecordJson(out, record);
        out.EndLine();
        if (!out.Flush() || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "tideload-cli: cannot write the record to standard output\n");
        }
    }
}

}  // namespace tideload
