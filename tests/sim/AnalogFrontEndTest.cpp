/*
 * Tests the simulated analog front end of SimController through its KV8350 calls: register writes
 * and reads, scans, frequency selection, working modes, and the raw-data and row reports collected
 * with TakeReports. Each controller is built from a profile and a VirtualClock, so time moves only
 * when a test advances it. Readings are checked against exact integer results and against the
 * panel model restated in ModelReading. A frame file named in the profile replaces that model for
 * the frequencies it lists. RawReader decodes raw-data reports the way the uniformity tool does,
 * so each test checks the report layout as well as the values.
 */
#include "sim/AnalogFrontEnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "sim/SimController.h"
#include "tests/support/TestFolder.h"
#include "tests/sim/SimTestSupport.h"

namespace overta::sim {
namespace {

// The gain search's set-up: its control block (window on channel 42, gain
// 128) and 48 flat samples of 40 to every chip.
void PrepareGainSearch(SimController& c) {
    const std::array<std::uint8_t, 16> control{0x35, 0x35, 0x14, 0xDF, 0x00, 0x2A, 0x6B, 0x00,
                                               0x80, 0x00, 0x00, 0x8A, 0x8C, 0x30, 0xE0, 0x00};
    // Chip 255 writes to every chip at once. The block goes to address 0, and the 48 samples then
    // go to address 128. A return of 1 means the call was accepted.
    ASSERT_EQ(c.KV8350WriteRegister(255, 0, control), 1);
    std::vector<std::uint8_t> flat(48, 40);
    ASSERT_EQ(c.KV8350WriteRegister(255, 128, flat), 1);
}

std::int16_t ReadS16(SimController& c, std::uint8_t chip, std::uint16_t address) {
    std::array<std::uint8_t, 2> r{};
    EXPECT_EQ(c.KV8350ReadRegister(chip, address, r), 1);
    // A reading is two bytes, low byte first, read back as a signed 16-bit value.
    return static_cast<std::int16_t>(r[0] | r[1] << 8);
}

std::int16_t ReadingAt100(SimController& c, std::uint8_t chip, std::uint8_t gain) {
    const std::array<std::uint8_t, 1> g{gain};
    // The gain goes to register 8 of the chosen chip only. A scan is then triggered before address
    // 100 is read, so the reading reflects the new gain.
    EXPECT_EQ(c.KV8350WriteRegister(chip, 8, g), 1);
    EXPECT_EQ(c.KV8350TriggerScan(255, 255), 1);
    return ReadS16(c, chip, 100);
}

SimProfile WithSensitivity(std::array<std::uint16_t, 4> sensitivity) {
    // Starts from the 3420 profile and gives it four receive chips of twelve channels each
    // (0..11). The sensitivity is per chip in thousandths: 1040 is 4 % above the nominal 1000.
    SimProfile p = ProfileByName("3420");
    p.panel.rxChips = 4;
    p.panel.rxRanges = {{{0, 11}, {0, 11}, {0, 11}, {0, 11}}};
    p.panel.chipSensitivity = sensitivity;
    return p;
}

TEST(AnalogFrontEnd, ReadingFallsAsTheGainCodeRises) {
    test::VirtualClock clock;
    SimController c(ProfileByName("6810"), clock.Function());
    PrepareGainSearch(c);
    for (std::uint8_t chip : {0, 1}) {
        std::int16_t previous = ReadingAt100(c, chip, 0);
        // The reading must fall strictly at every one of the 255 gain steps, on both chips.
        for (int gain = 1; gain < 256; ++gain) {
            const std::int16_t r = ReadingAt100(c, chip, static_cast<std::uint8_t>(gain));
            ASSERT_LT(r, previous) << "chip " << int{chip} << " gain " << gain;
            previous = r;
        }
        EXPECT_GT(previous, 30) << "even the highest gain leaves a usable signal";
    }
}

TEST(AnalogFrontEnd, CalibrationReadingDependsOnGainChipAndExcitation) {
    test::VirtualClock clock;
    SimController c(WithSensitivity({1000, 1040, 400, 0}), clock.Function());
    PrepareGainSearch(c);
    // Address 100 holds the reading of channel 42, the window's first channel. Each channel takes
    // two bytes, so address 102 holds channel 43.
    EXPECT_EQ(ReadingAt100(c, 0, 128), 9375) << "nominal chip, gain 128, calibration drive";
    EXPECT_EQ(ReadingAt100(c, 1, 128), 9750) << "4 % more sensitive";
    // 7500 is 9375 × 400 / 1000 × 2.
    EXPECT_EQ(ReadingAt100(c, 2, 0), 7500) << "a weak chip stays below 9200 even at gain 0";
    EXPECT_EQ(ReadingAt100(c, 3, 0), 0) << "a chip without signal";
    EXPECT_EQ(ReadS16(c, 0, 102), 0) << "channel 43 lies outside the window 42..43 (end excluded)";

    // Half the drive, half the reading (9375 / 2, the fraction dropped).
    std::vector<std::uint8_t> weaker(48, 20);
    ASSERT_EQ(c.KV8350WriteRegister(255, 128, weaker), 1);
    // The integer division gives 9375 / 2 = 4687.
    EXPECT_EQ(ReadingAt100(c, 0, 128), 9375 / 2);
}

TEST(AnalogFrontEnd, ScanModeShowsCompensationClockSubStepAndPanelEdges) {
    test::VirtualClock clock;
    SimController c(WithSensitivity({1000, 1000, 1000, 1000}), clock.Function());
    // Scan block (control byte 1 bit 6), window 0..11, factory nibble 8, gain 128.
    std::array<std::uint8_t, 16> control{0x35, 0x75, 0x13, 0xE0, 0x00, 0x40, 0x4C, 0x80,
                                         0x80, 0x00, 0x00, 0x90, 0x10, 0x30, 0x20, 0x00};
    ASSERT_EQ(c.KV8350WriteRegister(255, 0, control), 1);
    std::vector<std::uint8_t> flat(48, 40);
    ASSERT_EQ(c.KV8350WriteRegister(255, 128, flat), 1);
    std::uint8_t status = 0;
    // Selects frequency index 0, which gives the clock 0 named in the expectation below; status is
    // the call's output.
    ASSERT_EQ(c.KV8350SetFrequency(0, status), 1);
    ASSERT_EQ(c.KV8350TriggerScan(0, 0), 1);
    EXPECT_EQ(ReadS16(c, 1, 16), 9375) << "selector 0, clock 0, nibble 8: the calibration reading";
    EXPECT_EQ(ReadS16(c, 0, 16), 9375) << "no edge loss at selector 0";

    ASSERT_EQ(c.KV8350SetFrequency(25, status), 1);
    ASSERT_EQ(c.KV8350TriggerScan(5, 5), 1);
    // Each factor is applied with integer division, so the order matters: 9375 × 950 / 1000 =
    // 8906, then × 1020 / 1000 = 9084.
    const int inner = 9375 * 950 / 1000 * 1020 / 1000;
    EXPECT_EQ(ReadS16(c, 1, 16), inner) << "clock 25 loses 5 %, selector 5 gains 2 %";
    // The edge loss is 7.5 %: 9084 × 925 / 1000 = 8402. Address 16 holds a chip's channel 0, and
    // 16 + 2 × 11 holds its channel 11. Chip 0's channel 11 keeps the full value, so only the
    // panel's two outer channels lose.
    EXPECT_EQ(ReadS16(c, 0, 16), inner * 925 / 1000) << "chip 0's first channel is the panel's edge";
    EXPECT_EQ(ReadS16(c, 3, 16 + 2 * 11), inner * 925 / 1000) << "the last chip's last channel too";
    EXPECT_EQ(ReadS16(c, 0, 16 + 2 * 11), inner);

    const std::array<std::uint8_t, 1> nibble12{0xC0};
    // Writes the new nibble to register 7 of chip 2 only, whose high nibble was 8 from the control
    // block. Chip 2 is no edge chip, so its reading at address 16 loses no extra 7.5 %: 9375 × 28
    // / 24 = 10937, × 950 / 1000 = 10390, × 1020 / 1000 = 10597.
    ASSERT_EQ(c.KV8350WriteRegister(2, 7, nibble12), 1);
    ASSERT_EQ(c.KV8350TriggerScan(5, 5), 1);
    EXPECT_EQ(ReadS16(c, 2, 16), 9375 * 28 / 24 * 950 / 1000 * 1020 / 1000) << "a higher nibble amplifies";
}

TEST(AnalogFrontEnd, RegisterAccessStaysInsideTheChip) {
    test::VirtualClock clock;
    SimController c(ProfileByName("3420"), clock.Function());
    std::array<std::uint8_t, 8> data{1, 2, 3, 4, 5, 6, 7, 8};
    // Eight bytes written through chip 255 at address 128 read back unchanged from chip 3.
    EXPECT_EQ(c.KV8350WriteRegister(255, 128, data), 1);
    std::array<std::uint8_t, 8> back{};
    EXPECT_EQ(c.KV8350ReadRegister(3, 128, back), 1);
    EXPECT_EQ(back, data) << "chip 255 writes every chip";
    // Chip 4 does not exist in this profile, and an 8-byte access at address 250 would end beyond
    // the chip's registers. Each such read or write returns 0.
    EXPECT_EQ(c.KV8350ReadRegister(4, 0, back), 0);
    EXPECT_EQ(c.KV8350ReadRegister(0, 250, back), 0);
    EXPECT_EQ(c.KV8350WriteRegister(0, 250, data), 0);
}

// A point's raw reading as the panel model is described: (t + r) % 8 + f
// plus the point's outlier, on top of the baseline with 16-bit samples, held
// to a signed byte with 8-bit ones.
int ModelReading(const PanelProfile& panel, int f, int t, int r, bool wide) {
    // Example: t = 3, r = 5, f = 2 gives (8 % 8) + 2 = 2 before any outlier. 16-bit samples add
    // the panel baseline. 8-bit samples keep the bare value, clamped to -128..127.
    int v = (t + r) % 8 + f;
    for (const auto& o : panel.outliers)
        if (o.tx == t && o.rx == r) v += o.delta;
    return wide ? panel.baseline + v : std::clamp(v, -128, 127);
}

// The raw-data reader of the uniformity tool, restated: fills a T x R frame.
struct RawReader {
    int T, R;
    bool wide;
    std::vector<std::int16_t> frame;
    int frames = 0;
    // p[1] is the report length L and p[4] its kind. A report of length 3 with kind 0x82 ends a
    // frame. Kind 2 carries data. If p[5] is not 0xFF, the report holds one point at Tx p[5], Rx
    // p[6] with the signed byte p[7]. Otherwise it holds a run along Tx p[6] starting at Rx p[7],
    // with samples from p[8].
    void operator()(const Report& p) {
        const int L = p[1];
        // frames counts end-of-frame reports, so a single complete frame leaves it at 1.
        if (L == 3 && p[4] == 0x82) { ++frames; return; }
        if (p[4] != 2 || L == 3) return;
        if (p[5] != 0xFF) {
            frame[static_cast<std::size_t>(p[5] * R + p[6])] = static_cast<std::int8_t>(p[7]);
            return;
        }
        const int t = p[6], r0 = p[7];
        // The first six length bytes are not samples. A 16-bit run of L = 46 carries (46 − 6) / 2
        // = 20 samples; an 8-bit run of the same length carries 40.
        const int n = wide ? (L - 6) / 2 : L - 6;
        for (int i = 0; i < n; ++i) {
            const std::int16_t v = wide ? static_cast<std::int16_t>(p[8 + 2 * i] | p[9 + 2 * i] << 8)
                                        : static_cast<std::int8_t>(p[8 + i]);
            frame[static_cast<std::size_t>(t * R + r0 + i)] = v;
        }
    }
};

TEST(AnalogFrontEnd, RawDataFrameOfTheSelectedFrequency) {
    for (const char* name : {"6810", "6820"}) {  // 8-bit and 16-bit samples
        test::VirtualClock clock;
        SimController c(ProfileByName(name), clock.Function());
        const PanelGeometry g = GeometryOf(c.Section(1));
        ASSERT_EQ(g.txTotal, 30);
        ASSERT_EQ(g.rxTotal, 40);
        // Application type code 12 marks the profile whose samples are 16 bits wide.
        const bool wide = c.Profile().applicationTypeCode == 12;
        std::array<std::uint8_t, 64> reply{};
        ASSERT_EQ(c.KV8350SetAutoFrequency(0), 1);
        ASSERT_EQ(c.KV8350SelectFreqIndex(reply, 2), 1);
        // The frequency is chosen first. The raw-data request returns 0 until working mode 0x8004
        // is set, and 1 after that.
        EXPECT_EQ(c.KV8350RequestRawData(2), 0) << "raw data only in the raw-data working mode";
        ASSERT_EQ(c.KV8350SetWorkingMode(0x8004), 1);
        ASSERT_EQ(c.KV8350RequestRawData(2), 1);
        // Every point starts at -999, so a point that no report fills fails the comparison below.
        RawReader reader{g.txTotal, g.rxTotal, wide, std::vector<std::int16_t>(30 * 40, -999), 0};
        for (const auto& report : c.TakeReports()) {
            // Every raw-data report has 0x3F and 0x53 in bytes 2 and 3.
            EXPECT_EQ(report[2], 0x3F);
            EXPECT_EQ(report[3], 0x53);
            reader(report);
        }
        EXPECT_EQ(reader.frames, 1);
        for (int t = 0; t < 30; ++t)
            for (int r = 0; r < 40; ++r)
                ASSERT_EQ(reader.frame[static_cast<std::size_t>(t * 40 + r)], ModelReading(c.Profile().panel, 2, t, r, wide))
                    << name << " " << t << "," << r;
        // The outliers stand out from their row neighbours.
        EXPECT_GT(std::abs(reader.frame[3 * 40 + 5] - reader.frame[2 * 40 + 5]), 100);
        // The profile has three frequencies, so index 3 is refused with 0.
        EXPECT_EQ(c.KV8350SelectFreqIndex(reply, 3), 0) << "three frequencies";
    }
}

// The sample width belongs to the firmware that runs: after an update to a
// firmware of another kernel the raw data follow the new kernel, as the
// uniformity tool reads it from the identity the controller now reports.
TEST(AnalogFrontEnd, TheSampleWidthFollowsTheFlashedFirmware) {
    struct Case {
        const char* family;  // factory kernel: 6820 12, 3420 13, 6810 12
        std::uint8_t kernel;
        bool wide;
    };
    const Case cases[] = {{"6820", 1, false}, {"6820", 12, true}, {"3420", 11, false},
                          {"3420", 13, true}, {"6810", 14, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.family) + " kernel " + std::to_string(k.kernel));
        test::VirtualClock clock;
        SimController c(ProfileByName(k.family), clock.Function());
        // The update follows the loader's order: enter the loader, query that it is ready, erase,
        // write every row, check the CRC, reset. The new image differs from the factory firmware
        // only in its kernel version.
        test::EnterLoader(c, clock);
        FirmwareIdentity next = c.Profile().factoryFirmware;
        next.kernelVersion = k.kernel;
        const auto image = test::MakeImage(8, next);
        ASSERT_EQ(c.DevIAPQueryLoaderReady(), 1);
        ASSERT_EQ(c.DevIAPEraseFlash(), 1);
        ASSERT_TRUE(test::WriteAll(c, image));
        const std::uint32_t rows = image.rows();
        const bool inBytes = CodeLengthUnitOf(c.Profile().loaderTypeCode) == CodeLengthUnit::Bytes;
        // The length is given in rows, or in bytes at 32 per row, depending on the loader type.
        // For example, 8 rows are sent as 8 or as 256.
        ASSERT_EQ(c.DevIAPCheckBinaryCRC(static_cast<std::uint16_t>(inBytes ? rows * 32 : rows), image.crc), 1);
        ASSERT_EQ(c.DevMCUReset(), 1);
        // After the reset the controller is absent for absentMs. Advancing the virtual clock by
        // that much brings it back, now running the flashed identity.
        clock.now += c.Profile().absentMs;
        ASSERT_TRUE(c.Present());
        ASSERT_EQ(c.RunningIdentity()->kernelVersion, k.kernel);

        const PanelGeometry g = GeometryOf(c.Section(1));
        std::array<std::uint8_t, 64> reply{};
        ASSERT_EQ(c.KV8350SetAutoFrequency(0), 1);
        ASSERT_EQ(c.KV8350SelectFreqIndex(reply, 1), 1);
        ASSERT_EQ(c.KV8350SetWorkingMode(0x8004), 1);
        ASSERT_EQ(c.KV8350RequestRawData(2), 1);
        // The expected width comes from the case, which gives it for the flashed kernel.
        RawReader reader{g.txTotal, g.rxTotal, k.wide,
                         std::vector<std::int16_t>(static_cast<std::size_t>(g.txTotal * g.rxTotal), -999), 0};
        for (const auto& report : c.TakeReports()) reader(report);
        EXPECT_EQ(reader.frames, 1);
        for (int t = 0; t < g.txTotal; ++t)
            for (int r = 0; r < g.rxTotal; ++r)
                ASSERT_EQ(reader.frame[static_cast<std::size_t>(t * g.rxTotal + r)],
                          ModelReading(c.Profile().panel, 1, t, r, k.wide))
                    << t << "," << r;
    }
}

TEST(AnalogFrontEnd, RowReportsEndWithTheLastRowCompletingTheWidth) {
    test::VirtualClock clock;
    SimController c(ProfileByName("8620"), clock.Function());
    const PanelGeometry g = GeometryOf(c.Section(1));
    std::array<std::uint8_t, 64> reply{};
    ASSERT_EQ(c.KV8350SelectFreqIndex(reply, 1), 1);
    // In this working mode the row reports are queued by setting the mode itself; no raw-data
    // request is made.
    ASSERT_EQ(c.KV8350SetWorkingMode(0x4004), 1);
    const auto reports = c.TakeReports();
    ASSERT_FALSE(reports.empty());
    std::vector<std::int16_t> buffer(static_cast<std::size_t>((g.txTotal + 2) * g.rxTotal), 0);
    bool complete = false;
    for (const auto& p : reports) {
        ASSERT_EQ(p[2], 0x4A);
        ASSERT_FALSE(complete) << "nothing after the frame's last report";
        // The length L, the row y and the start column x are read as signed bytes. The samples
        // follow from byte 5 in little-endian pairs, (L − 3) / 2 of them.
        const int L = static_cast<std::int8_t>(p[1]);
        const int y = static_cast<std::int8_t>(p[3]);
        const int x = static_cast<std::int8_t>(p[4]);
        for (int j = 5, i = 0; j < L + 2; j += 2, ++i)
            buffer[static_cast<std::size_t>(y * g.rxTotal + x + i)] = static_cast<std::int16_t>(p[j] | p[j + 1] << 8);
        // The frame is complete when a report on row txTotal + 1 ends exactly at column rxTotal.
        // The buffer therefore has two rows more than the panel has Tx rows.
        if (y == g.txTotal + 1 && x + (L - 3) / 2 == g.rxTotal) complete = true;
    }
    EXPECT_TRUE(complete);
    // Column differences (>> 3) show the outlier at Tx 3, Rx 5.
    const auto at = [&](int t, int r) { return buffer[static_cast<std::size_t>((t + 2) * g.rxTotal + r)]; };
    // After the shift by 3, the outlier row still differs from its neighbour by more than 100,
    // while the next row differs by less than 2.
    EXPECT_GT(std::abs((at(3, 5) - at(3, 6)) >> 3), 100);
    EXPECT_LT(std::abs((at(4, 5) - at(4, 6)) >> 3), 2);
}


// A 4 x 5 panel (one chip each way, three frequencies) reading a frame file:
// frequency 0 whole, frequency 1 left out, frequency 2 one Tx row short.
class FrameFilePanel : public ::testing::Test {
protected:
    void SetUp() override {
        // The file holds "frequency N" headers, each followed by one line per Tx row with one
        // value per Rx channel. Frequency 1 has no block, and frequency 2 has only three of its
        // four rows.
        path_ = folder_.File("panel.frames");
        std::ofstream out(path_);
        out << "frequency 0\n"
               "10 10 10 10 10\n"
               "10 25 -6 10 300\n"
               "10 25 10 -200 10\n"
               "10 25 10 10 1000\n"
               "frequency 2\n"
               "1 2 3 4 5\n"
               "6 7 8 9 10\n"
               "11 12 13 14 15\n";
    }

    SimProfile Profile(const char* base) const {
        // Overrides the panel of the named base profile: one chip each way, receive channels 0..4
        // (five) and transmit rows 0..3 (four), three frequencies, and the frame file.
        return ProfileFromJson(nlohmann::json{
            {"base", base},
            {"panel", {{"rxChips", 1}, {"txChips", 1}, {"rxRanges", {{0, 4}, {0, 0}, {0, 0}, {0, 0}}},
                       {"txRanges", {{0, 3}, {0, 0}, {0, 0}}}, {"frequencyCount", 3}, {"frameFile", path_}}}});
    }

    // Keeps the fixture's folder for the test's lifetime; SetUp writes the frame file into it.
    const overta::testing::ScopedTestFolder folder_{"afe-frame-file"};
    std::string path_;
};

TEST_F(FrameFilePanel, RawDataReportsCarryTheFileValues) {
    const std::vector<std::int16_t> frame0{10, 10, 10, 10, 10, 10, 25, -6, 10, 300, 10, 25, 10, -200, 10, 10, 25, 10, 10, 1000};
    // The Tx row that frequency 2 leaves out reads as five zeros.
    const std::vector<std::int16_t> frame2{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 0, 0, 0, 0};
    for (const char* name : {"6810", "6820"}) {  // 8-bit and 16-bit samples
        test::VirtualClock clock;
        SimController c(Profile(name), clock.Function());
        const bool wide = c.Profile().applicationTypeCode == 12;
        ASSERT_EQ(c.KV8350SetWorkingMode(0x8004), 1);
        std::array<std::uint8_t, 64> reply{};
        for (int f : {0, 1, 2}) {
            ASSERT_EQ(c.KV8350SelectFreqIndex(reply, f), 1);
            ASSERT_EQ(c.KV8350RequestRawData(2), 1) << "the request is taken even when no frame follows";
            RawReader reader{4, 5, wide, std::vector<std::int16_t>(20, -999), 0};
            const auto reports = c.TakeReports();
            for (const auto& report : reports) reader(report);
            if (f == 1) {
                EXPECT_TRUE(reports.empty()) << name << ": a frequency the file leaves out sends nothing";
                continue;
            }
            EXPECT_EQ(reader.frames, 1) << name << " f" << f;
            std::vector<std::int16_t> expected = f == 0 ? frame0 : frame2;
            if (!wide)
                for (auto& v : expected) v = static_cast<std::int16_t>(std::clamp<int>(v, -128, 127));
            EXPECT_EQ(reader.frame, expected) << name << " f" << f;
        }
    }
}

TEST_F(FrameFilePanel, RowReportsCarryTheFileValuesBelowTheHeaderRows) {
    test::VirtualClock clock;
    SimController c(Profile("8620"), clock.Function());
    std::array<std::uint8_t, 64> reply{};
    ASSERT_EQ(c.KV8350SelectFreqIndex(reply, 1), 1);
    ASSERT_EQ(c.KV8350SetWorkingMode(0x4004), 1);
    // Row mode, too, sends no report for a frequency the file leaves out.
    EXPECT_TRUE(c.TakeReports().empty()) << "a frequency the file leaves out sends nothing";
    ASSERT_EQ(c.KV8350SelectFreqIndex(reply, 0), 1);
    ASSERT_EQ(c.KV8350SetWorkingMode(0x4004), 1);
    std::vector<std::vector<int>> rows;
    for (const auto& p : c.TakeReports()) {
        ASSERT_EQ(p[2], 0x4A);
        ASSERT_EQ(p[3], rows.size()) << "one report per row, in order";
        ASSERT_EQ(p[4], 0);
        // Each report carries one whole row from column 0. Its length is 3 + 2 × 5 = 13, for five
        // 16-bit samples.
        ASSERT_EQ(p[1], 3 + 2 * 5);
        std::vector<int> row;
        for (int j = 5; j < p[1] + 2; j += 2) row.push_back(static_cast<std::int16_t>(p[j] | p[j + 1] << 8));
        rows.push_back(row);
    }
    // Two all-zero rows come before the file's four rows. Row reports are 16-bit, so 300, -200 and
    // 1000 arrive unclamped.
    EXPECT_EQ(rows, (std::vector<std::vector<int>>{{0, 0, 0, 0, 0},
                                                   {0, 0, 0, 0, 0},
                                                   {10, 10, 10, 10, 10},
                                                   {10, 25, -6, 10, 300},
                                                   {10, 25, 10, -200, 10},
                                                   {10, 25, 10, 10, 1000}}));
}

}  // namespace
}  // namespace overta::sim
