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
#include "suite/UniformityTableLayout.h"
#include "tests/suite/SuiteTestSupport.h"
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

    // The controller holds a table made with this create's threshold.
    bool TableStored() const {
        const auto stored = DecodeStoredTable(controller->Section(2).subspan(0, 6144), false);
        if (!stored || stored->threshold != 15) return false;
        for (const auto& points : stored->points)
            if (!points.empty()) return true;
        return false;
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
    std::map<std::string, std::size_t> outcomes;
    std::size_t rows = 0;
    for (const auto& call : overta::testing::ChosenCalls(trace)) {
        for (const bool first : {true, false}) {
            const std::string row =
                call.operation + " #" + std::to_string(call.occurrence) + ", " + variants[first ? 0 : 1];
            SCOPED_TRACE(row);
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
            ++rows;
            ++outcomes[outcome];
            if (std::getenv("OVERTA_MATRIX_ROWS")) std::cout << "[matrix]   " << row << ": " << outcome << "\n";
            EXPECT_TRUE(rig.trace.Reached());
            EXPECT_EQ(rig.bridge.OpenHandleCount(), 0u) << "the controller is closed again";

            // The disturbance gone: the controller back on the bus, a new create.
            rig.trace.Clear();
            rig.loop.Sleep(5000);
            rig.controller->Plug();
            EXPECT_EQ(rig.Create(), 0);
            EXPECT_TRUE(rig.TableStored());
            EXPECT_EQ(rig.bridge.OpenHandleCount(), 0u);
        }
    }
    std::cout << "[matrix] oVerta8350Suite create " << matrix << " (" << trace.size() << " calls): " << rows
              << " rows\n";
    for (const auto& [outcome, count] : outcomes) std::cout << "[matrix]   " << count << " " << outcome << "\n";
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
