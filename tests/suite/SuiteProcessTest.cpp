// The real programs: ovsim serving a 6810 controller on a temporary socket
// and oVerta8350Suite run against it, creating and then dumping the table,
// through the socket backend and through the loaded device library alike.
// The tool is a single instance on the whole machine: these tests hold the
// suite's ctest lock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "device/HidDeviceRecord.h"
#include "device/SimBridge.h"
#include "tests/suite/SuiteTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceRoute.h"
#include "tests/support/SimulatorProcess.h"

namespace overta::suite::test {
namespace {

using overta::testing::ChildProcess;
using overta::testing::DeviceRoute;
using overta::testing::SimulatorProcess;

class SuiteProcess : public ::testing::TestWithParam<DeviceRoute> {
protected:
    // The settings the tool runs with: the simulated controller, by the
    // test's route, and its folder.
    std::map<std::string, std::string> ToolSettings(const SimulatorProcess& ovsim, const TempFolder& home) const {
        auto settings = overta::testing::DeviceSettings(GetParam(), ovsim.Socket());
        settings.insert({{"OVERTA_HOME", home.Folder()}, {"OVERTA_DEBUG", "stderr"}});
        return settings;
    }
};

// Runs the tool to its end with its output in <folder>/suite.out; the exit
// status is read back as a signed byte, as the update tool does.
int RunSuite(const std::vector<std::string>& args, const std::map<std::string, std::string>& settings,
             const TempFolder& folder) {
    return static_cast<signed char>(ChildProcess::Run(SUITE_PATH, args, settings, folder.Path(), "suite"));
}

TEST_P(SuiteProcess, CreateThenDumpAgainstOvsim) {
    TempFolder sim;
    TempFolder home;
    SimulatorProcess ovsim(OVSIM_PATH, sim.Path(), {"panel=6810"});
    ASSERT_TRUE(ovsim.Serving());
    const auto env = ToolSettings(ovsim, home);
    const std::string out = sim.Folder() + "suite.out";

    const int created = RunSuite({"-cCreateUniformityTable", "-v15", "-disableLog"}, env, sim);
    EXPECT_EQ(created, 0) << ReadFile(out);
    EXPECT_EQ(ReadFile(out), "Don't Touch Screen!\n");
    EXPECT_TRUE(FilesIn(home.Path()).empty());

    const int dumped = RunSuite({"-cDumpUniformityTable"}, env, sim);
    EXPECT_EQ(dumped, 0) << ReadFile(out);
    const std::string dump = ReadFile(home.Path() / "UniformityTable.txt");
    // The panel's outliers at (Tx 3, Rx 5), (11, 17) and (20, 30) show as a
    // point on either side of each, for every one of the three frequencies;
    // every other row difference, (t + 1 + r) % 8 - (t + r) % 8, is 1 or -7.
    // Point 0 of frequency 0: Tx 2 reads (2 + 5) % 8 = 7, Tx 3 reads 0 + 240,
    // held to a signed byte as 127; the difference is 120.
    EXPECT_EQ(dump.rfind("Table is Valid.\nUniformity Threshold=15\n\nFreqIndex=0\tValidCount=6\n", 0), 0u) << dump;
    EXPECT_NE(dump.find("\t[00]\t5\t2\t120\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\nFreqIndex=2\tValidCount=6\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\nFreqIndex=3\tValidCount=0\n"), std::string::npos) << dump;

    // A create with the log writes it next to the program, and the tool's
    // failure codes arrive as negative numbers: without -v it refuses with -1.
    EXPECT_EQ(RunSuite({"-cCreateUniformityTable", "-v15"}, env, sim), 0);
    std::size_t logs = 0;
    for (const auto& name : FilesIn(home.Path())) logs += name.string().rfind("UniformityTableLog-", 0) == 0;
    EXPECT_EQ(logs, 1u);
    EXPECT_EQ(RunSuite({"-cCreateUniformityTable"}, env, sim), -1);
}


// The controller's section 2 as a second client reads it.
std::vector<std::uint8_t> ReadSection2(const std::string& socket, std::size_t size) {
    device::SimBridge bridge(socket);
    device::HidDeviceRecord record;
    bridge.EnumerateKnownHidDevices(&record, [](void* context, const char* path, const char*, std::uint32_t,
                                                std::uint32_t) {
        static_cast<device::HidDeviceRecord*>(context)->SetPath(path);
        return 1;
    });
    const device::HidHandle handle = bridge.OpenHIDDevice(record);
    if (handle == nullptr) return {};
    std::vector<std::uint8_t> bytes(size);
    const int read = bridge.KV8350ReadSection(handle, 2, 0, static_cast<std::uint16_t>(size), bytes.data());
    bridge.CloseHIDDevice(handle);
    if (read != static_cast<int>(size)) return {};
    return bytes;
}

// A 4 x 5 panel whose raw frames come from a frame file, so the points are
// known: the table the tool leaves in section 2 and the dump of it are the
// same bytes the table tests expect from those frames.
TEST_P(SuiteProcess, TableFromAFrameFileLandsInSection2AndTheDumpListsIt) {
    TempFolder sim;
    TempFolder home;
    const std::string profile = sim.Folder() + "panel.json";
    std::ofstream(profile) << R"({"base": "6810", "panel": {"rxChips": 1, "txChips": 1,
        "rxRanges": [[0, 4], [0, 0], [0, 0], [0, 0]], "txRanges": [[0, 3], [0, 0], [0, 0]],
        "frequencyCount": 3, "frameFile": ")" << DataFile("small.frames") << R"("}})";
    SimulatorProcess ovsim(OVSIM_PATH, sim.Path(), {"panel=" + profile});
    ASSERT_TRUE(ovsim.Serving()) << ReadFile(sim.Path() / "ovsim.out");
    const auto env = ToolSettings(ovsim, home);
    const std::string out = sim.Folder() + "suite.out";

    ASSERT_EQ(RunSuite({"-cCreateUniformityTable", "-v15", "-disableLog"}, env, sim), 0) << ReadFile(out);
    EXPECT_EQ(ReadSection2(ovsim.Socket(), 6144), ReadNonZeroBytes(DataFile("small.section2"), 6144));

    ASSERT_EQ(RunSuite({"-cDumpUniformityTable"}, env, sim), 0) << ReadFile(out);
    EXPECT_EQ(ReadFile(home.Path() / "UniformityTable.txt"), ReadFile(DataFile("small.dump")));
}

OVERTA_INSTANTIATE_FOR_EVERY_DEVICE_ROUTE(SuiteProcess);

}  // namespace
}  // namespace overta::suite::test
