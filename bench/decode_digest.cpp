// Prints a digest of everything the receive path decodes from each log named
// on the command line (the corpus when none is named): per line the result,
// the received record, the unpacked payload bits and the decoded AIS message,
// the data store after the line, and the target table after the log. Two
// builds that print the same digests decoded the same records; a change meant
// only to make decoding faster must leave them as they are.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ais/local_clock.h"
#include "sentence/sentence_layer.h"

namespace tideload {
namespace {

// The table's entries carry the time they were heard: a fixed clock keeps
// them the same from run to run.
class FixedClock final : public AisClock {
  public:
    LocalDateTime Now() override { return LocalDateTime{{2026, 12, 15}, {12, 0, 0, 0}}; }
};

// 64-bit FNV-1a.
class Digest {
  public:
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value_ = (value_ ^ bytes[i]) * 0x100000001b3ULL;
        }
    }
    template <class T>
    void Add(const T& value) {
        Add(&value, sizeof value);
    }
    std::uint64_t Value() const { return value_; }

  private:
    std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

// The bits of the message only: bits past bitCount in the last byte carry
// no meaning.
void AddPayloadBits(Digest& digest, const PayloadBits& bits) {
    const std::size_t whole = bits.bitCount / 8U;
    digest.Add(bits.bitCount);
    digest.Add(bits.data, whole);
    if (bits.bitCount % 8U != 0) {
        const auto mask = static_cast<std::uint8_t>(0xFFU << (8U - bits.bitCount % 8U));
        digest.Add(static_cast<std::uint8_t>(bits.data[whole] & mask));
    }
}

struct LogDigest {
    std::uint64_t lines = 0;
    std::uint64_t results[6] = {};
    std::uint64_t value = 0;
};

bool DigestLog(const char* path, LogDigest& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    FixedClock clock;
    auto layer = std::make_unique<SentenceLayer>(&clock);
    Digest digest;
    std::string text;
    while (std::getline(file, text)) {
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        ++out.lines;
        if (text.empty() || text.find('\0') != std::string::npos) {
            continue;
        }
        text += "\r\n";
        const DecodeResult result = layer->DecodeSentence(text.c_str(), kMaxLibraryLine);
        ++out.results[static_cast<int>(result)];
        digest.Add(result);
        if (result == DecodeResult::Refused) {
            continue;
        }
        digest.Add(layer->received);
        if (result == DecodeResult::PayloadRefused || result == DecodeResult::MessageRefused ||
            result == DecodeResult::MessageDecoded) {
            AddPayloadBits(digest, layer->payloadBits);
        }
        if (result == DecodeResult::MessageDecoded) {
            digest.Add(layer->message);
        }
        digest.Add(layer->store);
    }
    const AisTargetTable& table = layer->Codec().Table();
    digest.Add(table.targetCount);
    digest.Add(table.targets, sizeof(AisTarget) * static_cast<std::size_t>(table.targetCount));
    out.value = digest.Value();
    return true;
}

}  // namespace
}  // namespace tideload

int main(int argc, char** argv) {
    std::vector<std::string> paths(argv + 1, argv + argc);
    if (paths.empty()) {
        for (const char* name :
             {"ais-sample.nmea", "gpsd-saab-r4.log", "gpsd-ait250.log", "gpsd-sample.aivdm"}) {
            paths.push_back(std::string(TIDELOAD_CORPUS) + "/" + name);
        }
    }
    for (const std::string& path : paths) {
        tideload::LogDigest log;
        if (!tideload::DigestLog(path.c_str(), log)) {
            std::printf("%s: absent, not digested\n", path.c_str());
            continue;
        }
        const std::string name = std::filesystem::path(path).filename().string();
        std::printf("%016llx %s: %llu lines;", static_cast<unsigned long long>(log.value),
                    name.c_str(), static_cast<unsigned long long>(log.lines));
        static const char* const kResultNames[] = {"refused",         "read",
                                                   "read_no_message", "payload_refused",
                                                   "message_refused", "message_decoded"};
        for (int result = 0; result < 6; ++result) {
            std::printf(" %s %llu", kResultNames[result],
                        static_cast<unsigned long long>(log.results[result]));
        }
        std::printf("\n");
    }
    return 0;
}
