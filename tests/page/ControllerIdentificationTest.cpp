/*
 * Tests how the page identifies a simulated controller and fills its info fields, window title and
 * device record. Most tests build a fresh in-process bridge clocked by the fixture's virtual loop,
 * add one controller from a named profile and construct a page over it. Each then calls
 * InitPageValues before IdentifyController, and calls RefreshTitle before reading the title.
 * Faults injected into single device-library operations and loader-mode resets drive the failure
 * and loader paths. Each failure path must leave placeholder texts, no page handle and no open
 * bridge handle.
 */
#include "PageFixture.h"

#include "updater/page/TypeCodes.h"

#include <cctype>
#include <cstdio>

namespace overta::page::testing {
namespace {

// Upper-cases byte by byte; each char is cast to unsigned char before std::toupper, whose
// behaviour is undefined for negative values other than EOF. Used to build the expected model text
// from a loader's model string.
std::string Upper(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
// Formats as "0x" and at least four upper-case hex digits, zero-padded, so 0x1E94 gives "0x1E94"
// and 0x5 gives "0x0005". A value above 0xFFFF prints more digits; the 16-byte buffer holds any
// 32-bit value.
std::string Hex4(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

using IdentificationTest = PageFixture;

// Every family in application mode: the texts the page shows come from what
// the controller reports. The expected texts are written out from the
// simulator's built-in profiles (model, type name, version, loader version
// 2.<loader type code>, 10 touch points, parameter CRC and version of the
// front-end families); only the firmware CRC, a CRC over the simulator's
// generated code, is formatted here from the number the controller holds.
TEST_F(IdentificationTest, ShowsEveryApplicationFamily) {
    // One row per application family; the text fields hold the page's display strings exactly,
    // including the spaces padding the loader minor number.
    struct Case {
        const char* profile;
        const char* titleSuffix;
        const char* model;
        const char* type;
        const char* version;
        const char* loaderMinor;
        const char* parameterCrc;      // "-" for the families without one
        const char* parameterVersion;
    };
    const Case cases[] = {
        {"6100", " (KVC6100)", "PCAP6100(Rev.6100)", "PCAP", "1.05-AB", " 2 ", "-", "-"},
        {"6600", " (KVC6600)", "LYRAS6600", "LYRAS", "2.01", " 1 ", "-", "-"},
        {"6800", " (KVC6800)", "P6800-1A00", "P6800", "3.20", " 3 ", "-", "-"},
        {"3400", " (KVC3400)", "P3400-2B00", "P3400", "1.30", " 7 ", "-", "-"},
        {"6810", " (KVC6810)", "P6810-8350", "KV8350", "5.12", " 3 ", "0x5A31", "01.03"},
        {"3410", " (KVC3410)", "P3410-8350", "KV8350", "5.20", " 7 ", "0x61C2", "01.04"},
        {"6820", " (KVC6820)", "P6820-8350", "KV8350", "6.02", " 3 ", "0x7713", "02.01"},
        {"3420", " (KVC3420)", "P3420-8350", "KV8350", "6.10", " 7 ", "0x1E94", "02.02"},
        {"8620", " (KVC8620)", "P8620-8350", "KV8350", "1.08", " 3 ", "0x2B05", "01.00"},
        {"4500", " (KVC4500)", "P4500-8350", "KV8350", "1.02", " 21 ", "0x3C76", "01.00"},
    };
    // Each row gets its own bridge and page, so no controller or open handle carries over to the
    // next family.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        device::InProcessBridge bridge([this] { return loop_.ElapsedMs(); });
        const sim::SimProfile profile = sim::ProfileByName(c.profile);
        auto& controller = bridge.AddController(profile);
        // The page takes the fixture's services except the bridge, which is this row's, and an
        // empty argument list.
        CUpdatePage page(PageServices{loop_, boxes_, debug_, bridge, fileDialog_, processRunner_, pausePrompt_, folder_.string() + "/", {}});
        page.InitPageValues();
        ASSERT_TRUE(page.IdentifyController());

        // RunningIdentity is dereferenced unchecked, so every profile here must be running its
        // application image.
        const auto identity = *controller.RunningIdentity();
        const auto& info = page.Info();
        EXPECT_EQ(info.typeCode.load(), profile.applicationTypeCode);
        EXPECT_EQ(info.modelName, c.model);
        EXPECT_EQ(info.typeName, c.type);
        EXPECT_EQ(info.firmwareVersion, c.version);
        // The firmware CRC is the only field compared against a value formatted here rather than a
        // fixed text.
        EXPECT_EQ(info.firmwareCRC, Hex4(identity.firmwareCrc));
        EXPECT_EQ(info.loaderMajor, " 2 ");
        EXPECT_EQ(info.loaderMinor, c.loaderMinor);
        EXPECT_EQ(info.iapSupport, " Enable ");
        EXPECT_EQ(info.hostInterface, "USB");
        EXPECT_EQ(info.touchSupport, "10");
        EXPECT_EQ(info.parameterCRC, c.parameterCrc);
        EXPECT_EQ(info.parameterVersion, c.parameterVersion);
        // The accepted path is the controller's own collection, as it came.
        EXPECT_NE(page.DeviceRecord().Path().find("&col02"), std::string::npos);
        EXPECT_EQ(page.DeviceRecord().word2, profile.word2);
        // The title only reflects the identified family after RefreshTitle; the expected title is
        // the fixed base text plus the row's suffix.
        page.RefreshTitle();
        EXPECT_EQ(page.View().Title(), std::string("oVertaUpdate v2.3.2.7 For ZK-Demo") + c.titleSuffix);
    }
}

TEST_F(IdentificationTest, TitleWithAndWithoutAController) {
    // No controller is added before the start, so the page starts unlinked: " - No Link" title,
    // Unknown texts and Go! disabled.
    auto& page = StartPage({"-fu1"});
    EXPECT_EQ(page.View().Title(), "oVertaUpdate v2.3.2.7 For ZK-Demo - No Link");
    EXPECT_EQ(page.StatusText(), "Device removed.\r\n");
    EXPECT_EQ(page.View().Text(kIdcType), " Unknown ");
    EXPECT_EQ(page.View().Text(kIdcModel), " Unknown ");
    EXPECT_EQ(page.View().Text(kIdcVersion), " Unknown ");
    EXPECT_FALSE(page.View().IsEnabled(kIdcGo));
}

TEST_F(IdentificationTest, ParameterCrcIsCorrectedByTheEdgeReferencesWhenTheControllerAsks) {
    // Switches the controller to working mode 0x8001 for the section writes and back to mode 0
    // before the page identifies it.
    auto& controller = AddController("6810");
    const auto identity = *controller.RunningIdentity();
    // Feature bit 9 in section 0 and four edge references in section 1.
    ASSERT_EQ(controller.KV8350SetWorkingMode(0x8001), 1);
    std::vector<std::uint8_t> section0(controller.Section(0).begin(), controller.Section(0).end());
    section0[9] |= 0x02;  // feature flags (offset 8, little-endian) gain 0x200
    std::uint16_t check = 0x55;
    // Section 0's check word starts at 0x55 and adds each little-endian 16-bit word from offset 8
    // up to 510, wrapping at 16 bits; it is stored little-endian in bytes 2 and 3 and must be
    // redone after the feature byte changes.
    for (std::size_t at = 8; at < 512; at += 2) check = static_cast<std::uint16_t>(check + section0[at] + section0[at + 1] * 256);
    section0[2] = check & 0xFF;
    section0[3] = check >> 8;
    ASSERT_EQ(controller.KV8350WriteSection(0, 0, section0, 1), 1);
    std::vector<std::uint8_t> block(controller.Section(1).begin(), controller.Section(1).end());
    const std::uint8_t references[8] = {0x10, 0x01, 0x20, 0x00, 0xF0, 0xFF, 0x05, 0x00};  // sum 0x225
    ASSERT_EQ(block.size(), 2048u);
    for (std::size_t i = 0; i < 8; ++i) block.at(0x52 + i) = references[i];
    // Section 1 carries its own length in bytes 0 and 1; its check is a byte sum from offset 4 up
    // to that length, starting at 0x55 and stored in bytes 2 and 3.
    const std::uint16_t length = static_cast<std::uint16_t>(block[0] | block[1] << 8);
    std::uint16_t blockCheck = 0x55;
    for (std::size_t at = 4; at < length; ++at) blockCheck = static_cast<std::uint16_t>(blockCheck + block[at]);
    block[2] = blockCheck & 0xFF;
    block[3] = blockCheck >> 8;
    ASSERT_GT(controller.KV8350WriteSection(1, 0, block, 1), 0);
    ASSERT_EQ(controller.KV8350SetWorkingMode(0), 1);

    auto& page = PageWithStartValues();
    ASSERT_TRUE(page.IdentifyController());
    // The expected CRC adds 0xFE00 to the reported CRC, subtracts the references' byte sum 0x225
    // and wraps to 16 bits; for example a reported 0x5A31 gives 0x15831 - 0x225 = 0x1560C, shown
    // as "0x560C".
    EXPECT_EQ(page.Info().parameterCRC, Hex4((identity.parameterCrc + 0xFE00 - 0x225) & 0xFFFF));
}

TEST_F(IdentificationTest, LoaderModes) {
    struct Case {
        const char* profile;
        bool failModelQuery;
        int typeCode;
        const char* typeName;
        // The model column of the rows below is compared as written unless it is nullptr.
        const char* model;  // nullptr: the loader's model text, upper-cased
    };
    const Case cases[] = {
        {"6100", false, 2, "PID6100", " Unknown "},
        {"6600", false, 1, "PID6100", " Unknown "},
        {"6800", false, 3, " Unknown ", nullptr},   // no "-8350": code stays
        {"6810", false, 14, " Unknown ", nullptr},  // "P6810-8350" refines to 14
        {"3410", false, 15, " Unknown ", nullptr},
        {"6820", false, 16, " Unknown ", nullptr},
        {"8620", false, 19, " Unknown ", nullptr},
        {"3400", true, 7, "PID3400", ""},           // model query fails: empty model, code stays
        {"4500", false, 21, " Unknown ", "P4500-8350"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        device::InProcessBridge bridge([this] { return loop_.ElapsedMs(); });
        auto& controller = bridge.AddController(sim::ProfileByName(c.profile));
        // Invalidating the application info and resetting leaves the controller in its loader; the
        // sleep waits out the profile's absence time plus 1 ms so it is present again before the
        // page looks for it.
        controller.DevIAPInvalidAppInfo();
        controller.Reset();
        loop_.Sleep(static_cast<std::uint32_t>(controller.Profile().absentMs + 1));
        ASSERT_TRUE(controller.Present());
        // Only the 3400 row fails the model query; the page must then keep its type code and leave
        // the model empty.
        if (c.failModelQuery) controller.InjectFault(FailAlways(sim::Operation::GetDevModelName));
        CUpdatePage page(PageServices{loop_, boxes_, debug_, bridge, fileDialog_, processRunner_, pausePrompt_, folder_.string() + "/", {}});
        page.InitPageValues();
        ASSERT_TRUE(page.IdentifyController());
        EXPECT_EQ(page.Info().typeCode.load(), c.typeCode);
        EXPECT_EQ(page.Info().typeName, c.typeName);
        EXPECT_EQ(page.Info().modelName, c.model ? std::string(c.model) : Upper(controller.Profile().loaderModelText));
        // A loader reports no application firmware version, so it stays at the placeholder.
        EXPECT_EQ(page.Info().firmwareVersion, " Unknown ");
        page.RefreshTitle();
        EXPECT_EQ(page.View().Title(), "oVertaUpdate v2.3.2.7 For ZK-Demo");  // loaders add no suffix
    }
}

TEST_F(IdentificationTest, TypeNineLoaderPulsesTheModeFlag) {
    // The "61fc" profile starts with type code 9, the loader case this test covers.
    auto& controller = AddController("61fc");
    ASSERT_EQ(controller.CurrentTypeCode(), 9);
    auto& page = PageWithStartValues();
    const auto before = loop_.ElapsedMs();
    ASSERT_TRUE(page.IdentifyController());
    EXPECT_TRUE(page.Type9Mark());
    EXPECT_EQ(page.Info().typeName, "PID61FC");
    // The page sets the mode flag twice and spends at least 1000 virtual ms around it while
    // identifying.
    EXPECT_EQ(controller.CallCount(sim::Operation::SetDevModeFlag), 2u);
    EXPECT_GE(loop_.ElapsedMs() - before, 1000u);
}

TEST_F(IdentificationTest, LoaderAfterADownloadIsAFailure) {
    auto& controller = AddController("6100");
    controller.DevIAPInvalidAppInfo();
    controller.Reset();
    loop_.Sleep(2000);
    auto& page = PageWithStartValues();
    // With a download marked done, finding the loader means the download did not take, so
    // identification fails and the page keeps no handle.
    page.SetDownloadDone(true);
    EXPECT_FALSE(page.IdentifyController());
    EXPECT_TRUE(HasDebugLine("[oVertaUpdate] Check DownloadDone Fail!\r\n"));
    EXPECT_EQ(page.StatusText(), "Device still in Loader mode!\r\n");
    EXPECT_EQ(page.DeviceHandle(), nullptr);
}

TEST_F(IdentificationTest, AFailedQueryEndsWithPlaceholdersAndAClosedController) {
    struct Case {
        sim::Operation operation;
        const char* debugLine;
        const char* logLine;  // appended to the update log, or nullptr
        bool box;
    };
    // Only the loader version failure shows a message box; the version and support failures also
    // append to the update log, and every row must close the controller.
    const Case cases[] = {
        {sim::Operation::OpenHIDDevice, "[oVertaUpdate] PadFlsaher : OpenHIDDevice...FAIL\r\n", nullptr, false},
        {sim::Operation::DevIAPQueryVersion, "[oVertaUpdate] DevIAPQueryVersion Fail!\r\n",
         "[oVertaUpdate] Query Loader Version Fail!\r\n", true},
        {sim::Operation::DevIAPQuerySupport, "[oVertaUpdate] DevIAPQuerySupport Fail!\r\n",
         "[oVertaUpdate] Query Loader status Fail!\r\nPlease try again.\r\n", false},
        {sim::Operation::GetDevModelName, "[oVertaUpdate] GetDevModelName Fail!\r\n", nullptr, false},
        {sim::Operation::GetDevTypeName, "[oVertaUpdate] GetDevTypeName Fail!\r\n", nullptr, false},
        {sim::Operation::GetDevVersionName, "[oVertaUpdate] GetDevVersionName Fail!\r\n", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.debugLine);
        device::InProcessBridge bridge([this] { return loop_.ElapsedMs(); });
        bridge.AddController(sim::ProfileByName("6810")).InjectFault(FailAlways(c.operation));
        // Fresh boxes and debug capture per row, so shown-box counts and debug lines belong to
        // this row alone.
        platform::ScriptedMessageBoxes boxes(loop_);
        platform::CaptureDebugOutput debug;
        CUpdatePage page(PageServices{loop_, boxes, debug, bridge, fileDialog_, processRunner_, pausePrompt_, folder_.string() + "/", {}});
        page.InitPageValues();
        EXPECT_FALSE(page.IdentifyController());
        const auto lines = debug.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.debugLine), lines.end());
        EXPECT_EQ(page.UpdateLog(), c.logLine ? c.logLine : "");
        EXPECT_EQ(boxes.Shown().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.Shown()[0].text, "Query Loader Version Fail!\r\nPlease try again.");
            EXPECT_EQ(boxes.Shown()[0].caption, "Error!");
            EXPECT_EQ(boxes.Shown()[0].icon, platform::BoxIcon::Warning);
            EXPECT_EQ(boxes.Shown()[0].owner, &page);
        }
        EXPECT_EQ(page.DeviceHandle(), nullptr);
        EXPECT_EQ(bridge.OpenHandleCount(), 0u);
        EXPECT_EQ(page.Info().modelName, " Unknown ");
        EXPECT_EQ(page.Info().firmwareCRC, " Unknown ");
        EXPECT_EQ(page.Info().loaderMajor, "-");
    }
}

TEST_F(IdentificationTest, AutoRetryKeepsTheLoaderVersionBoxAway) {
    AddController("6810").InjectFault(FailAlways(sim::Operation::DevIAPQueryVersion));
    auto& page = PageWithStartValues();
    // With AutoRetry set, the loader version failure still logs but shows no box.
    page.Settings().AutoRetry = 1;
    EXPECT_FALSE(page.IdentifyController());
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_EQ(page.UpdateLog(), "[oVertaUpdate] Query Loader Version Fail!\r\n");
}

TEST_F(IdentificationTest, TakesTheControllersOwnCollectionFromEitherEnumeration) {
    // Runs once with the profile marked known and once found through the listed ids; word1 is only
    // filled in the known case.
    for (bool known : {true, false}) {
        SCOPED_TRACE(known ? "known device" : "listed ids");
        device::InProcessBridge bridge([this] { return loop_.ElapsedMs(); });
        auto profile = sim::ProfileByName("6810");
        profile.known = known;
        bridge.AddController(profile);
        platform::CaptureDebugOutput debug;
        CUpdatePage page(PageServices{loop_, boxes_, debug, bridge, fileDialog_, processRunner_, pausePrompt_, folder_.string() + "/", {}});
        page.InitPageValues();
        ASSERT_TRUE(page.IdentifyController());
        const auto lines = debug.Lines();
        // Collection 1 is offered and passed over, collection 2 taken.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[oVertaUpdate] Find HID Device\n"), 2);
        EXPECT_NE(page.DeviceRecord().Path().find("&col02"), std::string::npos);
        EXPECT_EQ(page.DeviceRecord().word1, known ? profile.word1 : 0);
        EXPECT_EQ(page.DeviceRecord().number1, profile.number1);
    }
}

TEST_F(IdentificationTest, DeviceWithoutTheControllerCollectionsIsPassedOver) {
    auto profile = sim::ProfileByName("6810");
    // Without collection 2 the device never counts as found, so enumeration logs no OK line and no
    // box appears.
    profile.collections = {1, 4, 5, 6};
    AddController(profile);
    auto& page = PageWithStartValues();
    EXPECT_FALSE(page.IdentifyController());
    EXPECT_FALSE(HasDebugLine("[oVertaUpdate] EnumerateHidDevices...OK\r\n"));
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(IdentificationTest, DevicePathsAtTheRecordsLimit) {
    // Paths are "ovsim/<instance>/hid#vid_04e7&pid_006a&colNN": 34 characters
    // around the instance name.
    struct Case {
        std::size_t instanceLength;
        bool identified;
    };
    // 477 + 34 = 511 characters is the longest path accepted; 478 gives 512 and fails, as does
    // 900.
    for (const Case c : {Case{477, true}, Case{478, false}, Case{900, false}}) {
        SCOPED_TRACE(c.instanceLength);
        device::InProcessBridge bridge([this] { return loop_.ElapsedMs(); });
        bridge.AddController(sim::ProfileByName("6810"), std::string(c.instanceLength, 'p'));
        platform::CaptureDebugOutput debug;
        CUpdatePage page(PageServices{loop_, boxes_, debug, bridge, fileDialog_, processRunner_, pausePrompt_, folder_.string() + "/", {}});
        page.InitPageValues();
        EXPECT_EQ(page.IdentifyController(), c.identified);
        if (c.identified) {
            EXPECT_EQ(page.DeviceRecord().Path().size(), 511u);
        } else {
            // Longer paths do not fit the record; what is read of them is
            // bounded, and a path cut to fit names no device.
            EXPECT_EQ(page.DeviceHandle(), nullptr);
        }
    }
}

TEST_F(IdentificationTest, RemovalOfTheOpenControllerResetsThePage) {
    auto& controller = AddController("6810");
    auto& page = StartPage({"-fu1"});
    ASSERT_NE(page.DeviceHandle(), nullptr);
    // Unplugging raises the removal events, which the loop delivers within the 100 virtual ms run;
    // the page must then drop and close its handle and reset the model text.
    controller.Unplug();
    loop_.RunFor(100);
    EXPECT_TRUE(HasDebugLine("[oVertaUpdate] OnDeviceRemoval()\r\n"));
    EXPECT_TRUE(HasDebugLine("[oVertaUpdate] OnDeviceRemoved()\r\n"));
    EXPECT_EQ(page.StatusText(), "System PnP event.");
    EXPECT_EQ(page.DeviceHandle(), nullptr);
    EXPECT_EQ(bridge_.OpenHandleCount(), 0u);
    EXPECT_EQ(page.View().Text(kIdcModel), " Unknown ");
}

}  // namespace
}  // namespace overta::page::testing
