// The frame double of the table tests beside the simulated controller the
// tools really talk to: one frame file and one panel geometry given to both,
// the tool's request sequence for each frequency, and the same call results
// and the same reports, byte for byte, in every sample layout. A double that
// drifted (an encoding, a report size, a frequency without a frame) would let
// the table tests pass against a controller that does not exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "device/InProcessBridge.h"
#include "sim/SimProfile.h"
#include "suite/FrameCollector.h"
#include "tests/suite/FrameFileBridge.h"
#include "tests/suite/SuiteTestSupport.h"

namespace overta::suite::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The panel both are given: T x R with R = 60, more samples than one report
// holds in every layout (56 signed bytes or 28 16-bit samples per raw-data
// run, 29 per row report), values beyond a signed byte and both 16-bit
// extremes. Frequencies 0 and 2 have frames; frequency 1 has none.
constexpr int kTx = 3;
constexpr int kRx = 60;
constexpr int kFrequencies = 3;
const std::vector<int> kFramedFrequencies{0, 2};

int PanelValue(int f, int t, int r) {
    if (f == 2 && t == 1 && r == 30) return 32767;
    if (f == 2 && t == 2 && r == 59) return -32768;
    return (r * 37 + t * 11 + f * 5) % 601 - 300;
}

std::string PanelFrameText() {
    std::ostringstream text;
    for (int f : kFramedFrequencies) {
        text << "frequency " << f << "\n";
        for (int t = 0; t < kTx; ++t) {
            for (int r = 0; r < kRx; ++r) text << (r ? " " : "") << PanelValue(f, t, r);
            text << "\n";
        }
    }
    return text.str();
}

// A profile file as an ovsim user writes one: the family's built-in
// profile, the firmware's kernel, and a panel of 1 Tx chip (channels 0..2)
// and 2 Rx chips (0..29 each) whose readings come from the frame file.
std::string ProfileText(const char* base, int kernel) {
    char text[512];
    std::snprintf(text, sizeof text,
                  R"({"base": "%s", "factoryFirmware": {"kernelVersion": %d},
                      "panel": {"txChips": 1, "txRanges": [[0, 2], [0, 0], [0, 0]],
                                "rxChips": 2, "rxRanges": [[0, 29], [0, 29], [0, 0], [0, 0]],
                                "frequencyCount": %d, "frameFile": "panel.frames"}})",
                  base, kernel, kFrequencies);
    return text;
}

// What one frequency's request brought: every call's result and every
// report, in arrival order, as long as the handler was told it is.
struct Exchange {
    std::vector<int> results;
    std::vector<Bytes> reports;
};

// A report as hex text, so a difference shows as two short lines.
std::string Hex(const Bytes& bytes) {
    std::string text;
    char two[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}

void Record(void* context, std::uintptr_t, const std::uint8_t* report, std::size_t length) {
    static_cast<Exchange*>(context)->reports.emplace_back(report, report + length);
}

// The tool's request for the frame of frequency f: back to PASSTHROUGH,
// select the frequency, then row reports (0x4004) or raw data (0x8004 and a
// request of kind 2).
Exchange RequestFrame(device::HidBridge& bridge, device::HidHandle handle, int f, bool rowReports) {
    Exchange exchange;
    const auto raw = bridge.RegisterReportHandler(handle, 0x3F, 0x53, &exchange, &Record);
    const auto rows = bridge.RegisterReportHandler(handle, 0x4A, 0xFF, &exchange, &Record);
    EXPECT_NE(raw, 0u);
    EXPECT_NE(rows, 0u);
    std::uint8_t reply[64] = {};
    exchange.results.push_back(bridge.KV8350SetWorkingMode(handle, 0x8000));
    exchange.results.push_back(bridge.KV8350SelectFreqIndex(handle, reply, f));
    if (rowReports) {
        exchange.results.push_back(bridge.KV8350SetWorkingMode(handle, 0x4004));
    } else {
        exchange.results.push_back(bridge.KV8350SetWorkingMode(handle, 0x8004));
        exchange.results.push_back(bridge.KV8350RequestRawData(handle, 2));
    }
    bridge.UnregisterReportHandler(handle, rows);
    bridge.UnregisterReportHandler(handle, raw);
    return exchange;
}

// The frame value (t, r) the tool must end up with, worked out here from the
// panel: 8-bit samples are the panel's values held to a signed byte; row
// reports become column differences shifted right by 3, the last column 0.
int Expected(int f, int t, int r, bool wide, bool rowReports) {
    if (rowReports) return r + 1 < kRx ? (PanelValue(f, t, r) - PanelValue(f, t, r + 1)) >> 3 : 0;
    return wide ? PanelValue(f, t, r) : std::clamp(PanelValue(f, t, r), -128, 127);
}

struct LayoutCase {
    const char* name;
    const char* profile;  // built-in profile of the family
    int type;             // the type code that profile's firmware reports
    int kernel;
    bool wide;            // 16-bit raw samples: types 12 and 13 from kernel 12
    bool rowReports;      // types 18 and 20
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class DoubleBesideSimulatedController : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DoubleBesideSimulatedController, SamePanelGivesTheSameReportsByteForByte) {
    const LayoutCase& c = GetParam();
    TempFolder folder;
    {
        std::ofstream(folder.Path() / "panel.frames") << PanelFrameText();
        std::ofstream(folder.Path() / "profile.json") << ProfileText(c.profile, c.kernel);
    }

    device::InProcessBridge sim([] { return std::uint64_t{1000}; });
    sim.AddController(sim::LoadProfileFile((folder.Path() / "profile.json").string()));
    device::HidDeviceRecord record{};
    record.SetPath(sim.Controller(0).Collections().front().path);
    const device::HidHandle simHandle = sim.OpenHIDDevice(record);
    ASSERT_NE(simHandle, nullptr);
    ASSERT_EQ(sim.GetDevType(simHandle, record), c.type);
    std::uint8_t info[7] = {};
    ASSERT_NE(sim.GetDevFirmwareInfo(simHandle, &info[0], &info[1], &info[2], &info[3], &info[4], &info[5], &info[6]),
              0);
    ASSERT_EQ(info[0], c.kernel);

    FrameFileBridge stand(c.type, static_cast<std::uint8_t>(c.kernel), c.wide,
                          ReadFrameFile((folder.Path() / "panel.frames").string()));

    EXPECT_EQ(sim.KV8350SetAutoFrequency(simHandle, 0), stand.KV8350SetAutoFrequency(FrameFileBridge::TheHandle(), 0));
    for (int f = 0; f < kFrequencies; ++f) {
        SCOPED_TRACE("frequency " + std::to_string(f));
        const Exchange fromSim = RequestFrame(sim, simHandle, f, c.rowReports);
        const Exchange fromDouble = RequestFrame(stand, FrameFileBridge::TheHandle(), f, c.rowReports);
        EXPECT_EQ(fromDouble.results, fromSim.results);
        ASSERT_EQ(fromDouble.reports.size(), fromSim.reports.size());
        for (std::size_t i = 0; i < fromSim.reports.size(); ++i)
            EXPECT_EQ(Hex(fromDouble.reports[i]), Hex(fromSim.reports[i])) << "report " << i;

        // The reports say what the panel holds: the tool's collector makes
        // the expected frame of them, and no frame of the frequency without one.
        FrameCollector collector(kTx, kRx, c.wide);
        collector.StartFrequency(f, c.rowReports);
        for (const auto& report : fromSim.reports) {
            if (c.rowReports) collector.OnRowDataReport(report.data(), report.size());
            else collector.OnRawDataReport(report.data(), report.size());
        }
        const auto frames = collector.TakeFrames();
        const bool framed = std::count(kFramedFrequencies.begin(), kFramedFrequencies.end(), f) == 1;
        if (!framed) {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        for (int t = 0; t < kTx; ++t)
            for (int r = 0; r < kRx; ++r)
                ASSERT_EQ(frames[0].At(t, r), Expected(f, t, r, c.wide, c.rowReports)) << "t " << t << " r " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SampleLayouts, DoubleBesideSimulatedController,
    ::testing::Values(LayoutCase{"Type10EightBitRuns", "6810", 10, 12, false, false},
                      LayoutCase{"Type11EightBitRuns", "3410", 11, 13, false, false},
                      LayoutCase{"Type12Kernel11EightBitRuns", "6820", 12, 11, false, false},
                      LayoutCase{"Type12Kernel12SixteenBitRuns", "6820", 12, 12, true, false},
                      LayoutCase{"Type13Kernel13SixteenBitRuns", "3420", 13, 13, true, false},
                      LayoutCase{"Type18RowReports", "8620", 18, 13, false, true},
                      LayoutCase{"Type20RowReports", "4500", 20, 13, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace overta::suite::test
