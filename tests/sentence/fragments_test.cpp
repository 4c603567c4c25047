#include "sentence/fragments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tideload {
namespace {

SentenceRecord Fragment(const char* formatter, int count, int number, int fillBits,
                        const std::string& payload) {
    SentenceRecord record{};
    record.start = '!';
    std::strcpy(record.talker, "AI");
    std::strncpy(record.formatter, formatter, 3);
    EncapsulationBody& body = record.body.encapsulation;
    body.sentenceCount = static_cast<std::int8_t>(count);
    body.sentenceNumber = static_cast<std::int8_t>(number);
    body.sequenceId = -128;
    body.fillBits = static_cast<std::int8_t>(fillBits);
    std::strncpy(body.payload, payload.c_str(), sizeof body.payload - 1);
    body.channel = 'A';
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

TEST_F(AssembleFragmentTest, SingleSentenceCompletesAndMovesToTheNextSlot) {
    EXPECT_TRUE(Take(Fragment("VDM", 1, 1, 0, "13u?etPv2")));
    EXPECT_STREQ(assembled.payload, "13u?etPv2");
    EXPECT_EQ(assembled.sentenceCount, 1);
    EXPECT_EQ(assembled.fillBits, 0);
    EXPECT_EQ(vdm.current, 1);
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

TEST_F(AssembleFragmentTest, InterleavedMessagesMixBecauseIdentifiersAreNotCompared) {
    EXPECT_FALSE(Take(Fragment("VDM", 2, 1, 0, "AAAA")));
    EXPECT_FALSE(Take(Fragment("VDM", 2, 1, 0, "XXXX")));
    EXPECT_TRUE(Take(Fragment("VDM", 2, 2, 0, "aaaa")));
    EXPECT_STREQ(assembled.payload, "XXXXaaaa");
}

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

TEST_F(AssembleFragmentTest, TheCurrentSlotWrapsAfterTen) {
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(Take(Fragment("VDO", 1, 1, 0, "0000")));
    }
    EXPECT_EQ(vdo.current, 0);
}

TEST_F(AssembleFragmentTest, PayloadOf175CharactersIsTheLimit) {
    const std::string full(63, 'w');
    EXPECT_FALSE(Take(Fragment("VDM", 3, 1, 0, full)));
    EXPECT_FALSE(Take(Fragment("VDM", 3, 2, 0, full)));
    EXPECT_TRUE(Take(Fragment("VDM", 3, 3, 0, std::string(49, 'w'))));
    EXPECT_EQ(std::strlen(assembled.payload), 175U);

    EXPECT_FALSE(Take(Fragment("VDM", 3, 1, 0, full)));
    EXPECT_FALSE(Take(Fragment("VDM", 3, 2, 0, full)));
    EXPECT_FALSE(Take(Fragment("VDM", 3, 3, 0, std::string(50, 'w')))) << "176 characters";
    EXPECT_EQ(vdm.slots[vdm.current].sentenceCount, 0) << "the whole message is refused";
}

TEST_F(AssembleFragmentTest, APayloadWithoutNulIsTakenOnlyUpToItsRoom) {
    SentenceRecord record = Fragment("VDM", 1, 1, 0, "");
    std::memset(record.body.encapsulation.payload, 'w', sizeof record.body.encapsulation.payload);
    EXPECT_TRUE(Take(record));
    EXPECT_EQ(std::strlen(assembled.payload), 63U);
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
    std::strncpy(message.payload, c.payload.c_str(), kMaxPayloadCharacters);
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
    for (std::size_t i = static_cast<std::size_t>(c.bitCount / 8); i < sizeof bits.data; ++i) {
        EXPECT_EQ(bits.data[i], 0) << c.legend << " byte " << i << " beyond the message is cleared";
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
    {"leftover characters ignored without fill bits", "wwwwww", 0, true, 24, {0xFF, 0xFF, 0xFF}},
    {"fill 2: three characters give two bytes", "0000www", 2, true, 40, {0, 0, 0, 0xFF, 0xFF}},
    {"fill 4: two characters give one byte", "w7", 4, true, 8, {0xFC}},
    {"fill 2 without three characters left", "0000w", 2, false, 0, {}},
    {"fill 1", "0000", 1, false, 0, {}},
    {"fill 3", "0000", 3, false, 0, {}},
    {"fill 5", "0000", 5, false, 0, {}},
    {"capital X is outside the alphabet", "00X0", 0, false, 0, {}},
    {"bad character in the tail", "0000wX", 4, false, 0, {}},
    {"170 characters with fill 4 fill all 127 bytes", std::string(170, 'w'), 4, true, 1016, {0xFF}},
    {"171 characters with fill 2 would need 128 bytes", std::string(171, 'w'), 2, false, 0, {}},
    {"175 characters would need 129 bytes", std::string(175, 'w'), 0, false, 0, {}},
    {"empty payload", "", 0, true, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnpackPayloadTest, ::testing::ValuesIn(kUnpackCases));

}  // namespace
}  // namespace tideload
