/*
 * Tests how the device setting picks the simulator's socket. SimSocketFromSetting maps a setting's
 * value to a socket path, or to none when the value names no simulator. DefaultSocketPath takes
 * the fallback from XDG_RUNTIME_DIR. CreateHidBridge reads kDeviceVariable and either builds a
 * SimBridge or reports the rejected value. The environment tests save the variable first and put
 * it back at the end.
 */
#include "device/DeviceFactory.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "device/SimBridge.h"
#include "sim/service/SeqPacket.h"

namespace overta::device {
namespace {

TEST(DeviceFactory, SettingNamesTheSimSocket) {
    const std::string fallback = service::DefaultSocketPath();
    struct Case {
        const char* value;
        std::optional<std::string> socket;
    };
    // Only the lower-case "sim:" prefix selects the simulator. An unset, empty or bare "sim:"
    // value falls back to the default path. Anything after the prefix is taken as written,
    // relative paths included.
    const Case cases[] = {
        {nullptr, fallback},
        {"", fallback},
        {"sim:", fallback},
        {"sim:/run/line3/ovsim.sock", "/run/line3/ovsim.sock"},
        {"sim:relative.sock", "relative.sock"},
        {"SIM:/x", std::nullopt},
        {"hidraw:/dev/hidraw0", std::nullopt},
        {"/tmp/ovsim.sock", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SimSocketFromSetting(c.value), c.socket) << (c.value ? c.value : "unset");
}

TEST(DeviceFactory, DefaultSocketFollowsTheRuntimeFolder) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    EXPECT_EQ(service::DefaultSocketPath(), "/run/user/4242/ovsim.sock");
    ::unsetenv("XDG_RUNTIME_DIR");
    // Without XDG_RUNTIME_DIR the path moves to /tmp with the user id in its name; uid 1000, for
    // example, gives /tmp/ovsim-1000.sock.
    EXPECT_EQ(service::DefaultSocketPath(), "/tmp/ovsim-" + std::to_string(::getuid()) + ".sock");
    if (saved) ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

TEST(DeviceFactory, CreatesTheSelectedBridgeOrReportsTheMistake) {
    const char* saved = std::getenv(kDeviceVariable);
    const std::string keep = saved ? saved : "";
    ::setenv(kDeviceVariable, "sim:/tmp/ovsim-factory-test.sock", 1);
    std::string error;
    auto bridge = CreateHidBridge(&error);
    ASSERT_NE(bridge, nullptr);
    auto* sim = dynamic_cast<SimBridge*>(bridge.get());
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(sim->SocketPath(), "/tmp/ovsim-factory-test.sock");

    ::setenv(kDeviceVariable, "usb:anything", 1);
    // An unknown scheme yields no bridge, and the error text quotes the rejected value.
    EXPECT_EQ(CreateHidBridge(&error), nullptr);
    EXPECT_NE(error.find("usb:anything"), std::string::npos);
    if (saved) {
        ::setenv(kDeviceVariable, keep.c_str(), 1);
    } else {
        ::unsetenv(kDeviceVariable);
    }
}

}  // namespace
}  // namespace overta::device
