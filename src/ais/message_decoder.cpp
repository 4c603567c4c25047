#include "ais/message_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

#include "ais/read_bits.h"

namespace tideload {
namespace {

using namespace ais_tables;

constexpr int kPayloadCapacityBits = static_cast<int>(sizeof(PayloadBits::data)) * 8;

// Where the decoder looks before walking a table: the fields that choose
// among a message's layouts, the same bits in each of them.
constexpr std::uint16_t kMmsiOffset = 8;
constexpr std::uint16_t kSelectorOffset = 38;    // type 24 part number, types 25/26 addressed flag
constexpr std::uint16_t kStructuredOffset = 39;  // types 25/26
constexpr std::uint16_t kChannelAddressedOffset = 139;  // type 22

constexpr int FieldOffset(const AisFieldDesc* fields, int index) {
    int offset = 0;
    for (int i = 0; i < index; ++i) {
        offset += fields[i].width;
    }
    return offset;
}
static_assert(FieldOffset(kStaticPartA, 2) == kMmsiOffset);
static_assert(FieldOffset(kStaticPartA, 3) == kSelectorOffset);
static_assert(FieldOffset(kStaticPartB, 3) == kSelectorOffset);
static_assert(FieldOffset(kStaticPartBAuxiliary, 3) == kSelectorOffset);
static_assert(FieldOffset(kSlotBinaryBroadcast, 3) == kSelectorOffset);
static_assert(FieldOffset(kSlotBinaryAddressedStructured, 4) == kStructuredOffset);
static_assert(FieldOffset(kChannelManagementBroadcast, 16) == kChannelAddressedOffset);
static_assert(FieldOffset(kChannelManagementAddressed, 16) == kChannelAddressedOffset);

// Type 26 ends with its communication state: a selector bit and 19 bits.
// The spare bits that pad its data to a byte boundary before the state are
// counted as data: nothing in the message says how many there are, and a
// reader of the data knows its own length.
constexpr int kCommStateBits = 20;

// Auxiliary craft of a mother ship: MMSI 98MIDxxxx.
constexpr std::uint32_t kAuxiliaryFirstMmsi = 980000000;
constexpr std::uint32_t kAuxiliaryLastMmsi = 989999999;

// What the kind codes do, looked up once per field.
enum class Conversion : std::uint8_t {
    kU8,
    kU16,
    kU32,
    kHeading,
    kScaled,
    kDegrees,
    kRateOfTurn,
    kText,
    kTextRest,
    kBinary,
    kInvalid,
};

constexpr bool IsNumeric(Conversion conversion) {
    return conversion <= Conversion::kRateOfTurn;
}

constexpr std::size_t kNumericSize[] = {1, 2, 4, 2, 4, 4, 4};

constexpr Conversion ConversionOf(int kind) {
    switch (kind) {
        case kAisU8:
        case kAisTimeStamp:
            return Conversion::kU8;
        case kAisU16:
        case kAisU16Dac:
            return Conversion::kU16;
        case kAisU32Id:
        case kAisCommState:
        case kAisDimensions:
        case kAisEta:
            return Conversion::kU32;
        case kAisHeading:
            return Conversion::kHeading;
        case kAisScaled:
        case kAisCourse:
            return Conversion::kScaled;
        case kAisLongitude:
        case kAisLatitude:
            return Conversion::kDegrees;
        case kAisRateOfTurn:
            return Conversion::kRateOfTurn;
        case kAisText:
            return Conversion::kText;
        case kAisTextRest:
            return Conversion::kTextRest;
        case kAisBinary:
            return Conversion::kBinary;
        default:
            return Conversion::kInvalid;
    }
}

struct ConversionTable {
    Conversion byKind[256];
};

constexpr ConversionTable MakeConversionTable() {
    ConversionTable table{};
    for (int kind = 0; kind < 256; ++kind) {
        table.byKind[kind] = ConversionOf(kind);
    }
    return table;
}

constexpr ConversionTable kConversionTable = MakeConversionTable();
constexpr const Conversion* kConversions = kConversionTable.byKind;

// The stored sizes of the numeric conversions agree with the record layout.
static_assert(kNumericSize[static_cast<int>(Conversion::kHeading)] ==
              AisStoredSize({9, kAisHeading, 1.0F}, 0));
static_assert(kNumericSize[static_cast<int>(Conversion::kU16)] ==
              AisStoredSize({10, kAisU16Dac, 1.0F}, 0));
static_assert(kNumericSize[static_cast<int>(Conversion::kRateOfTurn)] ==
              AisStoredSize({8, kAisRateOfTurn, 1.0F}, 0));

constexpr double kOneSixtieth = 0.016666666666666666667;
constexpr double kRateOfTurnScale = 0.2112824846820198761;  // 1 / 4.733

std::int64_t SignExtend(std::uint32_t value, int width) {
    const std::uint32_t signBit = std::uint32_t{1} << (width - 1);
    if ((value & signBit) != 0) {
        return static_cast<std::int64_t>(value) - (std::int64_t{1} << width);
    }
    return value;
}

// The factors 0.1 and 0.0001 have no exact float form: multiplying by the
// float gives 139 tenths of a knot as 13.900001. Their double values are
// exact far below a float's precision, so the product rounds to the float
// nearest to 13.9.
double Scaled(double value, float factor) {
    if (factor == kTenth) {
        return value * 0.1;
    }
    if (factor == kTenThousandth) {
        return value * 0.0001;
    }
    return value * static_cast<double>(factor);
}

double RateOfTurn(std::uint32_t raw) {
    switch (raw & 0xFFU) {
        case 128:
            return kAisRateOfTurnNotAvailable;
        case 127:
            return kAisRateOfTurnOverFive;
        case 129:
            return -kAisRateOfTurnOverFive;
        default:
            break;
    }
    const double t = static_cast<double>(SignExtend(raw & 0xFFU, 8));
    const double magnitude = (t * kRateOfTurnScale) * (t * kRateOfTurnScale);
    return t < 0 ? -magnitude : magnitude;
}

char SixBitCharacter(std::uint32_t value) {
    return static_cast<char>(value < 32 ? value + 64 : value);
}

template <class T>
void Put(AisMessage& message, std::size_t at, T value) {
    std::memcpy(message.bytes + at, &value, sizeof value);
}

void PutFloat(AisMessage& message, std::size_t at, double value) {
    Put(message, at, static_cast<float>(value));
}

// Writes `count` characters read from bit p on, then a NUL; the caller has
// made sure the area holds count + 1 bytes.
void PutText(const PayloadBits& bits, int p, int count, AisMessage& message, std::size_t at) {
    for (int i = 0; i < count; ++i) {
        message.bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
            SixBitCharacter(ReadBits(bits, static_cast<std::uint16_t>(p + 6 * i), 6)));
    }
    message.bytes[at + static_cast<std::size_t>(count)] = 0;
}

// Converts a numeric field's raw value into the form its record stores.
template <Conversion C>
void PutNumeric(std::uint32_t value, int width, float factor, AisMessage& message, std::size_t at) {
    if constexpr (C == Conversion::kU8) {
        Put(message, at, static_cast<std::uint8_t>(value));
    } else if constexpr (C == Conversion::kU16) {
        Put(message, at, static_cast<std::uint16_t>(value));
    } else if constexpr (C == Conversion::kU32) {
        Put(message, at, value);
    } else if constexpr (C == Conversion::kHeading) {
        Put(message, at, static_cast<std::uint16_t>(value > 359 ? 511 : value));
    } else if constexpr (C == Conversion::kScaled) {
        PutFloat(message, at, Scaled(static_cast<double>(value), factor));
    } else if constexpr (C == Conversion::kDegrees) {
        PutFloat(message, at,
                 Scaled(static_cast<double>(SignExtend(value, width)), factor) * kOneSixtieth);
    } else {
        static_assert(C == Conversion::kRateOfTurn);
        PutFloat(message, at, RateOfTurn(value));
    }
}

void PutNumeric(Conversion conversion, std::uint32_t value, int width, float factor,
                AisMessage& message, std::size_t at) {
    switch (conversion) {
        case Conversion::kU8:
            return PutNumeric<Conversion::kU8>(value, width, factor, message, at);
        case Conversion::kU16:
            return PutNumeric<Conversion::kU16>(value, width, factor, message, at);
        case Conversion::kU32:
            return PutNumeric<Conversion::kU32>(value, width, factor, message, at);
        case Conversion::kHeading:
            return PutNumeric<Conversion::kHeading>(value, width, factor, message, at);
        case Conversion::kScaled:
            return PutNumeric<Conversion::kScaled>(value, width, factor, message, at);
        case Conversion::kDegrees:
            return PutNumeric<Conversion::kDegrees>(value, width, factor, message, at);
        default:
            return PutNumeric<Conversion::kRateOfTurn>(value, width, factor, message, at);
    }
}

// Straight-line decoders, one per table, made from the table at compile
// time: every field's bit offset, record offset and conversion is a
// constant, so no descriptor is read while decoding. They serve tables of
// fixed-width fields only (numbers and texts) and messages that hold the
// whole table; anything else goes through the generic loop, which gives the
// same record in those cases.
template <const auto& Fields>
constexpr bool IsStraightTable() {
    for (const AisFieldDesc& field : Fields) {
        const Conversion conversion = ConversionOf(field.kind);
        if (!IsNumeric(conversion) && conversion != Conversion::kText) {
            return false;
        }
    }
    return true;
}

template <const auto& Fields>
constexpr int BitOffsetOf(std::size_t index) {
    int offset = 0;
    for (std::size_t i = 0; i < index; ++i) {
        offset += Fields[i].width;
    }
    return offset;
}

template <const auto& Fields>
constexpr std::size_t RecordOffsetOf(std::size_t index) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < index; ++i) {
        at += AisStoredSize(Fields[i], BitOffsetOf<Fields>(i));
    }
    return at;
}

template <const auto& Fields, std::size_t I>
void DecodeStraightField(const PayloadBits& bits, AisMessage& message) {
    constexpr AisFieldDesc field = Fields[I];
    constexpr Conversion conversion = ConversionOf(field.kind);
    constexpr int p = BitOffsetOf<Fields>(I);
    constexpr std::size_t at = RecordOffsetOf<Fields>(I);
    static_assert(at + AisStoredSize(field, p) <= kAisMessageSize);
    if constexpr (field.width == 0) {
        std::memset(message.bytes + at, 0, AisStoredSize(field, p));
    } else if constexpr (conversion == Conversion::kText) {
        PutText(bits, p, field.width / 6, message, at);
    } else {
        PutNumeric<conversion>(ReadFixedBits<static_cast<std::uint16_t>(p), field.width>(bits),
                               field.width, field.factor, message, at);
    }
}

template <const auto& Fields, std::size_t... I>
void DecodeStraightFields(const PayloadBits& bits, AisMessage& message,
                          std::index_sequence<I...> /*fields after the type*/) {
    (DecodeStraightField<Fields, I + 1>(bits, message), ...);
}

// False, with nothing written, when the generic loop must decode the message.
template <const auto& Fields>
bool DecodeStraight(const PayloadBits& bits, AisMessage& message) {
    if constexpr (!IsStraightTable<Fields>()) {
        return false;
    } else {
        if (bits.bitCount < AisFixedBits(Fields)) {
            return false;
        }
        DecodeStraightFields<Fields>(bits, message,
                                     std::make_index_sequence<std::size(Fields) - 1>{});
        return true;
    }
}

using StraightDecoder = bool (*)(const PayloadBits&, AisMessage&);

// A message layout: its table, the straight-line decoder made from it, and
// what the decoder adds beside the table's fields.
struct AisLayout {
    AisFieldTable table;
    StraightDecoder straight;
    std::uint16_t fixedBits;  // where a field that takes the rest of the message begins
    // Record offset of the bit count of a binary field that takes the rest
    // of the message; 0 for none.
    std::uint16_t dataBitsAt;
    // Type 26: the communication state at the message's end, after the data.
    bool commState;
};

template <const auto& Fields>
constexpr AisLayout Layout(std::size_t dataBitsAt = 0, bool commState = false) {
    return {MakeAisFieldTable(Fields), &DecodeStraight<Fields>,
            static_cast<std::uint16_t>(AisFixedBits(Fields)),
            static_cast<std::uint16_t>(dataBitsAt), commState};
}

constexpr AisLayout kNoLayout{{0, nullptr}, nullptr, 0, 0, false};

constexpr std::size_t kSlotDataBitsAt = offsetof(AisSlotBinary, dataBits);

// Index: message type. Types 22, 24, 25 and 26 are chosen from what the
// message says, see ChooseLayout.
constexpr AisLayout kLayoutsByType[28] = {
    kNoLayout,
    Layout<kPositionReport>(),
    Layout<kPositionReport>(),
    Layout<kPositionReport>(),
    Layout<kBaseStationReport>(),
    Layout<kStaticVoyage>(),
    Layout<kBinaryAddressed>(offsetof(AisBinaryAddressed, dataBits)),
    Layout<kAcknowledge>(),
    Layout<kBinaryBroadcast>(offsetof(AisBinaryBroadcast, dataBits)),
    Layout<kSarAircraft>(),
    Layout<kUtcInquiry>(),
    Layout<kBaseStationReport>(),
    Layout<kSafetyAddressed>(),
    Layout<kAcknowledge>(),
    Layout<kSafetyBroadcast>(),
    Layout<kInterrogation>(),
    Layout<kAssignedMode>(),
    Layout<kGnssBroadcast>(offsetof(AisGnssBroadcast, dataBits)),
    Layout<kClassBPosition>(),
    Layout<kClassBExtended>(),
    Layout<kDataLinkManagement>(),
    Layout<kAidToNavigation>(),
    kNoLayout,  // 22
    Layout<kGroupAssignment>(),
    kNoLayout,  // 24
    kNoLayout,  // 25
    kNoLayout,  // 26
    Layout<kLongRangeBroadcast>(),
};

// Types 25 and 26 by [addressed][structured].
constexpr AisLayout kSlotBinaryLayouts[2][2][2] = {
    {{Layout<kSlotBinaryBroadcast>(kSlotDataBitsAt),
      Layout<kSlotBinaryBroadcastStructured>(kSlotDataBitsAt)},
     {Layout<kSlotBinaryAddressed>(kSlotDataBitsAt),
      Layout<kSlotBinaryAddressedStructured>(kSlotDataBitsAt)}},
    {{Layout<kSlotBinaryBroadcast>(kSlotDataBitsAt, true),
      Layout<kSlotBinaryBroadcastStructured>(kSlotDataBitsAt, true)},
     {Layout<kSlotBinaryAddressed>(kSlotDataBitsAt, true),
      Layout<kSlotBinaryAddressedStructured>(kSlotDataBitsAt, true)}},
};

// What chooses among the layouts of a message, read from its bits or from
// its decoded record: both give the same choice.
struct LayoutSelector {
    std::uint8_t type;
    std::uint32_t mmsi;
    std::uint8_t partNumber;  // type 24
    bool addressed;           // types 22, 25, 26
    bool structured;          // types 25, 26
};

// The layout of a message of type 1 to 27.
AisLayout ChooseLayout(const LayoutSelector& selector) {
    switch (selector.type) {
        case 22:
            return selector.addressed ? Layout<kChannelManagementAddressed>()
                                      : Layout<kChannelManagementBroadcast>();
        case 24:
            if (selector.partNumber != 1) {
                return Layout<kStaticPartA>();
            }
            return selector.mmsi >= kAuxiliaryFirstMmsi && selector.mmsi <= kAuxiliaryLastMmsi
                       ? Layout<kStaticPartBAuxiliary>()
                       : Layout<kStaticPartB>();
        case 25:
        case 26:
            return kSlotBinaryLayouts[selector.type - 25][selector.addressed][selector.structured];
        default:
            return kLayoutsByType[selector.type];
    }
}

// A selecting field must lie inside the message; bits past its end are not
// data.
std::uint32_t SelectorBits(const PayloadBits& bits, int bitCount, std::uint16_t offset, int width) {
    return offset + width <= bitCount ? ReadBits(bits, offset, width) : 0;
}

LayoutSelector SelectorOf(const PayloadBits& bits, int bitCount, std::uint8_t type) {
    LayoutSelector selector{type, 0, 0, false, false};
    switch (type) {
        case 22:
            selector.addressed = SelectorBits(bits, bitCount, kChannelAddressedOffset, 1) == 1;
            break;
        case 24:
            selector.mmsi = SelectorBits(bits, bitCount, kMmsiOffset, 30);
            selector.partNumber =
                static_cast<std::uint8_t>(SelectorBits(bits, bitCount, kSelectorOffset, 2));
            break;
        case 25:
        case 26:
            selector.addressed = SelectorBits(bits, bitCount, kSelectorOffset, 1) == 1;
            selector.structured = SelectorBits(bits, bitCount, kStructuredOffset, 1) == 1;
            break;
        default:
            break;
    }
    return selector;
}

template <class T>
T RecordValue(const AisMessage& message, std::size_t at) {
    T value;
    std::memcpy(&value, message.bytes + at, sizeof value);
    return value;
}

LayoutSelector SelectorOf(const AisMessage& message) {
    return {message.Type(), RecordValue<std::uint32_t>(message, offsetof(AisStaticPartB, mmsi)),
            RecordValue<std::uint8_t>(message, offsetof(AisStaticPartB, partNumber)),
            message.Type() == 22
                ? RecordValue<std::uint8_t>(message, offsetof(AisChannelManagement, addressed)) == 1
                : RecordValue<std::uint8_t>(message, offsetof(AisSlotBinary, addressed)) == 1,
            RecordValue<std::uint8_t>(message, offsetof(AisSlotBinary, structured)) == 1};
}

// Type 26's communication state takes the message's last 20 bits when the
// message holds them after its header.
bool HoldsCommState(int bitCount, const AisLayout& layout) {
    return layout.commState && bitCount - kCommStateBits >= layout.fixedBits;
}

}  // namespace

bool ChooseAisFieldTable(const PayloadBits& bits, std::uint8_t type, AisFieldTable& table) {
    if (type < 1 || type > 27) {
        return false;
    }
    const int bitCount = std::min<int>(bits.bitCount, kPayloadCapacityBits);
    table = ChooseLayout(SelectorOf(bits, bitCount, type)).table;
    return true;
}

bool DecodedAisFieldTable(const AisMessage& message, AisFieldTable& table) {
    if (message.Type() < 1 || message.Type() > 27) {
        return false;
    }
    table = ChooseLayout(SelectorOf(message)).table;
    return true;
}

std::size_t AisFieldPlaces(const AisFieldTable& table, std::span<AisFieldPlace> places) {
    int p = 0;
    std::size_t at = 0;
    std::size_t count = 0;
    for (int i = 0; i < table.count && count < places.size(); ++i, ++count) {
        const AisFieldDesc& field = table.fields[i];
        const std::size_t size = AisStoredSize(field, p);
        places[count] = {at, size, p, field.width, AisIsRestField(field), field.kind == kAisText};
        at += size;
        p += field.width;
    }
    return count;
}

bool AisHoldsCommState(const AisMessage& message) {
    return message.Type() == 26 &&
           HoldsCommState(message.bitCount, ChooseLayout(SelectorOf(message)));
}

bool DecodeAisFields(const AisFieldTable& table, const PayloadBits& bits, AisMessage& message,
                     std::uint16_t& dataBits, int trailerBits) {
    dataBits = 0;
    const int bitCount = std::min<int>(bits.bitCount, kPayloadCapacityBits);
    int p = 6;
    std::size_t at = 1;
    for (int i = 1; i < table.count; ++i) {
        const AisFieldDesc& field = table.fields[i];
        const int width = field.width;
        const Conversion conversion = kConversions[field.kind];
        if (p + width > bitCount) {
            // A text the message ends inside (type 21's name extension is
            // sent only as long as it needs) keeps its whole characters.
            const std::size_t area = AisStoredSize(field, p);
            if (conversion == Conversion::kText && area != 0 && at + area <= sizeof message.bytes) {
                PutText(bits, p, std::max(bitCount - p, 0) / 6, message, at);
            }
            break;
        }
        if (IsNumeric(conversion)) {
            const std::size_t size = kNumericSize[static_cast<int>(conversion)];
            if (width > 32 || at + size > sizeof message.bytes) {
                return false;
            }
            if (width == 0) {
                std::memset(message.bytes + at, 0, size);
            } else {
                PutNumeric(conversion, ReadBits(bits, static_cast<std::uint16_t>(p), width), width,
                           field.factor, message, at);
            }
            p += width;
            at += size;
            continue;
        }
        const std::size_t area = AisStoredSize(field, p);
        if (area == 0 || at + area > sizeof message.bytes) {
            return false;
        }
        switch (conversion) {
            case Conversion::kText:
                PutText(bits, p, width / 6, message, at);
                p += width;
                break;
            case Conversion::kTextRest: {
                const int count = (bitCount - p) / 6;
                if (count > static_cast<int>(area) - 1) {
                    return false;
                }
                PutText(bits, p, count, message, at);
                p += 6 * count;
                break;
            }
            case Conversion::kBinary: {
                // Bits the caller keeps for a trailer are not data, unless
                // the message is too short to hold the trailer at all: then
                // nothing tells data from trailer, and the bits are kept.
                const int start = p;
                const int end = bitCount - trailerBits >= start ? bitCount - trailerBits : bitCount;
                // Data past the record's area (a message longer than the air
                // interface carries) refuses the message, as a text past its
                // area does, rather than losing the tail unseen.
                if (static_cast<std::size_t>(end - start) > area * 8) {
                    return false;
                }
                std::size_t written = 0;
                for (; p < end; p += 8, ++written) {
                    message.bytes[at + written] =
                        static_cast<std::uint8_t>(ReadBits(bits, static_cast<std::uint16_t>(p), 8));
                }
                // The last byte's bits past the data (the trailer, or what
                // lies past the message in the buffer) read as zero.
                if (const int partial = (end - start) % 8; partial != 0) {
                    message.bytes[at + written - 1] &=
                        static_cast<std::uint8_t>(0xFF00U >> partial);
                }
                p = end;
                dataBits = static_cast<std::uint16_t>(end - start);
                break;
            }
            default:
                return false;
        }
        at += area;
    }
    return true;
}

bool DecodeAisMessage(const PayloadBits& bits, AisMessage& message) {
    const auto type = static_cast<std::uint8_t>(ReadBits(bits, 0, 6));
    message.bytes[0] = type;
    if (type < 1 || type > 27) {
        return false;
    }
    const int bitCount = std::min<int>(bits.bitCount, kPayloadCapacityBits);
    const AisLayout layout = ChooseLayout(SelectorOf(bits, bitCount, type));
    std::uint16_t dataBits = 0;
    if (!layout.straight(bits, message) &&
        !DecodeAisFields(layout.table, bits, message, dataBits,
                         layout.commState ? kCommStateBits : 0)) {
        return false;
    }
    message.bitCount = static_cast<std::uint16_t>(bitCount);
    if (layout.dataBitsAt != 0) {
        Put(message, layout.dataBitsAt, dataBits);
    }
    if (HoldsCommState(bitCount, layout)) {
        const auto selectorBit = static_cast<std::uint16_t>(bitCount - kCommStateBits);
        Put(message, offsetof(AisSlotBinary, commSelector),
            static_cast<std::uint8_t>(ReadBits(bits, selectorBit, 1)));
        Put(message, offsetof(AisSlotBinary, commState),
            ReadBits(bits, static_cast<std::uint16_t>(selectorBit + 1), kCommStateBits - 1));
    }
    return true;
}

}  // namespace tideload
