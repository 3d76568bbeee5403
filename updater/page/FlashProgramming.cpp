// Programming the controller's application through its loader: the erase
// that sends it into the loader, and the downloads of block and container
// images record by record.
#include "updater/page/UpdatePage.h"

#include "platform/LittleEndian.h"
#include "shared/TextFormat.h"
#include "updater/image/BlockImageFormat.h"
#include "updater/image/ContainerImageFormat.h"
#include "updater/image/FlashRecord.h"

#include <algorithm>

namespace overta::page {

namespace {

using image::kFlashRecordSize;

// Fixed positions of the erase bar, which spans the whole programming.
constexpr int kEraseBarSteps = 6;
// Erase-bar position, out of 6, after EraseApplication invalidated the application info; shown
// with the text 25 %.
constexpr int kEraseBarInvalidated = 3;
// Position at the start of a download, shown with 50 %.
constexpr int kEraseBarDownloadStart = 4;
// Position once the loader answered ready, shown with 75 %.
constexpr int kEraseBarLoaderReady = 5;
// Last position, reached once the loader erased flash, shown with 100 %.
constexpr int kEraseBarErased = 6;

// For example, page 3, block 7 and checksum 0x5A end the text with "Page: 3, Block: 7, CRC: 5A".
std::string DownloadFailText(int page, int block, int checksum) {
    return Format("Downalod Fail: Page: %d, Block: %d, CRC: %02X", page, block, checksum);
}

std::string ExtendFailText(int section, int page, int block, int checksum) {
    return Format("Downalod Extend Fail: Block: %d, Page: %d, Blk: %d, CRC: %02X", section, page, block, checksum);
}

// For example, 42 gives " 42 %". Passing the sign through %c avoids escaping it in the format
// string.
std::string PercentTextOf(int percent) { return Format(" %d %c", percent, '%'); }

// The download bar and its percentage text while a run of records is
// written, one record after another. A record changes nothing the page shows
// but the bar and the text, and the text only when the percentage moves:
// after the first record's full refresh, a record refreshes that text alone
// when its number changed (refreshing unchanged texts shows nothing new).
// A USB bus needs about a millisecond per record; the page's share of it
// stays a few hundredths of a microsecond.
class DownloadProgress {
public:
    // Starts from the bar's current settings, so each record changes only its position.
    DownloadProgress(PageView& view, std::string& percentText)
        : view_(view), percentText_(percentText), bar_(view.Progress(kIdcDownloadBar)) {}

    // The record that brings the bar to `position` and the text to `percent`
    // is written; `refresh` is the page's full refresh.
    template <typename Refresh>
    void RecordWritten(int position, int percent, Refresh&& refresh) {
        bar_.position = position;
        view_.SetProgress(kIdcDownloadBar, bar_);
        // shownPercent_ starts at -1, so the first record always counts as a move.
        const bool moved = percent != shownPercent_;
        if (moved) {
            percentText_ = PercentTextOf(percent);
            shownPercent_ = percent;
        }
        // The first record gets a full refresh. Later records refresh only the percentage control,
        // and only when its number changed.
        if (first_)
            refresh();
        else if (moved)
            view_.SetText(kIdcDownloadPercent, percentText_);
        first_ = false;
    }

private:
    PageView& view_;
    std::string& percentText_;
    ProgressBar bar_;
    int shownPercent_ = -1;
    bool first_ = true;
};

// How many of `available` records a table whose header says `count` writes.
std::size_t RecordsWritten(std::uint16_t count, std::size_t available) {
    // Caps a header's count at the records actually present. For example, a count of 300 against
    // 256 available writes 256.
    return std::min<std::size_t>(count, available);
}

// How many code records a container image writes: its descriptor's count
// read as signed, capped at what the image can hold.
int CodeRecordsWritten(std::uint16_t count) {
    // Reading the word as int16 makes 0x8000 and above negative, and the clamp turns them into 0.
    // For example, 0xFFFF reads as -1 and writes no code records.
    return std::clamp<int>(static_cast<std::int16_t>(count), 0, static_cast<int>(image::kCodeRecordCapacity));
}

// A container image's header says whether section records follow the code.
bool HasSections(const std::array<std::uint8_t, image::kContainerHeaderSize>& header) {
    // The header-size word, read as signed, is compared with the marker value that means section
    // records follow.
    return static_cast<std::int16_t>(platform::GetU16(header, image::kContainerHeaderSizeAt)) ==
           image::kContainerHeaderWithSections;
}

// The sections a container image's download goes through, and the records
// it writes of section j (when the reader found that section valid).
std::size_t SectionsWritten(const std::array<std::uint8_t, image::kContainerHeaderSize>& header) {
    // Capped at the section capacity, so indexing sections[] stays in bounds.
    return std::min<std::size_t>(platform::GetU16(header, image::kSectionCountAt), image::kSectionCapacity);
}
std::size_t SectionRecordsWritten(const std::array<std::uint8_t, image::kContainerHeaderSize>& header, std::size_t j) {
    // Section counts are 16-bit words two bytes apart, so section j's count sits at
    // kSectionRecordCountAt + 2 * j.
    return std::min<std::size_t>(platform::GetU16(header, image::kSectionRecordCountAt + 2 * j),
                                 image::kSectionRecordCapacity);
}

// The title names the version the page reports.
static_assert(std::string_view(CUpdatePage::kTitleBase).substr(std::string_view("oVertaUpdate v").size(),
                                                                CUpdatePage::kProgramVersion.size()) ==
              CUpdatePage::kProgramVersion);

}  // namespace

// Counts the records a download will write, using the same caps as the download loops. Type code 1
// means a container image: its code records plus the records of each valid section. Any other code
// means a block image: its main table plus every extension table.
std::int64_t CUpdatePage::DownloadRecordCount() const {
    // The type code is loaded once here, because the device library's thread can store it at any
    // time.
    if (info_.typeCode.load() == 1) {
        const auto& header = image_->containerHeader;
        std::int64_t total = CodeRecordsWritten(
            platform::GetU16(image_->descriptors, image::kDescriptorSize + image::kDescriptorCountAt));
        if (HasSections(header))
            for (std::size_t j = 0; j < SectionsWritten(header); ++j)
                if (image_->sections[j].valid) total += static_cast<std::int64_t>(SectionRecordsWritten(header, j));
        return total;
    }
    const auto& header = image_->blockHeader;
    std::int64_t total = static_cast<std::int64_t>(
        RecordsWritten(platform::GetU16(header, image::kMainRecordCountAt), image::kMainRecordCapacity));
    for (std::size_t table = 0; table < image::kExtensionTableCount; ++table)
        total += static_cast<std::int64_t>(
            RecordsWritten(platform::GetU16(header, image::kExtensionCountAt[table]), image::kExtensionTableCapacity));
    return total;
}

std::string CUpdatePage::PercentText(int percent) { return PercentTextOf(percent); }

// Reads the bar, changes one setting, and writes it back, so the bar's other settings are kept.
void CUpdatePage::SetBar(ControlId id, int position) {
    ProgressBar bar = view_.Progress(id);
    bar.position = position;
    view_.SetProgress(id, bar);
}

void CUpdatePage::SetBarRange(ControlId id, int lower, int upper) {
    ProgressBar bar = view_.Progress(id);
    bar.SetRange(lower, upper);
    view_.SetProgress(id, bar);
}

// Shows the box only when AutoRetry is 0, always appends the log line, and always returns 0.
// Callers declared bool therefore get false.
int CUpdatePage::ProgrammingFailure(const std::string& box, const char* caption, platform::BoxIcon icon,
                                    const std::string& logLine) {
    if (settings_.AutoRetry == 0) Box(box, caption, platform::BoxButtons::Ok, icon);
    updateLog_ += logLine;
    return 0;
}

// Appends the tagged log line itself, then reports through ProgrammingFailure, which appends the
// text once more without the tag.
void CUpdatePage::RecordWriteFailure(const std::string& text, platform::BoxIcon icon) {
    updateLog_ += "[oVertaUpdate] " + text + "\r\n";
    ProgrammingFailure(text, "Error!", icon, text + "\r\n");
}

// Needs an open handle. Asks the loader whether it is ready, then erases flash, moving the erase
// bar to 5 and then 6 along the way. Returns false at the first failure. The caller supplies the
// erase-failure log line, since block and container downloads log different texts.
bool CUpdatePage::PrepareLoader(platform::BoxIcon icon, const char* eraseFailLogLine) {
    auto& bridge = services_.bridge;
    if (deviceHandle_ == nullptr)
        return ProgrammingFailure("Device Error!", "Message", icon, "[oVertaUpdate] Device Error!\r\n");
    if (bridge.DevIAPQueryLoaderReady(deviceHandle_) == 0)
        return ProgrammingFailure("Query Loader Ready Fail!\r\nPlease try again.", "Error!", icon,
                                  "[oVertaUpdate] Query Loader Ready Fail!\r\n");
    SetBar(kIdcEraseBar, kEraseBarLoaderReady);
    erasePercentText_ = PercentText(75);
    Refresh();
    if (bridge.DevIAPEraseFlash(deviceHandle_) == 0)
        return ProgrammingFailure("Erase Firmware Fail!\r\nPlease try again.", "Error!", icon, eraseFailLogLine);
    SetBar(kIdcEraseBar, kEraseBarErased);
    erasePercentText_ = PercentText(100);
    Refresh();
    return true;
}

// The controller is reset only after the loader has confirmed the binary CRC.
bool CUpdatePage::StartDownloadedFirmware(bool crcChecked, platform::BoxIcon icon) {
    if (!crcChecked)
        return ProgrammingFailure("Check binary CRC Fail!\r\nPlease try again.", "Error!", icon,
                                  "[oVertaUpdate] Check binary CRC Fail!\r\n");
    if (services_.bridge.DevMCUReset(deviceHandle_) == 0)
        return ProgrammingFailure("MCU Reset Fail!\r\nPlease try again.", "Error!", icon,
                                  "[oVertaUpdate] MCU Reset Fail!\r\n");
    return true;
}

// Disables Load Image and Go, then optionally writes an in-progress record, sends the lock key,
// invalidates the application info, and resets the controller. On return both buttons are still
// disabled; OnEraseCommand re-enables Load Image.
int CUpdatePage::EraseApplication() {
    const WaitCursor wait(view_);
    view_.SetProgress(kIdcEraseBar, {0, kEraseBarSteps, 0, 1});
    erasePercentText_ = PercentText(0);
    SetButton(kIdcLoadImage, false);
    statusText_ = "Erasing...";
    SetButton(kIdcGo, false);

    auto& bridge = services_.bridge;
    // For record-writing types, an in-progress status record is written before anything is
    // invalidated.
    if (workflow::IsRecordWritingType(info_.typeCode.load())) WriteRecordWithStatus(workflow::kRecordStatusInProgress);
    // The lock key is sent only when one is configured, and the result of that call is not
    // checked.
    if (!settings_.SecurityLockKey.empty())
        bridge.DevIAPSetLockKey(deviceHandle_, settings_.SecurityLockKey.c_str(),
                                static_cast<int>(settings_.SecurityLockKey.size()));
    if (bridge.DevIAPInvalidAppInfo(deviceHandle_) == 0)
        return ProgrammingFailure("DevIAPInvalidAppInfo Fail!\r\nPlease try again.", "Error!",
                                  platform::BoxIcon::Warning, "[oVertaUpdate] DevIAPInvalidAppInfo Fail!\r\n");
    SetBar(kIdcEraseBar, kEraseBarInvalidated);
    erasePercentText_ = PercentText(25);
    Refresh();
    // Two refreshes in a row, so the page shows the bar step and then the new status text.
    statusText_ = "Eras Finish, Wait for controller reset!";
    Refresh();
    if (bridge.DevMCUReset(deviceHandle_) == 0)
        return ProgrammingFailure("DevMCUReset Fail!\r\nPlease try again.", "Error!", platform::BoxIcon::Warning,
                                  "[oVertaUpdate] DevMCUReset Fail!\r\n");
    // Once reset, the handle is closed when type9Mark_ is set or PnP waiting is off, which leaves
    // deviceHandle_ null.
    if ((type9Mark_ || settings_.DisableWaitPnP != 0) && deviceHandle_ != nullptr) {
        bridge.CloseHIDDevice(deviceHandle_);
        deviceHandle_ = nullptr;
    }
    return 1;
}

// Writes one table's records, checking each before it is sent. Stops at the first failure without
// passing a result back to the caller.
void CUpdatePage::WriteRecords(std::uint16_t count, std::span<const std::uint8_t> records) {
    // A zero count writes nothing and leaves the download bar as it was.
    if (count == 0) return;
    // The image readers never accept more records than a run can hold; a
    // run is still written no further than the records it was given.
    const std::size_t total = RecordsWritten(count, records.size() / kFlashRecordSize);
    // The range and the percentages use the header count, not the capped total. For example, a
    // count of 300 with 256 records present leaves the bar at 256 of 300 and the text at 85 %.
    view_.SetProgress(kIdcDownloadBar, {0, count, 0, 1});
    DownloadProgress progress(view_, downloadPercentText_);
    for (std::size_t i = 0; i < total; ++i) {
        // Pending paints are handled before every record, so the page keeps drawing during the
        // loop.
        services_.loop.ProcessPendingPaint();
        if (settings_.DisableWaitPnP != 0) services_.loop.Sleep(1);
        const auto record = records.subspan(i * kFlashRecordSize, kFlashRecordSize);
        // The data bytes the record's length covers, zero beyond it: a full
        // record's own bytes as they stand, a shorter one through a buffer.
        const auto full = record.subspan<image::kFlashRecordDataAt, image::kFlashRecordDataSize>();
        std::array<std::uint8_t, image::kFlashRecordDataSize> padded;
        std::span<const std::uint8_t, image::kFlashRecordDataSize> data = full;
        // A short record is padded. For example, a length of 10 copies bytes 0 to 9 and zeroes the
        // rest. A length at or above the data size uses the record's own bytes directly.
        if (record[image::kFlashRecordLengthAt] < image::kFlashRecordDataSize) {
            padded.fill(0);
            std::copy_n(full.begin(), record[image::kFlashRecordLengthAt], padded.begin());
            data = padded;
        }
        // The checksum is computed over the padded data and must equal the stored byte. On a
        // mismatch, nothing is written for that record.
        const std::uint8_t checksum = image::RecordChecksum8(data);
        if (checksum != record[image::kFlashRecordChecksumAt]) {
            ProgrammingFailure("Verify Block Fail!", "Error!", platform::BoxIcon::Warning,
                               "[oVertaUpdate] Verify Block Fail!\r\n");
            return;
        }
        const std::uint8_t page = record[image::kFlashRecordPageAt];
        const std::uint8_t block = record[image::kFlashRecordBlockAt];
        if (services_.bridge.DevIAPWriteBlock(deviceHandle_, page, block, record[image::kFlashRecordLengthAt],
                                              checksum, data.data()) == 0) {
            RecordWriteFailure(DownloadFailText(page, block, checksum), platform::BoxIcon::Warning);
            return;
        }
        // For example, with a count of 200, the record at i = 49 sets the position to 50 and the
        // text to 25 %.
        progress.RecordWritten(static_cast<int>(i + 1), static_cast<int>(100 * (i + 1) / count), [this] { Refresh(); });
    }
}

// Resets the download bar, prepares the loader, writes the main table and then four extension
// tables, checks the CRC, and resets the controller. Returns 0 when the loader, the CRC or the
// reset fails. A failed record write only ends its own table's run.
int CUpdatePage::DownloadImage() {
    const WaitCursor wait(view_);
    auto& bridge = services_.bridge;
    ProgressBar download = view_.Progress(kIdcDownloadBar);
    download.position = 0;
    download.step = 1;
    view_.SetProgress(kIdcDownloadBar, download);
    downloadPercentText_ = PercentText(0);
    SetButton(kIdcLoadImage, false);
    SetBar(kIdcEraseBar, kEraseBarDownloadStart);
    erasePercentText_ = PercentText(50);
    Refresh();

    if (!PrepareLoader(platform::BoxIcon::Warning, "[oVertaUpdate] Flash Erase Firmware Fail!\r\n")) return 0;

    const auto& header = image_->blockHeader;
    const auto word = [&](std::size_t at) { return platform::GetU16(header, at); };
    WriteRecords(word(image::kMainRecordCountAt), image_->mainRecords.Bytes(image::kMainRecordCapacity));
    // Extension tables in programming order: 1, 2, 3, 4.
    for (std::size_t table = 0; table < image::kExtensionTableCount; ++table)
        WriteRecords(word(image::kExtensionCountAt[table]),
                     image_->extensionTables[table].Bytes(image::kExtensionTableCapacity));

    // Type 21 checks the CRC against a 32-bit value from the extra record. Every other type checks
    // it against the 16-bit code length in the header.
    const std::uint16_t crc = word(image::kFirmwareCrcAt);
    const bool checked =
        info_.typeCode.load() == 21
            ? bridge.DevIAPCheckBinaryCRCEx(deviceHandle_, platform::GetU32(image_->extraRecord, image::kExtraRecordValueAt),
                                            crc) != 0
            : bridge.DevIAPCheckBinaryCRC(deviceHandle_, word(image::kCodeLengthAt), crc) != 0;
    if (!StartDownloadedFirmware(checked, platform::BoxIcon::Warning)) return 0;

    // When PnP waiting is off, the device is re-enumerated. If the helper is missing, the method
    // returns 1 here, before Load Image is re-enabled.
    if (settings_.DisableWaitPnP != 0 && ReenumerateDevice() == 0) return 1;
    if (type9Mark_ && deviceHandle_ != nullptr) {
        bridge.CloseHIDDevice(deviceHandle_);
        deviceHandle_ = nullptr;
    }
    if (settings_.PreLoadImage == 0) SetButton(kIdcLoadImage, true);
    return 1;
}

// Unlike DownloadImage, this uses no wait cursor and does not reset the download bar's step or its
// text first.
int CUpdatePage::DownloadContainerImage() {
    auto& bridge = services_.bridge;
    SetBar(kIdcEraseBar, kEraseBarDownloadStart);
    erasePercentText_ = PercentText(50);
    Refresh();

    // Container boxes carry no icon.
    if (!PrepareLoader(platform::BoxIcon::None, "[oVertaUpdate] Erase Firmware Fail!\r\n")) return 0;

    const auto& header = image_->containerHeader;
    const bool withSections = HasSections(header);

    // Writes one record as it stands in the image; false after its failure
    // was reported.
    const auto writeRecord = [&](std::span<const std::uint8_t, kFlashRecordSize> record, const std::string& failText) {
        if (bridge.DevIAPWriteBlock(deviceHandle_, record[image::kFlashRecordPageAt], record[image::kFlashRecordBlockAt],
                                    record[image::kFlashRecordLengthAt], record[image::kFlashRecordChecksumAt],
                                    record.data() + image::kFlashRecordDataAt) != 0)
            return true;
        RecordWriteFailure(failText, platform::BoxIcon::None);
        return false;
    };

    // The raw count sets the bar range, the percentages and the CRC length; the signed, clamped
    // value only bounds the loop.
    const std::uint16_t count = platform::GetU16(image_->descriptors, image::kDescriptorSize + image::kDescriptorCountAt);
    const int signedCount = CodeRecordsWritten(count);
    // For example, a count of 100 gives a range of 0 to 99.
    SetBarRange(kIdcDownloadBar, 0, static_cast<std::uint16_t>(count - 1));
    DownloadProgress progress(view_, downloadPercentText_);
    for (int i = 0; i < signedCount; ++i) {
        services_.loop.ProcessPendingPaint();
        const auto record = image_->codeRecords[static_cast<std::size_t>(i)];
        // The stored checksum is checked before the record is written, and a mismatch ends the
        // whole download.
        if (!image::RecordChecksumMatches(record)) {
            // Shown whatever AutoRetry says: a broken image must not be retried.
            Box("Verify Block Fail!", "Error!", platform::BoxButtons::Ok, platform::BoxIcon::None);
            return 0;
        }
        if (!writeRecord(record, DownloadFailText(record[0], record[1], record[image::kFlashRecordChecksumAt])))
            return 0;
        // For example, with a count of 100, i = 0 moves the bar to 1 and the text to 1 %.
        progress.RecordWritten(i + 1, 100 * (i + 1) / count, [this] { Refresh(); });
    }

    if (withSections) {
        // The bar range comes from the header's raw section count, while the loop uses the capped
        // count.
        const int sections = platform::GetU16(header, image::kSectionCountAt);
        SetBarRange(kIdcDownloadBar, 0, sections - 1);
        for (int j = 0; j < static_cast<int>(SectionsWritten(header)); ++j) {
            // Position and percentage are set before the validity check, so skipped sections still
            // advance the bar. For example, 4 sections show 25, 50, 75 and 100 %.
            SetBar(kIdcDownloadBar, j);
            downloadPercentText_ = PercentText(100 * (j + 1) / sections);
            const auto& section = image_->sections[static_cast<std::size_t>(j)];
            if (!section.valid) continue;
            services_.loop.ProcessPendingPaint();
            // Capped at the section's record capacity, so section.records stays in bounds.
            const std::size_t records = SectionRecordsWritten(header, static_cast<std::size_t>(j));
            for (std::size_t k = 0; k < records; ++k) {
                const auto record = section.records[k];
                if (!image::RecordChecksumMatches(record)) {
                    Box("Verify Extend Block Fail!", "Error!", platform::BoxButtons::Ok, platform::BoxIcon::None);
                    return 0;
                }
                if (!writeRecord(record, ExtendFailText(j, record[0], record[1], record[image::kFlashRecordChecksumAt])))
                    return 0;
            }
            // The page refreshes once per written section, not once per record.
            Refresh();
        }
    }

    // The length is the raw count times the record data size, kept to its low 16 bits.
    const auto codeLength = static_cast<std::uint16_t>(count * image::kFlashRecordDataSize);
    const bool checked =
        bridge.DevIAPCheckBinaryCRC(deviceHandle_, codeLength, platform::GetU16(header, image::kContainerFirmwareCrcAt)) != 0;
    if (!StartDownloadedFirmware(checked, platform::BoxIcon::None)) return 0;
    // Closes the handle under the same condition as EraseApplication, so the next step finds
    // deviceHandle_ null.
    if ((type9Mark_ || settings_.DisableWaitPnP != 0) && deviceHandle_ != nullptr) {
        bridge.CloseHIDDevice(deviceHandle_);
        deviceHandle_ = nullptr;
    }
    if (settings_.PreLoadImage == 0) SetButton(kIdcLoadImage, true);
    return 1;
}

}  // namespace overta::page
