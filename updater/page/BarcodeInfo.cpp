// The controller's 64-byte barcode block: read once when the page starts,
// written back (its first 60 bytes; the controller keeps bytes 60..63 to
// itself) after every successful update.
//
// Only a block that was read is ever written back. When the read at start
// failed, or did not run because no controller of a barcode family was
// attached then (for instance one waiting in its loader), the buffer holds
// nothing of that controller: writing it would replace the controller's
// barcode with zeros. The restore then leaves the controller's block as it
// is and says so on the debugger output; the update itself still passes.
#include "updater/page/UpdatePage.h"

#include "shared/TextCase.h"

#include <algorithm>
#include <cstring>

namespace overta::page {

void CUpdatePage::ReadBarcodeInfo() {
    std::array<std::uint8_t, device::kBarcodeBlockBytes> block{};
    if (services_.bridge.DevGetBarcodeInfo(deviceHandle_, block.data(), static_cast<int>(block.size())) == 0) {
        Box("Device not support Get Barcode Info!", "oVertaAutoUpdate", platform::BoxButtons::Ok,
            platform::BoxIcon::None, false);
        return;
    }
    barcodeBuffer_ = block;
    barcodeRead_ = true;
    const auto* chars = reinterpret_cast<const char*>(barcodeBuffer_.data());
    barcodeText_ = UpperCase(std::string_view(chars, strnlen(chars, barcodeBuffer_.size())));
}

void CUpdatePage::RestoreBarcodeInfo() {
    if (!barcodeRead_) {
        Debug("[oVertaUpdate] Barcode Info was not read at start, not restored.\r\n");
        return;
    }
    std::array<std::uint8_t, device::kBarcodeSaveBytes> block{};
    std::copy_n(barcodeBuffer_.begin(), block.size(), block.begin());
    if (services_.bridge.DevSaveBarcodeInfo(deviceHandle_, block.data(), static_cast<int>(block.size())) == 0) {
        Box("Device not support Save Barcode Info!", "oVertaAutoUpdate", platform::BoxButtons::Ok,
            platform::BoxIcon::None, false);
    }
}

}  // namespace overta::page
