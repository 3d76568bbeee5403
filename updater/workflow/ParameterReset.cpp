/*
 * Carries out the Reset step's two device actions. A zero return from the bridge becomes a log
 * line, a warning box unless the run is automatic, and a false result.
 */
#include "updater/workflow/ParameterReset.h"

#include <cstdint>

#include "parameters/ParameterTables.h"

namespace overta::workflow {

bool ResetParameters(device::HidBridge& bridge, device::HidHandle handle, bool autoRetry,
                     const WorkflowOutput& output) {
    std::uint16_t checkWord = 0;
    if (bridge.DevReadParameter(handle, kTableCheckIndex, &checkWord) == 0) {
        if (!autoRetry) output.Box({kGetStatusFailText, kErrorCaption, platform::BoxIcon::Warning, true});
        output.Log(kGetStatusFailLine);
        return false;
    }
    // The cast wraps 65535 to 0, so the written word differs from the one read for every value.
    if (bridge.DevWriteParameter(handle, kTableCheckIndex, static_cast<std::uint16_t>(checkWord + 1)) == 0) {
        if (!autoRetry) output.Box({kSetStatusFailText, kErrorCaption, platform::BoxIcon::Warning, true});
        output.Log(kSetStatusFailLine);
        return false;
    }
    return true;
}

bool ResetAutoCalibrationData(device::HidBridge& bridge, device::HidHandle handle, bool resetAutoCalibration,
                              bool autoRun, const WorkflowOutput& output) {
    // Returning true here lets the caller go on as if the reset had been done.
    if (!resetAutoCalibration) {
        return true;
    }
    if (bridge.DevResetAutoCalibration(handle) == 0) {
        if (!autoRun) output.Box({kAutoCalibrationFailText, kErrorCaption, platform::BoxIcon::Warning, true});
        output.Log(kAutoCalibrationFailLine);
        return false;
    }
    return true;
}

}  // namespace overta::workflow
