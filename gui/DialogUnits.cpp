#include "gui/DialogUnits.h"

#include "gui/GuiFonts.h"

namespace overta::gui {

using namespace page;

QFont DialogFont() {
    QFont font("Arial");
    font.setPixelSize(kDialogFontPixels);
    return font;
}

namespace {
// x * numerator / denominator rounded half away from zero.
int MulDiv(int x, int numerator, int denominator) {
    const long long product = static_cast<long long>(x) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}
}  // namespace

QRect MapDialogRect(const QRect& units, BaseUnits base) {
    const int left = MulDiv(units.left(), base.x, 4);
    const int top = MulDiv(units.top(), base.y, 8);
    const int right = MulDiv(units.left() + units.width(), base.x, 4);
    const int bottom = MulDiv(units.top() + units.height(), base.y, 8);
    return QRect(left, top, right - left, bottom - top);
}

const std::vector<TemplateItem>& PageTemplate() {
    using K = ItemKind;
    static const std::vector<TemplateItem> items = {
        {0, K::Group, "Current Controller", QRect(7, 4, 131, 60), true},
        {0, K::Label, "Type", QRect(14, 17, 30, 9), true},
        {kIdcType, K::CentredText, "N/A", QRect(46, 17, 86, 9), true},
        {0, K::Label, "Model ", QRect(14, 32, 30, 9), true},
        {kIdcModel, K::CentredText, "N/A", QRect(46, 32, 86, 9), true},
        {0, K::Label, "Version", QRect(14, 47, 30, 9), true},
        {kIdcVersion, K::CentredText, "N/A", QRect(46, 47, 86, 9), true},
        {0, K::Group, "Target Firmware", QRect(146, 4, 131, 60), true},
        {0, K::Label, "Type", QRect(153, 17, 30, 9), true},
        {kIdcImageType, K::CentredText, "N/A", QRect(185, 17, 86, 9), true},
        {0, K::Label, "Model ", QRect(153, 32, 30, 9), true},
        {kIdcImageModel, K::CentredText, "N/A", QRect(185, 32, 86, 9), true},
        {0, K::Label, "Version", QRect(153, 47, 30, 9), true},
        {kIdcImageVersion, K::CentredText, "N/A", QRect(185, 47, 86, 9), true},
        {0, K::Label, "Erase :", QRect(7, 72, 40, 9), true},
        {kIdcEraseBar, K::Bar, nullptr, QRect(48, 70, 196, 12), true},
        {kIdcErasePercent, K::CentredText, "0 %", QRect(247, 72, 30, 9), true},
        {0, K::Label, "Download :", QRect(7, 89, 40, 9), true},
        {kIdcDownloadBar, K::Bar, nullptr, QRect(48, 87, 196, 12), true},
        {kIdcDownloadPercent, K::CentredText, "0 %", QRect(247, 89, 30, 9), true},
        {kIdcWaitBar, K::SmoothBar, nullptr, QRect(7, 104, 270, 7), true},
        {kIdcBanner, K::Banner, nullptr, QRect(7, 115, 270, 34), true},
        {kIdcLoopCount, K::RightText, "-", QRect(217, 152, 60, 9), true},
        // Hidden: they exist, are bound and updated, and are never shown.
        {kIdcLoadImage, K::Button, "Load Image", QRect(7, 152, 50, 12), false},
        {kIdcGo, K::Button, "Go!", QRect(60, 152, 50, 12), false},
        {kIdcVerify, K::Button, "Read/ Verify FW", QRect(113, 152, 60, 12), false},
        {kIdcErase, K::Button, "Erase", QRect(176, 152, 40, 12), false},
        {kIdcStatus, K::RightText, "-", QRect(7, 152, 100, 9), false},
        {kIdcImageName, K::CentredText, "", QRect(7, 152, 100, 9), false},
        {kIdcFirmwareCrc, K::CentredText, "", QRect(7, 152, 60, 9), false},
        {kIdcLoaderMajor, K::CentredText, "", QRect(7, 152, 20, 9), false},
        {kIdcLoaderMinor, K::CentredText, "", QRect(30, 152, 20, 9), false},
        {kIdcIapSupport, K::CentredText, "", QRect(7, 152, 60, 9), false},
        {kIdcTouchSupport, K::CentredText, "", QRect(7, 152, 60, 9), false},
        {kIdcInterface, K::CentredText, "", QRect(7, 152, 60, 9), false},
        {kIdcParameterCrc, K::CentredText, "", QRect(7, 152, 60, 9), false},
        {kIdcParameterVersion, K::CentredText, "", QRect(7, 152, 60, 9), false},
        {kIdcImageCrc, K::CentredText, "", QRect(7, 152, 60, 9), false},
        {kIdcImageTouch, K::CentredText, "", QRect(7, 152, 60, 9), false},
        {kIdcImageInterface, K::CentredText, "", QRect(7, 152, 60, 9), false},
        {kIdcImageParameterCrc, K::CentredText, "", QRect(7, 152, 60, 9), false},
        {kIdcImageParameterVersion, K::CentredText, "", QRect(7, 152, 60, 9), false},
        {0, K::Label, "Loader Version", QRect(7, 152, 60, 9), false},
        {0, K::Label, "FW Update", QRect(7, 152, 60, 9), false},
        {0, K::Label, "CRC", QRect(7, 152, 60, 9), false},
        {0, K::Label, "Support Touch", QRect(7, 152, 60, 9), false},
        {0, K::Label, "Interface", QRect(7, 152, 60, 9), false},
        {0, K::Label, "Parameter Version", QRect(7, 152, 60, 9), false},
        {0, K::Label, "Parameter CRC", QRect(7, 152, 60, 9), false},
        {0, K::Group, "Image Name", QRect(7, 152, 100, 12), false},
    };
    return items;
}

}  // namespace overta::gui
