// Calibration against a simulated controller in the test process: the
// controller's front end does the measuring, a recording bridge in front of
// it keeps every register write, and the outputs are captured.
#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/InProcessBridge.h"
#include "sim/SimController.h"
#include "sim/SimProfile.h"
#include "tests/support/MockHidBridge.h"
#include "tests/calibration/ControllerBlockAccess.h"
#include "updater/calibration/HardwareCalibration.h"

namespace overta::calibration::test {

using ::testing::_;
using ::testing::NiceMock;

// One register write seen on the bridge: chip, start address and the bytes sent; defaulted
// equality lets tests compare whole write lists.
struct RegisterWrite {
    std::uint8_t chip;
    std::uint16_t address;
    std::vector<std::uint8_t> bytes;
    bool operator==(const RegisterWrite&) const = default;
};

// One message-box request from the calibration, with its text and caption copied into owned
// strings so they outlive the call.
struct CapturedBox {
    std::string text;
    std::string caption;
    platform::BoxIcon icon;
    bool owned;
    bool operator==(const CapturedBox&) const = default;
};

// A panel of `rxChips` chips with 20 channels each and the default
// sensitivities, unless `adjust` says otherwise.
inline sim::SimProfile PanelProfile(const char* family, std::uint8_t rxChips,
                                    const std::function<void(sim::PanelProfile&)>& adjust = {}) {
    // The four range entries are set to channels 0..19 whatever rxChips is; adjust runs last, so
    // it can override both.
    sim::SimProfile profile = sim::ProfileByName(family);
    profile.panel.rxChips = rxChips;
    profile.panel.rxRanges = {{{0, 19}, {0, 19}, {0, 19}, {0, 19}}};
    if (adjust) adjust(profile.panel);
    return profile;
}

class CalibrationRig {
public:
    // A typeCode of 0 means the profile's own application type code is used.
    explicit CalibrationRig(const sim::SimProfile& profile, std::int32_t typeCode = 0)
        : typeCode_(typeCode != 0 ? typeCode : profile.applicationTypeCode) {
        // The simulated controller lives in inner_; bridge_ only forwards to it, so everything the
        // calibration does passes through the mock first.
        controller_ = &inner_.AddController(profile);
        handle_ = OpenFirstController(inner_);
        Forward();
    }

    sim::SimController& Controller() { return *controller_; }
    device::HidHandle Handle() const { return handle_; }
    NiceMock<overta::testing::MockHidBridge>& Bridge() { return bridge_; }
    UpdateSettings& Settings() { return settings_; }
    AfeParameterBlock& Block() { return block_; }
    const std::vector<RegisterWrite>& Writes() const { return writes_; }
    const std::vector<CapturedBox>& Boxes() const { return boxes_; }
    const std::string& Log() const { return log_; }

    // Each call builds a calibration wired to the mock bridge, the given handle, and the rig's
    // settings and blocks. Its output appends log text to log_ and box requests to boxes_. The
    // lambdas capture this, so the rig must outlive the returned object.
    HardwareCalibration Calibration(device::HidHandle handle) {
        workflow::WorkflowOutput output;
        output.log = [this](std::string_view text) { log_ += text; };
        output.box = [this](const workflow::WorkflowBox& box) {
            boxes_.push_back({std::string(box.text), std::string(box.caption), box.icon, box.owned});
        };
        return HardwareCalibration({bridge_, handle, typeCode_, settings_, block_, section0_, output});
    }
    bool Run() { return Calibration(handle_).RunHardwareCalibration(); }

    // Changes the controller's parameter block (with a valid check word).
    void EditControllerBlock(const std::function<void(AfeParameterBlock&)>& edit) {
        // Only the parameter block is edited; the section-0 block handed alongside is left as it
        // is.
        EditControllerBlocks(inner_, handle_, [&](AfeParameterBlock& block, AfeSection0Block&) { edit(block); });
    }

    // The block as the controller now holds it.
    AfeParameterBlock ControllerBlock() const { return test::ControllerBlock(*controller_); }

private:
    // Default actions forward each of these KV8350 calls to inner_, and only register writes are
    // also recorded, in call order. NiceMock silences warnings for calls without expectations, and
    // tests can still add EXPECT_CALL on bridge_.
    void Forward() {
        using device::HidHandle;
        ON_CALL(bridge_, KV8350WriteRegister(_, _, _, _, _))
            .WillByDefault([this](HidHandle h, std::uint8_t chip, std::uint16_t address, std::uint16_t length,
                                  const std::uint8_t* data) {
                // The bytes are copied before forwarding, so later changes to the caller's buffer
                // do not alter the record.
                writes_.push_back({chip, address, std::vector<std::uint8_t>(data, data + length)});
                return inner_.KV8350WriteRegister(h, chip, address, length, data);
            });
        ON_CALL(bridge_, KV8350ReadRegister(_, _, _, _, _))
            .WillByDefault([this](HidHandle h, std::uint8_t chip, std::uint16_t address, std::uint16_t length,
                                  std::uint8_t* buffer) {
                return inner_.KV8350ReadRegister(h, chip, address, length, buffer);
            });
        ON_CALL(bridge_, KV8350SetWorkingMode(_, _)).WillByDefault([this](HidHandle h, std::uint16_t mode) {
            return inner_.KV8350SetWorkingMode(h, mode);
        });
        ON_CALL(bridge_, KV8350ReadSection(_, _, _, _, _))
            .WillByDefault([this](HidHandle h, std::uint8_t s, std::uint16_t o, std::uint16_t l, std::uint8_t* b) {
                return inner_.KV8350ReadSection(h, s, o, l, b);
            });
        ON_CALL(bridge_, KV8350WriteSection(_, _, _, _, _, _))
            .WillByDefault([this](HidHandle h, std::uint8_t s, std::uint16_t o, std::uint16_t l,
                                  const std::uint8_t* d, int f) { return inner_.KV8350WriteSection(h, s, o, l, d, f); });
        ON_CALL(bridge_, KV8350TriggerScan(_, _, _)).WillByDefault([this](HidHandle h, std::uint8_t a, std::uint8_t b) {
            return inner_.KV8350TriggerScan(h, a, b);
        });
        ON_CALL(bridge_, KV8350SetFrequency(_, _, _)).WillByDefault([this](HidHandle h, std::uint8_t c, std::uint8_t* s) {
            return inner_.KV8350SetFrequency(h, c, s);
        });
        ON_CALL(bridge_, KV8350SoftRestart(_, _)).WillByDefault([this](HidHandle h, std::uint16_t mode) {
            return inner_.KV8350SoftRestart(h, mode);
        });
        ON_CALL(bridge_, KV8350RunCalibration4(_, _)).WillByDefault([this](HidHandle h, int mode) {
            return inner_.KV8350RunCalibration4(h, mode);
        });
    }

    std::int32_t typeCode_;
    device::InProcessBridge inner_{[] { return std::uint64_t{0}; }};
    sim::SimController* controller_ = nullptr;
    device::HidHandle handle_ = nullptr;
    NiceMock<overta::testing::MockHidBridge> bridge_;
    std::vector<RegisterWrite> writes_;
    std::vector<CapturedBox> boxes_;
    std::string log_;
    UpdateSettings settings_;
    AfeParameterBlock block_{};
    AfeSection0Block section0_{};
};

}  // namespace overta::calibration::test
