/*
 * Assembles raw-data frames from two kinds of controller report under one lock. Raw-data reports
 * fill current_ value by value or run by run until an end-of-frame report moves it into frames_.
 * Row reports instead fill the rowBuffer_ that StartFrequency made, and the last row turns it into
 * a column-differenced frame. Both paths raise dataArrived_ only after the frame is stored.
 */
#include "suite/FrameCollector.h"

#include <algorithm>

#include "platform/LittleEndian.h"

namespace overta::suite {

// Negative totals become 0, and then every data report fails its bounds checks, so no frame is
// ever made.
FrameCollector::FrameCollector(int txTotal, int rxTotal, bool wideSamples)
    : tx_(std::max(txTotal, 0)), rx_(std::max(rxTotal, 0)), wide_(wideSamples) {}

void FrameCollector::OnRawDataReport(const std::uint8_t* p, std::size_t n) {
    if (p == nullptr || n <= kRawKindAt) return;
    const int length = p[kReportLengthAt];
    const std::uint8_t kind = p[kRawKindAt];
    std::lock_guard lock(mutex_);
    if (length == kRawEndOfFrameLength) {
        if (kind != kRawKindEndOfFrame || !current_) return;
        frames_.push_back(std::move(*current_));
        current_.reset();
        ++framesReceived_;
        dataArrived_.store(true, std::memory_order_release);
        return;
    }
    if (kind != kRawKindData || n <= kRawSingleValueAt) return;

    if (p[kRawFirstAt] != kRawRunMarker) {
        const int t = p[kRawFirstAt];
        const int r = p[kRawSingleRxAt];
        if (t >= tx_ || r >= rx_) return;
        if (!current_) current_ = std::make_unique<RawFrame>(frequency_, tx_, rx_);
        current_->At(t, r) = static_cast<std::int8_t>(p[kRawSingleValueAt]);
        return;
    }

    const int t = p[kRawRunTxAt];
    const int r0 = p[kRawRunRxAt];
    // Run example: L = 14 with wide samples gives payload 8, count 4 and 8 sample bytes from index
    // 8, filling columns r0 to r0 + 3.
    const int payload = length - static_cast<int>(kRawRunHeaderLength);
    if (payload < 0) return;
    const int count = wide_ ? payload / 2 : payload;
    const std::size_t bytes = static_cast<std::size_t>(wide_ ? 2 * count : count);
    // The samples must lie within the n bytes actually delivered, whatever L claims.
    if (kRawRunSamplesAt + bytes > n) return;
    if (t >= tx_ || r0 + count > rx_) return;
    if (!current_) current_ = std::make_unique<RawFrame>(frequency_, tx_, rx_);
    const std::span<const std::uint8_t> samples(p + kRawRunSamplesAt, bytes);
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        current_->At(t, r0 + i) = wide_ ? platform::GetS16(samples, 2 * at)
                                        : static_cast<std::int16_t>(static_cast<std::int8_t>(samples[at]));
    }
}

void FrameCollector::OnRowDataReport(const std::uint8_t* p, std::size_t n) {
    if (p == nullptr || n < kRowSamplesAt) return;
    // L, row and column are read as signed bytes, so values of 0x80 and above become negative and
    // are rejected by the checks below.
    const int length = static_cast<std::int8_t>(p[kReportLengthAt]);
    if (p[kReportCodeAt] != kRowReportCode1 || length <= kRowHeaderLength) return;
    const int y = static_cast<std::int8_t>(p[kRowYAt]);
    const int x = static_cast<std::int8_t>(p[kRowXAt]);
    // Samples sit at j = 5, 7, ... while j < L + 2.
    const int count = (length - 2) / 2;

    std::lock_guard lock(mutex_);
    if (!rowBufferActive_) return;
    if (kRowSamplesAt + 2 * static_cast<std::size_t>(count) > n) return;
    // Row y may reach tx_ + 1 because the buffer holds two header rows above the T data rows.
    if (y < 0 || x < 0 || y > tx_ + 1 || x + count > rx_) return;
    if (waitingForFrameStart_) {
        // While waiting for a frame start, a report at row 0 or at column 0 ends the wait; all
        // others are dropped.
        if (y != 0 && x != 0) return;
        waitingForFrameStart_ = false;
    }
    // After the last row the buffer stays frozen until the next StartFrequency, so only one row
    // frame is taken per frequency.
    if (frameComplete_) return;

    const std::size_t base = static_cast<std::size_t>(y) * static_cast<std::size_t>(rx_) + static_cast<std::size_t>(x);
    const std::span<const std::uint8_t> report(p, n);
    for (int i = 0; i < count; ++i)
        rowBuffer_[base + static_cast<std::size_t>(i)] =
            platform::GetS16(report, kRowSamplesAt + 2 * static_cast<std::size_t>(i));
    // The frame completes on row tx_ + 1 when x + (L - 3) / 2 reaches R: R = 20, x = 15 and L = 13
    // give 15 + 5 = 20.
    if (y == tx_ + 1 && x + (length - kRowHeaderLength) / 2 == rx_) FinishRowFrame();
}

void FrameCollector::FinishRowFrame() {
    frameComplete_ = true;
    ++framesReceived_;
    RawFrame frame(frequency_, tx_, rx_);
    DifferenceColumns(rowBuffer_, frame);
    frames_.push_back(std::move(frame));
    current_.reset();
    dataArrived_.store(true, std::memory_order_release);
}

void FrameCollector::Reset() {
    std::lock_guard lock(mutex_);
    current_.reset();
    frames_.clear();
}

void FrameCollector::StartFrequency(int frequency, bool rowReports) {
    std::lock_guard lock(mutex_);
    frequency_ = frequency;
    dataArrived_.store(false, std::memory_order_release);
    if (rowReports) {
        waitingForFrameStart_ = true;
        frameComplete_ = false;
        rowBuffer_.assign(static_cast<std::size_t>(tx_ + kRowBufferHeaderRows) * static_cast<std::size_t>(rx_), 0);
        rowBufferActive_ = true;
    }
}

void FrameCollector::EndAcquisition() {
    std::lock_guard lock(mutex_);
    rowBufferActive_ = false;
    rowBuffer_.clear();
    rowBuffer_.shrink_to_fit();
}

std::vector<RawFrame> FrameCollector::TakeFrames() {
    std::lock_guard lock(mutex_);
    std::vector<RawFrame> taken;
    taken.swap(frames_);
    return taken;
}

int FrameCollector::FramesReceived() const {
    std::lock_guard lock(mutex_);
    return framesReceived_;
}

}  // namespace overta::suite
