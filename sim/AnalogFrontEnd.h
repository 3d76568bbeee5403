// The analog front end of a simulated 8350 controller: up to four chips of
// registers, the scan that fills their channel registers, and the raw-data
// and row reports the uniformity tool collects.
//
// Register map per chip (256 bytes; chip 255 addresses all four on writes
// and chip 0 on reads):
//   0..15 control block, 5 first channel | 0x40, 6 end channel | 0x40,
//   7 compensated gain | window, 8 gain code, 16 + 2c s16 raw value of
//   channel c (0..43; address 100 is channel 42), 128.. waveform samples.
// Reading model (deterministic), what a scan (TriggerScan) leaves in the
// channel registers of chip k:
//   - only the channels of the chip's window, first = reg 5 & 0x3F up to but
//     not including end = reg 6 & 0x3F, are measured; the others read 0;
//   - a measured channel reads
//       sensitivity(k) / 1000 * 2400000 / (gain + 128) * drive / 1920
//     with gain the chip's gain code (reg 8), sensitivity the panel's per
//     mille figure for the chip (0: no signal) and drive the sum of the first
//     M waveform samples (reg 128..), M = control byte 13. The calibration
//     excitation (48 samples of 40) has drive 1920, so the reading is 9375
//     at gain 128 on a nominal chip and falls as the gain code rises;
//   - in scan mode (control byte 1 bit 6, the scan measurement's block) it is
//     further scaled by the compensated gain nibble n (reg 7 >> 4) as
//     (16 + n) / 24, by (1000 - 2 * clock) / 1000 with clock the code last
//     given to SetFrequency, and by (1000 + 4 * s) / 1000 with s the scan
//     selector's low nibble; the panel's outermost channels (chip 0's first,
//     the last chip's last) lose another 15 * s per mille, the edge effect
//     the edge-difference references measure;
//   - readings are kept to 0..32767.
// So chips with different sensitivities read differently at one gain code
// (a step at the boundary between them until their codes are tuned), levels
// follow each chip's own code, and the edges differ from sub-step to
// sub-step.
// Raw frames (uniformity): point (t, r) of frequency f reads
//   ((t + r) % 8) + f + outlier(t, r)      as 8-bit samples (clamped to s8),
//   baseline + that                          as 16-bit samples,
// and in row reports baseline + r + t + 8 * outlier(t, r), so that the
// column differences the row-report reader takes (>> 3) show the outliers.
// A panel with a frame file (FrameFile.h) reads the file's values instead, in
// both kinds of report (0 where the file's frame is smaller than the block's
// geometry); a frequency the file leaves out sends no reports at all.
//   Raw-data report: [1] L, [2] 0x3F, [3] 0x53, [4] kind; kind 2 either a
//     single value ([5] t, [6] r, [7] s8) or a run ([5] 0xFF, [6] t, [7] first
//     r, [8..] samples); kind 0x82 with L = 3 ends the frame. L counts bytes
//     from [2]. The first point of an 8-bit frame goes as a single value.
//   Row report: [1] L, [2] 0x4A, [3] row y, [4] first column x, [5..] u16
//     samples; rows 0 and 1 are header rows, Tx row t is y = t + 2.
// Geometry (Tx/Rx chips and channel ranges, frequency count) is read from the
// parameter block the caller passes, clamped to what the block may describe.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sim/SimProfile.h"

namespace overta::sim {

constexpr std::size_t kAfeChips = 4;
constexpr std::size_t kAfeRegisterBytes = 256;
constexpr std::uint8_t kAllChips = 255;
constexpr std::uint16_t kChannelRegistersAt = 16;
constexpr std::uint16_t kGainRegisterAt = 8;
constexpr std::uint16_t kWindowFirstAt = 5;
constexpr std::uint16_t kWindowEndAt = 6;
constexpr std::uint16_t kWindowGainAt = 7;
constexpr std::uint16_t kScanModeAt = 1;             // control byte 1
constexpr std::uint8_t kScanModeBit = 0x40;
constexpr std::uint16_t kSampleCountAt = 13;         // control byte 13
constexpr std::uint16_t kWaveformAt = 128;
constexpr std::size_t kWaveformSamples = 128;
constexpr std::size_t kAfeChannels = 44;
constexpr std::uint8_t kRawReportCode1 = 0x3F;
constexpr std::uint8_t kRawReportCode2 = 0x53;
constexpr std::uint8_t kRawKindData = 2;
constexpr std::uint8_t kRawKindEndOfFrame = 0x82;
constexpr std::uint8_t kRowReportCode = 0x4A;
constexpr std::uint8_t kRunMarker = 0xFF;

// Geometry taken from a parameter block.
struct PanelGeometry {
    int txTotal = 0;
    int rxTotal = 0;
    int frequencies = 0;
};
PanelGeometry GeometryOf(std::span<const std::uint8_t> section1);

class AnalogFrontEnd {
public:
    using ReportSink = std::function<void(const std::array<std::uint8_t, 64>&)>;
    AnalogFrontEnd(PanelProfile panel, ReportSink sink);

    int ReadRegister(std::uint8_t chip, std::uint16_t address, std::span<std::uint8_t> buffer) const;
    int WriteRegister(std::uint8_t chip, std::uint16_t address, std::span<const std::uint8_t> data);
    int TriggerScan(std::uint8_t selector1, std::uint8_t selector2);
    int SetFrequency(std::uint8_t code, std::uint8_t& status);
    int SelectFreqIndex(std::span<std::uint8_t> reply, int index, std::span<const std::uint8_t> section1);
    int SetAutoFrequency(int on);
    // One frame of raw-data reports of the selected frequency (types 10-13),
    // with 16-bit samples when `wide`, else signed bytes. The firmware that
    // runs decides the width, not the front end: the controller passes it.
    int SendRawFrame(std::span<const std::uint8_t> section1, bool wide);
    // One frame of row reports of the selected frequency (types 18 and 20).
    int SendRowFrame(std::span<const std::uint8_t> section1);

    std::int16_t PointValue(int frequency, int tx, int rx, bool wide) const;
    int SelectedFrequency() const { return frequencyIndex_; }
    bool AutoFrequency() const { return autoFrequency_; }

    nlohmann::json Save() const;
    bool Load(const nlohmann::json& state);

private:
    std::int16_t OutlierAt(int tx, int rx) const;
    std::int16_t ChannelReading(std::size_t chip, std::size_t channel, std::uint8_t selector) const;
    bool PanelEdge(std::size_t chip, std::size_t channel) const;
    bool UsesFrameFile() const { return !panel_.frameFile.empty(); }
    int FileValue(int frequency, int tx, int rx) const;
    void Emit(const std::array<std::uint8_t, 64>& report) const { if (sink_) sink_(report); }

    PanelProfile panel_;
    ReportSink sink_;
    std::array<std::array<std::uint8_t, kAfeRegisterBytes>, kAfeChips> registers_{};
    std::uint8_t clockCode_ = 0;
    int frequencyIndex_ = 0;
    bool autoFrequency_ = true;
};

}  // namespace overta::sim
