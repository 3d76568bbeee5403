// The real programs: ovsim serving a 6810 controller on a temporary socket
// and oVerta8350Suite run against it, creating and then dumping the table.
// The tool is a single instance on the whole machine: these tests hold the
// suite's ctest lock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "device/HidDeviceRecord.h"
#include "device/SimBridge.h"
#include "tests/suite/SuiteTestSupport.h"

extern char** environ;

namespace overta::suite::test {
namespace {

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, const std::string& out) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envText(extraEnv);
    for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
    std::vector<char*> env;
    for (auto& e : envText) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status read back as a signed byte, as the update tool does.
int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : 1000;
}

class Ovsim {
public:
    // `profile`: a built-in profile name or a profile file.
    explicit Ovsim(const TempFolder& folder, const std::string& profile = "6810")
        : socket_(folder.Folder() + "ovsim.sock") {
        pid_ = Spawn({OVSIM_PATH, "serve", "--socket", socket_, "--state", folder.Folder() + "state", "--controller",
                      "panel=" + profile},
                     {}, folder.Folder() + "ovsim.out");
        for (int i = 0; i < 200 && !std::filesystem::exists(socket_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ~Ovsim() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            Wait(pid_);
        }
    }
    const std::string& Socket() const { return socket_; }
    bool Running() const { return pid_ > 0 && std::filesystem::exists(socket_); }

private:
    std::string socket_;
    pid_t pid_ = -1;
};

TEST(SuiteProcess, CreateThenDumpAgainstOvsim) {
    TempFolder sim;
    TempFolder home;
    Ovsim ovsim(sim);
    ASSERT_TRUE(ovsim.Running());
    const std::vector<std::string> env{"OVERTA_DEVICE=sim:" + ovsim.Socket(), "OVERTA_HOME=" + home.Folder(),
                                       "OVERTA_DEBUG=stderr"};
    const std::string out = sim.Folder() + "suite.out";

    const int created =
        Wait(Spawn({SUITE_PATH, "-cCreateUniformityTable", "-v15", "-disableLog"}, env, out));
    EXPECT_EQ(created, 0) << ReadFile(out);
    EXPECT_EQ(ReadFile(out), "Don't Touch Screen!\n");
    EXPECT_TRUE(FilesIn(home.Path()).empty());

    const int dumped = Wait(Spawn({SUITE_PATH, "-cDumpUniformityTable"}, env, out));
    EXPECT_EQ(dumped, 0) << ReadFile(out);
    const std::string dump = ReadFile(home.Path() / "UniformityTable.txt");
    // The panel's outliers at (Tx 3, Rx 5), (11, 17) and (20, 30) show as a
    // point on either side of each, for every one of the three frequencies.
    EXPECT_EQ(dump.rfind("Table is Valid.\nUniformity Threshold=15\n\nFreqIndex=0\tValidCount=6\n", 0), 0u) << dump;
    EXPECT_NE(dump.find("\t[00]\t5\t2\t120\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\nFreqIndex=2\tValidCount=6\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\nFreqIndex=3\tValidCount=0\n"), std::string::npos) << dump;

    // A create with the log writes it next to the program, and the tool's
    // failure codes arrive as negative numbers: without -v it refuses with -1.
    EXPECT_EQ(Wait(Spawn({SUITE_PATH, "-cCreateUniformityTable", "-v15"}, env, out)), 0);
    std::size_t logs = 0;
    for (const auto& name : FilesIn(home.Path())) logs += name.string().rfind("UniformityTableLog-", 0) == 0;
    EXPECT_EQ(logs, 1u);
    EXPECT_EQ(Wait(Spawn({SUITE_PATH, "-cCreateUniformityTable"}, env, out)), -1);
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
TEST(SuiteProcess, TableFromAFrameFileLandsInSection2AndTheDumpListsIt) {
    TempFolder sim;
    TempFolder home;
    const std::string profile = sim.Folder() + "panel.json";
    std::ofstream(profile) << R"({"base": "6810", "panel": {"rxChips": 1, "txChips": 1,
        "rxRanges": [[0, 4], [0, 0], [0, 0], [0, 0]], "txRanges": [[0, 3], [0, 0], [0, 0]],
        "frequencyCount": 3, "frameFile": ")" << DataFile("small.frames") << R"("}})";
    Ovsim ovsim(sim, profile);
    ASSERT_TRUE(ovsim.Running()) << ReadFile(sim.Path() / "ovsim.out");
    const std::vector<std::string> env{"OVERTA_DEVICE=sim:" + ovsim.Socket(), "OVERTA_HOME=" + home.Folder(),
                                       "OVERTA_DEBUG=stderr"};
    const std::string out = sim.Folder() + "suite.out";

    ASSERT_EQ(Wait(Spawn({SUITE_PATH, "-cCreateUniformityTable", "-v15", "-disableLog"}, env, out)), 0)
        << ReadFile(out);
    EXPECT_EQ(ReadSection2(ovsim.Socket(), 6144), ReadNonZeroBytes(DataFile("small.section2"), 6144));

    ASSERT_EQ(Wait(Spawn({SUITE_PATH, "-cDumpUniformityTable"}, env, out)), 0) << ReadFile(out);
    EXPECT_EQ(ReadFile(home.Path() / "UniformityTable.txt"), ReadFile(DataFile("small.dump")));
}

}  // namespace
}  // namespace overta::suite::test
