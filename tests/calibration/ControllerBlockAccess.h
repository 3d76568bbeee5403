// A test's own access to a simulated controller's parameter blocks: a handle
// of its own, the blocks edited through the device library (so the check
// words stay valid), and the block as the controller holds it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "device/HidBridge.h"
#include "sim/SimController.h"
#include "parameters/AfeDeviceIo.h"
#include "platform/LittleEndian.h"

namespace overta::calibration::test {

// Opens the first controller the bridge knows.
inline device::HidHandle OpenFirstController(device::HidBridge& bridge) {
    std::string path;
    bridge.EnumerateKnownHidDevices(&path, [](void* context, const char* p, const char*, std::uint32_t, std::uint32_t) {
        *static_cast<std::string*>(context) = p;
        return 1;
    });
    device::HidDeviceRecord record;
    record.SetPath(path);
    return bridge.OpenHIDDevice(record);
}

// Reads both blocks, lets `edit` change them and writes back what changed,
// each with a valid check word.
inline void EditControllerBlocks(device::HidBridge& bridge, device::HidHandle handle,
                                 const std::function<void(AfeParameterBlock&, AfeSection0Block&)>& edit) {
    AfeParameterBlock block;
    AfeSection0Block section0;
    ASSERT_TRUE(ReadAfeParameterBlock(bridge, handle, block, section0));
    const AfeSection0Block section0Before = section0;
    edit(block, section0);
    ASSERT_TRUE(WriteAfeParameterBlock(bridge, handle, block));
    if (section0 == section0Before) return;
    Section0Bytes bytes = EncodeAfeSection0Block(section0);
    platform::PutU16(bytes, kSection0CheckWordOffset, Section0CheckWord(bytes));
    ASSERT_EQ(bridge.KV8350WriteSection(handle, kSection0Number, 0, kSection0Size, bytes.data(),
                                        kAfeWriteSectionCommit),
              1);
}

inline AfeParameterBlock ControllerBlock(const sim::SimController& controller) {
    const auto section = controller.Section(1);
    AfeBlockBytes bytes{};
    std::copy_n(section.begin(), std::min(section.size(), bytes.size()), bytes.begin());
    return DecodeAfeParameterBlock(bytes);
}

}  // namespace overta::calibration::test
