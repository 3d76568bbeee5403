// The controller's 64-byte barcode block: read once when the page starts,
// written back (its first 60 bytes) after every successful update.
#include "updater/page/UpdatePage.h"

#include <algorithm>
#include <cctype>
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
    const auto* chars = reinterpret_cast<const char*>(barcodeBuffer_.data());
    barcodeText_.assign(chars, strnlen(chars, barcodeBuffer_.size()));
    std::transform(barcodeText_.begin(), barcodeText_.end(), barcodeText_.begin(),
                   [](unsigned char c) { return std::toupper(c); });
}

void CUpdatePage::RestoreBarcodeInfo() {
    std::array<std::uint8_t, device::kBarcodeSaveBytes> block{};
    std::copy_n(barcodeBuffer_.begin(), block.size(), block.begin());
    if (services_.bridge.DevSaveBarcodeInfo(deviceHandle_, block.data(), static_cast<int>(block.size())) == 0) {
        Box("Device not support Save Barcode Info!", "oVertaAutoUpdate", platform::BoxButtons::Ok,
            platform::BoxIcon::None, false);
    }
}

}  // namespace overta::page
