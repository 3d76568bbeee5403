// CUniformityTable: builds the uniformity table of one controller from one
// frame of raw data per scan frequency, writes it into parameter section 2,
// and dumps the stored table. One object per command:
//   constructed -> Prepare (report handlers registered, warning shown)
//   -> AcquireRawData (the controller in raw-data modes, afterwards always
//   back to PASSTHROUGH, frequency 0 and auto frequency on) -> CreateTable
//   (points, download, CSV log) -> destroyed.
//
// Choices made here:
// - The data-arrived flag is cleared before a frequency's frame is asked
//   for, not after: a frame that arrives while the request is still being
//   answered (a fast controller, or a backend that delivers inside the call)
//   must not be lost and turn into a time-out.
// - One frame per frequency is taken, so the sums of the frames of a
//   frequency are its values; there is no divisor.
// - Frames of a frequency index F or above (a late report after the
//   frequency changed) have no sum matrix and are ignored.
// - The handlers are unregistered before anything they fill is freed.
// - "UniformityTable.txt" and the CSV log go to the tool's folder. A file
//   that cannot be created is skipped with a debug line; the table itself is
//   still written, and the dump's result is the read's result.
// - The CSV log file is created when table creation starts (its name carries
//   that time) and its text is written when creation ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/HidBridge.h"
#include "suite/FrameCollector.h"
#include "suite/SuiteServices.h"
#include "suite/UniformityTableLayout.h"
#include "parameters/AfeParameterBlock.h"
#include "parameters/AfeSection0Block.h"

namespace overta::suite {

// Working modes of the analog front end.
inline constexpr std::uint16_t kModeNormal = 0x0000;
inline constexpr std::uint16_t kModePassthrough = 0x8000;
inline constexpr std::uint16_t kModeParameterWrite = 0x8001;
inline constexpr std::uint16_t kModeRawData = 0x8004;
inline constexpr std::uint16_t kModeRowReports = 0x4004;

inline constexpr std::uint8_t kTableSection = 2;
inline constexpr int kRawDataRequest = 2;
inline constexpr int kCommitWrite = 1;

// Waiting for one frequency's frame: polls every 100 ms, 50 times.
inline constexpr std::uint32_t kFramePollMs = 100;
inline constexpr int kFramePolls = 50;

// Small layout: at most 99 points per frequency. Large layout: the table is
// full when 86 + 9 * (n + 1) reaches the table size.
inline constexpr int kSmallPointLimit = 100;
inline constexpr std::size_t kLargeBytesPerPointInLimit = 9;

// Error codes, which become the process's exit code.
inline constexpr int kErrorFailed = -1;
inline constexpr int kErrorNoRawData = -2;
inline constexpr int kErrorTooManyPoints = -3;
inline constexpr int kErrorDownload = -4;

// Kernel versions from which the flags below apply.
inline constexpr std::uint8_t kLargeTableKernel = 13;
inline constexpr std::uint8_t kWideSamplesKernel = 12;

class CUniformityTable {
public:
    CUniformityTable(SuiteServices& services, device::HidHandle handle, int typeCode, bool writeLog);
    virtual ~CUniformityTable();
    CUniformityTable(const CUniformityTable&) = delete;
    CUniformityTable& operator=(const CUniformityTable&) = delete;

    bool Prepare(int txTotal, int rxTotal, bool showWarning, const AfeSection0Block& section0,
                 const AfeParameterBlock& block);
    bool AcquireRawData(int frequencies);
    bool CreateTable(int frequencies, int threshold);
    bool DownloadTable(int threshold);
    bool DumpTable();

    bool IsTableFull(int frequency, int pointIndex) const;
    // Stores point n (txRow, rxColumn, low byte of value) for frequency f.
    bool AddPoint(int rxColumn, int txRow, int value, int frequency, int& pointIndex);

    int ErrorCode() const { return errorCode_; }
    bool LargeTable() const { return largeTable_; }
    bool WideSamples() const { return wideSamples_; }
    // Size of the table in the large layout: 1024 on type 18, else 6144.
    std::size_t LargeTableSize() const;
    const UniformityImage& Image() const { return image_; }

    // Registered with the device library (context = the object).
    static void OnRawDataReport(void* context, std::uintptr_t reserved, const std::uint8_t* report,
                                std::size_t length);
    static void OnRowDataReport(void* context, std::uintptr_t reserved, const std::uint8_t* report,
                                std::size_t length);

private:
    bool RowReports() const { return typeCode_ == 18 || typeCode_ == 20; }
    bool KeepsLaterFrequencies() const;
    void Unregister();
    void DebugLine(const std::string& line);

    SuiteServices& services_;
    device::HidBridge& bridge_;
    device::HidHandle handle_;
    int typeCode_;
    bool writeLog_;
    std::uint8_t kernelVersion_ = 0;
    bool largeTable_ = false;
    bool wideSamples_ = false;

    int tx_ = 0;
    int rx_ = 0;
    int currentFrequency_ = 0;
    AfeSection0Block section0_{};
    AfeParameterBlock block_{};
    std::unique_ptr<FrameCollector> collector_;
    device::ReportRegistration rawRegistration_ = 0;
    device::ReportRegistration rowRegistration_ = 0;
    UniformityImage image_{};
    int errorCode_ = 0;
    std::string logPath_;
};

}  // namespace overta::suite
