#pragma once

// The sentence layer's state in one object: the received line and record,
// the transmit record, the VDM/VDO fragment slots, the assembled message, its
// bits and its decoded form, the data store, and the AIS codec that keeps the
// target table. One instance lives for the whole run; each test makes its own.
//
// Typical use by the upgrade engine:
//   receive:  if (layer.DecodeSentence(line) == DecodeResult::Read &&
//                 layer.received.group == GroupProprietary) { take the
//                 store.proprietary DBG items whose dbgFresh is 1 }
//   send:     fill store.proprietary (tst..., dbg..., tps...), then
//             layer.EncodeSentence(buffer, sizeof buffer, "DBG", "P").

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ais/codec.h"
#include "ais/message.h"

#include "sentence/formatter_table.h"
#include "sentence/fragments.h"
#include "sentence/framing.h"
#include "sentence/payload_bits.h"
#include "sentence/record.h"
#include "sentence/store.h"

namespace tideload {

enum class DecodeResult : std::uint8_t {
    // The line was not read: too long, no CR LF, bad check sum, too many
    // empty fields, no parser for its formatter, or its parser refused it.
    Refused,
    // The sentence was read into the received record, classified and stored.
    Read,
    // A "!" sentence was read and stored, but it completed no VDM/VDO message
    // (ABM or BBM, a message still waiting for sentences, or a sentence that
    // did not continue its message).
    ReadNoMessage,
    // A complete message whose payload could not be unpacked (fill bits,
    // characters outside the 6-bit alphabet).
    PayloadRefused,
    // A complete message whose type the AIS decoder does not handle (0, or
    // above 27); no target was updated.
    MessageRefused,
    // A complete message was decoded into `message` and handed to the target
    // table, which counts it in the station's entry unless the sentence's
    // channel field was empty.
    MessageDecoded,
};

class SentenceLayer {
  public:
    // `clock` stamps the target table's entries; nullptr means the PC's
    // local clock. It must outlive the layer.
    explicit SentenceLayer(AisClock* clock = nullptr);

    // Decodes one received line (NUL-terminated, ending with CR LF). Lines
    // whose sentence (SentenceLength: text after the check sum left out) is
    // longer than lineLimit characters are refused: the device's 82 unless
    // the caller reads other traffic, which may pass up to kMaxLibraryLine.
    // The line is copied into receivedLine first; the caller's text is not
    // changed.
    DecodeResult DecodeSentence(const char* line, std::size_t lineLimit = kMaxReceivedLine);

    // Checks and prepares the line (in a buffer of capacity bytes, rewritten
    // in place) and runs the parser of its formatter into record. Text after
    // the check sum is dropped, and a navigation sentence in one of its
    // shorter forms gets its missing trailing fields as empty ones. Fails,
    // with the record unchanged, before the parser when the line does not
    // pass or has no NUL within capacity.
    static bool ParseByType(char* line, std::size_t capacity, SentenceRecord& record);

    // Sets the record's group and copies it into the store.
    void StoreReceived(SentenceRecord& record);

    // Writes the sentence talker + formatter, with the store's values, into
    // text (capacity bytes, CR LF and NUL included). Talker at most 2 and
    // formatter at most 3 characters. False when the formatter has no
    // composer or the text does not fit.
    bool EncodeSentence(char* text, std::size_t capacity, const char* formatter,
                        const char* talker);

    void FetchForCompose(SentenceRecord& record) const;

    static bool ComposeByType(char* text, std::size_t capacity, const SentenceRecord& record);

    char receivedLine[kReceiveBufferSize]{};
    SentenceRecord received{};
    SentenceRecord transmit{};
    FragmentSlots vdmSlots{};
    FragmentSlots vdoSlots{};
    FragmentRecord assembled{};
    PayloadBits payloadBits{};
    AisMessage message{};
    SentenceStore store{};

    AisCodec& Codec() { return *codec_; }
    const AisCodec& Codec() const { return *codec_; }

  private:
    // The rest of ParseByType for a line of `length` characters whose line
    // end and check sum have passed and which holds no text after its check
    // sum. Answers the row of the formatter when its parser read the line,
    // else nullptr.
    static const FormatterRow* ParseChecked(char* line, std::size_t length, std::size_t capacity,
                                            SentenceRecord& record);
    // StoreReceived for a record whose formatter's row is known.
    void StoreReceived(SentenceRecord& record, const FormatterRow& row);

    // Large (the target table): allocated once, with the layer.
    std::unique_ptr<AisCodec> codec_;
};

}  // namespace tideload
