/*
 * These tests run the whole hardware calibration through CalibrationRig, which uses a simulated
 * panel and controller. They check the register writes, the parameter block left on the
 * controller, and the boxes and log lines shown. The rig keeps every RegisterWrite in order, so
 * the tests find the gain search, the level measurement and each scan measurement by position and
 * by a few bytes of the control blocks. Other cases inject controller faults, or edit the block
 * first, to make each calibration stage fail, and then check that a failed stage writes nothing
 * back.
 */
#include "updater/calibration/HardwareCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/calibration/CalibrationRig.h"
#include "updater/afe/AfeRegisterBlocks.h"

namespace overta::calibration::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::BoxIcon;

// Literal expected control blocks, compared byte for byte with what the run writes.
Bytes GainSearchBlockBytes() {
    return {0x35, 0x35, 0x14, 0xDF, 0x00, 0x2A, 0x6B, 0x00, 0x80, 0x00, 0x00, 0x8A, 0x8C, 0x30, 0xE0, 0x00};
}
// Byte 8 takes the chip's gain code; the other bytes are fixed.
Bytes LevelBlockBytes(std::uint8_t gain) {
    return {0x35, 0x35, 0x94, 0xCF, 0x00, 0x00, 0x41, 0x09, gain, 0x00, 0x00, 0x8A, 0x8C, 0x30, 0x60, 0x00};
}
// a and b go into the low bits of bytes 11 and 3, w goes into byte 12, and byte 13 is three times
// w's low seven bits (w = 16 gives 48).
Bytes ScanBlockBytes(std::uint8_t a, std::uint8_t b, std::uint8_t w) {
    return {0x35, 0x75, 0x13, static_cast<std::uint8_t>(b | 0xC0), 0x00, 0x40, 0x41, 0x0F,
            0x80, 0x00, 0x00, static_cast<std::uint8_t>(a | 0x80), w, static_cast<std::uint8_t>(3 * (w & 0x7F)),
            0x20, 0x00};
}
// m samples across one half period of a sine, scaled by amplitude and truncated to int and then to
// a byte; every sample is non-negative because i stays below m.
Bytes HalfSine(std::size_t m, int amplitude) {
    Bytes samples(m);
    for (std::size_t i = 0; i < m; ++i)
        samples[i] = static_cast<std::uint8_t>(static_cast<int>(std::sin(static_cast<double>(i) * 3.1416 / m) * amplitude));
    return samples;
}

// Both kinds are 16-byte writes to address 0; the gain-search block matches neither test, so it is
// never taken for one of them.
bool IsScanBlock(const RegisterWrite& w) { return w.address == 0 && w.bytes.size() == 16 && w.bytes[1] == 0x75; }
bool IsLevelBlock(const RegisterWrite& w) { return w.address == 0 && w.bytes.size() == 16 && w.bytes[2] == 0x94; }

// One scan measurement as written: waveform, control block, the windows.
struct ScanWrites {
    RegisterWrite waveform;
    RegisterWrite control;
    std::vector<RegisterWrite> windows;
};
// Each scan control block is paired with the write just before it as its waveform and the next
// `chips` writes as its windows, cut short at the end of the list; the loop starts at 1 so a
// waveform always precedes the control block.
std::vector<ScanWrites> ScanMeasurements(const std::vector<RegisterWrite>& writes, std::size_t chips) {
    std::vector<ScanWrites> scans;
    for (std::size_t i = 1; i < writes.size(); ++i) {
        if (!IsScanBlock(writes[i])) continue;
        ScanWrites scan{writes[i - 1], writes[i], {}};
        for (std::size_t c = 0; c < chips && i + 1 + c < writes.size(); ++c) scan.windows.push_back(writes[i + 1 + c]);
        scans.push_back(scan);
    }
    return scans;
}

TEST(HardwareCalibrationTest, RegistersAsWrittenForOneTwoAndFourChips) {
    for (const std::uint8_t chips : {1, 2, 4}) {
        SCOPED_TRACE(::testing::Message() << int{chips} << " Rx chips");
        CalibrationRig rig(PanelProfile("6810", chips));
        // Turns calibration 3 on, so its twelve scan measurements appear in the writes.
        rig.Settings().Run8350Cali3 = 1;
        ASSERT_TRUE(rig.Run()) << rig.Log();
        EXPECT_TRUE(rig.Boxes().empty());
        const AfeParameterBlock block = rig.ControllerBlock();
        const auto& writes = rig.Writes();

        // The gain search: its block and flat waveform to every chip, then
        // code 128 to chip 0.
        ASSERT_GE(writes.size(), 3u);
        EXPECT_EQ(writes[0], (RegisterWrite{255, 0, GainSearchBlockBytes()}));
        EXPECT_EQ(writes[1], (RegisterWrite{255, 128, Bytes(48, 40)}));
        // The search starts on chip 0 at code 128, the first code of the halving sequence.
        EXPECT_EQ(writes[2], (RegisterWrite{0, 8, {128}}));

        // The level measurement: the flat waveform, then one block per chip
        // with that chip's final gain code.
        std::vector<RegisterWrite> levels;
        // Starts past the end so that std::min keeps the index of the earliest level block.
        std::size_t firstLevel = writes.size();
        for (std::size_t i = 0; i < writes.size(); ++i)
            if (IsLevelBlock(writes[i])) {
                levels.push_back(writes[i]);
                firstLevel = std::min(firstLevel, i);
            }
        ASSERT_EQ(levels.size(), chips);
        // Writes 0 to 2 are never level blocks, so firstLevel is at least 3 and firstLevel - 1 is
        // in range.
        EXPECT_EQ(writes[firstLevel - 1], (RegisterWrite{255, 128, Bytes(48, 40)}));
        for (std::size_t c = 0; c < chips; ++c)
            EXPECT_EQ(levels[c], (RegisterWrite{255, 0, LevelBlockBytes(block.gainCodes[c])})) << "chip " << c;

        // Every scan measurement: the record's half sine (amplitude 100 from
        // the block), its control block and one window per chip.
        const auto scans = ScanMeasurements(writes, chips);
        const std::size_t calibration3 = 3 * 4;  // three records, sub-steps 0, 1, 5, 6
        ASSERT_GE(scans.size(), calibration3);
        // Any scans before calibration 3's twelve belong to boundary tuning.
        const std::size_t boundaryScans = scans.size() - calibration3;
        EXPECT_EQ(boundaryScans == 0, chips == 1) << "boundary tuning only between chips";
        // Boundary tuning scans come in groups of five, one for each sub-step from 1 to 5.
        EXPECT_EQ(boundaryScans % 5, 0u);
        for (std::size_t s = 0; s < scans.size(); ++s) {
            SCOPED_TRACE(::testing::Message() << "scan " << s);
            const bool boundary = s < boundaryScans;
            // Boundary scans use record 0, and calibration 3 uses four scans per record: scan
            // boundaryScans + 6 is record 1, at position 2 of {0, 1, 5, 6}, which is sub-step 5.
            const std::size_t f = boundary ? 0 : (s - boundaryScans) / 4;
            const std::size_t j = boundary ? 1 + s % 5 : std::array<std::size_t, 4>{0, 1, 5, 6}[(s - boundaryScans) % 4];
            // Record 2 gives w = 18, so a 54-sample half sine.
            const auto w = static_cast<std::uint8_t>(16 + f);
            EXPECT_EQ(scans[s].waveform, (RegisterWrite{255, 128, HalfSine(3 * w, 100)}));
            EXPECT_EQ(scans[s].control, (RegisterWrite{255, 0, ScanBlockBytes(0x10 + j, 0x20 + j, w)}));
            ASSERT_EQ(scans[s].windows.size(), chips);
            for (std::size_t c = 0; c < chips; ++c) {
                const RegisterWrite& window = scans[s].windows[c];
                EXPECT_EQ(window.chip, c);
                EXPECT_EQ(window.address, 5);
                ASSERT_EQ(window.bytes.size(), 4u);
                EXPECT_EQ(window.bytes[0], 0x40);
                EXPECT_EQ(window.bytes[1], 0x40 | 20);
                if (!boundary) {
                    EXPECT_EQ(window.bytes[3], block.gainCodes[c]) << "calibration 3 uses the block's codes";
                }
            }
        }
        // Boundary tuning compensates with the factory levels (all equal): the
        // base nibble itself; calibration 3 with the levels just measured.
        if (boundaryScans > 0) {
            // The first boundary window carries the base value unchanged.
            EXPECT_EQ(scans[0].windows[0].bytes[2], 0x80);
        }
        ChipBytes compensated{};
        // The last scan belongs to calibration 3, so its windows must carry CompensateChipGain
        // applied to the levels finally stored in the block.
        CompensateChipGain(block, compensated, 8);
        for (std::size_t c = 0; c < chips; ++c) EXPECT_EQ(scans.back().windows[c].bytes[2], compensated[c]);
    }
}

TEST(HardwareCalibrationTest, WhatTheRunLeavesInTheBlock) {
    struct Case {
        const char* what;
        std::uint8_t chips;
        std::int32_t mode;
        std::int32_t cali3;
    };
    // Covers shared and per-chip gain, one to four chips, with and without calibration 3.
    const Case cases[] = {
        {"shared gain, two chips", 2, 0, 0},
        {"shared gain, four chips, calibration 3", 4, 0, 1},
        {"per-chip gain, four chips", 4, 1, 0},
        {"one chip", 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CalibrationRig rig(PanelProfile("6810", c.chips));
        rig.Settings().CalibrateMode = c.mode;
        rig.Settings().Run8350Cali3 = c.cali3;
        const AfeParameterBlock before = rig.ControllerBlock();
        ASSERT_TRUE(rig.Run()) << rig.Log();
        EXPECT_TRUE(rig.Boxes().empty());
        EXPECT_TRUE(rig.Log().empty());

        const AfeParameterBlock after = rig.ControllerBlock();
        EXPECT_EQ(after, rig.Block()) << "the page's copy is what was written";
        // The block as stored on the controller must carry a valid check word for its bytes.
        EXPECT_TRUE(AfeBlockCheckWordValid(after.bytes));
        // Chip 0 of the simulated panel reads 2400000 / (code + 128) under the
        // search's excitation; the halving search (128, 192, 160, 144, 136,
        // 132) stops at 132, whose 9230 is within 9200 / 200 = 46 of the target.
        EXPECT_EQ(after.gainCodes[0], 132) << "9230 at code 132: within 46 of 9200";
        // Bit 0 follows CalibrateMode being non-zero; bit 1 ends up set in every case here, and
        // the reference equals chip 0's level.
        EXPECT_EQ(after.flags & 0x01, c.mode != 0 ? 0x01 : 0x00);
        EXPECT_EQ(after.flags & 0x02, 0x02);
        EXPECT_EQ(after.referenceLevel, after.rxLevels[0]);
        // Each counted record gets multiplier 3, while the record just past the count stays as it
        // was, so only counted records are written.
        for (std::size_t f = 0; f < after.Frequencies(); ++f) EXPECT_EQ(after.records[f].multiplier, 3);
        EXPECT_EQ(after.records[before.Frequencies()], before.records[before.Frequencies()]);
        // Each chip was tuned to its own sensitivity: chip 1, 4 % hotter than
        // chip 0, needs a higher code, and the levels (measured at each chip's
        // own code) of neighbouring chips meet within 3 %.
        if (c.chips > 1) {
            EXPECT_GT(after.gainCodes[1], after.gainCodes[0]);
        }
        for (std::size_t chip = 1; chip < c.chips; ++chip) {
            const int previous = after.rxLevels[chip - 1];
            // The allowance is 3 % of the previous chip's level plus one, in integer arithmetic: a
            // level of 1000 allows 31.
            EXPECT_LE(std::abs(after.rxLevels[chip] - previous), previous * 3 / 100 + 1) << chip;
        }
        if (c.cali3) {
            // The panel's edges lose more signal at the later sub-steps.
            EXPECT_LT(after.edgeReferences[0], 0);
            EXPECT_GT(after.edgeReferences[1], 0);
            EXPECT_LT(after.edgeReferences[2], 0);
            EXPECT_GT(after.edgeReferences[3], 0);
        } else {
            // Without calibration 3 the edge references are left untouched.
            EXPECT_EQ(after.edgeReferences, before.edgeReferences);
        }
        // One soft restart; calibration 4 never runs for the 6810 profile.
        EXPECT_EQ(rig.Controller().CallCount(sim::Operation::KV8350SoftRestart), 1u);
        EXPECT_EQ(rig.Controller().CallCount(sim::Operation::KV8350RunCalibration4), 0u);
    }
}

TEST(HardwareCalibrationTest, ToleranceCheckWarnsReplacesAndClamps) {
    struct Case {
        std::int32_t tolerance1, tolerance2;
        bool warned;
        std::int32_t used1, used2;
        std::uint8_t chip0Gain;  // 500 stops only within 18: code 133 (9195)
    };
    // 30/600 is out of range: it is warned about and replaced by 200/40. 1000/10 is clamped to
    // 500/40 without a box. The effect shows in chip 0's gain code.
    const Case cases[] = {
        {200, 40, false, 200, 40, 132},
        {30, 600, true, 200, 40, 132},
        {1000, 10, false, 500, 40, 133},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tolerance1 << "/" << c.tolerance2);
        CalibrationRig rig(PanelProfile("6810", 2));
        rig.Settings().CalTolerance1 = c.tolerance1;
        rig.Settings().CalTolerance2 = c.tolerance2;
        ASSERT_TRUE(rig.Run());
        if (c.warned) {
            ASSERT_EQ(rig.Boxes().size(), 1u);
            EXPECT_EQ(rig.Boxes()[0],
                      (CapturedBox{"Wrong Calibration Tolerance Value !!", "WARNNING", BoxIcon::None, false}));
        } else {
            EXPECT_TRUE(rig.Boxes().empty());
        }
        EXPECT_EQ(rig.Settings().CalTolerance1, c.used1);
        EXPECT_EQ(rig.Settings().CalTolerance2, c.used2);
        EXPECT_EQ(rig.ControllerBlock().gainCodes[0], c.chip0Gain);
    }
}

TEST(HardwareCalibrationTest, AChipThatNeverReachesTheTargetFailsCalibration1) {
    struct Case {
        const char* what;
        std::int32_t mode;
        std::array<std::uint16_t, 4> sensitivity;
        CapturedBox box;
    };
    // A chip at 40 % reads 0.4 * 2400000 / (1 + 128) = 7441 at code 1 (code 0 is
    // never read): 1759 short.
    const Case cases[] = {
        {"shared", 0, {400, 1000, 1000, 1000},
         {"HW Calibration Fail - ChipNum: 0, TargetGain: 1, DifferValue: 7441", "ERROR", BoxIcon::None, false}},
        {"per chip", 1, {1000, 400, 1000, 1000},
         {"Kv8350 HW Calibration Fail - ChipNum: 1, TargetGain: 1, DifferValue: 7441", "ERROR", BoxIcon::None, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The weakened chip is chip 0 in shared mode and chip 1 in per-chip mode, which decides
        // the chip number in the box.
        CalibrationRig rig(PanelProfile("6810", 2, [&](sim::PanelProfile& p) { p.chipSensitivity = c.sensitivity; }));
        rig.Settings().CalibrateMode = c.mode;
        const AfeParameterBlock before = rig.ControllerBlock();
        EXPECT_FALSE(rig.Run());
        const std::vector<CapturedBox> expected{
            c.box, {"Kv8350 Hardware Calibration-1 Fail!\r\nPlease try again.", "WARRING", BoxIcon::Warning, true}};
        // The chip's own failure box comes first, then the general calibration 1 warning.
        EXPECT_EQ(rig.Boxes(), expected);
        EXPECT_EQ(rig.Log(), "[oVertaUpdate] Kv8350 Calibration-1 Fail!\r\n");
        // When calibration 1 fails, the controller's block is left as read and no soft restart
        // follows.
        EXPECT_EQ(rig.ControllerBlock(), before) << "nothing written";
        EXPECT_EQ(rig.Controller().CallCount(sim::Operation::KV8350SoftRestart), 0u);
    }
}

TEST(HardwareCalibrationTest, BoundaryTuningWarnsAndGoesOn) {
    // A chip with almost no signal: its raw data stay below 30.
    CalibrationRig weak(PanelProfile("6810", 3, [](sim::PanelProfile& p) { p.chipSensitivity = {1000, 1, 1000, 1000}; }));
    EXPECT_TRUE(weak.Run());
    const std::vector<CapturedBox> rawDataErrors(
        2, CapturedBox{"Hardware Signal Raw Data Error !!", "WARNING", BoxIcon::None, true});
    // Three chips give two boundaries, each warned about, and the run still returns true.
    EXPECT_EQ(weak.Boxes(), rawDataErrors) << "chip 1 against chip 0, then chip 2 against chip 1";
    EXPECT_EQ(weak.ControllerBlock().gainCodes[1], 132) << "the shared code stays";

    // A chip three times as sensitive: no code brings it down to its
    // neighbour; the search gives up with the best it saw, the highest code.
    CalibrationRig hot(PanelProfile("6810", 2, [](sim::PanelProfile& p) { p.chipSensitivity = {1000, 3000, 1000, 1000}; }));
    EXPECT_TRUE(hot.Run());
    ASSERT_EQ(hot.Boxes().size(), 1u);
    EXPECT_EQ(hot.Boxes()[0].text.rfind("HW Signal Error - ChipNum: 1, TargetGain: 255, DifferValue: ", 0), 0u)
        << hot.Boxes()[0].text;
    EXPECT_EQ(hot.Boxes()[0].caption, "WARNING");
    EXPECT_EQ(hot.ControllerBlock().gainCodes[1], 255);
    int difference = 0, average1 = 0, average2 = 0;
    // sscanf returns 3 only when all three numbers parse, so the ASSERT guards the checks that
    // follow.
    ASSERT_EQ(std::sscanf(hot.Boxes()[0].text.c_str(),
                          "HW Signal Error - ChipNum: 1, TargetGain: 255, DifferValue: %d, MinAvgValue1: %d, "
                          "MinAvgValue2: %d",
                          &difference, &average1, &average2),
              3);
    // The reported difference matches the second average minus the first within one.
    EXPECT_NEAR(difference, average2 - average1, 1) << "chip 1 reads higher on every sub-step";
    // Chip 0's own average stays above the 30 that the weak chip failed to reach.
    EXPECT_GT(average1, 30);
}

TEST(HardwareCalibrationTest, Calibration3NeedsVersion3RecordsAndAWaveformThatFits) {
    struct Case {
        const char* what;
        std::uint8_t chips;
        std::function<void(AfeParameterBlock&)> edit;
        std::vector<CapturedBox> boxes;
    };
    const CapturedBox f4{"Kv8350 Hardware Calibration-3 Fail!\r\nPlease try again.", "WARRING", BoxIcon::Warning, true};
    // Each case breaks one condition of calibration 3 in the controller's block; only version 2
    // adds a box of its own before the general failure.
    const Case cases[] = {
        {"block version 2", 2, [](AfeParameterBlock& b) { b.version = 2; },
         {{"The running firmware does NOT supprt this feature !!", "WARRING", BoxIcon::None, false}, f4}},
        {"no frequency records", 1, [](AfeParameterBlock& b) { b.frequencyCount = 0; }, {f4}},
        {"one channel: no edge", 1, [](AfeParameterBlock& b) { b.rxRanges[0] = {4, 4}; }, {f4}},
        {"a waveform longer than 128 samples", 1, [](AfeParameterBlock& b) { b.records[1].waveformCode = 43; }, {f4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CalibrationRig rig(PanelProfile("6810", c.chips));
        rig.EditControllerBlock(c.edit);
        rig.Settings().Run8350Cali3 = 1;
        const AfeParameterBlock before = rig.ControllerBlock();
        EXPECT_FALSE(rig.Run());
        EXPECT_EQ(rig.Boxes(), c.boxes);
        EXPECT_EQ(rig.Log(), "[oVertaUpdate] Kv8350 Calibration-3 Fail!\r\n");
        // A failed calibration 3 leaves the controller's block exactly as before the run.
        EXPECT_EQ(rig.ControllerBlock(), before) << "nothing written";
    }
}

TEST(HardwareCalibrationTest, Calibration4OnlyForTypes12And13WithTheFeature) {
    struct Case {
        const char* what;
        const char* family;  // 6820 and 3420 announce calibration 4, 6810 does not
        std::int32_t typeCode;
        bool fails;
        std::uint32_t calibration4Calls, restarts;
        bool result;
    };
    // Calibration 4 runs only for type 12 or 13 on a family that announces it; a success adds a
    // second soft restart, and a failure leaves one.
    const Case cases[] = {
        {"type 12 with the feature", "6820", 12, false, 1, 2, true},
        {"type 13 with the feature", "3420", 13, false, 1, 2, true},
        {"type 10 with the feature", "6820", 10, false, 0, 1, true},
        {"type 12 without the feature", "6810", 12, false, 0, 1, true},
        {"calibration 4 fails", "3420", 13, true, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CalibrationRig rig(PanelProfile(c.family, 2), c.typeCode);
        rig.Settings().Kv8350Cali4Mode = 5;
        if (c.fails) {
            sim::Fault fault;
            fault.operation = sim::Operation::KV8350RunCalibration4;
            rig.Controller().InjectFault(fault);
        }
        // With the bridge mocked, this requires the call to use the rig's handle and the
        // configured mode 5.
        if (c.calibration4Calls > 0) EXPECT_CALL(rig.Bridge(), KV8350RunCalibration4(rig.Handle(), 5));
        EXPECT_EQ(rig.Run(), c.result);
        EXPECT_EQ(rig.Controller().CallCount(sim::Operation::KV8350RunCalibration4), c.calibration4Calls);
        EXPECT_EQ(rig.Controller().CallCount(sim::Operation::KV8350SoftRestart), c.restarts);
        // The block sits in the first kAfeBlockSize bytes of section 1.
        EXPECT_TRUE(AfeBlockCheckWordValid(rig.Controller().Section(1).first<kAfeBlockSize>()));
        EXPECT_EQ(rig.ControllerBlock().flags & 0x02, 0x02) << "the block is written before calibration 4";
        if (c.fails) {
            EXPECT_EQ(rig.Log(), "[oVertaUpdate] Kv8350 Calibration-4 Fail!\r\n");
            EXPECT_EQ(rig.Boxes(), (std::vector<CapturedBox>{
                                       {"Kv8350 Hardware Calibration-4 Fail !!", "WARRING", BoxIcon::None, false}}));
        } else {
            EXPECT_TRUE(rig.Boxes().empty());
        }
    }
}

TEST(HardwareCalibrationTest, LevelsAndTheReference) {
    // A reference already captured stays; the levels are measured anew.
    CalibrationRig kept(PanelProfile("6810", 2));
    kept.EditControllerBlock([](AfeParameterBlock& b) {
        b.flags |= 0x02;
        b.referenceLevel = 777;
    });
    ASSERT_TRUE(kept.Run());
    EXPECT_EQ(kept.ControllerBlock().referenceLevel, 777);
    // Integer division: 2400000 / 260 = 9230.
    EXPECT_EQ(kept.ControllerBlock().rxLevels[0], 2400000 / (132 + 128)) << "channel 0 at code 132";

    // Without a handle there is nothing to measure.
    CalibrationRig none(PanelProfile("6810", 2));
    EXPECT_FALSE(none.Calibration(nullptr).MeasureChipLevels(true));

    // A level that cannot be read is not a level: calibration 2 fails rather
    // than keep the old one.
    CalibrationRig unread(PanelProfile("6810", 2));
    // The page's copy starts with two chips and old levels, so a read failure must not leave those
    // levels counted as measured.
    unread.Block().rxChipCount = 2;
    unread.Block().rxLevels = {1000, 1000, 0, 0};
    sim::Fault fault;
    fault.operation = sim::Operation::KV8350ReadRegister;
    unread.Controller().InjectFault(fault);
    auto calibration = unread.Calibration(unread.Handle());
    EXPECT_FALSE(calibration.MeasureChipLevels(true));
    // After the failure, bit 1 stays clear and no reference is taken.
    EXPECT_EQ(unread.Block().flags & 0x02, 0);
    EXPECT_EQ(unread.Block().referenceLevel, 0);
}

TEST(HardwareCalibrationTest, AFailedPassthroughIsShownAndTheRunGoesOn) {
    CalibrationRig rig(PanelProfile("6810", 2));
    sim::Fault fault;
    fault.kind = sim::Fault::Kind::FailNext;
    fault.count = 1;
    fault.operation = sim::Operation::KV8350SetWorkingMode;
    rig.Controller().InjectFault(fault);
    // The working-mode call fails once; an error box is shown, yet the run finishes and writes the
    // block with bit 1 set.
    EXPECT_TRUE(rig.Run());
    EXPECT_EQ(rig.Boxes(), (std::vector<CapturedBox>{
                               {"KV8350SetWorkingMode PASSTHROUGH-1 FAIL!!", "Message", BoxIcon::Error, true}}));
    EXPECT_EQ(rig.ControllerBlock().flags & 0x02, 0x02);
}

}  // namespace
}  // namespace overta::calibration::test
