/*
 * Tests how the AFE working tables are derived from a parameter block, how each chip's gain is
 * compensated from its level ratio, and how the Rx channel total wraps in 8 bits. A block with two
 * chips, two frequencies and distinct bytes in every record lets each test see which record and
 * which chip a derived value came from, and which were left alone.
 */
#include "updater/afe/AfeWorkingTables.h"

#include <gtest/gtest.h>

namespace overta {
namespace {

// Two Rx chips and two frequency records, every table byte distinct.
AfeParameterBlock TwoChipBlock() {
    // Four Rx ranges are set but only two chips counted, and every record up to kAfeMaxFrequencies
    // is filled, so any use of entries beyond the counts would show. Each level equals the
    // reference, so the ratio is 1 and compensation keeps the base nibble 8 taken from each
    // sub-step's last byte.
    AfeParameterBlock block;
    block.rxChipCount = 2;
    block.frequencyCount = 2;
    block.rxRanges = {ChannelRange{0, 19}, ChannelRange{0, 21}, ChannelRange{7, 9}, ChannelRange{1, 1}};
    block.gainCodes = {0x81, 0x82, 0x83, 0x84};
    block.referenceLevel = 1000;
    block.rxLevels = {1000, 1000, 1000, 1000};
    for (std::size_t f = 0; f < kAfeMaxFrequencies; ++f) {
        FrequencyRecord& r = block.records[f];
        r.clockCode = static_cast<std::uint8_t>(20 + f);
        r.multiplier = 0x0B;
        r.waveformCode = static_cast<std::uint8_t>(16 + f);
        r.differenceShift = static_cast<std::uint8_t>(f + 1);
        // Sub-step j of record f holds 0x10·f + j, 0x40 + j and j, so sub-step 2 of record 1 holds
        // 0x12, 0x42 and 2.
        for (std::size_t j = 0; j < kFrequencySubSteps; ++j)
            r.subSteps[j] = {static_cast<std::uint8_t>(0x10 * f + j), static_cast<std::uint8_t>(0x40 + j),
                             static_cast<std::uint8_t>(j), 8};
    }
    return block;
}

TEST(LoadAfeWorkingTablesTest, DerivesEveryTableAndMarksTheRecords) {
    for (const bool waveformFlag : {false, true}) {
        AfeParameterBlock block = TwoChipBlock();
        if (waveformFlag) block.flags = kAfeFlagWaveformBit7;
        AfeWorkingTables tables;
        LoadAfeWorkingTables(block, tables, false);

        // With false as the last argument the gain codes are copied, and only the first
        // rxChipCount entries are filled.
        EXPECT_EQ(tables.gainCodes, (ChipBytes{0x81, 0x82, 0, 0})) << "only the Rx chips the block names";
        for (std::size_t f = 0; f < 2; ++f) {
            EXPECT_EQ(block.records[f].multiplier, 3) << "record byte 1 becomes 3 in the block";
            EXPECT_EQ(tables.clockCodes[f], 20 + f);
            // With kAfeFlagWaveformBit7 in the block's flags each waveform code gains bit 7, so
            // record 1's 17 becomes 0x91.
            EXPECT_EQ(tables.waveformCodes[f], (16 + f) | (waveformFlag ? 0x80 : 0));
            EXPECT_EQ(tables.differenceShifts[f], f + 1);
            for (std::size_t j = 0; j < kFrequencySubSteps; ++j) {
                EXPECT_EQ(tables.controlA[f][j], 0x10 * f + j);
                EXPECT_EQ(tables.controlB[f][j], 0x40 + j);
                EXPECT_EQ(tables.window[f][j], j);
                // Ratio 1 keeps base 8 in the high nibble as 0x80 for the two counted chips; chips
                // 2 and 3 stay 0.
                EXPECT_EQ(tables.compensatedGains[f][j], (ChipBytes{0x80, 0x80, 0, 0}));
            }
        }
        // Record 2 lies at the frequency count F = 2, so its multiplier keeps 0x0B and its clock
        // code is never derived.
        EXPECT_EQ(block.records[2].multiplier, 0x0B) << "records beyond F are not touched";
        EXPECT_EQ(tables.clockCodes[2], 0);
    }
}

TEST(LoadAfeWorkingTablesTest, KeepGainsAndNoRecords) {
    AfeParameterBlock block = TwoChipBlock();
    AfeWorkingTables tables;
    tables.gainCodes = {9, 9, 9, 9};
    // True keeps the working gain codes the caller already holds.
    LoadAfeWorkingTables(block, tables, true);
    EXPECT_EQ(tables.gainCodes, (ChipBytes{9, 9, 9, 9})) << "working gains kept";

    // F = 0: the gains are still copied when asked, and nothing else changes.
    block.frequencyCount = 0;
    const AfeParameterBlock before = block;
    AfeWorkingTables empty;
    empty.clockCodes[0] = 0x5A;
    // With F = 0 no record is read or rewritten, so the block compares equal to its earlier copy
    // and the preset clock code is kept.
    LoadAfeWorkingTables(block, empty, false);
    EXPECT_EQ(empty.gainCodes, (ChipBytes{0x81, 0x82, 0, 0}));
    EXPECT_EQ(empty.clockCodes[0], 0x5A);
    EXPECT_EQ(empty.compensatedGains[0][0], (ChipBytes{}));
    EXPECT_EQ(block, before);
}

TEST(CompensateChipGainTest, NibbleFromTheLevelRatio) {
    struct Case {
        std::uint8_t base;
        std::int16_t level;
        std::int16_t reference;
        std::uint8_t expected;
    };
    // The case comments follow t = base·r − 16.2·(r − 1) with r = level / reference; a fraction
    // above .5 rounds up and a small one is dropped, and the result is clamped to 0..15 and stored
    // in the high nibble.
    const Case cases[] = {
        {15, 500, 1000, 0xF0},    // r = 0.5: t = 15.6, v = 16, clamped to 15
        {8, 1000, 1000, 0x80},    // r = 1: the base nibble
        {15, 1000, 1000, 0xF0},
        {0, 1000, 1000, 0x00},
        {8, 1100, 1000, 0x70},    // t = 8.8 - 1.62 = 7.18: truncated
        {8, 900, 1000, 0x90},     // t = 7.2 + 1.62 = 8.82: a fraction above .5 rounds up
        {9, 750, 1000, 0xB0},     // t = 6.75 + 4.05 = 10.8: up to 11
        {10, 1500, 1000, 0x70},   // r = 1.5: t = 15 - 8.1 = 6.9: up to 7
        {4, 3000, 1000, 0x00},    // t = 12 - 32.4 < 0: clamped to 0
        {20, 1000, 1000, 0xF0},   // a base above 15 clamps
        {8, -1000, 1000, 0xF0},   // r = -1: t = -8 + 32.4 = 24.4: clamped
        {8, 1234, 0, 0x80},       // no reference captured: r taken as 1
        {20, 1234, 0, 0xF0},
    };
    for (const Case& c : cases) {
        AfeParameterBlock block;
        block.rxChipCount = 1;
        block.referenceLevel = c.reference;
        block.rxLevels[0] = c.level;
        // Every output entry starts as 0xEE, so a write to any chip the block does not count would
        // show.
        ChipBytes out{0xEE, 0xEE, 0xEE, 0xEE};
        CompensateChipGain(block, out, c.base);
        EXPECT_EQ(out[0], c.expected) << "base " << int{c.base} << " level " << c.level << " reference "
                                      << c.reference;
        EXPECT_EQ(out[1], 0xEE) << "chips beyond the block's count are left alone";
    }
}

TEST(RxChannelTotalTest, SumsTheChipsInEightBits) {
    AfeParameterBlock block = TwoChipBlock();
    // Each chip adds last − first + 1, so ranges 0..19 and 0..21 give 20 + 22.
    EXPECT_EQ(RxChannelTotal(block), 20 + 22);
    block.rxChipCount = 4;
    EXPECT_EQ(RxChannelTotal(block), 20 + 22 + 3 + 1);
    block.rxRanges = {ChannelRange{0, 43}, ChannelRange{0, 43}, ChannelRange{0, 43}, ChannelRange{0, 43}};
    EXPECT_EQ(RxChannelTotal(block), 176);
    block.rxRanges[1] = {0, 255};  // 44 + 256 + 44 + 44 = 388, which 8 bits hold as 132
    EXPECT_EQ(RxChannelTotal(block), 132);
    // With no chips counted the total is 0, whatever the ranges hold.
    block.rxChipCount = 0;
    EXPECT_EQ(RxChannelTotal(block), 0);
}

}  // namespace
}  // namespace overta
