// Random report bytes against a prepared uniformity table: the controller
// answers every frame request with reports taken from the input, given to
// the raw-data or the row-report handler, and the table is then created
// from whatever frames arrived.
//
// Input: [type selector] [kernel] [T] [R] [frequencies] then reports, each
// [handler and end-of-request bit] [length] [bytes...].
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/CaptureDebugOutput.h"
#include "platform/ScriptedMessageBoxes.h"
#include "platform/VirtualTimeMessageLoop.h"
#include "suite/UniformityTable.h"
#include "tests/suite/NullHidBridge.h"

namespace {

using namespace overta;

class QuietWarning final : public suite::DontTouchWarning {
public:
    void Show(std::string_view) override {}
    void Hide() override {}
};

class FuzzBridge final : public suite::test::NullHidBridge {
public:
    FuzzBridge(const std::uint8_t* data, std::size_t size, std::uint8_t kernel)
        : data_(data), size_(size), kernel_(kernel) {}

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
    int KV8350WriteSection(device::HidHandle, std::uint8_t, std::uint16_t, std::uint16_t, const std::uint8_t*,
                           int) override {
        return 1;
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
    Target raw_;
    Target row_;
};

constexpr int kTypes[] = {10, 11, 12, 13, 18, 20};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const int type = kTypes[data[0] % std::size(kTypes)];
    const std::uint8_t kernel = data[1];
    const int T = data[2] % 40;
    const int R = data[3] % 40;
    const int F = data[4] % 22;

    platform::VirtualTimeMessageLoop loop;
    platform::ScriptedMessageBoxes boxes(loop);
    platform::CaptureDebugOutput debug;
    QuietWarning warning;
    FuzzBridge bridge(data + 5, size - 5, kernel);
    suite::SuiteServices services{bridge, loop, boxes, debug, warning, "/nonexistent/", {}};
    const auto handle = reinterpret_cast<device::HidHandle>(1);

    suite::CUniformityTable table(services, handle, type, false);
    if (!table.Prepare(T, R, false, {}, {})) return 0;
    if (table.AcquireRawData(F)) table.CreateTable(F, data[4] >> 3);
    return 0;
}
