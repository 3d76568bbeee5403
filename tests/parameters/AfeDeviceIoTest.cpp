/*
 * Tests the AFE device reads and writes against a mocked HID bridge that stands in for controller
 * memory. The fixture fills section 1, section 0, 256 parameter words and 256 words of table 122
 * with distinct patterns, giving both sections valid lengths and check words. It routes the mock's
 * default section, parameter and table reads to that memory. readLimit0 and readLimit1 cap how
 * many bytes a section read returns, and failingIndices makes single word reads fail. The tests
 * cover check-word and length validation, what each failure leaves in the caller's copies, the
 * required order of a write, and how word-table reads report skipped indices.
 */
#include "parameters/AfeDeviceIo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tests/support/MockHidBridge.h"
#include "platform/LittleEndian.h"

namespace overta {
namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::Eq;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using testing::MockHidBridge;

// The mock's defaults match only this handle through Eq(Handle()). A call with any other handle
// gets the NiceMock default return instead of fixture memory.
device::HidHandle Handle() {
    return reinterpret_cast<device::HidHandle>(0x1000);
}

// Controller memory behind the mock: sections 0 and 1, the parameter words
// and table 122.
class AfeDeviceIoTest : public ::testing::Test {
public:
    void SetUp() override {
        for (std::size_t i = 0; i < section1.size(); ++i) section1[i] = static_cast<std::uint8_t>(i * 5 + 1);
        // The length must be stored before the check word is computed. AfeBlockCheckWord sums
        // bytes 4 up to that length, so a length written afterwards would change the range and
        // leave the stored word wrong.
        platform::PutU16(section1, kAfeLength, 600);
        platform::PutU16(section1, kAfeCheckWord, AfeBlockCheckWord(section1));
        for (std::size_t i = 0; i < section0.size(); ++i) section0[i] = static_cast<std::uint8_t>(i * 3);
        // Length 200 lies inside the accepted range of 4 to 510, so the section 0 check word
        // computed next is the real sum rather than the out-of-range result 0.
        platform::PutU16(section0, kSection0Length, 200);
        platform::PutU16(section0, kSection0CheckWordOffset, Section0CheckWord(section0));
        for (std::size_t i = 0; i < parameters.size(); ++i) parameters[i] = static_cast<std::uint16_t>(0x4000 + i);
        for (std::size_t i = 0; i < table122.size(); ++i) table122[i] = static_cast<std::uint16_t>(0x7000 + i);

        // Only reads at offset 0 are matched. A read copies min(requested length, section size,
        // readLimit) bytes and returns that count, so a test can shorten a read just by lowering a
        // limit. Every section number other than 1 reads section0.
        ON_CALL(bridge, KV8350ReadSection(Eq(Handle()), _, 0, _, _))
            .WillByDefault(Invoke([this](device::HidHandle, std::uint8_t section, std::uint16_t,
                                         std::uint16_t length, std::uint8_t* buffer) {
                const std::uint8_t* source = section == 1 ? section1.data() : section0.data();
                const std::size_t size = section == 1 ? section1.size() : section0.size();
                const std::size_t n =
                    std::min<std::size_t>({length, size, section == 1 ? readLimit1 : readLimit0});
                std::copy_n(source, n, buffer);
                return static_cast<int>(n);
            }));
        // Both word reads return 0 and leave the output word untouched for any index in
        // failingIndices. The same list drives parameter reads and table reads.
        ON_CALL(bridge, DevReadParameter(Eq(Handle()), _, _))
            .WillByDefault(Invoke([this](device::HidHandle, int index, std::uint16_t* word) {
                if (std::find(failingIndices.begin(), failingIndices.end(), index) != failingIndices.end()) {
                    return 0;
                }
                *word = parameters[static_cast<std::size_t>(index)];
                return 1;
            }));
        // Only table kFrequencyTableNumber is routed to table122. A read of any other table gets
        // the NiceMock default of 0.
        ON_CALL(bridge, DevReadTableWord(Eq(Handle()), kFrequencyTableNumber, _, _))
            .WillByDefault(Invoke([this](device::HidHandle, int, int index, std::uint16_t* word) {
                if (std::find(failingIndices.begin(), failingIndices.end(), index) != failingIndices.end()) {
                    return 0;
                }
                *word = table122[static_cast<std::size_t>(index)];
                return 1;
            }));
    }

    NiceMock<MockHidBridge> bridge;
    AfeBlockBytes section1{};
    Section0Bytes section0{};
    std::array<std::uint16_t, 256> parameters{};
    std::array<std::uint16_t, 256> table122{};
    // Both limits start at 4096, which is above either section's size, so reads are whole unless a
    // test lowers them.
    std::size_t readLimit1 = 4096;
    std::size_t readLimit0 = 4096;
    std::vector<int> failingIndices;
};

// Exactly one 2048-byte read of section 1 and one 512-byte read of section 0, both at offset 0,
// are expected. The decoded length must come out as the 600 stored by SetUp.
TEST_F(AfeDeviceIoTest, ReadsBothSectionsAndChecksThem) {
    EXPECT_CALL(bridge, KV8350ReadSection(Handle(), 1, 0, 2048, _));
    EXPECT_CALL(bridge, KV8350ReadSection(Handle(), 0, 0, 512, _));
    AfeParameterBlock block;
    AfeSection0Block s0;
    EXPECT_TRUE(ReadAfeParameterBlock(bridge, Handle(), block, s0));
    EXPECT_EQ(block.bytes, section1);
    EXPECT_EQ(block.length, 600);
    EXPECT_EQ(s0.bytes, section0);
}

// A failed check keeps what was read; a failed read leaves the copy alone.
TEST_F(AfeDeviceIoTest, FailuresKeepWhatWasRead) {
    // blockRead and section0Read say whether block and s0 are expected to differ from their marker
    // values after the call.
    struct Case {
        const char* what;
        std::function<void(AfeDeviceIoTest&)> spoil;
        bool blockRead;
        bool section0Read;
    };
    // Some traces through the table: a block cut to 2047 bytes still changes the block, but
    // section 0 is then never read. A section 0 read cut to 511 bytes still changes s0. A block
    // read of 0 bytes changes neither copy.
    const std::vector<Case> cases{
        {"block check word", [](AfeDeviceIoTest& t) { t.section1[10] ^= 1; }, true, true},
        {"section 0 check word", [](AfeDeviceIoTest& t) { t.section0[511] ^= 1; }, true, true},
        {"block length out of range",
         [](AfeDeviceIoTest& t) { platform::PutU16(t.section1, kAfeLength, 0xFFFF); }, true, true},
        {"short block read", [](AfeDeviceIoTest& t) { t.readLimit1 = 2047; }, true, false},
        {"short section 0 read", [](AfeDeviceIoTest& t) { t.readLimit0 = 511; }, true, true},
        {"no block", [](AfeDeviceIoTest& t) { t.readLimit1 = 0; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp restores memory changed by the previous case's spoil. It never assigns the read
        // limits, so the next line resets them, otherwise a lowered limit would carry into later
        // cases.
        SetUp();
        readLimit1 = readLimit0 = 4096;
        c.spoil(*this);
        AfeParameterBlock block;
        block.version = 0x42;  // marks a copy that was never overwritten
        AfeSection0Block s0;
        s0.featureFlags = 0x4242;
        EXPECT_FALSE(ReadAfeParameterBlock(bridge, Handle(), block, s0));
        EXPECT_EQ(block.version == 0x42, !c.blockRead);
        EXPECT_EQ(s0.featureFlags == 0x4242, !c.section0Read);
        // Bytes are compared only when the mock delivered all 2048 bytes, so there is a whole copy
        // of section1 to match.
        if (c.blockRead && readLimit1 >= 2048) {
            EXPECT_EQ(block.bytes, section1);
        }
    }
}

// Length 2047 is past the largest summed length of 2046. With a stored check word of 0 the block
// is still accepted, and section 0 from SetUp is valid, so the read succeeds.
TEST_F(AfeDeviceIoTest, OutOfRangeLengthWithCheckWordZeroIsAccepted) {
    platform::PutU16(section1, kAfeLength, 2047);
    platform::PutU16(section1, kAfeCheckWord, 0);
    AfeParameterBlock block;
    AfeSection0Block s0;
    EXPECT_TRUE(ReadAfeParameterBlock(bridge, Handle(), block, s0));
}

TEST_F(AfeDeviceIoTest, WriteStoresTheNewCheckWordAndWritesSectionOne) {
    AfeParameterBlock block = DecodeAfeParameterBlock(section1);
    // Byte 0x192 + 1 is 403, which is below the stored length 600, so this change enters the sum
    // and the check word must change.
    block.gainCodes[1] = 0x3C;  // inside the summed length
    AfeBlockBytes written{};
    {
        // The working mode must be set before section 1 is written. A write issued first fails the
        // sequence.
        InSequence order;
        EXPECT_CALL(bridge, KV8350SetWorkingMode(Handle(), 0x8001)).WillOnce(Return(1));
        EXPECT_CALL(bridge, KV8350WriteSection(Handle(), 1, 0, 2048, _, 1))
            .WillOnce(DoAll(Invoke([&](device::HidHandle, std::uint8_t, std::uint16_t, std::uint16_t,
                                       const std::uint8_t* data, int) {
                                // The data pointer is copied out here so the bytes can be checked
                                // after the call returns.
                                std::copy_n(data, written.size(), written.begin());
                            }),
                            Return(1)));
    }
    EXPECT_TRUE(WriteAfeParameterBlock(bridge, Handle(), block));
    EXPECT_TRUE(AfeBlockCheckWordValid(written));
    EXPECT_EQ(written[0x192 + 1], 0x3C);
    // The block's check word is the u16 at bytes 2 and 3.
    EXPECT_EQ(platform::GetU16(written, 0x002), block.checkWord);
    // The write also updates the caller's block in place: its bytes become exactly the written
    // image, and its checkWord becomes the new sum.
    EXPECT_EQ(block.bytes, written);
    EXPECT_NE(block.checkWord, platform::GetU16(section1, 0x002));
}

// A refused mode (return 0) stops the write before any section write and reports failure. An
// accepted mode followed by a failed section write also reports failure.
TEST_F(AfeDeviceIoTest, WriteFailsWithoutWritingWhenTheModeIsRefused) {
    AfeParameterBlock block = DecodeAfeParameterBlock(section1);
    EXPECT_CALL(bridge, KV8350SetWorkingMode(Handle(), 0x8001)).WillOnce(Return(0));
    EXPECT_CALL(bridge, KV8350WriteSection).Times(0);
    EXPECT_FALSE(WriteAfeParameterBlock(bridge, Handle(), block));

    EXPECT_CALL(bridge, KV8350SetWorkingMode(Handle(), 0x8001)).WillOnce(Return(1));
    EXPECT_CALL(bridge, KV8350WriteSection).WillOnce(Return(0));
    EXPECT_FALSE(WriteAfeParameterBlock(bridge, Handle(), block));
}

// The parameter table holds indices 64 to 254, with word[i] read from index 64 + i, and index 255
// holds the check word. That gives 191 + 1 = 192 reads. Failed index 64 lands in words[0] and
// failed index 200 in words[136]; both keep the 0xDEAD fill.
TEST_F(AfeDeviceIoTest, ParameterWordsWithFailuresReportedAndSkipped) {
    failingIndices = {64, 200};
    ParameterWordTable table;
    table.words.fill(0xDEAD);
    EXPECT_CALL(bridge, DevReadParameter(Handle(), _, _)).Times(192);
    const WordTableRead read = ReadParameterWordTable(bridge, Handle(), table);
    ASSERT_TRUE(read.checkWord.has_value());
    EXPECT_EQ(*read.checkWord, parameters[255]);
    EXPECT_EQ(read.unreadIndices, (std::vector<int>{64, 200}));
    EXPECT_FALSE(read.Whole());
    EXPECT_EQ(table.words[0], 0xDEAD);         // index 64 failed
    EXPECT_EQ(table.words[1], parameters[65]);
    EXPECT_EQ(table.words[200 - 64], 0xDEAD);
    EXPECT_EQ(table.words[190], parameters[254]);
}

// A failed read of index 255 gives no check word and makes the read not whole. The index is not
// listed in unreadIndices, and data words are still read.
TEST_F(AfeDeviceIoTest, CheckWordsThatCannotBeReadAreNoValue) {
    failingIndices = {255};
    ParameterWordTable parameterTable;
    FrequencyTable frequencyTable;
    const WordTableRead parameterRead = ReadParameterWordTable(bridge, Handle(), parameterTable);
    const WordTableRead frequencyRead = ReadFrequencyTable(bridge, Handle(), frequencyTable);
    for (const WordTableRead* read : {&parameterRead, &frequencyRead}) {
        EXPECT_FALSE(read->checkWord.has_value());
        EXPECT_TRUE(read->unreadIndices.empty());
        EXPECT_FALSE(read->Whole());
    }
    EXPECT_EQ(parameterTable.words[0], parameters[64]);
    EXPECT_EQ(frequencyTable.words[254], table122[254]);
}

// The frequency table holds indices 0 to 254 of table 122 with its check word at 255, so 256 reads
// are expected. words[i] maps directly to index i.
TEST_F(AfeDeviceIoTest, FrequencyTableReadsTable122AndReportsWhatFailed) {
    failingIndices = {3, 254};
    FrequencyTable table;
    table.words.fill(0xBEEF);
    EXPECT_CALL(bridge, DevReadTableWord(Handle(), 122, _, _)).Times(256);
    const WordTableRead read = ReadFrequencyTable(bridge, Handle(), table);
    ASSERT_TRUE(read.checkWord.has_value());
    EXPECT_EQ(*read.checkWord, table122[255]);
    EXPECT_EQ(read.unreadIndices, (std::vector<int>{3, 254}));
    EXPECT_EQ(table.words[0], table122[0]);
    EXPECT_EQ(table.words[3], 0xBEEF);
    EXPECT_EQ(table.words[254], 0xBEEF);
    EXPECT_EQ(table.words[253], table122[253]);
}

// Whole depends only on every read succeeding. The fixture's word 255 is not the sum of its data
// words, yet both reads count as whole.
TEST_F(AfeDeviceIoTest, AWholeReadIsWhole) {
    ParameterWordTable parameterTable;
    FrequencyTable frequencyTable;
    EXPECT_TRUE(ReadParameterWordTable(bridge, Handle(), parameterTable).Whole());
    EXPECT_TRUE(ReadFrequencyTable(bridge, Handle(), frequencyTable).Whole());
}

}  // namespace
}  // namespace overta
