/*
 * Acquires raw frames from the controller, sums their row differences per frequency, collects the
 * cells whose sum exceeds the threshold into a point table and writes that table to a controller
 * section; it can also read the stored table back into a text file. Calls go Prepare, which
 * registers two report handlers feeding a FrameCollector, then AcquireRawData, which steps through
 * the frequencies and polls for each frame, then CreateTable, which calls DownloadTable. image_ is
 * the shared working buffer: CreateTable fills it in the large layout, and DownloadTable stamps it
 * and, for small-table controllers, converts it. errorCode_ records which step failed.
 */
#include "suite/UniformityTable.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "suite/UniformityCsvLog.h"
#include "suite/UniformityDumpText.h"
#include "platform/LittleEndian.h"

namespace overta::suite {

namespace {

constexpr const char* kDumpFileName = "UniformityTable.txt";
constexpr const char* kDebugPrefix = "[oVerta8350Suite] ";

// Keeps the count within the table's 20 frequencies: 25 gives 20 and -3 gives 0.
int BoundedFrequencies(int frequencies) {
    return std::clamp(frequencies, 0, static_cast<int>(kUniformityFrequencies));
}

// A partial write counts as a failure.
bool WriteWholeFile(std::FILE* file, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

}  // namespace

// Only info[0], the kernel version, is kept. Types 18 and 20 always use the large table; 10–13 use
// it from kLargeTableKernel on; wide samples apply only to 12 and 13. Any other type keeps both
// flags at their defaults.
CUniformityTable::CUniformityTable(SuiteServices& services, device::HidHandle handle, int typeCode, bool writeLog)
    : services_(services), bridge_(services.bridge), handle_(handle), typeCode_(typeCode), writeLog_(writeLog) {
    std::array<std::uint8_t, 7> info{};
    bridge_.GetDevFirmwareInfo(handle_, &info[0], &info[1], &info[2], &info[3], &info[4], &info[5], &info[6]);
    kernelVersion_ = info[0];
    switch (typeCode_) {
        case 10:
        case 11:
            largeTable_ = kernelVersion_ >= kLargeTableKernel;
            break;
        case 12:
        case 13:
            largeTable_ = kernelVersion_ >= kLargeTableKernel;
            wideSamples_ = kernelVersion_ >= kWideSamplesKernel;
            break;
        case 18:
        case 20:
            largeTable_ = true;
            break;
        default:
            break;
    }
}

CUniformityTable::~CUniformityTable() {
    // The handlers go first: they may be running on the device library's
    // thread and must not find the frames freed under them.
    Unregister();
    collector_.reset();
}

// Zeroing the ids makes a second call do nothing, which lets both Prepare and the destructor call
// it freely.
void CUniformityTable::Unregister() {
    if (rowRegistration_ != 0) bridge_.UnregisterReportHandler(handle_, rowRegistration_);
    if (rawRegistration_ != 0) bridge_.UnregisterReportHandler(handle_, rawRegistration_);
    rowRegistration_ = 0;
    rawRegistration_ = 0;
}

void CUniformityTable::DebugLine(const std::string& line) { services_.debug.Write(kDebugPrefix + line + "\r\n"); }

// Type 18 uses the compact size and every other type the full image size. DumpTable chooses
// between the same two sizes.
std::size_t CUniformityTable::LargeTableSize() const {
    return typeCode_ == 18 ? kCompactTableSize : kUniformityImageSize;
}

// Only types 10 and 11 on kernel 5 or 6 read back the stored table in DownloadTable to keep its
// later frequencies.
bool CUniformityTable::KeepsLaterFrequencies() const {
    return (typeCode_ == 10 || typeCode_ == 11) && (kernelVersion_ == 5 || kernelVersion_ == 6);
}

// context is the `this` passed at registration. A report that arrives while no collector exists is
// dropped.
void CUniformityTable::OnRawDataReport(void* context, std::uintptr_t, const std::uint8_t* report,
                                       std::size_t length) {
    auto* self = static_cast<CUniformityTable*>(context);
    if (self != nullptr && self->collector_) self->collector_->OnRawDataReport(report, length);
}

void CUniformityTable::OnRowDataReport(void* context, std::uintptr_t, const std::uint8_t* report,
                                       std::size_t length) {
    auto* self = static_cast<CUniformityTable*>(context);
    if (self != nullptr && self->collector_) self->collector_->OnRowDataReport(report, length);
}

// The old handlers are removed before the collector is replaced. Both registrations must succeed,
// or neither stays in place and false is returned. Negative totals are stored as 0.
bool CUniformityTable::Prepare(int txTotal, int rxTotal, bool showWarning, const AfeSection0Block& section0,
                               const AfeParameterBlock& block) {
    Unregister();
    // The collector exists before any handler can be called.
    collector_ = std::make_unique<FrameCollector>(txTotal, rxTotal, wideSamples_);
    rawRegistration_ =
        bridge_.RegisterReportHandler(handle_, kRawReportCode1, kRawReportCode2, this, &OnRawDataReport);
    rowRegistration_ =
        bridge_.RegisterReportHandler(handle_, kRowReportCode1, kRowReportCode2, this, &OnRowDataReport);
    if (rawRegistration_ == 0 || rowRegistration_ == 0) {
        Unregister();
        return false;
    }
    collector_->Reset();
    if (showWarning) services_.warning.Show(kDontTouchText);
    tx_ = std::max(txTotal, 0);
    rx_ = std::max(rxTotal, 0);
    section0_ = section0;
    block_ = block;
    image_.fill(0);
    return true;
}

// Auto frequency is switched off first. For each frequency the code selects its index in
// passthrough mode, tells the collector which frequency and report kind to expect, starts the
// reports, and polls up to kFramePolls times. The first frequency with no data stops the loop, and
// currentFrequency_ stays at that frequency.
bool CUniformityTable::AcquireRawData(int frequencies) {
    const int F = BoundedFrequencies(frequencies);
    std::array<std::uint8_t, device::kFreqIndexReplyBytes> reply{};
    if (!bridge_.KV8350SetAutoFrequency(handle_, 0)) {
        services_.boxes.Show(nullptr, "Disable AutoFrequency Fail !!", "Warning", platform::BoxButtons::Ok,
                             platform::BoxIcon::None);
        errorCode_ = kErrorFailed;
        return false;
    }
    bool result = true;
    for (int f = 0; f < F; ++f) {
        currentFrequency_ = f;
        bridge_.KV8350SetWorkingMode(handle_, kModePassthrough);
        reply.fill(0);
        bridge_.KV8350SelectFreqIndex(handle_, reply.data(), f);
        // StartFrequency runs before the mode switch that starts this frequency's reports.
        collector_->StartFrequency(f, RowReports());
        if (RowReports()) {
            bridge_.KV8350SetWorkingMode(handle_, kModeRowReports);
        } else {
            bridge_.KV8350SetWorkingMode(handle_, kModeRawData);
            bridge_.KV8350RequestRawData(handle_, kRawDataRequest);
        }
        for (int poll = 0; poll < kFramePolls && !collector_->DataArrived(); ++poll)
            services_.loop.Sleep(kFramePollMs);
        if (!collector_->DataArrived()) {
            DebugLine("No raw data for frequency " + std::to_string(f));
            errorCode_ = kErrorNoRawData;
            result = false;
            break;
        }
    }
    if (result) currentFrequency_ = F;
    // Runs after success and after failure alike: frequency index 0 and auto frequency are
    // restored.
    bridge_.KV8350SetWorkingMode(handle_, kModePassthrough);
    reply.fill(0);
    bridge_.KV8350SelectFreqIndex(handle_, reply.data(), 0);
    bridge_.KV8350SetAutoFrequency(handle_, 1);
    collector_->EndAcquisition();
    return result;
}

// Large layout: the check is on total bytes, since pointIndex counts points across all
// frequencies, and reaching the size exactly already counts as full. Small layout: the check is
// per frequency, so each frequency holds at most kSmallPointLimit - 1 points.
bool CUniformityTable::IsTableFull(int frequency, int pointIndex) const {
    if (largeTable_) {
        const std::size_t needed = kLargePointsAt + kLargeBytesPerPointInLimit * static_cast<std::size_t>(pointIndex + 1);
        return needed >= LargeTableSize();
    }
    return platform::GetU16(image_, LargeCountOffset(static_cast<std::size_t>(frequency))) + 1 >= kSmallPointLimit;
}

// Only the low byte of the sum is stored, as a signed 8-bit offset: 300 becomes 44 and -200
// becomes 56.
bool CUniformityTable::AddPoint(int rxColumn, int txRow, int value, int frequency, int& pointIndex) {
    if (IsTableFull(frequency, pointIndex)) return false;
    const auto f = static_cast<std::size_t>(frequency);
    WritePoint(image_, LargePointOffset(static_cast<std::size_t>(pointIndex)),
               {static_cast<std::uint8_t>(txRow), static_cast<std::uint8_t>(rxColumn),
                static_cast<std::int8_t>(value & 0xFF)});
    ++pointIndex;
    platform::PutU16(image_, LargeCountOffset(f), static_cast<std::uint16_t>(platform::GetU16(image_, LargeCountOffset(f)) + 1));
    return true;
}

// Sums each frequency's frames, writes the log heading and values, collects the points, then
// downloads the table unless the point limit was reached. The log summary is built last, from
// image_.
bool CUniformityTable::CreateTable(int frequencies, int threshold) {
    const int F = BoundedFrequencies(frequencies);
    const std::size_t cells = static_cast<std::size_t>(tx_) * static_cast<std::size_t>(rx_);
    std::vector<std::vector<std::int32_t>> sums(static_cast<std::size_t>(F), std::vector<std::int32_t>(cells, 0));
    std::vector<RawFrame> frames = collector_ ? collector_->TakeFrames() : std::vector<RawFrame>{};
    for (auto& frame : frames) {
        // Frames whose frequency is out of range or whose size does not match the geometry are
        // skipped; several frames for one frequency add up. The 32-bit sums keep the 16-bit
        // differences from overflowing.
        if (frame.frequencyIndex < 0 || frame.frequencyIndex >= F || frame.values.size() != cells) continue;
        DifferenceRows(frame);
        auto& sum = sums[static_cast<std::size_t>(frame.frequencyIndex)];
        for (std::size_t i = 0; i < cells; ++i) sum[i] += frame.values[i];
    }

    std::FILE* logFile = nullptr;
    UniformityCsvLog log;
    if (writeLog_) {
        // When fopen fails, the log text is still built but never written.
        logPath_ = UniformityLogPath(services_.folder, services_.loop.GetClock().Now());
        logFile = std::fopen(logPath_.c_str(), "wb");
        if (logFile == nullptr) DebugLine("Can't create " + logPath_);
    }

    // Clearing here removes points left from an earlier run, and it leaves frequency 0's first
    // index at 0.
    image_.fill(0);
    int n = 0;
    bool full = false;
    for (int f = 0; f < F; ++f) {
        const auto fu = static_cast<std::size_t>(f);
        const std::size_t record = kAfeFrequencyRecords + kFrequencyRecordSize * fu;
        log.FrequencyLine(f, FrequencyHz(block_.bytes[record + kRecordClockCode],
                                         block_.bytes[record + kRecordMultiplier],
                                         block_.bytes[record + kRecordWaveformCode]));
        // Each frequency's first index is the previous first index plus its count, which keeps the
        // points contiguous: 3 points at frequency 0 and 2 at frequency 1 give frequency 2 a first
        // index of 5.
        if (f > 0) {
            const auto first = platform::GetU16(image_, LargeFirstIndexOffset(fu - 1)) + platform::GetU16(image_, LargeCountOffset(fu - 1));
            platform::PutU16(image_, LargeFirstIndexOffset(fu), static_cast<std::uint16_t>(first));
        }
        // The last Rx column and the last Tx row are skipped. The cells are walked column by
        // column, so points are ordered by Rx column, then by Tx row.
        for (int c = 0; c + 1 < rx_; ++c) {
            log.ColumnLabel(c);
            for (int t = 0; t + 1 < tx_; ++t) {
                const std::int32_t v = sums[fu][static_cast<std::size_t>(t) * static_cast<std::size_t>(rx_) +
                                                static_cast<std::size_t>(c)];
                // The test is strict: with threshold 10, a sum of 10 is not flagged but -11 is.
                const bool beyond = std::abs(v) > threshold;
                log.Value(v, beyond);
                // Once the table is full, no more points are added, but every value and flag is
                // still logged.
                if (beyond && !full && !AddPoint(c, t, v, f, n)) full = true;
            }
            log.EndOfColumn();
        }
        log.TxLabels(tx_ - 1);
    }

    bool result = false;
    // A full table is never downloaded, so the controller keeps whatever table it had.
    if (full) {
        log.PointLimitReached();
        services_.boxes.Show(nullptr, "Create Uniformity Table fail!!(Point is too much)", "ERROR",
                             platform::BoxButtons::Ok, platform::BoxIcon::None);
        errorCode_ = kErrorTooManyPoints;
    } else {
        result = DownloadTable(threshold);
    }

    // The summary reads image_ in the large layout even when a small image was sent. After an
    // overflow it lists the points gathered before the limit.
    if (logFile != nullptr) {
        log.Summary(kernelVersion_, threshold);
        for (int f = 0; f < F; ++f) {
            const auto fu = static_cast<std::size_t>(f);
            const std::size_t count = platform::GetU16(image_, LargeCountOffset(fu));
            const std::size_t first = platform::GetU16(image_, LargeFirstIndexOffset(fu));
            std::vector<UniformityPoint> points;
            for (std::size_t k = 0; k < count; ++k) points.push_back(ReadPoint(image_, LargePointOffset(first + k)));
            log.FrequencyPoints(f, points);
        }
        if (!WriteWholeFile(logFile, log.Text())) DebugLine("Can't write " + logPath_);
        std::fclose(logFile);
    }
    return result;
}

// The length and threshold go into image_ before any conversion. The check word is computed last,
// over exactly the bytes that are sent, so any field changed after it would break the check.
bool CUniformityTable::DownloadTable(int threshold) {
    const std::size_t size = LargeTableSize();
    platform::PutU16(image_, kTableLengthAt, static_cast<std::uint16_t>(size));
    image_[kTableThresholdAt] = static_cast<std::uint8_t>(threshold & 0xFF);

    std::vector<std::uint8_t> data;
    if (largeTable_) {
        const std::span<std::uint8_t> table(image_.data(), size);
        platform::PutU16(table, kTableCheckWordAt, UniformityCheckWord(table));
        data.assign(table.begin(), table.end());
    } else {
        UniformityImage buffer{};
        std::size_t keepFrom = 0;
        if (KeepsLaterFrequencies()) {
            // Only a table that was read whole and is not erased keeps its
            // later frequencies; anything else is rebuilt from scratch.
            const int read = bridge_.KV8350ReadSection(handle_, kTableSection, 0,
                                                       static_cast<std::uint16_t>(buffer.size()), buffer.data());
            // A short read or an erased table leaves keepFrom at 0, so every frequency comes from
            // image_.
            if (read == static_cast<int>(buffer.size()) && !IsErasedTable(buffer)) keepFrom = kKeptFromFrequency;
        }
        ConvertToSmallLayout(image_, buffer, keepFrom);
        platform::PutU16(buffer, kTableCheckWordAt, UniformityCheckWord(buffer));
        data.assign(buffer.begin(), buffer.end());
    }
    // Parameter-write mode is set before the section is written.
    bridge_.KV8350SetWorkingMode(handle_, kModeParameterWrite);
    if (!bridge_.KV8350WriteSection(handle_, kTableSection, 0, static_cast<std::uint16_t>(data.size()), data.data(),
                                    kCommitWrite)) {
        errorCode_ = kErrorDownload;
        return false;
    }
    return true;
}

// The read goes ahead even when the file cannot be created, and the result depends only on whether
// the read returned the full size.
bool CUniformityTable::DumpTable() {
    const std::string path = services_.folder + kDumpFileName;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) DebugLine("Can't create " + path);
    const std::size_t size = largeTable_ && typeCode_ == 18 ? kCompactTableSize : kUniformityImageSize;
    std::vector<std::uint8_t> table(size, 0);
    bridge_.KV8350SetWorkingMode(handle_, kModePassthrough);
    const int read = bridge_.KV8350ReadSection(handle_, kTableSection, 0, static_cast<std::uint16_t>(size), table.data());
    if (file != nullptr) {
        // A short read is passed on as it is; UniformityDumpText turns it into the size error
        // line.
        if (!WriteWholeFile(file, UniformityDumpText(table, read, largeTable_))) DebugLine("Can't write " + path);
        std::fclose(file);
    }
    return read == static_cast<int>(size);
}

}  // namespace overta::suite
