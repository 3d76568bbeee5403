// The hardware calibration of the 8350 analog front end after new firmware
// is in place: every Rx chip's gain code is tuned against a target reading,
// chip boundaries are evened out, each chip's signal level is recorded,
// optionally the edge-difference references are measured, and the parameter
// block is written back before the front end restarts.
//
// RunHardwareCalibration, in order:
//   1  tolerance check (CalibrationTolerances.h): a wrong pair warns
//      ("WARNNING", unowned) and becomes 200/40; both are kept to 40..500 and
//      written back to the settings
//   2  working mode PASSTHROUGH (0x8000); a failure is shown and ignored
//   3  read the parameter block and section 0                  else F1
//   4  calibration 1: CalibrateSharedGain (CalibrateMode 0) or
//      CalibratePerChipGain, target CalIndex as s16            else F2
//   5  calibration 2: MeasureChipLevels, capturing the reference when
//      block flags bit 1 is clear                             else F3
//   6  with Run8350Cali3: tables reloaded (gains from the block), then
//      RunCalibration3                                        else F4
//   7  write the block back                                   else F5
//   8  soft restart                                           else F6
//   9  type 12/13 with section-0 feature bit 2: the controller's own
//      calibration 4 (Kv8350Cali4Mode), then another soft restart; its
//      failure logs, warns ("WARRING", unowned) and fails
// Each of F1..F6 appends its line to the update log and shows its box
// (page-owned, "WARRING", warning icon). Nothing is written to the
// controller's memory when a step before 7 fails.
//
// Measurements, with their control blocks and waveforms (AfeRegisterBlocks.h):
//   gain search        frequency 0, gain-search block, flat k=4 n=12 at 40;
//                      per code: gain to the chip, scan all, read channel 42
//   level measurement  flat waveform; per chip: level block with the chip's
//                      gain, scan all, read channel 0 into the chip's level
//   scan measurement   the record's clock code, half-sine k=3 n=W at the
//                      block's amplitude, scan block, every chip's window,
//                      scan with the sub-step's selector, read every channel
//
// Where this goes beyond a literal reading, so that nothing is written back
// that was not measured:
//   - a level that cannot be read fails calibration 2 instead of keeping the
//     old level;
//   - a scan measurement that cannot run (waveform longer than the chips
//     hold, a window that cannot be written, channels that do not fit the
//     raw row) leaves its row unmeasured: boundary tuning then reports
//     "Hardware Signal Raw Data Error !!" as for a weak signal, calibration 3
//     fails;
//   - calibration 3 fails without frequency records (nothing to average) and
//     with fewer than two channels (no edge to difference);
//   - boundary tuning reads a column outside the raw row as 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/HidBridge.h"
#include "parameters/AfeParameterBlock.h"
#include "parameters/AfeSection0Block.h"
#include "updater/afe/AfeWorkingTables.h"
#include "updater/app/UpdateSettings.h"
#include "updater/calibration/CalibrationMessages.h"
#include "updater/calibration/GainSearch.h"
#include "updater/workflow/WorkflowOutput.h"

namespace overta::calibration {

// Type codes whose controllers may run their own calibration 4.
constexpr bool HasCalibration4(std::int32_t typeCode) { return typeCode == 12 || typeCode == 13; }

// What the page hands over: its controller, settings, blocks and outputs.
struct CalibrationContext {
    device::HidBridge& bridge;
    device::HidHandle handle;
    std::int32_t typeCode;
    UpdateSettings& settings;
    AfeParameterBlock& block;
    AfeSection0Block& section0;
    workflow::WorkflowOutput output;
};

class HardwareCalibration {
public:
    explicit HardwareCalibration(CalibrationContext context) : c_(std::move(context)) {}

    // 1 success, 0 failure; every failure is reported here.
    bool RunHardwareCalibration();

    // Calibration 1.
    bool CalibrateSharedGain(std::int16_t target);
    bool CalibratePerChipGain(std::int16_t target);
    // Tunes `chip` against the previous chip, whose last channel is raw
    // column `column`. Never fails: it warns and keeps the best code.
    bool CalibrateChipBoundary(std::size_t chip, int column);
    // Calibration 2.
    bool MeasureChipLevels(bool setReference);
    // Calibration 3.
    bool RunCalibration3();
    bool MeasureEdgeDifferences();
    // Measures sub-step `subStep` of frequency record `record` into raw row
    // `subStep`; false when the row could not be measured.
    bool ScanMeasurement(std::size_t record, std::size_t subStep, std::uint8_t controlB);

    AfeWorkingTables& Tables() { return tables_; }
    const AfeWorkingTables& Tables() const { return tables_; }

private:
    void PrepareGainSearch();
    GainSearchResult SearchGain(std::uint8_t chip, std::int16_t target);
    bool Fail(const CalibrationFailure& failure);

    CalibrationContext c_;
    AfeWorkingTables tables_{};
};

}  // namespace overta::calibration
