/*
 * Tests InProcessBridge, which answers the device library's calls against simulated controllers
 * created from named profiles and timed by a VirtualClock. Finder and SkipCol6And4 are enumeration
 * callbacks that accept or reject collection paths; the fixture's OpenFirst tries the known-device
 * enumeration first, falls back to enumeration by vendor and product IDs, and opens the accepted
 * record. The tests follow handles through reset, unplug and re-enumeration, a full firmware
 * download, report handler delivery and type queries, and record every removal the bridge
 * announces.
 */
#include "device/InProcessBridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/sim/SimTestSupport.h"

namespace overta::device {
namespace {

using sim::ProfileByName;
using sim::test::MakeImage;
using sim::test::VirtualClock;

std::string Upper(std::string s) {
    // Each char is cast to unsigned char first, because passing a negative char to toupper is
    // undefined.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return s;
}

// The update tool's acceptance rule: collection 3 or 2.
struct Finder {
    HidDeviceRecord record;
    std::vector<std::string> offered;
    static int Known(void* ctx, const char* path, const char*, std::uint32_t n1, std::uint32_t n2, std::uint16_t w1,
                     std::uint16_t w2) {
        auto* self = static_cast<Finder*>(ctx);
        // The words are copied only for an accepted path; returning 1 ends the enumeration.
        if (!Take(self, path, n1, n2)) return 0;
        self->record.word1 = w1;
        self->record.word2 = w2;
        return 1;
    }
    static int Listed(void* ctx, const char* path, const char*, std::uint32_t n1, std::uint32_t n2) {
        return Take(static_cast<Finder*>(ctx), path, n1, n2) ? 1 : 0;
    }
    // Records every offered path and matches "&COL03" or "&COL02" on an upper-cased copy, because
    // paths arrive in lower case. On a match it stores the path as given, along with both numbers.
    static bool Take(Finder* self, const char* path, std::uint32_t n1, std::uint32_t n2) {
        self->offered.push_back(path);
        const std::string upper = Upper(path);
        if (upper.find("&COL03") == std::string::npos && upper.find("&COL02") == std::string::npos) return false;
        self->record.SetPath(path);
        self->record.number1 = n1;
        self->record.number2 = n2;
        return true;
    }
};

// The uniformity tool's rule: anything but collections 6 and 4.
int SkipCol6And4(void* ctx, const char* path, const char*, std::uint32_t, std::uint32_t) {
    const std::string upper = Upper(path);
    // Returning 0 for collections 6 and 4 lets the enumeration continue; the first other path is
    // stored and ends it.
    if (upper.find("&COL06") != std::string::npos || upper.find("&COL04") != std::string::npos) return 0;
    static_cast<HidDeviceRecord*>(ctx)->SetPath(path);
    return 1;
}

struct Fixture : ::testing::Test {
    VirtualClock clock;
    // The bridge reads time from the clock, so tests bring controllers back by advancing
    // clock.now.
    InProcessBridge bridge{clock.Function()};
    std::vector<HidHandle> removed;
    void SetUp() override {
        // The listener is set before any handle opens, so every removal is recorded.
        bridge.SetRemovalListener([this](HidHandle h) { removed.push_back(h); });
    }
    HidHandle OpenFirst() {
        Finder f;
        bridge.EnumerateKnownHidDevicesEx(&f, &Finder::Known);
        // The ID enumeration runs only if the known enumeration accepted nothing, and it leaves
        // the record's words untouched.
        if (!f.record.HasPath()) bridge.EnumerateHidDevices(0x04E7, 0x006A, &f, &Finder::Listed);
        // Returns nullptr when neither enumeration accepted a path.
        return f.record.HasPath() ? bridge.OpenHIDDevice(f.record) : nullptr;
    }
};

TEST_F(Fixture, KnownEnumerationStopsAtTheFirstAcceptedCollection) {
    bridge.AddController(ProfileByName("6810"));
    Finder f;
    // The count of 2 equals the paths offered: col01 was rejected, the next path was accepted, and
    // the enumeration stopped there.
    EXPECT_EQ(bridge.EnumerateKnownHidDevicesEx(&f, &Finder::Known), 2);
    ASSERT_EQ(f.offered.size(), 2u);
    EXPECT_NE(f.offered[0].find("&col01"), std::string::npos);
    EXPECT_EQ(f.record.Path(), f.offered[1]) << "stored as it came, in lower case";
    EXPECT_EQ(f.record.word1, 0x04E7);
    EXPECT_NE(f.record.word2, 0);

    HidDeviceRecord suite;
    // Returns 1 because the first path, col01, was accepted at once.
    EXPECT_EQ(bridge.EnumerateKnownHidDevices(&suite, &SkipCol6And4), 1);
    EXPECT_NE(suite.Path().find("&col01"), std::string::npos);
}

TEST_F(Fixture, ProfileLeftOutOfTheKnownListIsFoundByItsIds) {
    auto p = ProfileByName("6810");
    // With known cleared, the profile is absent from the known enumeration and can only be found
    // by its IDs.
    p.known = false;
    bridge.AddController(p);
    Finder f;
    EXPECT_EQ(bridge.EnumerateKnownHidDevicesEx(&f, &Finder::Known), 0);
    // Wrong IDs find nothing, so the record stays empty for the next call.
    EXPECT_EQ(bridge.EnumerateHidDevices(0x20AC, 0x0E01, &f, &Finder::Listed), 0);
    EXPECT_FALSE(f.record.HasPath());
    EXPECT_GT(bridge.EnumerateHidDevices(0x04E7, 0x006A, &f, &Finder::Listed), 0);
    ASSERT_TRUE(f.record.HasPath());
    EXPECT_EQ(f.record.word2, 0) << "the listed enumeration leaves the words alone";
    HidHandle h = bridge.OpenHIDDevice(f.record);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(bridge.GetDevType(h, f.record), 10);
}

TEST_F(Fixture, OpenNeedsAPresentControllerWithThatPath) {
    bridge.AddController(ProfileByName("3400"));
    HidDeviceRecord r;
    r.SetPath("ovsim/3400/hid#vid_04e7&pid_006e&col09");
    // col09 is not one of this controller's collections.
    EXPECT_EQ(bridge.OpenHIDDevice(r), nullptr);
    r.SetPath("ovsim/3400/hid#vid_04e7&pid_006e&col02");
    // Even a valid path fails while the controller is unplugged; Plug makes it open again.
    bridge.Controller(0).Unplug();
    EXPECT_EQ(bridge.OpenHIDDevice(r), nullptr);
    bridge.Controller(0).Plug();
    EXPECT_NE(bridge.OpenHIDDevice(r), nullptr);
}

TEST_F(Fixture, TwoHandlesDieTogetherAndTheListenerHearsOfEach) {
    bridge.AddController(ProfileByName("6810"));
    HidHandle a = OpenFirst();
    // Opening the same path twice gives two distinct handles.
    HidHandle b = OpenFirst();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    char text[kDevTextBufferSize];
    EXPECT_EQ(bridge.GetDevModelName(b, text), 1);
    EXPECT_STREQ(text, "P6810-8350");
    EXPECT_EQ(bridge.CloseHIDDevice(b), 1);
    // Reopened so that two live handles exist when the reset comes.
    b = OpenFirst();

    // Erase step through handle a: invalidate, reset.
    ASSERT_EQ(bridge.DevIAPInvalidAppInfo(a), 1);
    // The reset takes the controller off the bus, and the listener hears of both handles in the
    // order they were opened.
    ASSERT_EQ(bridge.DevMCUReset(a), 1);
    EXPECT_EQ(removed, (std::vector<HidHandle>{a, b}));
    EXPECT_EQ(bridge.GetDevType(a, {}), 0);
    EXPECT_EQ(OpenFirst(), nullptr) << "off the bus";

    // After 1500 virtual ms the controller is back. Because its application info was invalidated,
    // GetDevType reports 3 instead of the earlier 10.
    clock.now += 1500;
    HidHandle loader = OpenFirst();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(bridge.GetDevType(loader, {}), 3);
    EXPECT_EQ(bridge.DevIAPQueryLoaderReady(a), 0) << "an old handle stays dead after the controller is back";
    EXPECT_EQ(removed.size(), 2u) << "told once per handle";
    EXPECT_EQ(bridge.CloseHIDDevice(a), 1);
    // Closing a handle succeeds once; a second close returns 0.
    EXPECT_EQ(bridge.CloseHIDDevice(a), 0);
}

TEST_F(Fixture, DownloadThroughTheBridge) {
    bridge.AddController(ProfileByName("6820"));
    HidHandle h = OpenFirst();
    // Same sequence as the erase step: invalidate, reset, close and wait, so the reopened handle
    // reaches a controller ready to load.
    bridge.DevIAPInvalidAppInfo(h);
    bridge.DevMCUReset(h);
    bridge.CloseHIDDevice(h);
    clock.now += 1500;
    h = OpenFirst();
    ASSERT_NE(h, nullptr);

    const auto image = MakeImage(30, sim::FirmwareIdentity{12, 13, 0, 0x1234, 0x0105, "P6820-8350", "6.50"});
    ASSERT_EQ(bridge.DevIAPQueryLoaderReady(h), 1);
    ASSERT_EQ(bridge.DevIAPEraseFlash(h), 1);
    for (const auto& r : image.records)
        ASSERT_EQ(bridge.DevIAPWriteBlock(h, r.page, r.block, 32, r.Checksum(), r.data.data()), 1);
    // The row count is narrowed to 16 bits to fit the call.
    ASSERT_EQ(bridge.DevIAPCheckBinaryCRC(h, static_cast<std::uint16_t>(image.rows()), image.crc), 1);
    // A second reset and wait starts the new firmware, which then reports the image's version
    // "6.50".
    ASSERT_EQ(bridge.DevMCUReset(h), 1);
    clock.now += 1500;
    h = OpenFirst();
    ASSERT_NE(h, nullptr);
    char version[kDevTextBufferSize];
    ASSERT_EQ(bridge.GetDevVersionName(h, version), 1);
    EXPECT_STREQ(version, "6.50");
    std::uint8_t b[7] = {};
    ASSERT_EQ(bridge.GetDevFirmwareInfo(h, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6]), 1);
    EXPECT_EQ(b[0], 13);
    EXPECT_EQ(b[1], 1);
    // b[4] matches the low byte of the image identity's 0x0105.
    EXPECT_EQ(b[4], 5);
    std::uint8_t verify[kVerifyFirmwareBytes] = {};
    ASSERT_EQ(bridge.DevVerifyFirmware(h, verify, 15), 1);
    // Bytes 12 and 13 of the verify reply hold the image CRC, high byte first.
    EXPECT_EQ(verify[12] << 8 | verify[13], image.crc);
    // A null output pointer makes the whole call fail with 0.
    EXPECT_EQ(bridge.GetDevFirmwareInfo(h, &b[0], &b[1], nullptr, &b[3], &b[4], &b[5], &b[6]), 0);
}

struct Collected {
    std::vector<std::vector<std::uint8_t>> reports;
    static void Handler(void* ctx, std::uintptr_t, const std::uint8_t* report, std::size_t length) {
        // Copies each report's bytes, so the tests can inspect them after the call returns.
        static_cast<Collected*>(ctx)->reports.emplace_back(report, report + length);
    }
};

TEST_F(Fixture, ReportHandlersGetTheirReportsOnEveryHandle) {
    bridge.AddController(ProfileByName("3410"));
    HidHandle a = OpenFirst();
    HidHandle b = OpenFirst();
    Collected raw, rows, other;
    const auto regRaw = bridge.RegisterReportHandler(a, 0x3F, 0x53, &raw, &Collected::Handler);
    // The nonzero registration id is needed later to unregister.
    ASSERT_NE(regRaw, 0u);
    ASSERT_NE(bridge.RegisterReportHandler(a, 0x4A, 0xFF, &rows, &Collected::Handler), 0u);
    ASSERT_NE(bridge.RegisterReportHandler(b, 0x3F, 0x53, &other, &Collected::Handler), 0u);
    // A null handler is refused with id 0.
    EXPECT_EQ(bridge.RegisterReportHandler(a, 0x3F, 0x53, &raw, nullptr), 0u);

    std::uint8_t reply[kFreqIndexReplyBytes];
    ASSERT_EQ(bridge.KV8350SelectFreqIndex(a, reply, 0), 1);
    ASSERT_EQ(bridge.KV8350SetWorkingMode(a, 0x8004), 1);
    ASSERT_EQ(bridge.KV8350RequestRawData(a, 2), 1);
    ASSERT_FALSE(raw.reports.empty());
    // Byte 4 of the last report routed to the 0x3F/0x53 handler is 0x82.
    EXPECT_EQ(raw.reports.back()[4], 0x82);
    EXPECT_EQ(raw.reports.back().size(), 64u) << "a report handler gets the whole 64-byte report";
    // The 0x4A/0xFF handler receives nothing from this sequence.
    EXPECT_TRUE(rows.reports.empty());
    // A handler registered on b receives the same reports as a, even though the requests went
    // through a.
    EXPECT_EQ(other.reports.size(), raw.reports.size()) << "the second holder hears the same reports";

    const std::size_t before = raw.reports.size();
    EXPECT_EQ(bridge.UnregisterReportHandler(a, regRaw), 1);
    ASSERT_EQ(bridge.KV8350RequestRawData(a, 2), 1);
    // After unregistering, further requests add nothing for raw.
    EXPECT_EQ(raw.reports.size(), before);
}

// The update tool's reading of a type report's mode code.
int TypeCodeOfMode(std::uint8_t mode) {
    switch (mode) {
        case 0: return -1;
        case 1: return 2;
        case 2: return 4;
        case 3: return 1;
        case 4: return 5;
        case 5: case 7: return 3;
        case 6: case 8: return 6;
        default: return 0;  // changes nothing
    }
}

TEST_F(Fixture, TypeQueryBringsATypeReportFromTheFamiliesWithModeCodes) {
    // Each profile and mode gets its own bridge, so controllers never mix between runs.
    for (const auto& name : sim::ProfileNames()) {
        for (const bool loader : {false, true}) {
            SCOPED_TRACE(name + (loader ? " loader" : " application"));
            InProcessBridge own(clock.Function());
            auto& controller = own.AddController(ProfileByName(name));
            // Reaching loader mode means invalidating, resetting and waiting just past the
            // profile's absentMs.
            if (loader && controller.Mode() == sim::ControllerMode::Application) {
                ASSERT_EQ(controller.DevIAPInvalidAppInfo(), 1);
                controller.Reset();
                clock.now += controller.Profile().absentMs + 1;
            }
            if (!loader && controller.Mode() == sim::ControllerMode::Loader) continue;  // leaves the factory without firmware
            ASSERT_EQ(controller.Mode(), loader ? sim::ControllerMode::Loader : sim::ControllerMode::Application);
            const std::string family = controller.Profile().family;
            // Only these three families send a type report.
            const bool sends = family == "6100" || family == "6600" || family == "6800";
            Finder f;
            for (const auto& c : controller.Collections())
                if (!f.record.HasPath()) Finder::Known(&f, c.path.c_str(), "", 0, 0, 0, 0);
            HidHandle h = own.OpenHIDDevice(f.record);
            ASSERT_NE(h, nullptr);
            Collected type, others;
            ASSERT_NE(own.RegisterReportHandler(h, 0x36, 0x7C, &type, &Collected::Handler), 0u);
            ASSERT_NE(own.RegisterReportHandler(h, 0x3F, 0x53, &others, &Collected::Handler), 0u);
            EXPECT_TRUE(type.reports.empty()) << "registering alone brings nothing";

            const int code = own.GetDevType(h, f.record);
            // Each sending family sends exactly one report for each GetDevType.
            ASSERT_EQ(type.reports.size(), sends ? 1u : 0u);
            EXPECT_TRUE(others.reports.empty());
            if (!sends) continue;
            EXPECT_EQ(TypeCodeOfMode(type.reports[0][4]), code) << "the report agrees with the type query";
            EXPECT_EQ(type.reports[0].size(), 64u);
            EXPECT_EQ(own.GetDevType(h, f.record), code);
            EXPECT_EQ(type.reports.size(), 2u) << "one report per query";
        }
    }
}

TEST_F(Fixture, UnplugIsARemovalAndNullArgumentsFail) {
    bridge.AddController(ProfileByName("6100"));
    HidHandle h = OpenFirst();
    ASSERT_NE(h, nullptr);
    // Null output buffers fail with 0 on a live handle.
    EXPECT_EQ(bridge.GetDevModelName(h, nullptr), 0);
    EXPECT_EQ(bridge.DevIAPWriteBlock(h, 0, 0, 32, 0, nullptr), 0);
    EXPECT_EQ(bridge.DevReadParameter(h, 255, nullptr), 0);
    char text[kDevTextBufferSize];
    EXPECT_EQ(bridge.GetDevString(h, 8, text), 1);
    EXPECT_STREQ(text, "Rev.6100");
    bridge.Controller(0).Unplug();
    // Unplugging notifies the removal listener, just as a reset does.
    EXPECT_EQ(removed, std::vector<HidHandle>{h});
    EXPECT_EQ(bridge.GetDevString(h, 8, text), 0);
    // A null handle gives type 0.
    EXPECT_EQ(bridge.GetDevType(nullptr, {}), 0);
}

}  // namespace
}  // namespace overta::device
