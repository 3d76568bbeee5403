// The two ways a program under test reaches the ovsim a test started: the
// socket backend directly (OVERTA_DEVICE=sim:<socket>), or the device library
// loaded at run time (OVERTA_DEVICE=lib:<libovsim_hidbridge.so>, which finds
// ovsim at OVSIM_SOCKET). Process tests run once per route: whatever the tools
// do must not depend on which one carries it.
//
// A test target using it defines OVSIM_HIDBRIDGE_PATH.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace overta::testing {

enum class DeviceRoute { Socket, Library };

// The environment that sends a program to the ovsim at `socket` by `route`.
inline std::map<std::string, std::string> DeviceSettings(DeviceRoute route, const std::string& socket) {
    if (route == DeviceRoute::Library)
        return {{"OVERTA_DEVICE", std::string("lib:") + OVSIM_HIDBRIDGE_PATH}, {"OVSIM_SOCKET", socket}};
    return {{"OVERTA_DEVICE", "sim:" + socket}};
}

inline std::string DeviceRouteName(const ::testing::TestParamInfo<DeviceRoute>& info) {
    return info.param == DeviceRoute::Library ? "LoadedLibrary" : "Socket";
}

#define OVERTA_INSTANTIATE_FOR_EVERY_DEVICE_ROUTE(Fixture)                                                  \
    INSTANTIATE_TEST_SUITE_P(Routes, Fixture,                                                              \
                             ::testing::Values(::overta::testing::DeviceRoute::Socket,                     \
                                               ::overta::testing::DeviceRoute::Library),                   \
                             ::overta::testing::DeviceRouteName)

}  // namespace overta::testing
