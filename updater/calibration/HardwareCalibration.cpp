/*
 * Drives the controller through the calibration sequence over the HID bridge.
 * RunHardwareCalibration calls the gain search, boundary tuning, level measurement and
 * edge-difference steps in turn. These steps share the working tables in tables_ and the parameter
 * block in c_.block, and gain codes are kept in both so that scans use them and the block written
 * back holds them. ScanMeasurement is the common scan path, and boundary tuning and calibration 3
 * evaluate the raw rows it produces.
 */
#include "updater/calibration/HardwareCalibration.h"

#include <array>
#include <cstdio>
#include <string>

#include "parameters/AfeDeviceIo.h"
#include "updater/afe/AfeRegisterIo.h"
#include "platform/LittleEndian.h"
#include "shared/TextFormat.h"
#include "updater/calibration/CalibrationTolerances.h"
#include "updater/calibration/ChipBoundarySearch.h"
#include "updater/calibration/EdgeDifferences.h"

namespace overta::calibration {

namespace {

// Boundary tuning measures sub-steps 1..5 of the first frequency record.
constexpr std::size_t kBoundaryRecord = 0;
// Sub-steps 1 to 5 are inclusive, so each boundary round holds five pairs.
constexpr std::size_t kBoundaryFirstSubStep = 1;
constexpr std::size_t kBoundaryLastSubStep = 5;
constexpr std::uint8_t kGainSearchClockCode = 0;
constexpr std::int32_t kCalibration3MinVersion = 3;

// Columns outside 0..channels−1 read as 0, so a column + 1 past the last channel gives a zero
// right reading.
std::int16_t RawAt(const RawRow& row, std::size_t channels, int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= channels) return 0;
    return row[static_cast<std::size_t>(column)];
}

}  // namespace

// Always returns false so that callers can return its result directly.
bool HardwareCalibration::Fail(const CalibrationFailure& failure) {
    c_.output.Log(failure.logLine);
    c_.output.Box({failure.boxText, kCaptionWarring, platform::BoxIcon::Warning, true});
    return false;
}

bool HardwareCalibration::RunHardwareCalibration() {
    const CalibrationTolerances tolerances =
        CheckCalibrationTolerances(c_.settings.CalTolerance1, c_.settings.CalTolerance2);
    if (tolerances.replaced) c_.output.Box({kWrongToleranceText, kCaptionWarnning, platform::BoxIcon::None, false});
    // The checked values are written back before the gain search, which reads its divisors from
    // the settings.
    c_.settings.CalTolerance1 = tolerances.stopDivisor;
    c_.settings.CalTolerance2 = tolerances.passDivisor;

    // A zero return counts as failure here; the box is shown and the sequence goes on.
    if (c_.bridge.KV8350SetWorkingMode(c_.handle, kAfePassthroughMode) == 0)
        c_.output.Box({kPassthroughFailText, kCaptionMessage, platform::BoxIcon::Error, true});

    if (!ReadAfeParameterBlock(c_.bridge, c_.handle, c_.block, c_.section0)) return Fail(kReadParametersFail);

    const auto target = static_cast<std::int16_t>(c_.settings.CalIndex);
    const bool gains = c_.settings.CalibrateMode == 0 ? CalibrateSharedGain(target) : CalibratePerChipGain(target);
    if (!gains) return Fail(kCalibration1Fail);

    // MeasureChipLevels sets the captured flag, so a later run keeps the reference taken first.
    if (!MeasureChipLevels((c_.block.flags & kAfeFlagReferenceCaptured) == 0)) return Fail(kCalibration2Fail);

    if (c_.settings.Run8350Cali3 != 0) {
        // ScanMeasurement reads codes, windows and gains from tables_, so the reload must come
        // first.
        LoadAfeWorkingTables(c_.block, tables_, false);
        if (!RunCalibration3()) return Fail(kCalibration3Fail);
    }

    // The block is written back only after every measurement above succeeded.
    if (!WriteAfeParameterBlock(c_.bridge, c_.handle, c_.block)) return Fail(kUpdateParametersFail);
    if (c_.bridge.KV8350SoftRestart(c_.handle, kAfeSoftRestartMode) == 0) return Fail(kSoftRestartFail);

    if ((c_.section0.featureFlags & kSection0FeatureCalibration4) != 0 && HasCalibration4(c_.typeCode)) {
        if (c_.bridge.KV8350RunCalibration4(c_.handle, c_.settings.Kv8350Cali4Mode) == 0) {
            c_.output.Log(kCalibration4FailLine);
            c_.output.Box({kCalibration4FailText, kCaptionWarring, platform::BoxIcon::None, false});
            return false;
        }
        // The second restart's result is not checked.
        c_.bridge.KV8350SoftRestart(c_.handle, kAfeSoftRestartMode);
    }
    return true;
}

void HardwareCalibration::PrepareGainSearch() {
    std::uint8_t status = 0;
    c_.bridge.KV8350SetFrequency(c_.handle, kGainSearchClockCode, &status);
    const AfeControlBlock control = GainSearchControlBlock();
    c_.bridge.KV8350WriteRegister(c_.handle, kAfeAllChips, kAfeRegControlBlock, kAfeControlBlockSize, control.data());
    WriteExcitationWaveform(c_.bridge, c_.handle, kAfeAllChips, kGainSearchExcitation);
}

GainSearchResult HardwareCalibration::SearchGain(std::uint8_t chip, std::int16_t target) {
    // Each tried code writes one gain byte to this chip, triggers a full scan and reads a two-byte
    // little-endian reading. A failed read gives 0, which below a positive target makes the search
    // lower the code.
    return RunGainSearch(target, c_.settings.CalTolerance1, c_.settings.CalTolerance2, [&](std::uint8_t gain) {
        c_.bridge.KV8350WriteRegister(c_.handle, chip, kAfeRegGainCode, 1, &gain);
        c_.bridge.KV8350TriggerScan(c_.handle, kAfeScanAll, kAfeScanAll);
        std::array<std::uint8_t, 2> reading{};
        if (c_.bridge.KV8350ReadRegister(c_.handle, chip, kAfeRegGainSearchReading, 2, reading.data()) == 0)
            return std::int16_t{0};
        return platform::GetS16(reading, 0);
    });
}

bool HardwareCalibration::CalibrateSharedGain(std::int16_t target) {
    PrepareGainSearch();
    // Only chip 0 is searched; the other chips start from its code and are evened out by boundary
    // tuning.
    const GainSearchResult found = SearchGain(0, target);
    if (!found.passed) {
        c_.output.Box({Format(kSharedGainFailFormat, 0, int{found.bestGain}, int{found.bestReading}), kCaptionError,
                       platform::BoxIcon::None, false});
        return false;
    }
    tables_.gainCodes[0] = found.bestGain;
    c_.block.gainCodes[0] = found.bestGain;

    // Starts at −1 so that adding a chip's channel count lands on its last channel: chip 0 with
    // channels 0..15 gives column 15.
    int column = -1;
    for (std::size_t chip = 1; chip < c_.block.RxChips(); ++chip) {
        const ChannelRange previous = c_.block.rxRanges[chip - 1];
        column += previous.last - previous.first + 1;
        tables_.gainCodes[chip] = tables_.gainCodes[0];
        if (!CalibrateChipBoundary(chip, column)) return false;
    }
    return true;
}

bool HardwareCalibration::CalibratePerChipGain(std::int16_t target) {
    PrepareGainSearch();
    for (std::size_t chip = 0; chip < c_.block.RxChips(); ++chip) {
        const GainSearchResult found = SearchGain(static_cast<std::uint8_t>(chip), target);
        if (!found.passed) {
            c_.output.Box({Format(kPerChipGainFailFormat, static_cast<int>(chip), int{found.bestGain},
                                  int{found.bestReading}),
                           kCaptionError, platform::BoxIcon::None, true});
            return false;
        }
        c_.block.gainCodes[chip] = found.bestGain;
    }
    // Only the per-chip path sets this flag; the shared path leaves it as it was.
    c_.block.flags = static_cast<std::uint8_t>(c_.block.flags | kAfeFlagPerChipCalibration);
    return true;
}

bool HardwareCalibration::CalibrateChipBoundary(std::size_t chip, int column) {
    const std::size_t channels = RxChannelTotal(c_.block);
    LoadAfeWorkingTables(c_.block, tables_, true);
    ChipBoundaryState state = StartChipBoundary(tables_.gainCodes[chip]);
    for (;;) {
        // Both copies get the trial code before measuring, so the window writes scan with it and
        // the block keeps it.
        tables_.gainCodes[chip] = static_cast<std::uint8_t>(state.gain);
        c_.block.gainCodes[chip] = static_cast<std::uint8_t>(state.gain);

        std::array<BoundaryPair, kBoundaryLastSubStep - kBoundaryFirstSubStep + 1> pairs{};
        bool measured = true;
        for (std::size_t j = kBoundaryFirstSubStep; j <= kBoundaryLastSubStep; ++j) {
            // The call comes before && so every sub-step is still scanned after one fails.
            measured = ScanMeasurement(kBoundaryRecord, j, tables_.controlB[kBoundaryRecord][j]) && measured;
            const RawRow& row = tables_.rawFrame[j];
            // Left is the previous chip's last column, and right is this chip's first column.
            pairs[j - kBoundaryFirstSubStep] = {RawAt(row, channels, column), RawAt(row, channels, column + 1)};
        }
        // An unmeasured round averages to zeros, which JudgeChipBoundary reports as RawDataError.
        const BoundaryAverages averages = measured ? AverageBoundary(pairs) : BoundaryAverages{};

        switch (JudgeChipBoundary(state, averages, c_.settings.CalTolerance3)) {
            case BoundaryVerdict::NextGain: continue;
            case BoundaryVerdict::Tuned: return true;
            case BoundaryVerdict::RawDataError:
                c_.output.Box({kRawDataErrorText, kCaptionWarning, platform::BoxIcon::None, true});
                // The round's code stays in both copies and the loop over chips continues.
                return true;
            case BoundaryVerdict::GiveUp:
                // Giving up restores the code of the round with the smallest avgDiff.
                tables_.gainCodes[chip] = static_cast<std::uint8_t>(state.bestGain);
                c_.block.gainCodes[chip] = static_cast<std::uint8_t>(state.bestGain);
                c_.output.Box({Format(kSignalErrorFormat, static_cast<int>(chip), state.bestGain, state.bestDifference,
                                      state.bestAvg1, state.bestAvg2),
                               kCaptionWarning, platform::BoxIcon::None, true});
                return true;
        }
    }
}

bool HardwareCalibration::MeasureChipLevels(bool setReference) {
    // A null handle fails before anything is written.
    if (c_.handle == nullptr) return false;
    WriteExcitationWaveform(c_.bridge, c_.handle, kAfeAllChips, kLevelExcitation);
    for (std::size_t chip = 0; chip < c_.block.RxChips(); ++chip) {
        // Each chip's control block, carrying its own gain, goes to all chips, but only this
        // chip's level is read.
        const AfeControlBlock control = LevelControlBlock(c_.block.gainCodes[chip]);
        c_.bridge.KV8350WriteRegister(c_.handle, kAfeAllChips, kAfeRegControlBlock, kAfeControlBlockSize,
                                      control.data());
        c_.bridge.KV8350TriggerScan(c_.handle, kAfeScanAll, kAfeScanAll);
        std::array<std::uint8_t, 2> level{};
        // A failed read stops here. Levels of earlier chips are already in the block, but
        // RunHardwareCalibration then fails before writing it back.
        if (c_.bridge.KV8350ReadRegister(c_.handle, static_cast<std::uint8_t>(chip), kAfeRegLevelReading, 2,
                                         level.data()) == 0)
            return false;
        c_.block.rxLevels[chip] = platform::GetS16(level, 0);
    }
    // The reference is chip 0's level.
    if (setReference) c_.block.referenceLevel = c_.block.rxLevels[0];
    c_.block.flags = static_cast<std::uint8_t>(c_.block.flags | kAfeFlagReferenceCaptured);
    return true;
}

bool HardwareCalibration::RunCalibration3() {
    if (c_.block.version < kCalibration3MinVersion) {
        c_.output.Box({kCalibration3UnsupportedText, kCaptionWarring, platform::BoxIcon::None, false});
        return false;
    }
    if (!MeasureEdgeDifferences()) return false;
    // The block receives the references only after every record was measured and averaged.
    c_.block.edgeReferences = tables_.edgeDifferences;
    return true;
}

bool HardwareCalibration::MeasureEdgeDifferences() {
    const std::size_t channels = RxChannelTotal(c_.block);
    EdgeDifferenceSums sums;
    // With no records, Averages returns nullopt and this fails.
    for (std::size_t record = 0; record < c_.block.Frequencies(); ++record) {
        for (std::size_t j : kEdgeSubSteps) {
            // Only rows 0, 1, 5 and 6 are scanned; other rows keep whatever earlier scans left.
            if (!ScanMeasurement(record, j, tables_.controlB[record][j])) return false;
        }
        const auto edges = EdgeDifferences(tables_.rawFrame, channels, tables_.differenceShifts[record]);
        if (!edges) return false;
        sums.Add(*edges);
    }
    const auto averages = sums.Averages();
    if (!averages) return false;
    tables_.edgeDifferences = *averages;
    return true;
}

bool HardwareCalibration::ScanMeasurement(std::size_t record, std::size_t subStep, std::uint8_t controlB) {
    const std::size_t channels = RxChannelTotal(c_.block);
    const std::uint8_t waveformCode = tables_.waveformCodes[record];
    const AfeControlBlock control = ScanControlBlock(tables_.controlA[record][subStep], controlB, waveformCode);

    std::uint8_t status = 0;
    // The frequency call's result and status are not inspected.
    c_.bridge.KV8350SetFrequency(c_.handle, tables_.clockCodes[record], &status);
    const ExcitationSetting halfSine{kScanMultiplierCode, waveformCode, c_.block.excitationAmplitude, false};
    // A waveform that cannot be written fails before the control block is touched.
    if (!WriteExcitationWaveform(c_.bridge, c_.handle, kAfeAllChips, halfSine)) return false;
    c_.bridge.KV8350WriteRegister(c_.handle, kAfeAllChips, kAfeRegControlBlock, kAfeControlBlockSize, control.data());
    if (!WriteChannelWindows(c_.bridge, c_.handle, c_.block, tables_.gainCodes, true, true,
                             tables_.window[record][subStep], tables_.compensatedGains[record][subStep]))
        return false;
    const std::uint8_t selector = c_.block.scanSelectors[subStep];
    // The sub-step's selector is passed as both scan arguments.
    c_.bridge.KV8350TriggerScan(c_.handle, selector, selector);
    // Two bytes per channel are read into raw row subStep.
    return ReadChannelRawData(c_.bridge, c_.handle, c_.block, tables_.rawFrame[subStep], 2 * channels, 0);
}

}  // namespace overta::calibration
