// Identification against a scripted device library, for what no simulated
// controller reports: the type report's every mode code, the unknown mode
// read through GetDevModelNameEx, type codes no family uses, and the order of
// the listed vendor/product pairs.
#include "PageFixture.h"

#include "tests/support/MockHidBridge.h"

#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <optional>

namespace overta::page::testing {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

constexpr const char* kPath = "\\\\?\\hid#vid_20ac&pid_0e01&col02#1";

class IdentificationReportsTest : public PageFixture {
protected:
    IdentificationReportsTest() {
        ON_CALL(bridge, EnumerateKnownHidDevicesEx).WillByDefault([](void* context, device::EnumerateKnownCallback accept) {
            accept(context, kPath, "oVerta", 1, 2, 0x20AC, 0x0E01);
            return 1;
        });
        ON_CALL(bridge, OpenHIDDevice).WillByDefault(Return(reinterpret_cast<device::HidHandle>(&handle)));
        ON_CALL(bridge, RegisterReportHandler)
            .WillByDefault([this](device::HidHandle, std::uint8_t, std::uint8_t, void* context,
                                  device::ReportHandler handler) {
                reportContext = context;
                reportHandler = handler;
                return device::ReportRegistration{7};
            });
        // GetDevType answers `typeCode`; the type report it causes arrives
        // on the library's thread a little later, here during the next call
        // (the loader-version query), which fails unless a test answers it.
        ON_CALL(bridge, GetDevType).WillByDefault([this](device::HidHandle, device::HidDeviceRecord) {
            return typeCode;
        });
        ON_CALL(bridge, DevIAPQueryVersion).WillByDefault([this](device::HidHandle, std::uint8_t*, std::uint8_t*) {
            DeliverTypeReport();
            return 0;
        });
    }

    // The page closes its controller through the scripted library when it
    // goes, so it goes before this fixture's library does.
    ~IdentificationReportsTest() override {
        view_.reset();
        page_.reset();
    }

    void DeliverTypeReport() {
        if (!modeCode || reportHandler == nullptr) return;
        std::array<std::uint8_t, 64> report{};
        report[2] = 0x36;
        report[3] = 0x7C;
        report[4] = *modeCode;
        reportHandler(reportContext, 0, report.data(), report.size());
    }

    CUpdatePage& Page() {
        page_ = std::make_unique<CUpdatePage>(PageServices{loop_, boxes_, debug_, bridge, fileDialog_, processRunner_,
                                                           pausePrompt_, folder_.string() + "/", {}});
        page_->InitPageValues();
        return *page_;
    }
    void AnswerLoaderQueries() {
        ON_CALL(bridge, DevIAPQueryVersion).WillByDefault([this](device::HidHandle, std::uint8_t* major, std::uint8_t* minor) {
            DeliverTypeReport();
            *major = 2;
            *minor = 5;
            return 1;
        });
        ON_CALL(bridge, DevIAPQuerySupport).WillByDefault(Return(1));
    }

    NiceMock<overta::testing::MockHidBridge> bridge;
    int handle = 0;
    void* reportContext = nullptr;
    device::ReportHandler reportHandler = nullptr;
    std::optional<std::uint8_t> modeCode;
    int typeCode = 0;
};

// The mode code of the type report names the controller kind, whatever
// GetDevType answered; a code outside the table leaves GetDevType's answer.
// (The loader-version query fails here, so nothing after the report runs.)
TEST_F(IdentificationReportsTest, TheTypeReportMapsEveryModeCode) {
    struct Case {
        std::uint8_t mode;
        int code;
    };
    const Case cases[] = {{0, -1}, {1, 2}, {2, 4}, {3, 1}, {4, 5}, {5, 3}, {6, 6}, {7, 3}, {8, 6},
                          {9, 42}, {0xFF, 42}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        modeCode = c.mode;
        typeCode = 42;
        CUpdatePage& page = Page();
        EXPECT_FALSE(page.IdentifyController());
        EXPECT_EQ(page.Info().typeCode.load(), c.code);
    }
}

// A controller in the unknown mode (mode code 0) is named by the extended
// model query with selector 1 and counts as type 1 from then on.
TEST_F(IdentificationReportsTest, TheUnknownModeIsReadThroughTheExtendedModelName) {
    AnswerLoaderQueries();
    modeCode = 0;
    typeCode = 6;
    EXPECT_CALL(bridge, GetDevModelNameEx(_, _, 1)).WillOnce([](device::HidHandle, char* buffer, int) {
        std::strcpy(buffer, "lyras6600 boot");
        return 1;
    });
    EXPECT_CALL(bridge, GetDevVersionName).WillOnce([](device::HidHandle, char* buffer) {
        std::strcpy(buffer, "2.01b");
        return 1;
    });
    CUpdatePage& page = Page();
    EXPECT_TRUE(page.IdentifyController());
    EXPECT_EQ(page.Info().typeCode.load(), 1);
    EXPECT_EQ(page.Info().modelName, "LYRAS6600 BOOT");
    EXPECT_EQ(page.Info().firmwareVersion, "2.01B");
}

TEST_F(IdentificationReportsTest, AnUnknownModeWithoutAnExtendedNameStaysUnknown) {
    AnswerLoaderQueries();
    modeCode = 0;
    EXPECT_CALL(bridge, GetDevModelNameEx(_, _, 1)).WillOnce(Return(0));
    EXPECT_CALL(bridge, GetDevVersionName).Times(0);
    CUpdatePage& page = Page();
    EXPECT_TRUE(page.IdentifyController());
    EXPECT_EQ(page.Info().typeCode.load(), -1);
    EXPECT_EQ(page.Info().modelName, " Unknown ");
}

// Codes no family uses: the controller is open and its loader queried, but
// nothing names it, so the page shows the placeholders.
TEST_F(IdentificationReportsTest, UnlistedTypeCodesAreOpenedButNotNamed) {
    AnswerLoaderQueries();
    for (const int code : {0, 14, 15, 16, 17, 19, 22, 23, 100}) {
        SCOPED_TRACE(code);
        typeCode = code;
        EXPECT_CALL(bridge, GetDevModelName).Times(0);
        EXPECT_CALL(bridge, GetDevModelNameEx).Times(0);
        CUpdatePage& page = Page();
        EXPECT_TRUE(page.IdentifyController());
        EXPECT_EQ(page.Info().typeCode.load(), code);
        EXPECT_EQ(page.Info().modelName, " Unknown ");
        EXPECT_EQ(page.Info().firmwareVersion, " Unknown ");
        EXPECT_EQ(page.Info().loaderMajor, " 2 ");
        EXPECT_EQ(page.Info().iapSupport, " Enable ");
        EXPECT_NE(page.DeviceHandle(), nullptr);
        ::testing::Mock::VerifyAndClearExpectations(&bridge);
    }
}

// When the library's own list finds nothing, the listed pairs are searched in
// order and the first that finds a controller ends the search.
TEST_F(IdentificationReportsTest, TheFirstListedPairThatFindsAControllerEndsTheSearch) {
    ON_CALL(bridge, EnumerateKnownHidDevicesEx).WillByDefault(Return(0));
    std::vector<std::pair<std::uint16_t, std::uint16_t>> searched;
    ON_CALL(bridge, EnumerateHidDevices)
        .WillByDefault([&](std::uint16_t vendor, std::uint16_t product, void* context, device::EnumerateCallback accept) {
            searched.emplace_back(vendor, product);
            // The third pair's device lacks the controller's collections; the
            // fourth has them.
            if (searched.size() == 3) accept(context, "x/hid#vid_20ac&pid_0f01&col01", "", 1, 2);
            if (searched.size() == 4) accept(context, "x/hid#vid_04e7&pid_006e&col03", "", 1, 2);
            return 1;
        });
    CUpdatePage& page = Page();
    page.IdentifyController();
    EXPECT_EQ(searched, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{
                            {0x20AC, 0x0E01}, {0x20AC, 0x0E02}, {0x20AC, 0x0F01}, {0x04E7, 0x006E}}));
    EXPECT_EQ(page.DeviceRecord().Path(), "x/hid#vid_04e7&pid_006e&col03");
}

}  // namespace
}  // namespace overta::page::testing
