// The fault and unplug matrices of the uniformity tool's create command:
// every call of a passing create failing once and failing from then on, or
// preceded by the controller leaving the bus. The tool has no
// retry of its own; what must hold for every row is an honest ending: the
// command returns (its raw-data wait is bounded), exit code 0 comes with a
// new stored table or with one of the tool's own failure boxes, a nonzero
// code is one of the tool's error codes (a failure without a box of its own
// must say so by its code), the controller is closed again, and
// a second create with the fault gone stores the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <set>

#include "device/InProcessBridge.h"
#include "sim/SimProfile.h"
#include "suite/SuiteApp.h"
#include "tests/suite/SuiteTestSupport.h"
#include "tests/support/CallMatrix.h"
#include "tests/support/CallTraceBridge.h"

namespace overta::suite::test {
namespace {

// A controller in the test process on the create's virtual time, behind a
// bridge that records and disturbs its calls.
struct CreateRig {
    CreateRig()
        : services{trace, loop, boxes, debug, warning, folder.Folder(), {"-cCreateUniformityTable", "-v15", "-disableLog"},
                   "OVERTA_8350_SUITE_MATRIX_" + std::to_string(::getpid())} {
        controller = &bridge.AddController(sim::ProfileByName("6810"));
    }

    int Create() {
        COVerta8350SuiteApp app(services);
        app.InitInstance();
        return app.ExitInstance();
    }

    // The controller holds a table made with this create's threshold, read
    // from the bytes of section 2 as the controller keeps a table of the
    // 6810 (the 6144-byte layout): length 6144 at 0, the check word at 2
    // (0x55 plus bytes 4..6143), threshold 15 at 4, then 20 frequencies of a
    // count byte (at most 100) and 100 three-byte points each, 301 bytes
    // apart from offset 5; at least one frequency has points.
    bool TableStored() const {
        const auto table = controller->Section(2).subspan(0, 6144);
        const auto u16 = [&](std::size_t at) { return static_cast<unsigned>(table[at] | (table[at + 1] << 8)); };
        if (u16(0) != 6144 || table[4] != 15) return false;
        unsigned sum = 0x55;
        for (std::size_t i = 4; i < table.size(); ++i) sum += table[i];
        if (u16(2) != (sum & 0xFFFF)) return false;
        bool anyPoints = false;
        for (std::size_t f = 0; f < 20; ++f) {
            const unsigned count = table[5 + 301 * f];
            if (count > 100) return false;
            anyPoints = anyPoints || count > 0;
        }
        return anyPoints;
    }

    platform::VirtualTimeMessageLoop loop;
    platform::ScriptedMessageBoxes boxes{loop};
    platform::CaptureDebugOutput debug;
    RecordingWarning warning;
    TempFolder folder;
    device::InProcessBridge bridge{[this] { return loop.ElapsedMs(); }};
    overta::testing::CallTraceBridge trace{bridge};
    SuiteServices services;
    sim::SimController* controller = nullptr;
};

// Every chosen call of a passing create in two variants, each row on a
// controller of its own: `disturb(rig, call, firstVariant)` sets the row up.
// Prints the matrix's size and outcome counts.
template <typename Disturb>
void RunCreateMatrix(const std::string& matrix, const std::string (&variants)[2], Disturb disturb) {
    std::vector<std::string> trace;
    {
        CreateRig rig;
        ASSERT_FALSE(rig.TableStored()) << "a factory controller has no table of this create";
        ASSERT_EQ(rig.Create(), 0);
        ASSERT_TRUE(rig.TableStored());
        trace = rig.trace.Trace();
    }
    const std::set<int> errorCodes{-1, -2, -3, -4};
    overta::testing::MatrixTally tally;
    overta::testing::ForEachMatrixRow(trace, variants, [&](const auto& call, bool first, const std::string& row) {
        CreateRig rig;
        disturb(rig, call, first);
        const int code = rig.Create();
        const bool stored = rig.TableStored();
        std::string outcome;
        if (code == 0 && stored) {
            outcome = "created";
        } else if (code == 0) {
            outcome = "exit 0 without a table";
            const auto shown = rig.boxes.Shown();
            EXPECT_FALSE(shown.empty()) << "a create that stored nothing ended with 0 and said nothing";
            EXPECT_NE(call.operation, "KV8350WriteSection") << "a create whose table write failed ended with 0";
            if (!shown.empty()) outcome += ", box \"" + shown.back().text + "\"";
        } else {
            outcome = "exit " + std::to_string(code);
            EXPECT_TRUE(errorCodes.count(code)) << code;
        }
        tally.Add(row, outcome, outcome);
        EXPECT_TRUE(rig.trace.Reached());
        EXPECT_EQ(rig.bridge.OpenHandleCount(), 0u) << "the controller is closed again";

        // The disturbance gone: the controller back on the bus, a new create.
        rig.trace.Clear();
        rig.loop.Sleep(5000);
        rig.controller->Plug();
        EXPECT_EQ(rig.Create(), 0);
        EXPECT_TRUE(rig.TableStored());
        EXPECT_EQ(rig.bridge.OpenHandleCount(), 0u);
    });
    tally.Print("oVerta8350Suite create " + matrix + " (" + std::to_string(trace.size()) + " calls)");
}

TEST(SuiteFaultMatrix, EveryCallOfAPassingCreateFailingOnceAndFromThenOn) {
    const std::string variants[2] = {"failing once", "failing from then on"};
    RunCreateMatrix("fault matrix", variants,
                    [](CreateRig& rig, const overta::testing::CallTraceBridge::Call& call, bool once) {
                        rig.trace.FailAt(call, !once);
                    });
}

// The tool holds its controller for the whole create and has no retry: a
// controller that leaves the bus ends the create in one of its failures,
// whether it comes back or not.
TEST(SuiteFaultMatrix, EveryCallOfAPassingCreateAfterAnUnplug) {
    const std::string variants[2] = {"unplugged before it, back after 2 s", "unplugged before it, never back"};
    RunCreateMatrix("unplug matrix", variants,
                    [](CreateRig& rig, const overta::testing::CallTraceBridge::Call& call, bool comesBack) {
                        sim::SimController& controller = *rig.controller;
                        rig.trace.BeforeCall(call, [&controller, comesBack] {
                            controller.Vanish(comesBack ? std::optional<std::uint64_t>(2000) : std::nullopt);
                        });
                    });
}

}  // namespace
}  // namespace overta::suite::test
