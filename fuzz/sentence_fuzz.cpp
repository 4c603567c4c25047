// Lines of any content into the sentence layer: framing, check sum, empty
// field filling, every parser, the store, VDM/VDO assembly and unpacking.
// A line that was read is composed again from the store with its own
// formatter, so every composer meets values that only a parser could give.
//
// Input: lines separated by '\n' (each handed over with its '\n'). Each
// input starts with empty records, fragment slots and store, so that a
// multi-sentence message is assembled from one input; the layer's AIS
// target table lives across inputs, as it does in the program, so that it
// fills and evicts (it is also too large to make anew for every input).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_input.h"
#include "sentence/sentence_layer.h"

using tideload::DecodeResult;
using tideload::SentenceLayer;

namespace {

SentenceLayer& Layer() {
    static auto* layer = new SentenceLayer();
    return *layer;
}

// Everything of the layer but its AIS codec, as a new layer has it.
void ClearSentenceState(SentenceLayer& layer) {
    std::memset(layer.receivedLine, 0, sizeof layer.receivedLine);
    layer.received = {};
    layer.transmit = {};
    layer.vdmSlots = {};
    layer.vdoSlots = {};
    layer.assembled = {};
    layer.payloadBits = {};
    layer.message = {};
    layer.store = {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SentenceLayer* layer = &Layer();
    ClearSentenceState(*layer);
    tideload::fuzz::ForEachLine(data, size, [&](std::string_view line) {
        const tideload::fuzz::ExactText text(line);
        // The in-place preparation must stay inside a buffer that holds
        // just the line, whatever the filling of empty fields would add.
        tideload::fuzz::ExactText tight(line);
        tideload::SentenceRecord record{};
        SentenceLayer::ParseByType(tight.data(), std::strlen(tight.get()) + 1, record);

        const DecodeResult result = layer->DecodeSentence(text.get());
        if (result == DecodeResult::Refused) {
            return;
        }
        char formatter[sizeof layer->received.formatter];
        char talker[sizeof layer->received.talker];
        std::memcpy(formatter, layer->received.formatter, sizeof formatter);
        std::memcpy(talker, layer->received.talker, sizeof talker);
        formatter[sizeof formatter - 1] = '\0';
        talker[sizeof talker - 1] = '\0';
        char composed[100];
        layer->EncodeSentence(composed, sizeof composed, formatter, talker);
        // A buffer that is too short must be refused, not overrun.
        auto small = std::make_unique<char[]>(12);
        layer->EncodeSentence(small.get(), 12, formatter, talker);
    });
    return 0;
}
