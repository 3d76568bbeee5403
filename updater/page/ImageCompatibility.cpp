// Whether a new-layout image suits the attached controller: its series
// against the controller type, its model against the controller model, and
// for multi-model controllers the WT1 model of the two version texts.
#include "updater/page/UpdatePage.h"

#include "shared/TextFormat.h"
#include "updater/page/TypeCodes.h"

#include <cstdio>

namespace overta::page {

int CUpdatePage::WT1ModelOf(const std::string& versionText) {
    if (versionText.size() < 2 || versionText[1] != '.') return 9;
    switch (versionText[0]) {
        case '0': case '1': return 1;
        case '2': return 2;
        case '3': return 3;
        case '4': return 4;
        case '5': return 5;
        default: return 9;
    }
}

int CUpdatePage::CheckImageCompatibility() {
    if (!IsApplicationCode(info_.typeCode.load())) return 1;
    const auto& texts = image_->texts;
    const auto ask = [&](const std::string& text) {
        return Box(text, "oVertaUpdate", platform::BoxButtons::YesNo, platform::BoxIcon::Warning) ==
               platform::BoxAnswer::Yes;
    };

    if (settings_.FWInfoConfirm != 0) {
        if (info_.typeName != texts.seriesText &&
            !ask(Format("Controller Type: \"%s\" is different with FW: \"%s\"\r\n Do you want to download it?\r\n",
                        info_.typeName.c_str(), texts.seriesText.c_str())))
            return 0;
        if (info_.modelName.find(texts.modelText) == std::string::npos &&
            !ask(Format("Controller Model: \"%s\" is different with FW: \"%s\"\r\n Do you want to download it?\r\n",
                        info_.modelName.c_str(), texts.modelText.c_str())))
            return 0;
    }

    if (info_.multiModelController) {
        // On a retry the controller sits in its loader and reports no version
        // of its own: the model it had before this run's erase still decides.
        const std::string& controllerVersion =
            versionBeforeErase_.empty() ? info_.firmwareVersion : versionBeforeErase_;
        const int controllerModel = WT1ModelOf(controllerVersion);
        const int imageModel = WT1ModelOf(texts.versionText);
        if (controllerModel == settings_.WT1UpgradeFromModel) {
            Debug("[oVertaUpdate] Upgrade From Model: " + std::to_string(settings_.WT1UpgradeFromModel) + ".\r\n");
            return 1;
        }
        if (controllerModel == imageModel) return 1;
        if (settings_.CheckModel != 0) {
            const std::string text =
                Format("Check WT1 Model Fail! (%s <-> %s)\r\n", controllerVersion.c_str(), texts.versionText.c_str());
            Debug("[oVertaUpdate] " + text);
            Box(text, "oVertaUpdate", platform::BoxButtons::Ok, platform::BoxIcon::Error);
            if (settings_.AutoExit != 0) services_.loop.Quit(0);
            return 0;
        }
        const std::string text =
            Format("WT1 Model: \"%s\" is different with FW: \"%s\"\r\n Do you want to download it?\r\n",
                   controllerVersion.c_str(), texts.versionText.c_str());
        updateLog_ += text;
        return ask(text) ? 1 : 0;
    }
    return 1;
}

}  // namespace overta::page
