// The update run: a chain of steps, one per posted WM_UPDATE_STEP, chosen
// each time from the phase flags. Between the steps the controller leaves the
// bus and comes back; the device watch posts the next step when it is found.
#include "updater/page/UpdatePage.h"

#include "shared/TextFormat.h"
#include "updater/app/ControllerCodes.h"
#include "updater/app/CustomerNames.h"
#include "updater/page/TypeCodes.h"
#include "updater/workflow/ResultFiles.h"

#include <cstdio>

namespace overta::page {

namespace {

// The same ten codes as IsLoaderCode. ResetStep asks for an MCU reset only for these codes.
constexpr int kMcuResetCodes[] = {1, 2, 3, 7, 14, 15, 16, 17, 19, 21};
bool IsMcuResetCode(std::int32_t code) {
    for (int c : kMcuResetCodes)
        if (c == code) return true;
    return false;
}

// FinalStep sets the working mode to kWorkingModeParameters and then back to kWorkingModeNormal.
constexpr std::uint16_t kWorkingModeParameters = 0x8000;
constexpr std::uint16_t kWorkingModeNormal = 0;

}  // namespace

// --- shared pieces ---

workflow::WorkflowOutput CUpdatePage::Output() {
    // Each sink captures this, so the returned output must not outlive the page. Every box it
    // shows has only an Ok button and is owned by the page when box.owned is set.
    workflow::WorkflowOutput output;
    output.log = [this](std::string_view text) { updateLog_ += text; };
    output.debug = [this](std::string_view text) { services_.debug.Write(text); };
    output.box = [this](const workflow::WorkflowBox& box) {
        services_.boxes.Show(box.owned ? this : nullptr, box.text, box.caption, platform::BoxButtons::Ok, box.icon);
    };
    return output;
}

// The target texts of the chosen set: 0 model, 1 version, 2 CRC,
// 3 parameter CRC, 4 parameter version.
std::string& CUpdatePage::TargetText(int which) {
    // TargetSet turns any index outside 0–2 (such as -1 before a match) into set 1. which must be
    // 0–4 and is not checked. For example, which 2 with targetIndex_ 1 returns TargetCRC2.
    const int set = TargetSet();
    std::string* texts[5][3] = {
        {&settings_.TargetModel1, &settings_.TargetModel2, &settings_.TargetModel3},
        {&settings_.TargetVersion1, &settings_.TargetVersion2, &settings_.TargetVersion3},
        {&settings_.TargetCRC1, &settings_.TargetCRC2, &settings_.TargetCRC3},
        {&settings_.TargetParameterCRC1, &settings_.TargetParameterCRC2, &settings_.TargetParameterCRC3},
        {&settings_.TargetParameterVersion1, &settings_.TargetParameterVersion2, &settings_.TargetParameterVersion3},
    };
    return *texts[which][set];
}

// Both the controller texts and the target texts in the settings stay upper-cased after this call,
// and the page shows them that way from then on.
bool CUpdatePage::ControllerMatchesTarget() {
    // The model is upper-cased as well: a 6100's model carries its device
    // string as the controller gives it, and the comparison ignores case.
    for (std::string* text : {&info_.modelName, &info_.firmwareVersion, &info_.firmwareCRC, &info_.parameterCRC,
                              &info_.parameterVersion})
        workflow::UpperCaseAscii(*text);
    for (int which = 0; which < 5; ++which) workflow::UpperCaseAscii(TargetText(which));
    const bool basic = info_.modelName == TargetText(0) && info_.firmwareVersion == TargetText(1) &&
                       info_.firmwareCRC == TargetText(2);
    // For other types the parameter texts are upper-cased but not compared.
    if (!workflow::IsFullIdentityType(info_.typeCode.load())) return basic;
    return basic && info_.parameterVersion == TargetText(4) && info_.parameterCRC == TargetText(3);
}

void CUpdatePage::RebuildUpdateRecord() {
    // The record is rebuilt from the current identity and clock. OnUpdateStep does this on every
    // step for record-building types.
    updateRecord_ = workflow::BuildUpdateRecord(info_.typeCode.load(), info_.modelName, info_.firmwareVersion,
                                                FindBannerCustomer(), deviceRecord_.word2,
                                                services_.loop.GetClock().Now());
}

void CUpdatePage::WriteRecordWithStatus(std::uint8_t status) {
    // The status is kept in the page's copy too. The encoded bytes are then written to the open
    // handle.
    updateRecord_.status = status;
    const auto bytes = workflow::EncodeUpdateRecord(updateRecord_);
    services_.bridge.DevWriteUpdateRecord(deviceHandle_, bytes.data());
}

// --- the dispatcher ---

void CUpdatePage::OnUpdateStep() {
    // No open controller. If any phase flag is set, the run waits for it: stepPending_ is set and
    // the 1 s download-wait timer starts with waitSeconds_ reset, so the time-out counts from now.
    if (deviceHandle_ == nullptr) {
        // Without a run (a start that found no controller) nothing waits: the
        // device watch shows the controller when it answers and enables Go!.
        const bool inRun = imageLoaded_ || eraseDone_ || downloadDone_ || updateDone_;
        if (inRun) {
            stepPending_ = true;
            waitSeconds_ = 0;
            services_.loop.SetTimer(*this, kWaitAfterDownloadTimer, 1000);
        }
        return;
    }
    // A controller is open, so any pending step is being served now.
    stepPending_ = false;
    if (workflow::IsRecordBuildingType(info_.typeCode.load())) RebuildUpdateRecord();
    // The already-updated check runs only for an automatic, unforced run at its very start (image
    // not loaded, nothing erased or downloaded).
    if (settings_.AutoRun != 0 && settings_.ForceUpdate == 0 && !imageLoaded_ && !downloadDone_ && !eraseDone_) {
        bool ended = false;
        CheckAlreadyUpdated(ended);
        if (ended) return;
    }
    // The first phase flag still false picks the step. Each step sets its own flag on success. For
    // example, with image loaded and erase done but no download, the step is DownloadStep.
    if (!imageLoaded_) {
        LoadStep();
    } else if (!eraseDone_) {
        EraseStep();
    } else if (!downloadDone_) {
        DownloadStep();
    } else if (!updateDone_) {
        ResetStep();
    } else {
        FinalStep();
    }
}

// ended becomes true only when the program was asked to quit. On a mismatch, and under LoopTest,
// ended stays false, so OnUpdateStep goes on to LoadStep and a full update follows.
void CUpdatePage::CheckAlreadyUpdated(bool& ended) {
    runObserver_->StepStarted(*this, RunStep::AlreadyUpdatedCheck);
    Output().LogAndDebug("[oVertaUpdate] Check FW Information.\r\n");
    const bool matches = ControllerMatchesTarget();
    runObserver_->StepEnded(*this, RunStep::AlreadyUpdatedCheck, matches);
    if (!matches) return;
    std::string message;
    if (workflow::IsFullIdentityType(info_.typeCode.load())) {
        message = Format(
            "Model: %s, Version: %s, CRC: %s, Parameter CRC: %s, Parameter Version: %s, already download!\r\n",
            TargetText(0).c_str(), TargetText(1).c_str(), TargetText(2).c_str(), TargetText(3).c_str(),
            TargetText(4).c_str());
    } else {
        // For types without the full identity, the DAC reset runs before the pass is reported. Its
        // result is only logged.
        updateLog_ += services_.bridge.DevResetDAC(deviceHandle_) != 0 ? "[oVertaUpdate] Reset DAC OK!\r\n"
                                                                       : "[oVertaUpdate] Reset DAC Fail!\r\n";
        message = Format("Model: %s, Version: %s, CRC: %s already download!\r\n", TargetText(0).c_str(),
                         TargetText(1).c_str(), TargetText(2).c_str());
    }
    updateLog_ += message;
    updateLog_ += workflow::kResultPassLine;
    // Under AutoExit no box is shown, so nothing waits for the operator before the program quits.
    if (settings_.AutoExit == 0) Box(message, "oVertaUpdate", platform::BoxButtons::Ok, platform::BoxIcon::Warning);
    WriteResultFile(workflow::RunEnd::Finished);
    WriteSimpleResultFile();
    // The exit code is 1 when the program quits, and -1 under LoopTest, where the program stays
    // open.
    runObserver_->RunEnded(*this, RunOutcome::Passed, settings_.LoopTest == 0 ? 1 : -1);
    if (settings_.LoopTest == 0) {
        services_.loop.Quit(1);
        ended = true;
    }
}

// --- the steps ---

void CUpdatePage::LoadStep() {
    // On success the next step is posted at once, with no wait timer. On failure WM_UPDATE_FAILED
    // goes to OnUpdateFailed.
    runObserver_->StepStarted(*this, RunStep::Load);
    Output().LogAndDebug("[oVertaUpdate] Load Image.\r\n");
    const int loaded = LoadImage();
    runObserver_->StepEnded(*this, RunStep::Load, loaded != 0);
    if (loaded != 0) {
        retryPending_ = false;
        imageLoaded_ = true;
        PostPageMessage(WM_UPDATE_STEP);
    } else {
        PostPageMessage(WM_UPDATE_FAILED);
    }
}

// The erase start is stamped on the record before the erase is tried.
void CUpdatePage::EraseStep() {
    Debug("[oVertaUpdate] Erase Flash.\r\n");
    workflow::MarkEraseStart(updateRecord_, services_.loop.GetClock().Now());
    busy_ = true;
    // Only the first erase of a run stores the version: a retry finds the text already set.
    // FinalStep clears it again.
    if (versionBeforeErase_.empty()) versionBeforeErase_ = info_.firmwareVersion;
    runObserver_->StepStarted(*this, RunStep::Erase);
    const int erased = EraseApplication();
    runObserver_->StepEnded(*this, RunStep::Erase, erased != 0);
    // On failure busy_ stays true and no wait timer starts. Only the posted failure carries the
    // run on.
    if (erased == 0) {
        updateLog_ += "[oVertaUpdate] Erase device fail\r\n";
        PostPageMessage(WM_UPDATE_FAILED);
        statusText_ = "Erase Fail!";
        Refresh();
        return;
    }
    updateLog_ += "[oVertaUpdate] Erase device success\r\n";
    busy_ = false;
    waitSeconds_ = 0;
    // No step is posted after a successful erase. The run continues when the wait timer or device
    // watch finds the controller again.
    services_.loop.SetTimer(*this, kWaitAfterEraseTimer, 1000);
    statusText_ = "Erase Finish!";
    retryPending_ = false;
    eraseDone_ = true;
    Refresh();
}

void CUpdatePage::DownloadStep() {
    Output().LogAndDebug("[oVertaUpdate] Download Image.\r\n");
    // The erase-wait timer is stopped first, so it cannot fire while the download runs.
    services_.loop.KillTimer(*this, kWaitAfterEraseTimer);
    busy_ = true;
    runObserver_->StepStarted(*this, RunStep::Download);
    int result = 0;
    // The writer is chosen by loader code: 1 uses the container writer, the others the block
    // writer. A code that is not listed, such as application code 4, leaves result 0 and so counts
    // as a failed download.
    switch (info_.typeCode.load()) {
        case 1:
            Debug("[oVertaUpdate] Controller Type: 6600.\r\n");
            result = DownloadContainerImage();
            break;
        case 2:
            Debug("[oVertaUpdate] Controller Type: 6100\r\n");
            result = DownloadImage();
            break;
        case 3: case 14: case 16: case 19: case 21:
            Debug("[oVertaUpdate] Controller Type: 6800\r\n");
            result = DownloadImage();
            break;
        case 7: case 15: case 17:
            Debug("[oVertaUpdate] Controller Type: 3400\r\n");
            result = DownloadImage();
            break;
        default: break;
    }
    runObserver_->StepEnded(*this, RunStep::Download, result != 0);
    if (result == 0) {
        updateLog_ += "[oVertaUpdate] Download Image Fail\r\n";
        statusText_ = "Downloading Fail!";
        Refresh();
        PostPageMessage(WM_UPDATE_FAILED);
        return;
    }
    updateLog_ += "[oVertaUpdate] Download Image success, Wait PnP\r\n";
    statusText_ = "Download Done!";
    busy_ = false;
    waitSeconds_ = 0;
    retryPending_ = false;
    downloadDone_ = true;
    // As after the erase, the next step waits for the controller to come back, counted by the
    // download-wait timer.
    services_.loop.SetTimer(*this, kWaitAfterDownloadTimer, 1000);
    Debug("[oVertaUpdate] Download OK, Wait PnP!\r\n");
    Refresh();
}

void CUpdatePage::ResetStep() {
    // The wait cursor covers the whole step, boxes included.
    const WaitCursor wait(view_);
    auto& bridge = services_.bridge;
    const std::int32_t code = info_.typeCode.load();
    runObserver_->StepStarted(*this, RunStep::Reset);
    Output().LogAndDebug("[oVertaUpdate] Reset Controller.\r\n");
    // If the MCU reset fails, the run halts without a posted message. The Reset step gets RunEnded
    // but no StepEnded, and record-writing types store the failure status on the controller.
    if (IsMcuResetCode(code)) {
        if (bridge.DevMCUReset(deviceHandle_) == 0) {
            if (settings_.AutoRetry == 0)
                Box("MCU Reset Fail!\r\nPlease try again.", "Error!", platform::BoxButtons::Ok,
                    platform::BoxIcon::Warning);
            updateLog_ += "[oVertaUpdate] MCU Reset Fail!\r\n";
            if (workflow::IsRecordWritingType(code)) WriteRecordWithStatus(workflow::kRecordStatusFailure);
            runObserver_->RunEnded(*this, RunOutcome::Halted, -1);
            return;  // the run halts here
        }
        updateLog_ += "[oVertaUpdate] MCU Reset success\r\n";
    }
    // The download-wait timer stops only once the MCU reset succeeded or was not needed.
    services_.loop.KillTimer(*this, kWaitAfterDownloadTimer);
    statusText_ = "Reset parameters...";
    SetBar(kIdcWaitBar, 0);
    busy_ = false;
    bool success = true;
    updateLog_ += "[oVertaUpdate] Reset parameters\r\n";
    // Under LoopTest with RetryCnt 1, a failed DAC or firmware reset ends the run where it stands.
    // Otherwise the failure goes on to the failure handler below.
    const bool halts = settings_.LoopTest != 0 && settings_.RetryCnt == 1;

    switch (code) {
        // Type 4 runs both resets even when the first fails. The status text ends on the second
        // one either way.
        case 4:
            if (settings_.AutoRun == 0)
                Box("Download OK! Please wait for parameters reset!", "oVertaUpdate", platform::BoxButtons::Ok,
                    platform::BoxIcon::Information);
            if (!ResetParameters()) {
                updateLog_ += "Reset parameters Fail!\r\n";
                success = false;
            }
            statusText_ = "Reset Parameters Done!";
            if (!ResetAutoCalibrationData()) {
                updateLog_ += "Reset DS Fail!\r\n";
                success = false;
            }
            statusText_ = "Reset Auto Calibration Done!";
            break;
        case 5:
            if (settings_.AutoRun == 0)
                Box("Download OK! Please wait for parameters reset!", "oVertaUpdate", platform::BoxButtons::Ok,
                    platform::BoxIcon::Information);
            if (!ResetAutoCalibrationData()) {
                updateLog_ += "[oVertaUpdate] Reset DS Fail!\r\n";
                success = false;
            }
            statusText_ = "Reset Auto Calibration Done!";
            break;
        case 6:
        case 8:
            // The DAC reset runs only when RunDACAfterUpdateDone is set. Its box appears even
            // under AutoRetry.
            if (settings_.RunDACAfterUpdateDone != 0) {
                if (bridge.DevResetDAC(deviceHandle_) == 0) {
                    success = false;
                    updateLog_ += "[oVertaUpdate] Reset DAC Fail!\r\n";
                    Box("DAC Calibration Fail!\r\nPlease try again.", "Error!", platform::BoxButtons::Ok,
                        platform::BoxIcon::Warning);
                    if (halts) {
                        runObserver_->RunEnded(*this, RunOutcome::Halted, -1);
                        return;
                    }
                }
                statusText_ = "DAC Calibration Done!";
            }
            break;
        default: break;
    }

    // For the AFE codes a failed calibration or uniformity table only shows a box. success is not
    // cleared, so the Reset step can still pass.
    if (IsAfeApplicationCode(code)) {
        if (settings_.Run8350HWCal != 0) {
            // Models whose name contains "1XXX" or "2XXX" skip calibration. Their warning box has
            // no owner.
            if (info_.modelName.find("1XXX") != std::string::npos || info_.modelName.find("2XXX") != std::string::npos) {
                Box("This Model do NOT Need Hardware Calibration !!", "WARRING", platform::BoxButtons::Ok,
                    platform::BoxIcon::None, false);
            } else {
                runObserver_->StepStarted(*this, RunStep::Calibration);
                const bool calibrated = RunHardwareCalibration();
                runObserver_->StepEnded(*this, RunStep::Calibration, calibrated);
                if (!calibrated)
                    Box("Kv8350 Hardware Calibration Fail !!", "WARRING", platform::BoxButtons::Ok,
                        platform::BoxIcon::None, false);
            }
        }
        if (settings_.Kv8350UniformityTable != 0) {
            runObserver_->StepStarted(*this, RunStep::UniformityTable);
            const bool built = StartUniformityTool();
            runObserver_->StepEnded(*this, RunStep::UniformityTable, built);
            if (!built)
                Box("Kv8350 Create Uniformity Table Fail !!", "WARRING", platform::BoxButtons::Ok,
                    platform::BoxIcon::None, false);
        }
    } else if (code != 18 && code != 20 && success) {
        if (bridge.ResetDevFirmware(deviceHandle_) == 0) {
            success = false;
            updateLog_ += "[oVertaUpdate] Reset DevFirmware Fail!\r\n";
            Box("Reset parameters Fail!\r\nPlease try again.", "Error!", platform::BoxButtons::Ok,
                platform::BoxIcon::Warning);
            statusText_ = "Reset Controller Fail!";
            if (halts) {
                runObserver_->RunEnded(*this, RunOutcome::Halted, -1);
                return;
            }
        }
    }

    updateLog_ += "[oVertaUpdate] Reset parameters success\r\n";
    runObserver_->StepEnded(*this, RunStep::Reset, success);
    // On success updateDone_ is set and the next step, FinalStep, is posted at once. A failure
    // posts WM_UPDATE_FAILED instead.
    if (success) {
        retryPending_ = false;
        updateDone_ = true;
        updateLog_ += "[oVertaUpdate] Firmware Update Success!\r\n";
        statusText_ = "Firmware Update Success!";
        downloadPercentText_ = " 100 %";
        Refresh();
        PostPageMessage(WM_UPDATE_STEP);
    } else {
        if (settings_.AutoRetry == 0)
            Box("Firmware Update Error!\r\nPlease try again.", "Error!", platform::BoxButtons::Ok,
                platform::BoxIcon::Warning);
        updateLog_ += "[oVertaUpdate] Firmware Update Error!\r\n";
        statusText_ = "Firmware Update Error!";
        Refresh();
        PostPageMessage(WM_UPDATE_FAILED);
    }
}

void CUpdatePage::FinalStep() {
    auto& bridge = services_.bridge;
    // All phase flags are cleared first. Whatever happens below, the next WM_UPDATE_STEP begins a
    // new run at LoadStep.
    ResetSequenceState();
    const std::int32_t code = info_.typeCode.load();

    // Each mode change shows its own box on failure, and the second runs even when the first
    // fails. The box texts tell the two callers apart.
    const auto setWorkingModes = [&](const char* passthroughFail, const char* normalFail) {
        if (bridge.KV8350SetWorkingMode(deviceHandle_, kWorkingModeParameters) == 0)
            Box(passthroughFail, "Message", platform::BoxButtons::Ok, platform::BoxIcon::Error);
        updateLog_ += "[oVertaUpdate] Set to normal mode\r\n";
        if (bridge.KV8350SetWorkingMode(deviceHandle_, kWorkingModeNormal) == 0)
            Box(normalFail, "Message", platform::BoxButtons::Ok, platform::BoxIcon::Error);
    };
    // Touch-capable systems are 6.1 and later; later major versions count too
    // (a version 10.0 is no older than 6.1).
    const auto& version = services_.systemVersion;
    // For example, 6.0 gives false, while 6.1 and 10.0 give true.
    const bool touchCapable = version.major > 6 || (version.major == 6 && version.minor >= 1);
    // Touch-capable systems: codes 4 and 5 get report mode 4, codes 6 and 8 get mode 6, and the
    // AFE codes get their working modes; other codes get nothing. Older systems: the AFE codes get
    // their working modes, 18 and 20 nothing, and every other code mode 1.
    if (touchCapable) {
        if (code == 4 || code == 5) {
            updateLog_ += "[oVertaUpdate] Set report mode: 0x04\r\n";
            bridge.SetDevReportMode(deviceHandle_, 4);
        } else if (code == 6 || code == 8) {
            updateLog_ += "[oVertaUpdate] Set report mode: 0x06\r\n";
            bridge.SetDevReportMode(deviceHandle_, 6);
        } else if (IsAfeApplicationCode(code)) {
            setWorkingModes("KV8350SetWorkingMode PASSTHROUGH-2 FAIL!!", "KV8350SetWorkingMode NORMAL-2 FAIL!!");
        }
    } else if (IsAfeApplicationCode(code)) {
        setWorkingModes("KV8350SetWorkingMode PASSTHROUGH-3 FAIL!!", "KV8350SetWorkingMode NORMAL-3 FAIL!!");
    } else if (code != 18 && code != 20) {
        updateLog_ += "[oVertaUpdate] Set report mode: 0x01\r\n";
        bridge.SetDevReportMode(deviceHandle_, 1);
    }

    // Cleared here, so the next run's first erase stores its own version again.
    versionBeforeErase_.clear();
    if (settings_.CheckReg != 0) {
        Debug("[oVertaUpdate] Check FW Register.\r\n");
        // A failed register check writes failed result files and halts. The program neither quits
        // nor writes the success record.
        if (!CheckRegisters()) {  // reported there; the run halts
            WriteFailedResultFiles();
            runObserver_->RunEnded(*this, RunOutcome::Halted, -1);
            return;
        }
        statusText_ = "Check Reg OK!\r\n";
        updateLog_ += "Check Reg OK!\r\n";
    }

    if (settings_.AutoRun != 0) {
        Debug("[oVertaUpdate] Check Download Result.\r\n");
        // Under LoopTest the loop count rises and WM_UPDATE_FAILED is posted instead of the
        // comparison. The run still finishes below and writes its pass.
        if (settings_.LoopTest != 0) {
            ++loopCount_;
            loopCountText_ = std::to_string(loopCount_);
            PostPageMessage(WM_UPDATE_FAILED);
        } else {
            const bool full = workflow::IsFullIdentityType(code);
            runObserver_->StepStarted(*this, RunStep::FinalComparison);
            const bool matches = ControllerMatchesTarget();
            runObserver_->StepEnded(*this, RunStep::FinalComparison, matches);
            // A difference fails the run and ends the program with code 0. The success status is
            // never written to the controller.
            if (!matches) {
                const std::string message =
                    full ? Format("Model: %s, Version: %s, CRC: %s,Parameter CRC: %s,Parameter Version: %s is different "
                                  "with Target Firmware!",
                                  TargetText(0).c_str(), TargetText(1).c_str(), TargetText(2).c_str(),
                                  TargetText(3).c_str(), TargetText(4).c_str())
                         : Format("Model: %s, Version: %s, CRC: %s is different with Target Firmware!",
                                  TargetText(0).c_str(), TargetText(1).c_str(), TargetText(2).c_str());
                statusText_ = message;
                updateLog_ += message;
                WriteFailedResultFiles();
                Refresh();
                Box(message, "oVertaUpdate", platform::BoxButtons::Ok, platform::BoxIcon::Error);
                runObserver_->RunEnded(*this, RunOutcome::Failed, 0);
                services_.loop.Quit(0);
                return;
            }
            updateLog_ += "Check Model / Version / CRC\r\n";
            updateLog_ += "Model: " + TargetText(0) + " Pass\r\n";
            updateLog_ += "FW Version: " + TargetText(1) + " Pass\r\n";
            updateLog_ += "CRC: " + TargetText(2) + " Pass\r\n";
            if (full) {
                updateLog_ += "Paremter CRC: " + TargetText(3) + " Pass\r\n";
                updateLog_ += "Paremter Version: " + TargetText(4) + " Pass\r\n";
            }
        }
    }

    // The record is marked finished first. Only record-writing types then store it on the
    // controller with the success status.
    workflow::MarkFinished(updateRecord_, code, info_.modelName, info_.firmwareVersion, services_.loop.GetClock().Now());
    if (workflow::IsRecordWritingType(code)) WriteRecordWithStatus(workflow::kRecordStatusSuccess);
    updateLog_ += "[oVertaUpdate] FW Update Finish\r\n";
    Debug("[oVertaUpdate] FW Update Finish.\r\n");
    updateLog_ += workflow::kResultPassLine;
    // The barcode block is written back only for codes that keep one and only when
    // BackupBarcodeInfo is set.
    if (HasBarcodeBlock(code) && settings_.BackupBarcodeInfo != 0) RestoreBarcodeInfo();
    WriteResultFile(workflow::RunEnd::Finished);
    WriteSimpleResultFile();
    // The exit code 1 reported here matches the Quit(1) below. With AutoExit 0 the finish box is
    // shown and the program stays open.
    runObserver_->RunEnded(*this, RunOutcome::Passed, settings_.AutoExit != 0 && settings_.LoopTest == 0 ? 1 : -1);
    Refresh();
    if (settings_.AutoExit == 0) {
        Box("Firmware Update Finish!", "oVertaUpdate", platform::BoxButtons::Ok, platform::BoxIcon::Information);
    } else if (settings_.LoopTest == 0) {
        services_.loop.Quit(1);
    }
}

}  // namespace overta::page
