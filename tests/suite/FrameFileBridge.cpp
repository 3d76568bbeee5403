/*
 * Plays a touch controller over the HID bridge interface for tests, turning frames read in advance
 * into the reports a run on the controller delivers. Calls that select a frequency or set a
 * working mode update shared state (selected_, mode_). Setting 0x4004, or a kind-2 raw-data
 * request, then looks up the selected frequency's frame and encodes it through SendRowFrame or
 * SendRawFrame. Both encoders hand each report to Emit, which calls the matching handlers before
 * the triggering call returns. Section 2 is a byte vector that reads and writes copy out of and
 * into, and most calls append a text line to calls_ for tests to check.
 */
#include "tests/suite/FrameFileBridge.h"

#include <algorithm>
#include <cstdio>

namespace overta::suite::test {

namespace {

// A signed byte holds an 8-bit sample: the frame file's values are held to
// it, not cut to their low byte.
std::uint8_t EightBitSample(int value) { return static_cast<std::uint8_t>(std::clamp(value, -128, 127)); }

}  // namespace

// section2_ gets 6144 bytes, which bounds every section read and write below; the frames map is
// moved in, so the caller's map is left moved-from.
FrameFileBridge::FrameFileBridge(int typeCode, std::uint8_t kernel, bool wideSamples, std::map<int, Frame> frames)
    : type_(typeCode), kernel_(kernel), wide_(wideSamples), frames_(std::move(frames)), section2_(6144, 0xFF) {}

int FrameFileBridge::GetDevFirmwareInfo(HidHandle, std::uint8_t* b1, std::uint8_t* b2, std::uint8_t* b3,
                                        std::uint8_t* b4, std::uint8_t* b5, std::uint8_t* b6, std::uint8_t* b7) {
    *b1 = kernel_;
    // Only the kernel byte carries data; the other six outputs are zeroed so callers see no
    // leftover values, and the call reports success (1) whatever the handle.
    for (auto* b : {b2, b3, b4, b5, b6, b7}) *b = 0;
    return 1;
}

ReportRegistration FrameFileBridge::RegisterReportHandler(HidHandle, std::uint8_t code1, std::uint8_t code2,
                                                          void* context, ReportHandler handler) {
    // registrations_ counts every attempt, failed ones included, so failRegistration = 2 makes the
    // second call return 0; next_ does not advance on failure, and since ids start at 1, 0 can
    // mark the failure.
    if (++registrations_ == failRegistration) return 0;
    handlers_[next_] = {code1, code2, context, handler};
    return next_++;
}

int FrameFileBridge::UnregisterReportHandler(HidHandle, ReportRegistration registration) {
    // The call is logged even for an unknown id; erase returns the number removed, so an id never
    // issued or already removed gives 0.
    calls_.push_back("Unregister " + std::to_string(registration));
    return handlers_.erase(registration) == 1 ? 1 : 0;
}

int FrameFileBridge::KV8350SetWorkingMode(HidHandle, std::uint16_t mode) {
    char text[32];
    // %04X pads to four upper-case hex digits, so mode 0x8004 is logged as "SetWorkingMode 8004".
    std::snprintf(text, sizeof text, "SetWorkingMode %04X", mode);
    calls_.push_back(text);
    mode_ = mode;
    // Row reports go out inside this call for types 18 and 20 only; for any other type 0x4004 is
    // just stored.
    if (mode == 0x4004 && (type_ == 18 || type_ == 20)) SendRowFrame();
    return 1;
}

int FrameFileBridge::KV8350SelectFreqIndex(HidHandle, std::uint8_t* reply, int index) {
    calls_.push_back("SelectFreqIndex " + std::to_string(index));
    // The index is not range-checked; a frequency absent from frames_ shows only later, when the
    // encoders find no frame and send nothing.
    selected_ = index;
    reply[0] = 1;
    return 1;
}

int FrameFileBridge::KV8350RequestRawData(HidHandle, int kind) {
    calls_.push_back("RequestRawData " + std::to_string(kind));
    // Kind 2 in mode 0x8004 sends the frame; any other combination returns 0 with no reports. The
    // type code is not consulted here.
    if (kind != 2 || mode_ != 0x8004) return 0;
    SendRawFrame();
    return 1;
}

int FrameFileBridge::KV8350SetAutoFrequency(HidHandle, int on) {
    calls_.push_back("SetAutoFrequency " + std::to_string(on));
    // Only switching off can be made to fail, and a failed call leaves autoFrequency_ as it was.
    if (on == 0 && failAutoFrequencyOff) return 0;
    autoFrequency_ = on != 0;
    return 1;
}

int FrameFileBridge::KV8350ReadSection(HidHandle, std::uint8_t section, std::uint16_t offset, std::uint16_t length,
                                       std::uint8_t* buffer) {
    calls_.push_back("ReadSection " + std::to_string(section));
    // Only section 2 exists, and reads need no particular working mode.
    if (section != 2 || offset >= section2_.size()) return 0;
    // The length is clipped to what remains: offset 6000 with length 400 copies 144 bytes and
    // returns 144.
    const std::size_t n = std::min<std::size_t>(length, section2_.size() - offset);
    std::copy_n(section2_.begin() + offset, n, buffer);
    return static_cast<int>(n);
}

int FrameFileBridge::KV8350WriteSection(HidHandle, std::uint8_t section, std::uint16_t offset, std::uint16_t length,
                                        const std::uint8_t* data, int flag) {
    calls_.push_back("WriteSection " + std::to_string(section) + " " + std::to_string(length));
    // Writes are all-or-nothing; a refused write is still logged with its requested length.
    if (failSectionWrite || section != 2 || flag != 1 || mode_ != 0x8001) return 0;
    // The sum is computed in int, so two 16-bit values cannot wrap; offset 6100 with length 100
    // ends at 6200 and is refused whole.
    if (offset + length > section2_.size()) return 0;
    std::copy_n(data, length, section2_.begin() + offset);
    return 1;
}

void FrameFileBridge::Emit(const std::array<std::uint8_t, kHidReportBytes>& report) {
    // Copy first: a handler may unregister.
    std::vector<Handler> targets;
    for (const auto& [id, h] : handlers_)
        if (report[2] == h.code1 && (h.code2 == 0xFF || report[3] == h.code2)) targets.push_back(h);
    for (const auto& h : targets) h.handler(h.context, 0, report.data(), report.size());
}

void FrameFileBridge::SendRawFrame() {
    const auto it = frames_.find(selected_);
    // A frequency with no frame sends nothing at all, not even the end report.
    if (it == frames_.end()) return;
    const Frame& frame = it->second;
    for (std::size_t t = 0; t < frame.size(); ++t) {
        const auto& row = frame[t];
        std::size_t r = 0;
        // In the 8-bit layout the first sample of Tx row 0 goes alone with bytes 5 and 6 zero, and
        // runs then start at column 1. With 60 columns, row 0 gives the single report plus runs at
        // column 1 (56 samples) and 57 (3), while later rows give runs at 0 (56) and 56 (4).
        if (t == 0 && !wide_) {
            std::array<std::uint8_t, kHidReportBytes> single{};
            single[1] = 6;
            single[2] = 0x3F;
            single[3] = 0x53;
            single[4] = 2;
            single[5] = 0;
            single[6] = 0;
            single[7] = EightBitSample(row[0]);
            Emit(single);
            r = 1;
        }
        // Both sizes fill the 64-byte report after its 8 head bytes: 8 + 56 = 8 + 2 × 28 = 64.
        const std::size_t perReport = wide_ ? 28 : 56;
        while (r < row.size()) {
            const std::size_t n = std::min(perReport, row.size() - r);
            std::array<std::uint8_t, kHidReportBytes> run{};
            // Byte 1 is 6 plus the payload bytes, e.g. 6 + 56 = 62 for a full 8-bit run or 6 + 2 ×
            // 4 = 14 for a 4-sample 16-bit run; bytes 6 and 7 name the Tx row and first column.
            run[1] = static_cast<std::uint8_t>(6 + (wide_ ? 2 * n : n));
            run[2] = 0x3F;
            run[3] = 0x53;
            run[4] = 2;
            run[5] = 0xFF;
            run[6] = static_cast<std::uint8_t>(t);
            run[7] = static_cast<std::uint8_t>(r);
            for (std::size_t i = 0; i < n; ++i) {
                if (wide_) {
                    // Samples go low byte first; the cast keeps the two's-complement pattern, so
                    // -32768 becomes 0x00, 0x80 and 32767 becomes 0xFF, 0x7F.
                    const auto v = static_cast<std::uint16_t>(row[r + i]);
                    run[8 + 2 * i] = static_cast<std::uint8_t>(v & 0xFF);
                    run[9 + 2 * i] = static_cast<std::uint8_t>(v >> 8);
                } else {
                    run[8 + i] = EightBitSample(row[r + i]);
                }
            }
            Emit(run);
            r += n;
        }
    }
    // One end-of-frame report follows the last row, marked by 0x82 in byte 4 where the data
    // reports have 2.
    std::array<std::uint8_t, kHidReportBytes> end{};
    end[1] = 3;
    end[2] = 0x3F;
    end[3] = 0x53;
    end[4] = 0x82;
    Emit(end);
}

void FrameFileBridge::SendRowFrame() {
    const auto it = frames_.find(selected_);
    if (it == frames_.end()) return;
    const Frame& frame = it->second;
    // The column count comes from the first Tx row and is used for every row.
    const std::size_t R = frame.front().size();
    // 29 samples after the five bytes of the report's head fill a 64-byte
    // report; a longer row goes in several, each naming its first column.
    const std::size_t perReport = (kHidReportBytes - 5) / 2;
    // Rows y 0 and 1 carry zeros and Tx row t goes out as y = t + 2; with 3 Tx rows and 60 columns
    // that is 5 rows of three reports (29, 29 and 2 samples), 15 in all.
    for (std::size_t y = 0; y < frame.size() + 2; ++y) {
        for (std::size_t x = 0; x < R; x += perReport) {
            const std::size_t n = std::min(perReport, R - x);
            std::array<std::uint8_t, kHidReportBytes> report{};
            // Byte 1 counts the three head bytes after it plus the sample bytes: a full report
            // gives 3 + 58 = 61, and the last report of a 60-column row gives 3 + 4 = 7.
            report[1] = static_cast<std::uint8_t>(3 + 2 * n);
            report[2] = 0x4A;
            report[3] = static_cast<std::uint8_t>(y);
            report[4] = static_cast<std::uint8_t>(x);
            for (std::size_t i = 0; i < n; ++i) {
                const auto v = static_cast<std::uint16_t>(y < 2 ? 0 : frame[y - 2][x + i]);
                report[5 + 2 * i] = static_cast<std::uint8_t>(v & 0xFF);
                report[6 + 2 * i] = static_cast<std::uint8_t>(v >> 8);
            }
            Emit(report);
        }
    }
}

}  // namespace overta::suite::test
