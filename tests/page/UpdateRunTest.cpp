/*
 * Runs a complete forced update against a simulated controller for each download group and checks
 * what the run leaves behind: the controller running the image with its identity, each programmed
 * row in flash, the page's log, status and progress text, and the result files and update record.
 * WriteImage from the fixture writes the image into the program folder, and TargetSwitches turns
 * its identity into the command line. Each case builds its own loop, message boxes, debug capture
 * and bridge, so no run sees another's controller or timing.
 */
#include "UpdateRunFixture.h"

#include "updater/image/FlashRecord.h"
#include "updater/workflow/UpdateRecord.h"
#include "tests/support/LoopRun.h"

namespace overta::page::testing {
namespace {

using UpdateRunTest = UpdateRunFixture;

// Every row the image programs holds its data in the controller's flash.
void ExpectFlashHolds(const sim::SimController& controller, std::span<const std::uint8_t> records, std::size_t count) {
    // Each record is kFlashRecordSize bytes: bytes 0 and 1 give the row, data starts at byte 2 and
    // byte 35 holds how many data bytes count. Only those bytes of the row are compared, so a
    // short record passes on a longer row. An ASSERT here ends only this helper, not the calling
    // test.
    for (std::size_t i = 0; i < count; ++i) {
        const auto record = records.subspan(i * image::kFlashRecordSize, image::kFlashRecordSize);
        const auto row = sim::FlashRowIndex(record[0], record[1]);
        const auto it = controller.Flash().find(row);
        ASSERT_NE(it, controller.Flash().end()) << "row " << row;
        const std::size_t length = record[35];
        for (std::size_t b = 0; b < length; ++b) ASSERT_EQ(it->second[b], record[2 + b]) << "row " << row << " byte " << b;
    }
}

TEST_F(UpdateRunTest, EveryDownloadGroupEndsWithTheNewFirmware) {
    struct Case {
        const char* profile;
        const char* extension;
        int loaderCode;          // the code the download step sees
        bool writesRecord;       // the update record reaches the controller
        bool fullIdentity;
    };
    // loaderCode is read only to single out 21, the one group expected to ask for the binary CRC
    // check; writesRecord chooses between the two update record checks; fullIdentity chooses which
    // identity line the log must hold.
    const Case cases[] = {
        {"6100", ".ovtp", 2, false, false}, {"6600", ".66p", 1, false, false}, {"6800", ".68p", 3, true, false},
        {"3400", ".34p", 7, true, false},   {"6810", ".681p", 14, false, true}, {"8620", ".86p", 19, false, true},
        {"4500", ".45p", 21, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        // The fixture's own view goes before its page, as in RunHarness, so that no page of the
        // fixture lives on into these runs.
        view_.reset();
        page_.reset();
        platform::VirtualTimeMessageLoop loop;
        platform::ScriptedMessageBoxes boxes(loop);
        platform::CaptureDebugOutput debug;
        // The bridge's clock is the loop's virtual time, so every controller delay passes only as
        // the loop runs.
        device::InProcessBridge bridge([&loop] { return loop.ElapsedMs(); });
        const sim::SimProfile profile = sim::ProfileByName(c.profile);
        auto& controller = bridge.AddController(profile);
        const std::string name = std::string("new") + c.extension;
        const auto built = WriteImage(name, c.extension, profile);
        auto target = built.identity;
        // A 6100 shows its device string after its model.
        if (profile.applicationTypeCode == 4) target.model += "(" + profile.deviceString + ")";
        // No TestView is attached here, so this page's view is never compared with a window.
        CUpdatePage page(PageServices{loop, boxes, debug, bridge, fileDialog_, processRunner_, pausePrompt_,
                                      folder_.string() + "/", TargetSwitches(name, target)});
        ASSERT_TRUE(page.OnInitDialog());
        // A successful run quits its loop with 1; on failure the whole log is printed.
        EXPECT_EQ(overta::testing::RunToQuit(loop), 1) << page.UpdateLog();

        // The controller runs the image with its identity.
        EXPECT_EQ(controller.Mode(), sim::ControllerMode::Application);
        ASSERT_TRUE(controller.RunningIdentity());
        EXPECT_EQ(*controller.RunningIdentity(), built.identity);
        EXPECT_EQ(page.Info().typeCode.load(), profile.applicationTypeCode);
        const auto& image = page.Image();
        // A .66p image programs its code records and no extension tables. The other groups also
        // program the first two extension tables, with 2 and 1 rows, the counts WriteImage sets in
        // extensionCounts.
        if (std::string(c.extension) == ".66p") {
            ExpectFlashHolds(controller, image.codeRecords.Bytes(built.codeRows), built.codeRows);
        } else {
            ExpectFlashHolds(controller, image.mainRecords.Bytes(built.codeRows), built.codeRows);
            ExpectFlashHolds(controller, image.extensionTables[0].Bytes(2), 2);
            ExpectFlashHolds(controller, image.extensionTables[1].Bytes(1), 1);
        }
        EXPECT_EQ(controller.CallCount(sim::Operation::DevIAPCheckBinaryCRCEx), c.loaderCode == 21 ? 1u : 0u);

        // The run as the page tells it.
        const std::string& log = page.UpdateLog();
        EXPECT_NE(log.find("[oVertaUpdate] Erase device success\r\n"), std::string::npos);
        EXPECT_NE(log.find("[oVertaUpdate] Download Image success, Wait PnP\r\n"), std::string::npos);
        EXPECT_NE(log.find("[oVertaUpdate] Firmware Update Success!\r\n"), std::string::npos);
        EXPECT_NE(log.find("Check Model / Version / CRC\r\n"), std::string::npos);
        EXPECT_NE(log.find(c.fullIdentity ? "Paremter Version: " : "CRC: "), std::string::npos);
        // The pass line must be the very last text in the log, with no line break after it.
        EXPECT_EQ(log.substr(log.size() - 30), "oVertaAutoUpdate Result: PASS!");
        EXPECT_TRUE(page.View().Text(kIdcErasePercent) == " 100 %");
        EXPECT_EQ(page.StatusText(), "Firmware Update Success!");
        EXPECT_TRUE(boxes.Shown().size() <= 2u);  // at most the uniformity tool's two boxes

        // The records it leaves.
        const std::string result = ReadFile("FW_UpdateResult.txt");
        EXPECT_NE(result.find(" Pass\r\n"), std::string::npos) << result.substr(0, 200);
        // TS_Log.txt must hold exactly these two lines and nothing after Pass.
        EXPECT_EQ(ReadFile("TS_Log.txt"), "FW Version: " + built.identity.version + "\r\nResult: Pass");
        // In groups that do not write the record, the record may be absent or left over, but it
        // must never read as finished.
        const auto record = workflow::DecodeUpdateRecord(controller.UpdateRecord());
        if (c.writesRecord) {
            ASSERT_TRUE(record);
            EXPECT_EQ(record->status, 1) << "status byte: success";
            EXPECT_TRUE(record->finished);
        } else {
            EXPECT_FALSE(record && record->finished);
        }
    }
}

}  // namespace
}  // namespace overta::page::testing
