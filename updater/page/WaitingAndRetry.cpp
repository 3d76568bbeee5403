// What happens between the steps of an update run: the wait timers after the
// erase and the download, the device watch that finds the controller again,
// the failure handler that retries or ends the run, and the page's hotkeys.
#include "updater/page/UpdatePage.h"

#include "shared/TextFormat.h"

namespace overta::page {

namespace {
// The wait timers tick once a second, and waitSeconds_ counts the ticks.
constexpr unsigned kWaitTickMs = 1000;
}  // namespace

void CUpdatePage::OnUpdateFailed() {
    busy_ = false;
    retryPending_ = true;
    // In loop test the retry count is not decreased, so retries go on as long as RetryCnt starts
    // above 0.
    if (settings_.AutoRetry != 0 && settings_.RetryCnt > 0) {
        updateLog_ += "[oVertaUpdate] Update Error, Wait Retry!\r\n\r\n";
        if (settings_.LoopTest == 0) --settings_.RetryCnt;
        ResetControllerInfo();
        ResetSequenceState();
        statusText_ = settings_.LoopTest != 0 ? Format("Update Error, Wait Retry (Loop-%d)!", loopCount_)
                                              : Format("Update Error, Wait Retry (%d)!", settings_.RetryCnt);
        // The retry reuses the download wait timer from zero. OnDeviceWatch kills it and posts a
        // step once the controller is found, because retryPending_ is set.
        waitSeconds_ = 0;
        services_.loop.SetTimer(*this, kWaitAfterDownloadTimer, kWaitTickMs);
        Refresh();
        runObserver_->RetryStarted(*this);
        return;
    }
    versionBeforeErase_.clear();
    updateLog_ += workflow::kResultFailLine;
    resultFailed_ = true;
    stepPending_ = false;  // the run is over; a controller found later starts nothing
    WriteResultFile(workflow::RunEnd::Failed);
    WriteSimpleResultFile();
    if (workflow::IsRecordWritingType(info_.typeCode.load())) WriteRecordWithStatus(workflow::kRecordStatusFailure);
    if (settings_.AutoRun == 0)
        Box("Firmware update FAIL! Please try again", "oVertaUpdate", platform::BoxButtons::Ok,
            platform::BoxIcon::Warning, false);
    statusText_ = "Firmware update FAIL! Please try again!";
    // The observer receives exit code 0 when the loop is about to quit, and -1 otherwise.
    runObserver_->RunEnded(*this, RunOutcome::Failed, settings_.AutoExit != 0 ? 0 : -1);
    if (settings_.AutoExit != 0) {
        services_.loop.Quit(0);
    } else {
        ResetSequenceState();
    }
    Refresh();
}

void CUpdatePage::OnWaitTimer(platform::TimerId timer) {
    const WaitCursor wait(view_);
    // The count rises by one per tick until it equals kWaitLimit; the next tick after that is the
    // timeout.
    if (waitSeconds_ != kWaitLimit) {
        ++waitSeconds_;
        SetBar(kIdcWaitBar, waitSeconds_);
        statusText_ = "Wait device response: " + std::to_string(waitSeconds_) + " secs";
        Refresh();
        return;
    }
    services_.loop.KillTimer(*this, timer);
    // The timer id alone tells which wait timed out and picks the message.
    const bool afterErase = timer == kWaitAfterEraseTimer;
    if (settings_.AutoRetry == 0)
        Box(afterErase ? "Wait Erase PnP timeout!\r\nPlease try again." : "Wait Download PnP timeout!\r\nPlease try again.",
            "Error!", platform::BoxButtons::Ok, platform::BoxIcon::Warning);
    updateLog_ += afterErase ? "[oVertaUpdate] Wait Erase PnP timeout!\r\nPlease try again.\r\n"
                             : "[oVertaUpdate] Wait Download PnP timeout!\r\nPlease try again.\r\n";
    // The timeout is reported through WM_UPDATE_FAILED, so OnUpdateFailed decides between a retry
    // and the end of the run.
    PostPageMessage(WM_UPDATE_FAILED);
}

void CUpdatePage::OnDeviceWatch() {
    // With no open handle the controller is scanned for again, after the stored device path is
    // cleared.
    if (deviceHandle_ == nullptr) {
        deviceRecord_.SetPath("");
        if (IdentifyController()) {
            // A controller found partway through a run continues the sequence; one found while
            // idle only resets the sequence state.
            if (downloadDone_ || eraseDone_ || retryPending_ || stepPending_) {
                services_.loop.KillTimer(*this, kWaitAfterDownloadTimer);
                PostPageMessage(WM_UPDATE_STEP);
            } else {
                ResetSequenceState();
            }
        } else {
            Debug("[oVertaUpdate] Scan device Fail!\r\n");
        }
        RefreshTitle();
        Refresh();
        return;
    }
    // With a handle open, PnP unsupported and no step running, a support query that returns 0 is
    // taken to mean the device is gone.
    if (settings_.SupportPnP == 0 && !busy_ && services_.bridge.DevIAPQuerySupport(deviceHandle_) == 0) {
        UnregisterRemovalNotification();
        PostPageMessage(WM_DEVICE_REMOVED);
    }
}

bool CUpdatePage::PreTranslateKeyDown(char key, bool ctrl, bool alt) {
    // Ctrl+Alt+L disables the load-image button and Ctrl+Alt+U enables it. Each then forces an
    // immediate repaint, and the function returns false for every key.
    if (ctrl && alt && (key == 'L' || key == 'l')) {
        Debug("[oVertaUpdate] Ctrl + Alt + L\r\n");
        SetButton(kIdcLoadImage, false);
        services_.loop.Invalidate(*this);
        services_.loop.ProcessPendingPaint();
    } else if (ctrl && alt && (key == 'U' || key == 'u')) {
        Debug("[oVertaUpdate] Ctrl + Alt + U\r\n");
        SetButton(kIdcLoadImage, true);
        services_.loop.Invalidate(*this);
        services_.loop.ProcessPendingPaint();
    }
    return false;
}

}  // namespace overta::page
