/*
 * Tests the register I/O helpers against a mock HID bridge whose read and write handlers act as a
 * row of chips: reads return a value built from chip and channel, writes are recorded, and chosen
 * chips refuse. The tests check the bytes and addresses sent chip by chip, where a sequence stops
 * on a bad range or a refusal, how channel data from several chips lands in one row, and that a
 * waveform too long for the chips is never written.
 */
#include "updater/afe/AfeRegisterIo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/support/MockHidBridge.h"

namespace overta {
namespace {

using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using testing::MockHidBridge;

// A fixed non-null handle value that the mock matches calls by and never dereferences; a call with
// any other handle gets the NiceMock default result instead.
device::HidHandle Handle() { return reinterpret_cast<device::HidHandle>(0x2000); }

struct RegisterWrite {
    std::uint8_t chip;
    std::uint16_t address;
    std::vector<std::uint8_t> bytes;
    bool operator==(const RegisterWrite&) const = default;
};

// Chips behind the mock: channel c of chip k reads 1000·(k + 1) + c; every
// write is recorded; chips listed in `failing` refuse their calls.
class AfeRegisterIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A write is recorded before the refusal is decided, so a refused write still appears in
        // `writes`.
        ON_CALL(bridge, KV8350WriteRegister(Handle(), _, _, _, _))
            .WillByDefault(Invoke([this](device::HidHandle, std::uint8_t chip, std::uint16_t address,
                                         std::uint16_t length, const std::uint8_t* data) {
                writes.push_back({chip, address, std::vector<std::uint8_t>(data, data + length)});
                // `failing` is tested with count, so any entry for a chip, even one set to false,
                // makes that chip refuse.
                return failing.count(chip) ? 0 : 1;
            }));
        ON_CALL(bridge, KV8350ReadRegister(Handle(), _, _, _, _))
            .WillByDefault(Invoke([this](device::HidHandle, std::uint8_t chip, std::uint16_t address,
                                         std::uint16_t length, std::uint8_t* buffer) {
                // Reads record only the chip, address and length: the stored bytes are a
                // zero-filled vector of that length, not the data handed back.
                reads.push_back({chip, address, std::vector<std::uint8_t>(length)});
                if (failing.count(chip)) return 0;
                for (std::uint16_t i = 0; i + 1 < length; i += 2) {
                    // Register address 16 holds channel 0 and each channel takes two bytes: chip 1
                    // read at address 26 gives channel 5 and value 2005, stored low byte first.
                    const int channel = (address - 16) / 2 + i / 2;
                    const auto value = static_cast<std::uint16_t>(1000 * (chip + 1) + channel);
                    buffer[i] = static_cast<std::uint8_t>(value & 0xFF);
                    buffer[i + 1] = static_cast<std::uint8_t>(value >> 8);
                }
                return 1;
            }));
    }

    // Only the chip count and the Rx ranges are set; every other field keeps its default.
    static AfeParameterBlock Block(std::vector<ChannelRange> ranges) {
        AfeParameterBlock block;
        block.rxChipCount = static_cast<std::uint8_t>(ranges.size());
        for (std::size_t c = 0; c < ranges.size(); ++c) block.rxRanges[c] = ranges[c];
        return block;
    }

    NiceMock<MockHidBridge> bridge;
    std::vector<RegisterWrite> writes;
    std::vector<RegisterWrite> reads;
    std::map<std::uint8_t, bool> failing;
};

TEST_F(AfeRegisterIoTest, ChannelWindowsChipByChip) {
    const AfeParameterBlock block = Block({{0, 19}, {0, 43}, {3, 9}});
    EXPECT_TRUE(WriteChannelWindows(bridge, Handle(), block, {0x81, 0x82, 0x83, 0x84}, true, true, 0x05,
                                    {0x70, 0x80, 0x90, 0xA0}));
    // Each chip gets four bytes at address 5: 0x40 plus the first channel, 0x40 plus one past the
    // last channel capped at 43 (chip 1's range 0..43 gives 0x6B), the chip's own byte ORed with
    // 0x05, and then the chip's gain code.
    const std::vector<RegisterWrite> expected{{0, 5, {0x40, 0x54, 0x75, 0x81}},
                                              {1, 5, {0x40, 0x6B, 0x85, 0x82}},
                                              {2, 5, {0x43, 0x4A, 0x95, 0x83}}};
    EXPECT_EQ(writes, expected);
}

TEST_F(AfeRegisterIoTest, ChannelWindowsStopAtTheFirstBadChip) {
    // Chip 1 starts beyond its end: chip 2 is never written.
    EXPECT_FALSE(WriteChannelWindows(bridge, Handle(), Block({{0, 19}, {44, 50}, {0, 9}}), {}, true, true, 0, {}));
    // Chip 1's range is refused before anything is written for it, so only chip 0's write reaches
    // the mock.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].chip, 0);

    // A write the chip refuses stops as well.
    writes.clear();
    failing[1] = true;
    EXPECT_FALSE(WriteChannelWindows(bridge, Handle(), Block({{0, 19}, {0, 19}, {0, 9}}), {}, true, true, 0, {}));
    // The mock records chip 1's refused write, which makes two writes; chip 2 is never tried.
    EXPECT_EQ(writes.size(), 2u);
}

TEST_F(AfeRegisterIoTest, RawDataInChannelOrderAcrossChips) {
    const AfeParameterBlock block = Block({{0, 2}, {5, 6}, {40, 43}});  // 3 + 2 + 4 = 9 channels
    ASSERT_EQ(RxChannelTotal(block), 9);
    std::vector<std::int16_t> row(12, -1);
    // Capacity 18 is exactly two bytes for each of the 9 channels, and the last three row entries
    // keep their -1.
    EXPECT_TRUE(ReadChannelRawData(bridge, Handle(), block, row, 18, 0));
    EXPECT_EQ(row, (std::vector<std::int16_t>{1000, 1001, 1002, 2005, 2006, 3040, 3041, 3042, 3043, -1, -1, -1}));
    ASSERT_EQ(reads.size(), 3u);
    // Each chip is read from address (first + 8)·2: first channel 0 gives 16, 5 gives 26 and 40
    // gives 96, with two bytes per channel, so 8 bytes for chip 2's four channels.
    EXPECT_EQ(reads[0].address, 16);
    EXPECT_EQ(reads[1].address, (5 + 8) * 2);
    EXPECT_EQ(reads[2].address, (40 + 8) * 2);
    EXPECT_EQ(reads[2].bytes.size(), 8u);
}

TEST_F(AfeRegisterIoTest, RawDataRefusals) {
    struct Case {
        const char* what;
        std::vector<ChannelRange> ranges;
        std::size_t capacity;
        int mode;
        std::size_t chipsRead;
    };
    // chipsRead counts the chip reads made before the call stops, and the call succeeds only when
    // every chip was read. The last case needs 88 channels while the row holds 50, so the row
    // size, not the capacity of 1000, stops it after chip 0.
    const Case cases[] = {
        {"capacity exactly 2·total", {{0, 2}, {5, 6}}, 10, 0, 2},
        {"one byte less: fails before the last chip", {{0, 2}, {5, 6}}, 9, 0, 1},
        {"mode other than 0", {{0, 2}}, 100, 1, 0},
        {"a range that runs backwards", {{0, 2}, {9, 3}}, 100, 0, 1},
        {"more than the destination holds", {{0, 43}, {0, 43}}, 1000, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reads.clear();
        std::vector<std::int16_t> row(50, 0);
        EXPECT_EQ(ReadChannelRawData(bridge, Handle(), Block(c.ranges), row, c.capacity, c.mode),
                  c.chipsRead == c.ranges.size());
        EXPECT_EQ(reads.size(), c.chipsRead);
    }
}

TEST_F(AfeRegisterIoTest, AChipThatDoesNotAnswerReadsZero) {
    failing[1] = true;
    std::vector<std::int16_t> row(5, -1);
    // A chip that refuses its read leaves zeros for its three channels and does not fail the call.
    EXPECT_TRUE(ReadChannelRawData(bridge, Handle(), Block({{0, 1}, {0, 2}}), row, 10, 0));
    EXPECT_EQ(row, (std::vector<std::int16_t>{1000, 1001, 0, 0, 0}));
}

TEST_F(AfeRegisterIoTest, WaveformWrittenOrRefusedWhole) {
    EXPECT_TRUE(WriteExcitationWaveform(bridge, Handle(), 255, kGainSearchExcitation));
    ASSERT_EQ(writes.size(), 1u);
    // The gain-search waveform goes to chip 255 at address 128 as 48 samples, each of value 40.
    EXPECT_EQ(writes[0], (RegisterWrite{255, 128, std::vector<std::uint8_t>(48, 40)}));

    failing[255] = true;
    EXPECT_TRUE(WriteExcitationWaveform(bridge, Handle(), 255, {0x13, 42, 100, false}))
        << "the write's own result does not count";
    EXPECT_EQ(writes.size(), 2u);
    // A sample code of 43 means 129 samples, more than the chips hold, so the call fails before
    // any write is made.
    EXPECT_FALSE(WriteExcitationWaveform(bridge, Handle(), 255, {0x13, 43, 100, false}));
    EXPECT_EQ(writes.size(), 2u) << "a waveform the chips cannot hold is not written at all";
}

}  // namespace
}  // namespace overta
