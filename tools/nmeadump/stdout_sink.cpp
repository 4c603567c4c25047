#include "stdout_sink.h"

#include <cerrno>
#include <cstring>

namespace tideload::nmeadump {

void StdoutSink::Put(std::string_view object) {
    if (std::fwrite(object.data(), 1, object.size(), out_) != object.size() ||
        std::fputc('\n', out_) == EOF) {
        failed_ = true;
    }
}

bool StdoutSink::Flush() {
    if (std::fflush(out_) != 0) {
        failed_ = true;
    }
    if (failed_ && !told_) {
        told_ = true;
        std::fprintf(stderr, "nmeadump: write standard output: %s\n", std::strerror(errno));
    }
    return !failed_;
}

}  // namespace tideload::nmeadump
