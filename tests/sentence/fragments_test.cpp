#include "sentence/fragments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tideload {
namespace {

SentenceRecord Fragment(const char* formatter, int count, int number, int fillBits,
                        const std::string& payload, int sequenceId = -128, char channel = 'A') {
    SentenceRecord record{};
    record.start = '!';
    std::strcpy(record.talker, "AI");
    std::strncpy(record.formatter, formatter, 3);
    EncapsulationBody& body = record.body.encapsulation;
    body.sentenceCount = static_cast<std::int8_t>(count);
    body.sentenceNumber = static_cast<std::int8_t>(number);
    body.sequenceId = static_cast<std::int8_t>(sequenceId);
    body.fillBits = static_cast<std::int8_t>(fillBits);
    std::strncpy(body.payload, payload.c_str(), sizeof body.payload - 1);
    body.channel = static_cast<std::int8_t>(channel);
    return record;
}

class AssembleFragmentTest : public ::testing::Test {
  protected:
    bool Take(const SentenceRecord& record) {
        return AssembleFragment(vdm, vdo, record, assembled);
    }

    FragmentSlots vdm{};
    FragmentSlots vdo{};
    FragmentRecord assembled{};
};

TEST_F(AssembleFragmentTest, SingleSentenceCompletesWithoutTakingASlot) {
    EXPECT_FALSE(Take(Fragment("VDM", 2, 1, 0, "AAAA")));
    EXPECT_TRUE(Take(Fragment("VDM", 1, 1, 0, "13u?etPv2")));
    EXPECT_STREQ(assembled.payload, "13u?etPv2");
    EXPECT_EQ(assembled.sentenceCount, 1);
    EXPECT_EQ(assembled.fillBits, 0);
    EXPECT_STREQ(vdm.slots[0].payload, "AAAA") << "the waiting message is kept";
    EXPECT_EQ(vdo.current, 0);
}

TEST_F(AssembleFragmentTest, TwoSentencesJoinTheirPayloadsAndTakeTheLastFillBits) {
    EXPECT_FALSE(Take(Fragment("VDM", 2, 1, 0, "AAAA")));
    EXPECT_TRUE(Take(Fragment("VDM", 2, 2, 2, "BBB")));
    EXPECT_STREQ(assembled.payload, "AAAABBB");
    EXPECT_EQ(assembled.sentenceNumber, 2);
    EXPECT_EQ(assembled.fillBits, 2);
}

TEST_F(AssembleFragmentTest, SecondSentenceFirstIsRefusedAndTheFirstStartsAnew) {
    EXPECT_FALSE(Take(Fragment("VDM", 2, 2, 0, "BBBB")));
    EXPECT_EQ(vdm.slots[0].sentenceCount, 0) << "the slot is cleared";
    EXPECT_FALSE(Take(Fragment("VDM", 2, 1, 0, "AAAA")));
    EXPECT_TRUE(Take(Fragment("VDM", 2, 2, 0, "CCCC")));
    EXPECT_STREQ(assembled.payload, "AAAACCCC");
}

// One sentence of an interleaving case and the payload it completes ("" when
// it completes nothing).
struct Step {
    int count;
    int number;
    int sequenceId;  // -128: empty field
    char channel;    // -128: empty field
    const char* payload;
    const char* completes;
};

struct InterleaveCase {
    const char* legend;
    std::vector<Step> steps;
};

class InterleavedFragments : public ::testing::TestWithParam<InterleaveCase> {};

TEST_P(InterleavedFragments, JoinOnlySentencesOfTheSameMessage) {
    FragmentSlots vdm{};
    FragmentSlots vdo{};
    FragmentRecord assembled{};
    int index = 0;
    for (const Step& step : GetParam().steps) {
        const SentenceRecord record = Fragment("VDM", step.count, step.number, 0, step.payload,
                                               step.sequenceId, step.channel);
        const bool completes = AssembleFragment(vdm, vdo, record, assembled);
        EXPECT_EQ(completes, step.completes[0] != '\0') << GetParam().legend << ", step " << index;
        if (completes) {
            EXPECT_STREQ(assembled.payload, step.completes)
                << GetParam().legend << ", step " << index;
        }
        ++index;
    }
}

constexpr char kEmpty = static_cast<char>(-128);

INSTANTIATE_TEST_SUITE_P(
    Cases, InterleavedFragments,
    ::testing::Values(InterleaveCase{"two identifiers on one channel",
                                     {{2, 1, 1, 'A', "AAAA", ""},
                                      {2, 1, 2, 'A', "XXXX", ""},
                                      {2, 2, 1, 'A', "aaaa", "AAAAaaaa"},
                                      {2, 2, 2, 'A', "xxxx", "XXXXxxxx"}}},
                      InterleaveCase{"one identifier on two channels",
                                     {{2, 1, 3, 'A', "AAAA", ""},
                                      {2, 1, 3, 'B', "BBBB", ""},
                                      {2, 2, 3, 'B', "bbbb", "BBBBbbbb"},
                                      {2, 2, 3, 'A', "aaaa", "AAAAaaaa"}}},
                      InterleaveCase{
                          "a second part whose first part was lost leaves the waiting message",
                          {{2, 1, 4, 'A', "AAAA", ""},
                           {2, 2, 1, 'A', "oooo", ""},
                           {2, 2, 4, 'A', "aaaa", "AAAAaaaa"}}},
                      InterleaveCase{"one-sentence messages between the parts",
                                     {{2, 1, 5, 'B', "BBBB", ""},
                                      {1, 1, -128, 'A', "1111", "1111"},
                                      {1, 1, -128, 'B', "2222", "2222"},
                                      {2, 2, 5, 'B', "bbbb", "BBBBbbbb"}}},
                      InterleaveCase{"empty identifier and channel match only empty ones",
                                     {{2, 1, -128, kEmpty, "EEEE", ""},
                                      {2, 2, 0, kEmpty, "0000", ""},
                                      {2, 2, -128, 'A', "AAAA", ""},
                                      {2, 2, -128, kEmpty, "eeee", "EEEEeeee"}}},
                      InterleaveCase{"a repeated first part starts its message again",
                                     {{2, 1, 6, 'A', "AAAA", ""},
                                      {2, 1, 6, 'A', "BBBB", ""},
                                      {2, 2, 6, 'A', "bbbb", "BBBBbbbb"}}}));

TEST_F(AssembleFragmentTest, ADifferentTotalClearsTheSlot) {
    EXPECT_FALSE(Take(Fragment("VDM", 3, 1, 0, "AAAA")));
    EXPECT_FALSE(Take(Fragment("VDM", 2, 2, 0, "BBBB")));
    EXPECT_FALSE(Take(Fragment("VDM", 3, 2, 0, "CCCC"))) << "nothing left to continue";
}

TEST_F(AssembleFragmentTest, VdmAndVdoHaveSeparateSlots) {
    EXPECT_FALSE(Take(Fragment("VDM", 2, 1, 0, "MMMM")));
    EXPECT_TRUE(Take(Fragment("VDO", 1, 1, 0, "OOOO")));
    EXPECT_STREQ(assembled.payload, "OOOO");
    EXPECT_TRUE(Take(Fragment("VDM", 2, 2, 0, "mmmm")));
    EXPECT_STREQ(assembled.payload, "MMMMmmmm");
}

TEST_F(AssembleFragmentTest, OtherFormattersAreNotAssembled) {
    EXPECT_FALSE(Take(Fragment("ABM", 1, 1, 0, "AAAA")));
    EXPECT_FALSE(Take(Fragment("BBM", 1, 1, 0, "AAAA")));
    EXPECT_EQ(vdm.current, 0);
}

TEST_F(AssembleFragmentTest, TheEleventhWaitingMessageTakesTheSlotOfTheFirst) {
    for (int id = 0; id < 10; ++id) {
        EXPECT_FALSE(Take(Fragment("VDO", 2, 1, 0, "AAAA", id)));
    }
    EXPECT_EQ(vdo.current, 0);
    EXPECT_FALSE(Take(Fragment("VDO", 2, 1, 0, "BBBB", 0, 'B')));
    EXPECT_FALSE(Take(Fragment("VDO", 2, 2, 0, "aaaa", 0))) << "the first message was dropped";
    EXPECT_TRUE(Take(Fragment("VDO", 2, 2, 0, "aaaa", 9)));
    EXPECT_STREQ(assembled.payload, "AAAAaaaa");
    EXPECT_FALSE(Take(Fragment("VDO", 2, 1, 0, "CCCC", 5, 'B'))) << "takes the slot just freed";
    EXPECT_STREQ(vdo.slots[9].payload, "CCCC");
}

// Receivers join sentences into messages longer than the air interface
// carries; the nine sentences a message may announce, each full, are kept.
TEST_F(AssembleFragmentTest, NineFullSentencesAreKeptWhole) {
    const std::string full(72, 'w');
    for (int number = 1; number < 9; ++number) {
        EXPECT_FALSE(Take(Fragment("VDM", 9, number, 0, full)));
    }
    EXPECT_TRUE(Take(Fragment("VDM", 9, 9, 0, full)));
    EXPECT_EQ(std::strlen(assembled.payload), kMaxPayloadCharacters);
    EXPECT_EQ(+assembled.payloadLength, kMaxPayloadCharacters);
    EXPECT_EQ(kMaxPayloadCharacters, 648U);
    PayloadBits bits{};
    ASSERT_TRUE(UnpackPayload(assembled, bits));
    EXPECT_EQ(bits.bitCount, 648 * 6);
}

TEST_F(AssembleFragmentTest, APayloadWithoutNulIsTakenOnlyUpToItsRoom) {
    SentenceRecord record = Fragment("VDM", 1, 1, 0, "");
    std::memset(record.body.encapsulation.payload, 'w', sizeof record.body.encapsulation.payload);
    EXPECT_TRUE(Take(record));
    EXPECT_EQ(std::strlen(assembled.payload), sizeof record.body.encapsulation.payload - 1);
}

struct SixBitCase {
    char character;
    std::uint8_t value;
};

TEST(SixBitValueTest, CoversTheArmouringAlphabetOnly) {
    const SixBitCase cases[] = {
        {'0', 0},
        {'9', 9},
        {'W', 39},
        {'X', 255},
        {'_', 255},
        {'`', 40},
        {'a', 41},
        {'w', 63},
        {'x', 255},
        {'/', 255},
        {'\0', 255},
        {' ', 255},
        {static_cast<char>(0xB0), 255},
    };
    for (const SixBitCase& c : cases) {
        EXPECT_EQ(SixBitValue(c.character), c.value) << static_cast<int>(c.character);
    }
}

struct UnpackCase {
    const char* legend;
    std::string payload;
    int fillBits;
    bool ok;
    int bitCount;
    std::vector<std::uint8_t> firstBytes;
};

class UnpackPayloadTest : public ::testing::TestWithParam<UnpackCase> {};

TEST_P(UnpackPayloadTest, PacksSixBitCharactersIntoBytes) {
    const UnpackCase& c = GetParam();
    FragmentRecord message{};
    std::memcpy(message.payload, c.payload.data(), c.payload.size());
    message.payloadLength = static_cast<std::uint16_t>(c.payload.size());
    message.fillBits = static_cast<std::uint8_t>(c.fillBits);
    PayloadBits bits{};
    std::memset(&bits, 0xEE, sizeof bits);
    ASSERT_EQ(UnpackPayload(message, bits), c.ok) << c.legend;
    if (!c.ok) {
        return;
    }
    EXPECT_EQ(bits.bitCount, c.bitCount) << c.legend;
    for (std::size_t i = 0; i < c.firstBytes.size(); ++i) {
        EXPECT_EQ(bits.data[i], c.firstBytes[i]) << c.legend << " byte " << i;
    }
    for (int bit = c.bitCount; bit < static_cast<int>(sizeof bits.data) * 8; ++bit) {
        EXPECT_EQ(bits.data[bit / 8] & (0x80 >> (bit % 8)), 0)
            << c.legend << " bit " << bit << " beyond the message is cleared";
    }
}

const UnpackCase kUnpackCases[] = {
    {"four characters make three bytes", "1P00", 0, true, 24, {0x06, 0x00, 0x00}},
    {"all ones", "wwww", 0, true, 24, {0xFF, 0xFF, 0xFF}},
    {"message type 1 begins 000001",
     "13u?etPv2;0n:dDPwUM1U1Cb069D",
     0,
     true,
     168,
     {0x04, 0x3F, 0x4F}},
    {"leftover characters are kept without fill bits",
     "wwwwww",
     0,
     true,
     36,
     {0xFF, 0xFF, 0xFF, 0xFF, 0xF0}},
    {"fill 2: three characters give two bytes", "0000www", 2, true, 40, {0, 0, 0, 0xFF, 0xFF}},
    {"fill 4: two characters give one byte", "w7", 4, true, 8, {0xFC}},
    {"fill 2 with one character left keeps four bits", "0000w", 2, true, 28, {0, 0, 0, 0xF0}},
    {"fill 1 keeps 23 bits", "000w", 1, true, 23, {0x00, 0x00, 0x3E}},
    {"fill 3 keeps 21 bits", "000w", 3, true, 21, {0x00, 0x00, 0x38}},
    {"fill 5 keeps 19 bits", "000w", 5, true, 19, {0x00, 0x00, 0x20}},
    {"fill 6 is refused: a whole character of padding", "000w", 6, false, 0, {}},
    {"fill 7 is refused", "0000", 7, false, 0, {}},
    {"more fill bits than the payload has", "", 2, false, 0, {}},
    {"capital X is outside the alphabet", "00X0", 0, false, 0, {}},
    {"bad character in the tail", "0000wX", 4, false, 0, {}},
    {"a NUL inside the payload's length", std::string("00\0w", 4), 0, false, 0, {}},
    {"175 characters, past the 168 the air carries", std::string(175, 'w'), 0, true, 1050, {0xFF}},
    {"648 characters with fill 4", std::string(648, 'w'), 4, true, 3884, {0xFF}},
    {"empty payload", "", 0, true, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnpackPayloadTest, ::testing::ValuesIn(kUnpackCases));

// Every character that matters to the alphabet's edges, at every place of
// an eight-character group and of the tail after it: the bits must be those
// of the per-character alphabet, and one character outside it refuses all.
TEST(UnpackPayloadAlphabetTest, EveryPlaceOfAGroupAgreesWithTheAlphabet) {
    const char edges[] = {'/', '0', '1', '9', ':',    '@',    'V',    'W',    'X', '_', '`',
                          'a', 'v', 'w', 'x', '\x7F', '\x80', '\xB0', '\xFF', ' ', '\0'};
    for (std::size_t length : {8U, 12U, 13U}) {
        for (std::size_t place = 0; place < length; ++place) {
            for (char edge : edges) {
                std::string payload = std::string(length, 'w').replace(0, 3, "0Wa");
                payload[place] = edge;
                FragmentRecord message{};
                std::memcpy(message.payload, payload.data(), payload.size());
                message.payloadLength = static_cast<std::uint16_t>(payload.size());
                PayloadBits bits{};
                const bool inAlphabet = SixBitValue(edge) != 255;
                ASSERT_EQ(UnpackPayload(message, bits), inAlphabet)
                    << "character " << static_cast<int>(edge) << " at " << place << " of "
                    << length;
                if (!inAlphabet) {
                    continue;
                }
                for (std::size_t k = 0; k < length; ++k) {
                    const std::uint32_t six = SixBitValue(payload[k]);
                    for (int bit = 0; bit < 6; ++bit) {
                        const std::size_t at = 6 * k + static_cast<std::size_t>(bit);
                        EXPECT_EQ((bits.data[at / 8] >> (7 - at % 8)) & 1U, (six >> (5 - bit)) & 1U)
                            << "bit " << bit << " of character " << k << " with "
                            << static_cast<int>(edge) << " at " << place;
                    }
                }
            }
        }
    }
}

TEST(UnpackPayloadLengthTest, ALengthPastThePayloadAreaIsRefusedWithoutReadingPastIt) {
    FragmentRecord message{};
    std::memset(message.payload, 'w', kMaxPayloadCharacters);
    message.payloadLength = static_cast<std::uint16_t>(kMaxPayloadCharacters + 1);
    PayloadBits bits{};
    EXPECT_FALSE(UnpackPayload(message, bits));
    EXPECT_EQ(bits.bitCount, 0);
    message.payloadLength = static_cast<std::uint16_t>(kMaxPayloadCharacters);
    EXPECT_TRUE(UnpackPayload(message, bits));
    EXPECT_EQ(bits.bitCount, kMaxPayloadCharacters * 6);
}

}  // namespace
}  // namespace tideload
