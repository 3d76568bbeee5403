// The tool's start-up and commands against simulated controllers in the
// test process: exit codes, boxes, the table left in the controller, the
// controller left in NORMAL mode and closed.
#include <gtest/gtest.h>

#include "device/InProcessBridge.h"
#include "platform/NamedMutex.h"
#include "sim/AnalogFrontEnd.h"
#include "sim/SimProfile.h"
#include "suite/SuiteApp.h"
#include "suite/UniformityTableLayout.h"
#include "tests/suite/SuiteTestSupport.h"
#include "tests/support/CallTraceBridge.h"

namespace overta::suite::test {
namespace {

// One tool run over an in-process bridge with its services on a virtual clock; controllers are
// added to bridge before Start is called.
struct AppRun {
    explicit AppRun(std::vector<std::string> arguments)
        : bridge([] { return std::uint64_t{1000}; }), s(bridge, std::move(arguments)) {}

    // InitInstance runs the whole command, and ExitInstance's return is the exit code the tests
    // compare.
    int Start() {
        COVerta8350SuiteApp app(s.services);
        app.InitInstance();
        return app.ExitInstance();
    }

    // Declared before s so it is constructed first, since s is built from it in the initializer
    // list.
    device::InProcessBridge bridge;
    ServicesOnVirtualTime s;
};

// The create command with threshold 15 (checked as stored->threshold below) and no CSV log.
const std::vector<std::string> kCreate{"-cCreateUniformityTable", "-v15", "-disableLog"};

// tableSize is how many section 2 bytes go to DecodeStoredTable, and largeLayout picks the layout
// it decodes them with.
struct ProfileCase {
    const char* profile;
    std::size_t tableSize;
    bool largeLayout;
};

class CreateOnSimulatedController : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(CreateOnSimulatedController, StoresAValidTableAndLeavesTheControllerClosedInNormalMode) {
    const ProfileCase& c = GetParam();
    AppRun run(kCreate);
    auto& controller = run.bridge.AddController(sim::ProfileByName(c.profile));
    EXPECT_EQ(run.Start(), 0);
    EXPECT_TRUE(run.s.boxes.Shown().empty());
    // The warning is shown once and hidden once around the run.
    EXPECT_EQ(run.s.warning.events, (std::vector<std::string>{"show Don't Touch Screen!", "hide"}));
    EXPECT_TRUE(FilesIn(run.s.folder.Path()).empty());  // -disableLog
    // Every handle the tool opened was closed again.
    EXPECT_EQ(run.bridge.OpenHandleCount(), 0u);
    // The controller is left in working mode 0, at frequency 0, with auto-frequency back on.
    EXPECT_EQ(controller.WorkingMode(), 0);
    EXPECT_EQ(controller.Afe()->SelectedFrequency(), 0);
    EXPECT_TRUE(controller.Afe()->AutoFrequency());

    const auto section = controller.Section(2);
    // Only the first tableSize bytes are decoded: 1024 for 8620, 6144 for the other families.
    const auto stored = DecodeStoredTable(section.subspan(0, c.tableSize), c.largeLayout);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->threshold, 15);
    // Three frequencies, each with the panel's outliers; none beyond.
    for (std::size_t f = 0; f < 3; ++f) EXPECT_FALSE(stored->points[f].empty()) << f;
    for (std::size_t f = 3; f < 20; ++f) EXPECT_TRUE(stored->points[f].empty()) << f;
}

INSTANTIATE_TEST_SUITE_P(Families, CreateOnSimulatedController,
                         ::testing::Values(ProfileCase{"6810", 6144, false}, ProfileCase{"6820", 6144, false},
                                           ProfileCase{"3420", 6144, true}, ProfileCase{"8620", 1024, true},
                                           ProfileCase{"4500", 6144, true}),
                         [](const auto& info) { return std::string(info.param.profile); });

// The preparation sets no error code of its own (it fails when the
// controller will not take the tool's report handlers): the create still ends
// with -1, never with the 0 of a stored table, and stores nothing.
TEST(SuiteApp, APreparationFailureIsNotReportedAsSuccess) {
    device::InProcessBridge bridge([] { return std::uint64_t{1000}; });
    // The trace wraps the bridge so that a chosen call fails; the services see only the trace,
    // while the controller is added on the bridge beneath it.
    overta::testing::CallTraceBridge trace(bridge);
    ServicesOnVirtualTime s(trace, kCreate);
    auto& controller = bridge.AddController(sim::ProfileByName("6810"));
    // A copy of section 2 taken before the run, compared byte for byte afterwards to show the
    // failed create stored nothing.
    const std::vector<std::uint8_t> before(controller.Section(2).begin(), controller.Section(2).end());
    // The first RegisterReportHandler call fails; Reached below confirms the run got that far, so
    // the -1 comes from this failure and not from an earlier stop.
    trace.FailAt({"RegisterReportHandler", 1}, false);
    COVerta8350SuiteApp app(s.services);
    app.InitInstance();
    EXPECT_EQ(app.ExitInstance(), -1);
    EXPECT_TRUE(trace.Reached());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), controller.Section(2).begin()));
    EXPECT_EQ(bridge.OpenHandleCount(), 0u);
}

TEST(SuiteApp, CreateWritesTheCsvLogUnlessDisabled) {
    // kCreate without -disableLog, so the run leaves exactly one file, the CSV log.
    AppRun run({"-cCreateUniformityTable", "-v15"});
    run.bridge.AddController(sim::ProfileByName("6810"));
    EXPECT_EQ(run.Start(), 0);
    // The local time of the virtual clock's start, 2025-01-02 03:04:05.
    EXPECT_EQ(FilesIn(run.s.folder.Path()),
              std::vector<std::filesystem::path>{"UniformityTableLog-20250102_030405.csv"});
}

TEST(SuiteApp, DisableWarningShowsNoWarning) {
    AppRun run({"-cCreateUniformityTable", "-v15", "-disableLog", "-disableWarning"});
    run.bridge.AddController(sim::ProfileByName("6810"));
    EXPECT_EQ(run.Start(), 0);
    // With -disableWarning the show event is gone and only the hide remains.
    EXPECT_EQ(run.s.warning.events, std::vector<std::string>{"hide"});
}

TEST(SuiteApp, CreateWithoutThresholdIsRefused) {
    AppRun run({"-cCreateUniformityTable", "-disableLog"});
    auto& controller = run.bridge.AddController(sim::ProfileByName("6810"));
    // Without -v the create ends with -1 before it changes the controller: no box, no
    // auto-frequency call, no handle left open.
    EXPECT_EQ(run.Start(), -1);
    EXPECT_TRUE(run.s.boxes.Shown().empty());
    EXPECT_EQ(controller.CallCount(sim::Operation::KV8350SetAutoFrequency), 0u);
    EXPECT_EQ(run.bridge.OpenHandleCount(), 0u);
}

TEST(SuiteApp, NoCommandOpensAndClosesTheController) {
    // A threshold but no -c command: the controller is opened once, no section is read, and it is
    // left in mode 0 and closed, with exit code 0.
    AppRun run({"-v15"});
    auto& controller = run.bridge.AddController(sim::ProfileByName("6810"));
    EXPECT_EQ(run.Start(), 0);
    EXPECT_TRUE(run.s.boxes.Shown().empty());
    EXPECT_EQ(controller.CallCount(sim::Operation::OpenHIDDevice), 1u);
    EXPECT_EQ(controller.CallCount(sim::Operation::KV8350ReadSection), 0u);
    EXPECT_EQ(run.bridge.OpenHandleCount(), 0u);
    EXPECT_EQ(controller.WorkingMode(), 0);
}

TEST(SuiteApp, DumpReadsOnlyTheTableAndWritesTheFile) {
    AppRun run({"-cDumpUniformityTable", "-v15"});
    auto& controller = run.bridge.AddController(sim::ProfileByName("6810"));
    EXPECT_EQ(run.Start(), 0);
    // The dump needs exactly one section read.
    EXPECT_EQ(controller.CallCount(sim::Operation::KV8350ReadSection), 1u);
    // A fresh controller's table is erased.
    EXPECT_EQ(ReadFile(run.s.folder.Path() / "UniformityTable.txt"), "Table is Invalid!!\n");
}

TEST(SuiteApp, FailedDumpIsMinus1) {
    // No -v here: the dump runs without a threshold and fails only on the injected fault.
    AppRun run({"-cDumpUniformityTable"});
    auto& controller = run.bridge.AddController(sim::ProfileByName("6810"));
    sim::Fault fault;
    fault.kind = sim::Fault::Kind::FailAlways;
    fault.operation = sim::Operation::KV8350ReadSection;
    controller.InjectFault(fault);
    EXPECT_EQ(run.Start(), -1);
    EXPECT_EQ(run.s.BoxTexts(), std::vector<std::string>{"[ERROR] Dump Uniformity Table Fail !!"});
    // A failed read still writes the text file, naming a size of 0.
    EXPECT_EQ(ReadFile(run.s.folder.Path() / "UniformityTable.txt"), "Read Uniformity Table Error(size=0).\n");
}

TEST(SuiteApp, ControllerOfAnotherKindIsRefused) {
    AppRun run(kCreate);
    // Profile 3400 is refused: both boxes are shown in this order, the last with the error icon,
    // and the exit code stays 0.
    run.bridge.AddController(sim::ProfileByName("3400"));
    EXPECT_EQ(run.Start(), 0);
    EXPECT_EQ(run.s.BoxTexts(), (std::vector<std::string>{"[ERROR] This Tool Only For KORU Controller - KV8350 !!",
                                                          "[Warning] Can't find the Touch Controller!"}));
    EXPECT_EQ(run.s.boxes.Shown().back().icon, platform::BoxIcon::Error);
    EXPECT_EQ(run.bridge.OpenHandleCount(), 0u);
}

TEST(SuiteApp, NoControllerEndsWithItsBoxAndExitCode0) {
    AppRun run(kCreate);
    // With no controller added the run ends at the not-found warning with exit code 0.
    EXPECT_EQ(run.Start(), 0);
    EXPECT_EQ(run.s.BoxTexts(), std::vector<std::string>{"[Warning] Can't find the Touch Controller!"});
}

TEST(SuiteApp, SecondInstanceEndsAtOnce) {
    AppRun run(kCreate);
    auto& controller = run.bridge.AddController(sim::ProfileByName("6810"));
    // The test takes the tool's named mutex first, so the run shows the already-running warning
    // and exits with 0 without opening any device.
    platform::NamedMutex first(run.s.services.mutexName);
    ASSERT_TRUE(first.Held());
    EXPECT_EQ(run.Start(), 0);
    EXPECT_EQ(run.s.BoxTexts(), std::vector<std::string>{"[Warning!] oVerta8350Suite is already running"});
    EXPECT_EQ(controller.CallCount(sim::Operation::OpenHIDDevice), 0u);
}

TEST(SuiteApp, UnusableGeometryFailsReadingTheFirmwareParameters) {
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
    };
    // Block offsets: Rx chips 0x00F, Tx chips 0x010, Tx chip ranges (first,
    // last) from 0x016, Rx chip ranges from 0x01C.
    const Case cases[] = {{"4 Tx chips", 0x010, 4},
                          {"5 Rx chips", 0x00F, 5},
                          {"Rx chip 0 ends at 44", 0x01C + 1, 44},
                          {"Tx chip 0 first above last", 0x016, 30}};
    // Each case gets a fresh run and controller, so only one corrupted byte is tested at a time.
    for (const auto& c : cases) {
        AppRun run(kCreate);
        auto& controller = run.bridge.AddController(sim::ProfileByName("6810"));
        // Section 1 holds the parameter block; one byte is overwritten at the offset the case
        // names.
        std::vector<std::uint8_t> block(controller.Section(1).begin(), controller.Section(1).end());
        block[c.offset] = c.value;
        // The block is written back in mode 0x8001 with flag 1, and the write must succeed before
        // the run starts.
        controller.KV8350SetWorkingMode(0x8001);
        ASSERT_TRUE(controller.KV8350WriteSection(1, 0, block, 1));
        // The tool still exits with 0, shows only the parameter error box, stops before any
        // auto-frequency call and closes its handle.
        EXPECT_EQ(run.Start(), 0) << c.name;
        EXPECT_EQ(run.s.BoxTexts(), std::vector<std::string>{"[ERROR] Read FW Parameter Fail !!"}) << c.name;
        EXPECT_EQ(controller.CallCount(sim::Operation::KV8350SetAutoFrequency), 0u) << c.name;
        EXPECT_EQ(run.bridge.OpenHandleCount(), 0u) << c.name;
    }
}

TEST(SuiteApp, AcceptDevicePathSkipsCollections6And4InAnyCase) {
    const struct {
        const char* path;
        int taken;
    } cases[] = {{"/dev/hid#vid_04e7&pid_006a&col06", 0},
                 {"/DEV/HID#VID_04E7&PID_006A&COL04", 0},
                 {"/dev/hid#vid_04e7&pid_006a&Col06#x", 0},
                 {"/dev/hid#vid_04e7&pid_006a&col01", 1},
                 {"/dev/hid#vid_04e7&pid_006a&col060", 0}};
    // Collection 6 and 4 paths are refused whatever the letter case, with text after them or an
    // extra digit (col060); only the col01 path is accepted.
    for (const auto& c : cases) {
        device::HidDeviceRecord record{};
        EXPECT_EQ(COVerta8350SuiteApp::AcceptDevicePath(&record, c.path, "text", 7, 9), c.taken) << c.path;
        // A refused path leaves the record as it was, with an empty path and both numbers 0; an
        // accepted one copies the path and the numbers 7 and 9.
        EXPECT_EQ(record.Path(), c.taken ? std::string(c.path) : std::string()) << c.path;
        EXPECT_EQ(record.number1, c.taken ? 7u : 0u);
        EXPECT_EQ(record.number2, c.taken ? 9u : 0u);
    }
}

TEST(SuiteApp, AcceptedPathIsCutTo511Characters) {
    device::HidDeviceRecord record{};
    const std::string path(600, 'p');
    // A 600-character path is still accepted, and only its first 511 characters are kept.
    EXPECT_EQ(COVerta8350SuiteApp::AcceptDevicePath(&record, path.c_str(), "", 0, 0), 1);
    EXPECT_EQ(record.Path(), path.substr(0, 511));
}

}  // namespace
}  // namespace overta::suite::test
