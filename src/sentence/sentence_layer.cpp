#include "sentence/sentence_layer.h"

#include <cstring>

#include "ais/message_decoder.h"

namespace tideload {

namespace {

bool HasStoreBlock(std::uint8_t group) {
    return group == GroupPosition || group == GroupHeading || group == GroupAis ||
           group == GroupProprietary;
}

// Copies a header text of at most room characters; false when it is longer.
template <std::size_t Size>
bool CopyHeaderText(char (&dest)[Size], const char* text) {
    const std::size_t length = strnlen(text, Size);
    if (length >= Size) {
        return false;
    }
    std::memset(dest, 0, Size);
    std::memcpy(dest, text, length);
    return true;
}

}  // namespace

SentenceLayer::SentenceLayer(AisClock* clock) : codec_(std::make_unique<AisCodec>(clock)) {}

DecodeResult SentenceLayer::DecodeSentence(const char* line, std::size_t lineLimit) {
    // The limit is checked here as well, and never beyond what the receive
    // buffer holds, whatever the caller hands in. Text a receiver appended
    // after the check sum is not part of the sentence and is not copied, so
    // the copy needs no cutting before it is checked.
    const std::size_t limit = lineLimit < kMaxLibraryLine ? lineLimit : kMaxLibraryLine;
    std::size_t length = 0;
    if (!CopySentence(receivedLine, sizeof receivedLine, line, limit, length) ||
        !HasLineEnd(receivedLine, length) || !VerifyChecksum(receivedLine, length)) {
        return DecodeResult::Refused;
    }
    const FormatterRow* row = ParseChecked(receivedLine, length, sizeof receivedLine, received);
    if (row == nullptr) {
        return DecodeResult::Refused;
    }
    StoreReceived(received, *row);
    if (received.start != '!') {
        return DecodeResult::Read;
    }
    if (!AssembleFragment(vdmSlots, vdoSlots, received, assembled)) {
        return DecodeResult::ReadNoMessage;
    }
    if (!UnpackPayload(assembled, payloadBits)) {
        return DecodeResult::PayloadRefused;
    }
    message.Clear();
    if (!DecodeAisMessage(payloadBits, message)) {
        return DecodeResult::MessageRefused;
    }
    // The channel index is the letter minus "A"; an empty field (-128) makes
    // it negative, and such a message updates its entry but is not counted.
    const std::int8_t channel = received.body.encapsulation.channel;
    const bool isVdo = IsFormatter(received, "VDO");
    const std::int32_t index = codec_->UpdateTarget(message, channel - 'A', 0, isVdo);
    if (index >= 0 && channel != kSignedByteNotAvailable) {
        codec_->CountMessage(index, isVdo);
    }
    return DecodeResult::MessageDecoded;
}

bool SentenceLayer::ParseByType(char* line, std::size_t capacity, SentenceRecord& record) {
    const std::size_t length = strnlen(line, capacity);
    return length != capacity && HasLineEnd(line, length) && VerifyChecksum(line, length) &&
           ParseChecked(line, DropTextAfterChecksum(line, length), capacity, record) != nullptr;
}

const FormatterRow* SentenceLayer::ParseChecked(char* line, std::size_t length,
                                                std::size_t capacity, SentenceRecord& record) {
    if (!FillEmptyFields(line, length, capacity)) {
        return nullptr;
    }
    char* start = ReadHeader(line, record);
    const auto skipped = static_cast<std::size_t>(start - line);
    std::size_t fieldsLength = length - skipped;
    const FormatterRow* row = FindFormatter(record.formatter);
    const bool read = row != nullptr && row->parse != nullptr &&
                      ReadAsLongestForm(start, fieldsLength, capacity - skipped, row->fieldForms) &&
                      row->parse(std::span<char>(start, fieldsLength), record);
    return read ? row : nullptr;
}

void SentenceLayer::StoreReceived(SentenceRecord& record) {
    const FormatterRow* row = FindFormatter(record.formatter);
    record.group = ClassifyFormatter(record, row);
    if (row != nullptr && HasStoreBlock(record.group)) {
        UpdateBlock(store, record, *row);
    }
}

void SentenceLayer::StoreReceived(SentenceRecord& record, const FormatterRow& row) {
    record.group = ClassifyFormatter(record, &row);
    if (HasStoreBlock(record.group)) {
        UpdateBlock(store, record, row);
    }
}

bool SentenceLayer::EncodeSentence(char* text, std::size_t capacity, const char* formatter,
                                   const char* talker) {
    if (!CopyHeaderText(transmit.talker, talker) ||
        !CopyHeaderText(transmit.formatter, formatter)) {
        return false;
    }
    FetchForCompose(transmit);
    return ComposeByType(text, capacity, transmit);
}

void SentenceLayer::FetchForCompose(SentenceRecord& record) const {
    if (HasStoreBlock(ClassifyFormatter(record))) {
        FetchBlock(store, record);
    }
}

bool SentenceLayer::ComposeByType(char* text, std::size_t capacity, const SentenceRecord& record) {
    const FormatterRow* row = FindFormatter(record.formatter);
    if (row == nullptr || row->compose == nullptr || capacity == 0) {
        return false;
    }
    return row->compose(text, capacity, record) && AppendChecksum(text, capacity);
}

}  // namespace tideload
