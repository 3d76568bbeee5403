// CUpdatePage: the one page of the update tool and the owner of every piece of
// a run's state: the open controller and what is known about it, the
// settings, the loaded image, the update record, the parameter blocks and the
// progress of an update. Nothing of it outlives the page.
//
// The page is a window of the message loop. Its handlers run on the loop's
// thread, one at a time; page messages are always posted (PostPageMessage),
// never sent. It never draws: it sets its texts and control states on its
// PageView, and the front end shows them.
//
// Its operations are grouped by what they do, one source file per group:
//   UpdatePage.cpp               construction, destruction, message map,
//                                data exchange, posting
//   PageStart.cpp                the start sequence, page values, title
//   ControllerIdentification.cpp finding, opening and identifying the
//                                controller, its removal
//   TargetSetMatching.cpp        which target set applies to the controller
//   BarcodeInfo.cpp              the controller's barcode block
//   ImageLoading.cpp             choosing and reading an image file
//   ImageCompatibility.cpp       whether an image suits the controller
//   FlashProgramming.cpp         erase, download, record writes
//   FlashCommands.cpp            the Erase and Verify commands, the banner,
//                                re-enumeration with devcon
//   UpdateSequence.cpp           the steps of an update run
//   WaitingAndRetry.cpp          wait timers, device watch, failure handler,
//                                hotkeys
//   Maintenance.cpp              resets, register check, uniformity tool,
//                                result files
//   HardwareCalibration.cpp      the analog front end's calibration
#pragma once

#include "device/HidBridge.h"
#include "platform/FileDialog.h"
#include "shared/IniReader.h"
#include "parameters/AfeParameterBlock.h"
#include "parameters/AfeSection0Block.h"
#include "updater/app/UpdateSettings.h"
#include "updater/page/ControllerInfo.h"
#include "updater/page/PageServices.h"
#include "updater/image/FirmwareImage.h"
#include "updater/image/ImageReadResult.h"
#include "updater/page/PageView.h"
#include "updater/page/RunObserver.h"
#include "updater/workflow/RegisterFile.h"
#include "updater/workflow/ResultFiles.h"
#include "updater/workflow/UpdateRecord.h"
#include "updater/workflow/WorkflowOutput.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace overta::page {

class CUpdatePage : public platform::Window {
public:
    explicit CUpdatePage(PageServices services);
    ~CUpdatePage() override;

    CUpdatePage(const CUpdatePage&) = delete;
    CUpdatePage& operator=(const CUpdatePage&) = delete;

    // --- the window ---
    void OnMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam) override;
    void OnTimer(platform::TimerId timer) override;
    // The start sequence; false when the page asked the program to end.
    bool OnInitDialog();

    // --- page operations used across the tool ---
    void DoDataExchange();
    void InitPageValues();
    void RefreshTitle();
    void PostPageMessage(platform::MessageId message);

    bool IdentifyController();
    void ResetControllerInfo();
    // False after "Check ModelName Fail!" (the program was asked to end).
    bool MatchTargetSet();
    void ReadBarcodeInfo();
    void RestoreBarcodeInfo();

    // Image files.
    int LoadImage();
    int ReadBlockImage(const std::string& path);
    int ReadContainerImage(const std::string& path);
    int CheckImageCompatibility();
    static int WT1ModelOf(const std::string& versionText);

    // The phase flags and buttons after a controller was identified.
    void ResetSequenceState();

    // Flash programming.
    int EraseApplication();
    int DownloadImage();
    int DownloadContainerImage();
    void WriteRecords(std::uint16_t count, std::span<const std::uint8_t> records);
    int ReenumerateDevice();
    // A programming step that failed: its box (held back under AutoRetry)
    // and its log line. Returns 0, the step's result.
    int ProgrammingFailure(const std::string& box, const char* caption, platform::BoxIcon icon,
                           const std::string& logLine);
    // A record the loader refused: its text logged with and without the
    // tool's prefix, around its box.
    void RecordWriteFailure(const std::string& text, platform::BoxIcon icon);
    // The start of a download: the loader ready, the flash erased, the erase
    // bar at 75 and 100 %. False once a failure has been reported.
    bool PrepareLoader(platform::BoxIcon icon, const char* eraseFailLogLine);
    // The end of a download: the loader's binary check result, then the MCU
    // reset that starts the new firmware. False once a failure has been reported.
    bool StartDownloadedFirmware(bool crcChecked, platform::BoxIcon icon);

    // The flash commands and the banner.
    void OnEraseCommand();
    void OnVerifyCommand();
    void PaintResultBanner();

    // The update run.
    void OnUpdateStep();
    void OnUpdateFailed();
    void OnWaitTimer(platform::TimerId timer);
    void OnDeviceWatch();
    // A key-down before the page's own key handling; false: the key goes on.
    bool PreTranslateKeyDown(char key, bool ctrl, bool alt);

    // Maintenance after a download.
    bool ResetParameters();
    bool ResetAutoCalibrationData();
    bool CheckRegisters();
    bool RunHardwareCalibration();
    bool StartUniformityTool();
    void WriteResultFile(workflow::RunEnd end);
    void WriteSimpleResultFile();
    // A run that ends without passing after it has a summary (the final
    // comparison found a difference, the register check failed): this run's
    // Fail goes to both result files, so no earlier unit's Pass survives.
    void WriteFailedResultFiles();

    // --- state, for the front ends and the tests ---
    const PageView& View() const { return view_; }
    PageView& View() { return view_; }
    const ControllerInfo& Info() const { return info_; }
    const UpdateSettings& Settings() const { return settings_; }
    UpdateSettings& Settings() { return settings_; }
    int TargetIndex() const { return targetIndex_; }
    // The target set a run's texts come from: the chosen one, else set 1.
    int TargetSet() const { return targetIndex_ >= 0 && targetIndex_ <= 2 ? targetIndex_ : 0; }
    // The records the download writes from the loaded image, counted as the
    // writer counts them (each table capped as it is written).
    std::int64_t DownloadRecordCount() const;
    device::HidHandle DeviceHandle() const { return deviceHandle_; }
    const device::HidDeviceRecord& DeviceRecord() const { return deviceRecord_; }
    const std::string& StatusText() const { return statusText_; }
    const std::string& UpdateLog() const { return updateLog_; }
    const std::string& ImagePath() const { return image_->imagePath; }
    const image::FirmwareImage& Image() const { return *image_; }
    bool ImageLoaded() const { return imageLoaded_; }
    const std::array<std::uint8_t, device::kBarcodeBlockBytes>& BarcodeBuffer() const { return barcodeBuffer_; }
    const std::string& BarcodeText() const { return barcodeText_; }
    bool Type9Mark() const { return type9Mark_; }
    bool DownloadDone() const { return downloadDone_; }
    void SetDownloadDone(bool done) { downloadDone_ = done; }
    bool ResultFailed() const { return resultFailed_; }
    int LoopCount() const { return loopCount_; }
    int VerifyState() const { return verifyState_; }
    const workflow::UpdateRecord& Record() const { return updateRecord_; }

    // Who is told about each run (the run history); nobody by default.
    void SetRunObserver(RunObserver* observer) { runObserver_ = observer != nullptr ? observer : &NoRunObserver(); }

    // The banner text the page starts with, and the version it names.
    static constexpr const char* kTitleBase = "oVertaUpdate v2.3.2.7 For ";
    static constexpr std::string_view kProgramVersion = "2.3.2.7";
    static constexpr const char* kTitleMaker = "ZK";

private:
    // Message handlers.
    void OnCommand(int controlId);
    void OnDeviceChange(platform::WParam event, platform::LParam handle);
    void OnDeviceRemoved();

    // Steps of the update run.
    void CheckAlreadyUpdated(bool& ended);
    void LoadStep();
    void EraseStep();
    void DownloadStep();
    void ResetStep();
    void FinalStep();
    // Upper-cases the compared texts in place; true when the controller
    // carries the target set's identity.
    bool ControllerMatchesTarget();
    void WriteRecordWithStatus(std::uint8_t status);
    void RebuildUpdateRecord();
    workflow::WorkflowOutput Output();
    std::string& TargetText(int which);
    void SetBar(ControlId id, int position);
    void SetBarRange(ControlId id, int lower, int upper);
    static std::string PercentText(int percent);
    void Refresh() { DoDataExchange(); }

    // Image steps.
    void ReportLoadFailure(bool blockImage);
    bool AcceptImageHeader(const image::ImageTexts& texts);

    // Identification steps.
    bool IdentifyApplication(std::int32_t typeCode);
    bool IdentifyLoader(std::int32_t typeCode);
    void IdentifyUnknownMode();
    // The sum of the edge-difference reference bytes when the controller asks
    // for its parameter CRC to be corrected by them.
    bool ReadAfeParameterCrc(std::uint16_t& referenceSum);
    void RegisterInterfaceNotifications();
    void UnregisterInterfaceNotifications();
    void RegisterRemovalNotification();
    void UnregisterRemovalNotification();

    static int AcceptKnownDevice(void* context, const char* path, const char* text, std::uint32_t number1,
                                 std::uint32_t number2, std::uint16_t word1, std::uint16_t word2);
    static int AcceptListedDevice(void* context, const char* path, const char* text, std::uint32_t number1,
                                  std::uint32_t number2);
    static void OnTypeReport(void* context, std::uintptr_t reserved, const std::uint8_t* report, std::size_t length);
    bool AcceptDevice(const char* path, const char* text, std::uint32_t number1, std::uint32_t number2);

    void Debug(const std::string& line) { services_.debug.Write(line); }
    platform::BoxAnswer Box(const std::string& text, const char* caption, platform::BoxButtons buttons,
                            platform::BoxIcon icon, bool owned = true);
    void SetButton(ControlId id, bool enabled) { view_.SetEnabled(id, enabled); }
    std::string& TargetFirmware(int index);

    PageServices services_;
    PageView view_;

    // Device connection.
    device::HidHandle deviceHandle_ = nullptr;
    device::HidDeviceRecord deviceRecord_{};
    std::string deviceText_;
    device::ReportRegistration reportRegistration_ = 0;
    bool interfaceNotifications_ = false;
    // Set while the page is registered for the removal of the open handle.
    bool removalRegistration_ = false;
    bool type9Mark_ = false;

    ControllerInfo info_;
    int targetIndex_ = -1;

    UpdateSettings settings_;
    const std::string settingsPath_;
    std::unique_ptr<CIniReader> iniReader_;

    // The loaded image, with the "Target Firmware" texts (large: on the heap).
    std::unique_ptr<image::FirmwareImage> image_ = std::make_unique<image::FirmwareImage>();

    // Run state.
    std::string updateLog_;
    std::string statusText_;
    std::string erasePercentText_;
    std::string downloadPercentText_;
    std::string loopCountText_ = "-";
    bool imageLoaded_ = false;
    bool eraseDone_ = false;
    bool downloadDone_ = false;
    bool updateDone_ = false;
    bool retryPending_ = false;
    // The next step of a run whose controller left the bus between two steps
    // arrived while no controller was open. The device watch posts the step
    // again when it finds a controller; the run waits for it as for a retry
    // (timer 2, with its time-out). Without this a station that loses its unit
    // after the download would sit idle for ever, with no result and no exit.
    // A step without a run (a start that found no controller) sets nothing:
    // that run begins with the operator's Go!.
    bool stepPending_ = false;
    bool busy_ = false;
    int waitSeconds_ = 0;
    static constexpr int kWaitLimit = 60;
    int loopCount_ = 0;
    bool resultFailed_ = false;
    // The firmware version the controller reported before this run's first
    // erase. A retry finds the controller in its loader, whose version reads
    // " Unknown ": the WT1 model check of the retry's load compares against
    // this text instead. Emptied when the run ends.
    std::string versionBeforeErase_;
    workflow::UpdateRecord updateRecord_{};

    // Page copies of the controller's tables (register check).
    ParameterWordTable parameterTable_{};
    FrequencyTable frequencyTable_{};
    workflow::ReferenceCheckWords referenceCheckWords_{};
    int verifyState_ = 0;

    // Parameter blocks.
    AfeParameterBlock afeBlock_{};
    AfeSection0Block section0Block_{};

    // Barcode block. Only a block read from the controller at start is
    // written back after an update (BarcodeInfo.cpp): never the zeros of a
    // read that failed or did not run.
    std::array<std::uint8_t, device::kBarcodeBlockBytes> barcodeBuffer_{};
    std::string barcodeText_;
    bool barcodeRead_ = false;

    RunObserver* runObserver_ = &NoRunObserver();
};

}  // namespace overta::page
