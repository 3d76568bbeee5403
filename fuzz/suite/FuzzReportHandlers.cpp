// Random report bytes against a prepared uniformity table: the controller
// answers every frame request with reports taken from the input, given to
// the raw-data or the row-report handler, and the table is then created
// from whatever frames arrived: the points, the merge with the table
// stored in the controller (types 10 and 11 on kernels 5 and 6 keep its
// later frequencies), the download, the CSV log in a folder of the target's
// own, and finally the dump of the stored table.
//
// Input: [type selector] [kernel] [T] [R] [frequencies and threshold]
// [stored-table control] then reports, each [handler and end-of-request bit]
// [length] [bytes...]. The stored table is the report bytes repeated (all
// 0xFF, an erased table, when there are none); bit 0 of its control byte
// makes the read come back short.
//
// Every input starts from nothing: a new table, bridge and loop, and the
// folder emptied afterwards.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/CaptureDebugOutput.h"
#include "platform/ScriptedMessageBoxes.h"
#include "platform/VirtualTimeMessageLoop.h"
#include "suite/UniformityTable.h"
#include "device/NullHidBridge.h"
#include "fuzz/support/FuzzFolder.h"

namespace {

using namespace overta;

class QuietWarning final : public suite::DontTouchWarning {
public:
    void Show(std::string_view) override {}
    void Hide() override {}
};

class FuzzBridge final : public device::NullHidBridge {
public:
    FuzzBridge(const std::uint8_t* data, std::size_t size, std::uint8_t kernel, bool shortRead)
        : data_(data), size_(size), kernel_(kernel), shortRead_(shortRead) {}

    int GetDevFirmwareInfo(device::HidHandle, std::uint8_t* b1, std::uint8_t*, std::uint8_t*, std::uint8_t*,
                           std::uint8_t*, std::uint8_t*, std::uint8_t*) override {
        *b1 = kernel_;
        return 1;
    }
    device::ReportRegistration RegisterReportHandler(device::HidHandle, std::uint8_t code1, std::uint8_t,
                                                     void* context, device::ReportHandler handler) override {
        (code1 == 0x4A ? row_ : raw_) = {context, handler};
        return code1 == 0x4A ? 2 : 1;
    }
    int UnregisterReportHandler(device::HidHandle, device::ReportRegistration) override { return 1; }
    int KV8350SetAutoFrequency(device::HidHandle, int) override { return 1; }
    int KV8350SelectFreqIndex(device::HidHandle, std::uint8_t*, int) override { return 1; }
    int KV8350SetWorkingMode(device::HidHandle, std::uint16_t mode) override {
        if (mode == 0x4004) Deliver();
        return 1;
    }
    int KV8350RequestRawData(device::HidHandle, int) override {
        Deliver();
        return 1;
    }
    int KV8350WriteSection(device::HidHandle, std::uint8_t, std::uint16_t, std::uint16_t length,
                           const std::uint8_t* data, int) override {
        // What was written is what a later read gives back.
        stored_.assign(data, data + length);
        return 1;
    }
    int KV8350ReadSection(device::HidHandle, std::uint8_t, std::uint16_t, std::uint16_t length,
                          std::uint8_t* into) override {
        if (stored_.empty()) {
            for (std::size_t i = 0; i < length; ++i) into[i] = size_ > 0 ? data_[i % size_] : 0xFF;
        } else {
            for (std::size_t i = 0; i < length; ++i) into[i] = i < stored_.size() ? stored_[i] : 0;
        }
        return shortRead_ ? length / 2 : length;
    }

private:
    struct Target {
        void* context = nullptr;
        device::ReportHandler handler = nullptr;
    };
    // Reports until one marked as the last of this request.
    void Deliver() {
        while (at_ + 2 <= size_) {
            const std::uint8_t control = data_[at_];
            const std::size_t length = std::min<std::size_t>(data_[at_ + 1] & 0x7F, size_ - at_ - 2);
            // A copy of exactly `length` bytes, so a read past it is caught.
            std::vector<std::uint8_t> report(data_ + at_ + 2, data_ + at_ + 2 + length);
            at_ += 2 + length;
            const Target& target = (control & 1) ? row_ : raw_;
            if (target.handler) target.handler(target.context, 0, report.data(), report.size());
            if (control & 2) return;
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::uint8_t kernel_;
    bool shortRead_;
    std::vector<std::uint8_t> stored_;
    Target raw_;
    Target row_;
};

constexpr int kTypes[] = {10, 11, 12, 13, 18, 20};

// The target's own folder, made once per process (ending with '/').
const std::string& Folder() {
    static const overta::fuzz::FuzzFolder made("overta-fuzz-reports");
    static const std::string folder = made.Path() + "/";
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    const int type = kTypes[data[0] % std::size(kTypes)];
    const std::uint8_t kernel = data[1];
    const int T = data[2] % 40;
    const int R = data[3] % 40;
    const int F = data[4] % 22;

    platform::VirtualTimeMessageLoop loop;
    platform::ScriptedMessageBoxes boxes(loop);
    platform::CaptureDebugOutput debug;
    QuietWarning warning;
    FuzzBridge bridge(data + 6, size - 6, kernel, data[5] & 1);
    suite::SuiteServices services{bridge, loop, boxes, debug, warning, Folder(), {}};
    const auto handle = reinterpret_cast<device::HidHandle>(1);

    {
        suite::CUniformityTable table(services, handle, type, true);
        if (table.Prepare(T, R, false, {}, {})) {
            if (table.AcquireRawData(F)) table.CreateTable(F, data[4] >> 3);
            table.DumpTable();
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) std::filesystem::remove(entry.path());
    return 0;
}
