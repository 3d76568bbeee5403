// The maintenance an update run does after the download and the records it
// leaves behind: parameter and auto-calibration resets, the register check,
// the uniformity tool and the result files (the analog front end's
// calibration has a file of its own). The work itself lives in the workflow
// code; these operations hand it the page's controller, settings and outputs.
#include "updater/page/UpdatePage.h"

#include "platform/Paths.h"
#include "shared/TextFormat.h"
#include "updater/workflow/ParameterReset.h"
#include "updater/workflow/RegisterCheck.h"
#include "updater/workflow/ResultFiles.h"

namespace overta::page {

namespace {
constexpr const char* kUniformityToolName = "oVerta8350Suite";
}  // namespace

bool CUpdatePage::ResetParameters() {
    return workflow::ResetParameters(services_.bridge, deviceHandle_, settings_.AutoRetry != 0, Output());
}

bool CUpdatePage::ResetAutoCalibrationData() {
    return workflow::ResetAutoCalibrationData(services_.bridge, deviceHandle_, settings_.ResetAutoCalibration != 0,
                                              settings_.AutoRun != 0, Output());
}

bool CUpdatePage::CheckRegisters() {
    const workflow::RegisterCheckContext context{
        services_.bridge, deviceHandle_, services_.programFolder, settings_.Reg, services_.loop.GetClock(), Output(),
        [this] { services_.pausePrompt.Pause(); }};
    return workflow::CheckRegisters(context, {parameterTable_, frequencyTable_, referenceCheckWords_});
}

bool CUpdatePage::StartUniformityTool() {
    std::string text =
        Format("-cCreateUniformityTable -v%d", static_cast<int>(settings_.Kv8350UniformityThreshold));
    if (settings_.Kv8350UniformityLog == 0) text += " -disableLog";
    const platform::ProcessResult result =
        services_.processRunner.RunAndWait(services_.programFolder + platform::ProgramFileName(kUniformityToolName), text);
    if (result.outcome == platform::ProcessResult::Outcome::FileNotFound)
        Box("oVerta8350Suite.exe not found !", "ERROR", platform::BoxButtons::Ok, platform::BoxIcon::None, false);
    return result.Ran() && result.exitCode == 0;
}

void CUpdatePage::WriteResultFile(workflow::RunEnd end) {
    const workflow::IdentityTexts controller{info_.modelName, info_.firmwareVersion, info_.firmwareCRC,
                                             info_.parameterCRC, info_.parameterVersion};
    const workflow::IdentityTexts target{TargetText(0), TargetText(1), TargetText(2), TargetText(3), TargetText(4)};
    workflow::WriteResultFile(services_.programFolder, info_.typeCode.load(), settings_.AutoRun != 0, end, controller,
                              target, updateLog_);
}

void CUpdatePage::WriteFailedResultFiles() {
    resultFailed_ = true;
    WriteResultFile(workflow::RunEnd::Failed);
    WriteSimpleResultFile();
}

void CUpdatePage::WriteSimpleResultFile() {
    workflow::WriteSimpleResultFile(services_.bridge, deviceHandle_, services_.programFolder, resultFailed_, Output());
}

}  // namespace overta::page
