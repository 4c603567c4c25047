// The receive path over real AIS traffic held in memory: DecodeSentence with
// fragment assembly, AIS message decoding and the target table. Reports
// sentences and messages per second and the allocations per sentence, which
// must be zero.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "sentence/sentence_layer.h"

namespace tideload {
namespace {

const char kTrafficPath[] = TIDELOAD_CORPUS "/ais-sample.nmea";

// Each line as the receive path hands it over: ending with CR LF.
std::vector<std::string>& Traffic() {
    static std::vector<std::string> lines;
    return lines;
}

bool LoadTraffic() {
    std::ifstream file(kTrafficPath, std::ios::binary);
    std::string text;
    while (std::getline(file, text)) {
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        Traffic().push_back(text + "\r\n");
    }
    return !Traffic().empty();
}

void DecodeTraffic(benchmark::State& state) {
    const std::vector<std::string>& lines = Traffic();
    auto layer = std::make_unique<SentenceLayer>();
    std::uint64_t sentences = 0;
    std::uint64_t messages = 0;

    bench::StartCountingAllocations();
    for (auto _ : state) {
        for (const std::string& line : lines) {
            const DecodeResult result = layer->DecodeSentence(line.c_str());
            messages += result == DecodeResult::MessageDecoded ? 1 : 0;
        }
        sentences += lines.size();
    }
    const std::uint64_t allocations = bench::StopCountingAllocations();

    state.counters["sentences"] =
        benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
    state.counters["messages"] =
        benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
    state.counters["allocs_per_sentence"] =
        static_cast<double>(allocations) / static_cast<double>(sentences);
    if (allocations != 0) {
        const std::string error = std::to_string(allocations) + " allocations in " +
                                  std::to_string(sentences) + " sentences";
        state.SkipWithError(error.c_str());
    }
}

BENCHMARK(DecodeTraffic)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tideload

int main(int argc, char** argv) {
    if (!tideload::LoadTraffic()) {
        std::printf("%s absent or empty: nothing to measure\n", tideload::kTrafficPath);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
