// Whole updates of a 6810 on virtual time with the front end's hardware
// calibration on (Run8350HWCal), asserted on the parameter block the
// controller holds afterwards, the update log and the boxes.
#include "UpdateRunFixture.h"

#include "tests/calibration/ControllerBlockAccess.h"
#include "tests/workflow/SimFault.h"
#include "tests/support/LoopRun.h"

#include <cstdlib>
#include <functional>

namespace overta::page::testing {
namespace {

using calibration::test::ControllerBlock;
using workflow::test::MakeFault;
using Kind = sim::Fault::Kind;
using Op = sim::Operation;

// The boxes every run here ends with: the uniformity tool is not in the
// test's program folder.
const std::vector<std::string> kUniformityBoxes{"oVerta8350Suite.exe not found !",
                                                "Kv8350 Create Uniformity Table Fail !!"};

// Whole updates on a 6810 with the hardware calibration enabled; each test reads the controller's
// parameter block before and after the run and compares them.
class HardwareCalibrationRunTest : public UpdateRunFixture {
protected:
    // A 6810 whose records carry other bits beside k = 3 in byte 1, so that
    // the calibration's rewrite of that byte shows.
    std::unique_ptr<RunHarness> Prepare6810() {
        auto run = Prepare("6810", ".681p");
        // The block is edited through a handle of the test's own, which is closed again before the
        // run starts.
        const device::HidHandle handle = calibration::test::OpenFirstController(run->bridge);
        calibration::test::EditControllerBlocks(run->bridge, handle, [](AfeParameterBlock& block, AfeSection0Block&) {
            // Every frequency record starts at 0x0B, and after a calibrated run each record must
            // read 3, so the bits beside k are seen to be cleared.
            for (std::size_t f = 0; f < block.Frequencies(); ++f) block.records[f].multiplier = 0x0B;
        });
        run->bridge.CloseHIDDevice(handle);
        return run;
    }

    // The size check comes first so that the subtraction in compare never wraps around when the
    // tail is longer than the text.
    static bool EndsWith(const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
};

TEST_F(HardwareCalibrationRunTest, AFullUpdateWritesTheCalibratedBlockBackThenRestartsTheFrontEnd) {
    auto run = Prepare6810();
    // Calibration 3 is switched on for this run only; Prepare6810 leaves its setting alone.
    run->page->Settings().Run8350Cali3 = 1;
    const AfeParameterBlock before = ControllerBlock(*run->controller);
    // Guards that the edit reached the controller before the run rewrites the block.
    ASSERT_EQ(before.records[0].multiplier, 0x0B);

    EXPECT_EQ(overta::testing::RunToQuit(run->loop), 1) << run->page->UpdateLog();
    const std::string& log = run->page->UpdateLog();
    EXPECT_TRUE(EndsWith(log, "oVertaAutoUpdate Result: PASS!"));
    // Each calibration failure logs a line containing "Calibration", so finding none means every
    // step succeeded.
    EXPECT_EQ(log.find("Calibration"), std::string::npos) << "no calibration failed";
    EXPECT_EQ(run->BoxTexts(), kUniformityBoxes);

    const AfeParameterBlock after = ControllerBlock(*run->controller);
    EXPECT_TRUE(AfeBlockCheckWordValid(after.bytes));
    // The simulated chip 0 reads 2400000 / (code + 128): 9230 at code 132, the
    // first code of the halving search within 9200 / 200 of the target.
    EXPECT_EQ(after.gainCodes[0], 132) << "chip 0 reads 9230 at code 132";
    EXPECT_GT(after.gainCodes[1], after.gainCodes[0]) << "chip 1 is 4 % hotter: tuned to a higher code";
    // 2400000 / 260 is 9230 under integer division, the level the test expects chip 0 to report at
    // code 132.
    EXPECT_EQ(after.rxLevels[0], 2400000 / (132 + 128));
    // Chip 1 must land within 3 % of chip 0's level, which is 9230 * 3 / 100 = 276.
    EXPECT_LE(std::abs(after.rxLevels[1] - after.rxLevels[0]), 9230 * 3 / 100);
    EXPECT_EQ(after.referenceLevel, after.rxLevels[0]);
    EXPECT_EQ(after.flags & 0x03, 0x02) << "reference captured; shared gain (bit 0 clear)";
    for (std::size_t e = 0; e < 4; ++e) EXPECT_NE(after.edgeReferences[e], 0) << "E" << e;
    for (std::size_t f = 0; f < after.Frequencies(); ++f) EXPECT_EQ(after.records[f].multiplier, 3) << f;
    EXPECT_EQ(run->controller->CallCount(Op::KV8350WriteSection), 2u) << "the test's edit and the calibration's";
    EXPECT_EQ(run->controller->CallCount(Op::KV8350SoftRestart), 1u);
    EXPECT_EQ(run->controller->CallCount(Op::KV8350RunCalibration4), 0u) << "type 10 has no calibration 4";
}

TEST_F(HardwareCalibrationRunTest, EachFailureIsReportedAndTheUpdateStillPasses) {
    // Register calls of a clean calibration without calibration 3: its last
    // reads are the two level reads, and calibration 3's first write follows
    // its last write.
    std::uint32_t reads = 0, writes = 0;
    {
        // A baseline run without fault injection, counting register reads and writes so that F3
        // and F4 can aim their faults at the calls near the end.
        auto clean = Prepare6810();
        ASSERT_EQ(overta::testing::RunToQuit(clean->loop), 1);
        reads = clean->controller->CallCount(Op::KV8350ReadRegister);
        writes = clean->controller->CallCount(Op::KV8350WriteRegister);
        // At least three reads are needed so that reads - 1 still falls after the gain search's
        // reads.
        ASSERT_GT(reads, 2u);
    }

    struct Case {
        const char* what;
        std::function<sim::Fault()> fault;
        bool calibration3;
        std::string logLine;
        std::vector<std::string> boxes;  // before the run's own failure box
        bool blockWritten;
    };
    // F3 fails from read reads - 1 onward, so exactly the last two reads fail; F4 fails from write
    // writes + 1, the first write past the clean run's last, which only calibration 3 makes. F6 is
    // the only case whose block write succeeds.
    const Case cases[] = {
        {"F1: the block cannot be read", [] { return MakeFault(Kind::FailAlways, Op::KV8350ReadSection); }, false,
         "[oVertaUpdate] Read Parameters Fail!\r\n", {"Kv8350 Read Parameters Fail!\r\nPlease try again."}, false},
        {"F2: nothing to read in the gain search", [] { return MakeFault(Kind::FailAlways, Op::KV8350ReadRegister); },
         false, "[oVertaUpdate] Kv8350 Calibration-1 Fail!\r\n",
         {"HW Calibration Fail - ChipNum: 0, TargetGain: 128, DifferValue: 0",
          "Kv8350 Hardware Calibration-1 Fail!\r\nPlease try again."},
         false},
        {"F3: the levels cannot be read", [&] { return MakeFault(Kind::FailFrom, Op::KV8350ReadRegister, reads - 1); },
         false, "[oVertaUpdate] Kv8350 Calibration-2 Fail!\r\n",
         {"Kv8350 Hardware Calibration-2 Fail!\r\nPlease try again."}, false},
        {"F4: calibration 3 cannot set its windows",
         [&] { return MakeFault(Kind::FailFrom, Op::KV8350WriteRegister, writes + 1); }, true,
         "[oVertaUpdate] Kv8350 Calibration-3 Fail!\r\n",
         {"Kv8350 Hardware Calibration-3 Fail!\r\nPlease try again."}, false},
        {"F5: the block cannot be written", [] { return MakeFault(Kind::FailAlways, Op::KV8350WriteSection); }, false,
         "[oVertaUpdate] Update Parameters Fail!\r\n", {"Kv8350 Update Parameters Fail!\r\nPlease try again."},
         false},
        {"F6: no soft restart", [] { return MakeFault(Kind::FailAlways, Op::KV8350SoftRestart); }, false,
         "[oVertaUpdate] Kv8350 SoftRestart Fail!\r\n", {"Kv8350 SoftRestart Fail!\r\nPlease try again."}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = Prepare6810();
        // Calibration 3 is on only for F4, whose fault targets the write that calibration 3 adds.
        run->page->Settings().Run8350Cali3 = c.calibration3 ? 1 : 0;
        const AfeParameterBlock before = ControllerBlock(*run->controller);
        // The before snapshot is taken ahead of the injection so that reading it cannot trip the
        // fault.
        run->controller->InjectFault(c.fault());

        // Every case still ends with exit code 1: a calibration failure is reported, but the
        // update itself counts as passed.
        EXPECT_EQ(overta::testing::RunToQuit(run->loop), 1) << run->page->UpdateLog();
        const std::string& log = run->page->UpdateLog();
        EXPECT_NE(log.find(c.logLine), std::string::npos);
        EXPECT_NE(log.find("[oVertaUpdate] Firmware Update Success!\r\n"), std::string::npos);
        EXPECT_TRUE(EndsWith(log, "oVertaAutoUpdate Result: PASS!"));

        // Expected order: the case's own boxes, then the overall calibration failure box, then the
        // two uniformity boxes.
        std::vector<std::string> expected = c.boxes;
        expected.push_back("Kv8350 Hardware Calibration Fail !!");
        expected.insert(expected.end(), kUniformityBoxes.begin(), kUniformityBoxes.end());
        EXPECT_EQ(run->BoxTexts(), expected);
        const auto& shown = run->boxes.Shown();
        ASSERT_EQ(shown.size(), expected.size());
        // The case's last box, the specific failure, is owned by the page; every case lists at
        // least one box, so the index stays in range.
        const auto& failureBox = shown[c.boxes.size() - 1];
        EXPECT_EQ(failureBox.caption, "WARRING");
        EXPECT_EQ(failureBox.icon, platform::BoxIcon::Warning);
        EXPECT_EQ(failureBox.owner, run->page.get());
        // The overall failure box follows directly after it and has no owner.
        const auto& overall = shown[c.boxes.size()];
        EXPECT_EQ(overall.caption, "WARRING");
        EXPECT_EQ(overall.owner, nullptr);

        const AfeParameterBlock after = ControllerBlock(*run->controller);
        // In F6 the block is written before the restart is asked for, so its flag bit 1 and check
        // word show the write.
        if (c.blockWritten) {
            EXPECT_EQ(after.flags & 0x02, 0x02) << "written before the restart was asked for";
            EXPECT_TRUE(AfeBlockCheckWordValid(after.bytes));
        } else {
            // In every other case the failure comes before the write, so the block is equal to the
            // snapshot taken before the run.
            EXPECT_EQ(after, before) << "nothing written after a failure";
        }
    }
}

}  // namespace
}  // namespace overta::page::testing
