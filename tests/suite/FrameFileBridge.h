// A controller for the table tests whose raw frames come from a frame file
// (sim/FrameFile.h, the format the simulated controller reads too), sending
// the reports the simulated controller sends for the same file and geometry
// (FrameFileBridgeTest holds the two side by side in every sample layout).
// A frequency without a frame sends nothing, so it never completes.
//
// Types 10..13 get raw-data reports when raw data are requested in working
// mode 0x8004 (the first value of the frame as a single value, then runs of
// at most 56 8-bit samples, held to a signed byte, or 28 16-bit samples per
// Tx row, then the end of frame); types 18 and 20 get row reports when
// working mode 0x4004 is set (two header rows of zeros, then row t + 2 per Tx
// row t, each row in reports of at most 29 samples). Reports go to the
// registered handlers inside the call, as the in-process backend does.
//
// Section 2 starts erased (0xFF); section writes need working mode 0x8001.
// Every call that changes the controller's state is logged as text.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "device/NullHidBridge.h"
#include "sim/FrameFile.h"

namespace overta::suite::test {

using Frame = sim::FrameRows;  // [t][r]
using sim::ReadFrameFile;
using namespace overta::device;

class FrameFileBridge final : public NullHidBridge {
public:
    FrameFileBridge(int typeCode, std::uint8_t kernel, bool wideSamples, std::map<int, Frame> frames);

    static HidHandle TheHandle() { return reinterpret_cast<HidHandle>(0x5A); }

    int GetDevFirmwareInfo(HidHandle, std::uint8_t* b1, std::uint8_t* b2, std::uint8_t* b3, std::uint8_t* b4,
                           std::uint8_t* b5, std::uint8_t* b6, std::uint8_t* b7) override;
    ReportRegistration RegisterReportHandler(HidHandle, std::uint8_t code1, std::uint8_t code2, void* context,
                                             ReportHandler handler) override;
    int UnregisterReportHandler(HidHandle, ReportRegistration registration) override;
    int KV8350SetWorkingMode(HidHandle, std::uint16_t mode) override;
    int KV8350SelectFreqIndex(HidHandle, std::uint8_t* reply, int index) override;
    int KV8350RequestRawData(HidHandle, int kind) override;
    int KV8350SetAutoFrequency(HidHandle, int on) override;
    int KV8350ReadSection(HidHandle, std::uint8_t section, std::uint16_t offset, std::uint16_t length,
                          std::uint8_t* buffer) override;
    int KV8350WriteSection(HidHandle, std::uint8_t section, std::uint16_t offset, std::uint16_t length,
                           const std::uint8_t* data, int flag) override;

    std::vector<std::uint8_t>& Section2() { return section2_; }
    const std::vector<std::string>& Calls() const { return calls_; }
    std::size_t Registered() const { return handlers_.size(); }
    std::uint16_t Mode() const { return mode_; }
    int SelectedFrequency() const { return selected_; }
    bool AutoFrequency() const { return autoFrequency_; }

    bool failAutoFrequencyOff = false;
    bool failSectionWrite = false;
    int failRegistration = 0;  // the Nth registration fails (1-based), 0: none

private:
    struct Handler {
        std::uint8_t code1;
        std::uint8_t code2;
        void* context;
        ReportHandler handler;
    };
    void Emit(const std::array<std::uint8_t, kHidReportBytes>& report);
    void SendRawFrame();
    void SendRowFrame();

    int type_;
    std::uint8_t kernel_;
    bool wide_;
    std::map<int, Frame> frames_;
    std::map<ReportRegistration, Handler> handlers_;
    ReportRegistration next_ = 1;
    int registrations_ = 0;
    std::uint16_t mode_ = 0;
    int selected_ = 0;
    bool autoFrequency_ = true;
    std::vector<std::uint8_t> section2_;
    std::vector<std::string> calls_;
};

}  // namespace overta::suite::test
