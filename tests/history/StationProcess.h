// One simulated production station for the history's process tests: its own
// temporary folder with an ovsim serving a 6810, a firmware image for it, the
// update tool's helpers, its own history state (XDG_STATE_HOME) and its own
// station name, and a lock namespace of its own inside the test's, so two
// stations update at the same time and a real station on the machine is never
// in the way.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/NamedMutex.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolder.h"

namespace overta::testing {

class StationProcess {
public:
    StationProcess(const std::string& name, std::map<std::string, std::string> settings = {})
        : name_(name), settings_(std::move(settings)) {
        folder_ = MakeTestFolder("ovh-station");
        std::filesystem::create_directories(folder_ / "state");
        std::filesystem::create_symlink(DEVCON_PATH, folder_ / "devcon");
        std::filesystem::create_symlink(SUITE_PATH, folder_ / "oVerta8350Suite");
        simulator_ = std::make_unique<SimulatorProcess>(OVSIM_PATH, folder_, std::vector<std::string>{"line1=6810"});
        EXPECT_TRUE(simulator_->Serving());
        const int code = ChildProcess::Run(
            OVIMAGE_PATH,
            {"build", (folder_ / "img.681p").string(), "--records", "200", "--model", "6810", "--version", "5.20",
             "--identity-model", "P6810-8350", "--param-crc", "0x1234", "--param-version", "1.2"},
            {}, folder_, "ovimage");
        EXPECT_EQ(code, 0);
        std::smatch match;
        const std::string out = Read("ovimage.out");
        EXPECT_TRUE(std::regex_search(out, match, std::regex("firmware CRC (0x[0-9A-F]{4})"))) << out;
        crc_ = match.size() > 1 ? match[1].str() : std::string();
    }
    ~StationProcess() {
        simulator_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // An unattended update of the controller to the image, as a line runs it.
    std::unique_ptr<ChildProcess> StartUpdate(const std::string& unit, const std::string& output = "tool") {
        const std::vector<std::string> args{"-fu1",      "-inimg.681p", "-tmP6810-8350", "-tv5.20",
                                            "-tc" + crc_, "-tpc0x1234",  "-tpv01.02"};
        auto settings = Settings();
        settings["OVERTA_UNIT"] = unit;
        return std::make_unique<ChildProcess>(UPDATE_TOOL_PATH, args, settings, folder_, output);
    }

    // ovhistory with this station's settings; its standard output.
    int History(const std::vector<std::string>& args, std::string& out, std::string* err = nullptr) {
        ChildProcess child(OVHISTORY_PATH, args, Settings(), folder_, "ovhistory");
        const int code = child.Wait();
        out = child.Out();
        if (err != nullptr) *err = child.Err();
        return code;
    }

    std::map<std::string, std::string> Settings() const {
        std::map<std::string, std::string> settings{{"OVERTA_DEVICE", "sim:" + simulator_->Socket()},
                                                    {"OVERTA_HOME", folder_.string()},
                                                    {"OVERTA_DEBUG", "stderr"},
                                                    {"OVERTA_UI", "console"},
                                                    {"OVERTA_STATION", name_},
                                                    {"OVERTA_HISTORY", ""},
                                                    {"XDG_STATE_HOME", (folder_ / "xdg").string()},
                                                    {platform::kLockNamespaceVariable, LockNamespace()}};
        for (const auto& [key, value] : settings_) settings[key] = value;
        return settings;
    }
    void Set(const std::string& key, const std::string& value) { settings_[key] = value; }

    std::string Read(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    const std::filesystem::path& Folder() const { return folder_; }
    const std::string& Name() const { return name_; }

private:
    // The test process's own lock namespace, narrowed to this station.
    std::string LockNamespace() const {
        const char* test = std::getenv(platform::kLockNamespaceVariable);
        return std::string(test != nullptr ? test : "overta-test") + "-" + name_;
    }

    std::string name_;
    std::map<std::string, std::string> settings_;
    std::filesystem::path folder_;
    std::unique_ptr<SimulatorProcess> simulator_;
    std::string crc_;
};

}  // namespace overta::testing
