// Which of the three target sets applies to the attached controller.
//
// The model decides. When the settings also ask for the version, the CRC or
// (for a type-6 controller) the barcode to be checked, a set whose model
// matched but whose further check fails is not taken: a production line that
// names a current version or CRC for a set means that only such controllers
// get that set's firmware. A debug line names the failed check. When no set
// is left the start ends as for a model that matches no set.
#include "updater/page/UpdatePage.h"

#include "shared/TextCase.h"
#include "updater/page/TypeCodes.h"

namespace overta::page {

namespace {

constexpr std::size_t kMarlinCodeAt = 20;
constexpr std::size_t kMarlinCodeLength = 4;

}  // namespace

bool CUpdatePage::MatchTargetSet() {
    if (settings_.CheckModel == 0) {
        targetIndex_ = 0;
        return true;
    }
    std::string& model = info_.modelName;
    if (model.find("MARLIN_") != std::string::npos && model.find("_2") == std::string::npos &&
        model.find("_1") == std::string::npos) {
        model = "MARLIN_" + (deviceText_.size() > kMarlinCodeAt ? deviceText_.substr(kMarlinCodeAt, kMarlinCodeLength)
                                                                : std::string());
    }

    if (IsLoaderCode(info_.typeCode.load())) {
        Box("Check Model with Boot loader!", "oVertaUpdate", platform::BoxButtons::Ok, platform::BoxIcon::Warning);
        targetIndex_ = 0;
        return true;
    }

    std::string* models[] = {&settings_.Model1, &settings_.Model2, &settings_.Model3};
    std::string* versions[] = {&settings_.Version1, &settings_.Version2, &settings_.Version3};
    std::string* crcs[] = {&settings_.CRC1, &settings_.CRC2, &settings_.CRC3};
    std::string* barcodes[] = {&settings_.BarcodeInfo1, &settings_.BarcodeInfo2, &settings_.BarcodeInfo3};
    targetIndex_ = -1;
    for (int i = 0; i < 3; ++i) {
        model = UpperCase(model);
        *models[i] = UpperCase(*models[i]);
        if (model != *models[i]) continue;
        if (settings_.CheckVersion != 0) {
            *versions[i] = UpperCase(*versions[i]);
            info_.firmwareVersion = UpperCase(info_.firmwareVersion);
            if (*versions[i] != info_.firmwareVersion) {
                Debug("[oVertaUpdate] Check Version Fail: target set " + std::to_string(i + 1) + "\r\n");
                continue;
            }
        }
        if (settings_.CheckCRC != 0) {
            *crcs[i] = UpperCase(*crcs[i]);
            info_.firmwareCRC = UpperCase(info_.firmwareCRC);
            if (*crcs[i] != info_.firmwareCRC) {
                Debug("[oVertaUpdate] Check CRC Fail: target set " + std::to_string(i + 1) + "\r\n");
                continue;
            }
        }
        if (settings_.CheckBarcodeInfo != 0 && info_.typeCode.load() == 6) {
            *barcodes[i] = UpperCase(*barcodes[i]);
            if (barcodeText_.find(*barcodes[i]) == std::string::npos) {
                Debug("[oVertaUpdate] Check BarcodeInfo Fail: target set " + std::to_string(i + 1) + "\r\n");
                continue;
            }
        }
        targetIndex_ = i;
    }

    if (targetIndex_ == -1) {
        Box("Check ModelName Fail!", "oVertaUpdate", platform::BoxButtons::Ok, platform::BoxIcon::Error);
        services_.loop.Quit(0);
        return false;
    }
    return true;
}

}  // namespace overta::page
