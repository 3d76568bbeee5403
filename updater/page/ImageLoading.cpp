// Choosing an image file, recognising its family by the extension, reading
// it into the page's FirmwareImage and leaving the page ready to program it.
#include "updater/page/UpdatePage.h"

#include "platform/LittleEndian.h"
#include "platform/Paths.h"
#include "shared/TextCase.h"
#include "updater/app/CustomerNames.h"
#include "updater/app/SettingsLoader.h"
#include "updater/image/BlockImageReader.h"
#include "updater/image/ContainerImageReader.h"
#include "updater/image/ImageFamilies.h"
#include "updater/image/ImageHeaderText.h"

namespace overta::page {

namespace {

// The dialog's filter text, with labels and patterns separated by '|' and ending in "||", and the
// text the file-name field starts with.
struct DialogFilter {
    const char* filter;
    const char* initialName;
};

// The open-file dialog offers the family of the controller (or of the image
// loaded before).
DialogFilter DialogFilterFor(std::int32_t typeCode) {
    // Each pair of type codes shares one filter and one pattern. Any other code gets the combined
    // filter, which lists several extensions.
    switch (typeCode) {
        case 1: case 5: return {"KVC6600 Firmware Image|*.66p|*.*|*.*||", "*.66p"};
        case 2: case 4: return {"KVC6100 Firmware Image|*.ovtp|*.*|*.*||", "*.ovtp"};
        case 3: case 6: return {"KVC6800 Firmware Image|*.68p|*.*|*.*||", "*.68p"};
        case 7: case 8: return {"KVC3400 Firmware Image|*.34p|*.*|*.*||", "*.34p"};
        case 10: case 14: return {"KVC6810 Firmware Image|*.681p|*.*|*.*||", "*.681p"};
        case 12: case 16: return {"KVC6820 Firmware Image|*.682p|*.*|*.*||", "*.682p"};
        case 11: case 15: return {"KVC3410 Firmware Image|*.341p|*.*|*.*||", "*.341p"};
        case 13: case 17: return {"KVC3420 Firmware Image|*.342p|*.*|*.*||", "*.342p"};
        case 18: case 19: return {"KVC8620 Firmware Image|*.86p|*.*|*.*||", "*.86p"};
        case 20: case 21: return {"KVC4500 Firmware Image|*.45p|*.*|*.*||", "*.45p"};
        default: return {"KORU Firmware Image|*.ovtp|*.66p|*.34p|*.*|*.*||", "*.ovtp; *.66p; *.68p; *.34p;"};
    }
}

constexpr const char* kDefaultExtensionText = "oVerta Firmware Image";
// Byte offset in the block header of the 16-bit little-endian count that becomes the download
// bar's upper bound.
constexpr std::size_t kHeaderMainRecordCountAt = 17;

// Views of the strings that CustomerNames() holds. ReadBlockImage builds this list once, in a
// static, and reuses it for every image.
std::vector<std::string_view> CustomerNameList() {
    const auto& names = CustomerNames();
    return std::vector<std::string_view>(names.begin(), names.end());
}

}  // namespace

// The block reader calls this with an image's header texts through acceptHeader. It copies them
// into image_->texts. Without a controller it only refreshes the controls and accepts; otherwise
// the answer is CheckImageCompatibility's, which may ask the user.
bool CUpdatePage::AcceptImageHeader(const image::ImageTexts& texts) {
    image::ApplyImageTexts(texts, image_->texts);
    if (deviceHandle_ == nullptr) {
        DoDataExchange();
        return true;
    }
    return CheckImageCompatibility() != 0;
}

// Returns 1 when the reader reports ok. The family code passed on is the one LoadImage has just
// stored from the file's extension.
int CUpdatePage::ReadBlockImage(const std::string& path) {
    static const std::vector<std::string_view> names = CustomerNameList();
    image::BlockReadOptions options;
    options.familyCode = info_.typeCode.load();
    options.customerNames = names;
    options.onLayout = [this](image::ImageLayout layout) {
        Debug(layout == image::ImageLayout::Old ? "[oVertaUpdate] Old FW\r\n" : "[oVertaUpdate] New FW\r\n");
    };
    options.acceptHeader = [this](const image::ImageTexts& texts) { return AcceptImageHeader(texts); };
    const image::ImageReadResult result = image::ReadBlockImageFile(path, options, *image_);
    // The warning box does not decide the result; the return below still follows result.ok.
    if (result.headerCheckWordFailed) {
        Box("Firmware Header Error!", "oVertaUpdate", platform::BoxButtons::Ok, platform::BoxIcon::Warning);
    } else if (result.layout == image::ImageLayout::Old && result.texts) {
        image::ApplyImageTexts(*result.texts, image_->texts);
    }
    return result.ok ? 1 : 0;
}

// Container images get no compatibility check here. Any texts the reader returns replace the
// page's image texts.
int CUpdatePage::ReadContainerImage(const std::string& path) {
    const image::ImageReadResult result = image::ReadContainerImageFile(path, *image_);
    if (result.texts) image::ApplyImageTexts(*result.texts, image_->texts);
    return result.ok ? 1 : 0;
}

// Only block images add the first log line. The box is skipped under AutoRun, so an unattended run
// is not held up by it.
void CUpdatePage::ReportLoadFailure(bool blockImage) {
    if (blockImage) updateLog_ += "[oVertaUpdate] Load image fail\r\n";
    if (settings_.AutoRun == 0)
        Box("Load frimware file error!\r\nPlease try again.", "Error!", platform::BoxButtons::Ok,
            platform::BoxIcon::Warning);
    updateLog_ += "[oVertaUpdate] Load frimware file error!\r\n";
    statusText_ = "Load frimware file error!\r\n";
}

// Returns 1 only when the image has been read and a controller is open. Every other path returns 0
// and leaves imageLoaded_ as it was.
int CUpdatePage::LoadImage() {
    const DialogFilter filter = DialogFilterFor(info_.typeCode.load());
    // A negative target index counts as entry 0.
    const int target = targetIndex_ >= 0 ? targetIndex_ : 0;

    // The auto path keeps the imagePath that OnInitDialog set and takes only the file name from
    // the target entry.
    if (settings_.AutoRun != 0 || (!image_->imagePath.empty() && !TargetFirmware(target).empty())) {
        const std::string& name = TargetFirmware(target);
        updateLog_ += "[oVertaUpdate] Auto run preload image\r\n" + name + "\r\n";
        image_->imageFileName = name;
        DoDataExchange();
    } else {
        // A file chosen by hand always becomes target entry 0.
        targetIndex_ = 0;
        const auto chosen = services_.fileDialog.OpenFile(
            {this, filter.filter, filter.initialName, kDefaultExtensionText});
        if (!chosen) {
            updateLog_ += "[oVertaUpdate] Load image cancel\r\n";
            return 0;
        }
        image_->imagePath = *chosen;
        // The name after the folder, whichever separator this system takes.
        image_->imageFileName = chosen->substr(platform::FolderOf(*chosen).size());
        updateLog_ += image_->imagePath + "\r\n";
        settings_.TargetFirmware1 = image_->imageFileName;
        // With PreLoadImage the chosen path is written as PreLoadImageName, and OnInitDialog
        // preloads it at the next start. The settings reader is created, and the settings
        // reloaded, only if none exists yet.
        if (settings_.PreLoadImage != 0) {
            if (!iniReader_) {
                iniReader_ = std::make_unique<CIniReader>(settingsPath_);
                if (!LoadSettings(*iniReader_, settings_))
                    Box("Read Setting File Error!", "Warning", platform::BoxButtons::Ok, platform::BoxIcon::Warning);
            }
            iniReader_->WriteValue(image_->imagePath, "PreLoadImageName", kSettingsSection);
            SetButton(kIdcLoadImage, false);
            SetButton(kIdcGo, true);
        }
        DoDataExchange();
    }

    std::string& fileName = image_->imageFileName;
    // The stored name is lower-cased in place, so the extension lookup ignores case and the
    // control later shows the lower-cased name.
    fileName = LowerCase(fileName);
    const auto family = image::FamilyOfFileName(fileName);
    if (!family) {
        updateLog_ += "[oVertaUpdate] Unknown image format\r\n";
        return 0;
    }
    updateLog_ += "[oVertaUpdate] " + std::string(family->name) + "\r\n";
    // The file's family overwrites the controller's type code. That code then picks the reader
    // here and the dialog filter next time.
    info_.typeCode.store(family->familyCode);

    if (family->format == image::ImageFormat::Block) {
        if (ReadBlockImage(image_->imagePath) == 0) {
            ReportLoadFailure(true);
            return 0;
        }
    } else {
        if (ReadContainerImage(image_->imagePath) == 0) {
            ReportLoadFailure(false);
            return 0;
        }
        updateLog_ += "[oVertaUpdate] Load image success\r\n";
    }

    // The image stays in image_, but without a controller the load counts as failed.
    if (deviceHandle_ == nullptr) {
        updateLog_ += "[oVertaUpdate] Invalid device handle\r\n";
        DoDataExchange();
        return 0;
    }

    SetButton(kIdcGo, true);
    const auto& header = image_->blockHeader;
    ProgressBar download = view_.Progress(kIdcDownloadBar);
    // For example, bytes 0x20 0x01 at offsets 17 and 18 give a range of 0 to 288.
    download.SetRange(0, platform::GetU16(header, kHeaderMainRecordCountAt));
    view_.SetProgress(kIdcDownloadBar, download);
    DoDataExchange();

    ResetSequenceState();

    ProgressBar erase = view_.Progress(kIdcEraseBar);
    erase.position = 0;
    view_.SetProgress(kIdcEraseBar, erase);
    // The bar is read back from the view, so the range set above survives while its position and
    // step are reset.
    download = view_.Progress(kIdcDownloadBar);
    download.position = 0;
    download.step = 1;
    view_.SetProgress(kIdcDownloadBar, download);
    // These texts reach the controls only at the page's next data exchange.
    erasePercentText_ = downloadPercentText_ = " 0 %";
    imageLoaded_ = true;
    return 1;
}

}  // namespace overta::page
