// Collects raw-data frames from the controller's reports. The two report
// handlers run on the device library's thread while the tool's main thread
// waits; everything they touch is behind one lock, and the "data arrived"
// flag the main thread polls is atomic. The main thread never holds the lock
// while it calls the device library (a backend may deliver reports inside
// the call, on the calling thread).
//
// Raw-data report (types 10..13), bytes p[0..n-1]:
//   [1] L (bytes counted from [2]), [2] 0x3F, [3] 0x53, [4] kind
//   kind 0x82 with L = 3: end of frame.
//   kind 2, [5] != 0xFF: single value (t = [5], r = [6]) = [7] as s8.
//   kind 2, [5] == 0xFF: run: t = [6], first column [7], samples from [8]:
//     (L - 6) / 2 little-endian s16 (wide samples) or L - 6 s8.
// Row report (types 18 and 20):
//   [1] L (s8), [2] 0x4A, [3] row y (s8), [4] first column x (s8), samples
//   from [5], little-endian s16, at j = 5, 7, ... while j < L + 2. Rows 0 and
//   1 are header rows; the frame is complete with the report of row T + 1
//   that ends at column R. Until a report with row 0 or column 0 arrives,
//   reports are left aside (the controller may be in the middle of a frame).
//
// Reports are taken on trust only as far as they stay inside what they
// describe: a report whose samples run past its own bytes, or that would
// write outside the frame or the row buffer (a Tx row or Rx column beyond T
// or R, a negative row or column, a run that overflows its row), is ignored
// whole. An end of frame with no frame being filled is ignored too.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "suite/RawFrame.h"

namespace overta::suite {

inline constexpr std::uint8_t kRawReportCode1 = 0x3F;
inline constexpr std::uint8_t kRawReportCode2 = 0x53;
inline constexpr std::uint8_t kRowReportCode1 = 0x4A;
inline constexpr std::uint8_t kRowReportCode2 = 0xFF;  // any byte 3

inline constexpr std::size_t kReportLengthAt = 1;
inline constexpr std::size_t kReportCodeAt = 2;
inline constexpr std::size_t kRawKindAt = 4;
inline constexpr std::size_t kRawFirstAt = 5;       // Tx row of a single value, or the run marker
inline constexpr std::size_t kRawSingleRxAt = 6;
inline constexpr std::size_t kRawSingleValueAt = 7;
inline constexpr std::size_t kRawRunTxAt = 6;
inline constexpr std::size_t kRawRunRxAt = 7;
inline constexpr std::size_t kRawRunSamplesAt = 8;
inline constexpr std::size_t kRawRunHeaderLength = 6;  // L of a run without samples
inline constexpr std::uint8_t kRawKindData = 2;
inline constexpr std::uint8_t kRawKindEndOfFrame = 0x82;
inline constexpr int kRawEndOfFrameLength = 3;
inline constexpr std::uint8_t kRawRunMarker = 0xFF;
inline constexpr std::size_t kRowYAt = 3;
inline constexpr std::size_t kRowXAt = 4;
inline constexpr std::size_t kRowSamplesAt = 5;
inline constexpr int kRowHeaderLength = 3;           // L of a row report without samples

class FrameCollector {
public:
    FrameCollector(int txTotal, int rxTotal, bool wideSamples);

    // --- device library's thread ---
    void OnRawDataReport(const std::uint8_t* report, std::size_t length);
    void OnRowDataReport(const std::uint8_t* report, std::size_t length);

    // --- main thread ---
    // Forgets every collected frame and the frame being filled.
    void Reset();
    // Before a frequency is requested: the frames that follow belong to
    // `frequency`, the data-arrived flag is cleared and, for row reports,
    // the row buffer is made (T + 2) x R and zeroed and the wait for a
    // frame start begins.
    void StartFrequency(int frequency, bool rowReports);
    bool DataArrived() const { return dataArrived_.load(std::memory_order_acquire); }
    // Frees the row buffer; row reports arriving later are ignored.
    void EndAcquisition();
    // The frames collected so far, oldest first; the collector keeps none.
    std::vector<RawFrame> TakeFrames();
    int FramesReceived() const;

private:
    void FinishRowFrame();

    const int tx_;
    const int rx_;
    const bool wide_;

    mutable std::mutex mutex_;
    std::unique_ptr<RawFrame> current_;
    std::vector<RawFrame> frames_;
    int framesReceived_ = 0;
    int frequency_ = 0;
    std::vector<std::int16_t> rowBuffer_;
    bool rowBufferActive_ = false;
    bool waitingForFrameStart_ = false;
    bool frameComplete_ = false;
    std::atomic<bool> dataArrived_{false};
};

}  // namespace overta::suite
