// The fault and unplug matrices of a whole update, for one family of each
// download and maintenance group. Each prints its size and its outcome
// counts; OVERTA_MATRIX_ROWS=1 prints every row.
#include "DeviceFaultMatrix.h"

namespace overta::page::testing {
namespace {

using FaultMatrixTest = DeviceFaultMatrix;

// Every call of a passing update failing once and failing from then on.
// A single failing call is absorbed (the step repeats it, the run retries
// once since -fu1 leaves AutoRetry on with one retry, or its result does not
// count), so the run passes, except when the failing call is an identity
// query of the last identification: the final comparison then finds a
// difference and ends the run with exit code 0, without a retry; or a call of
// the start's identification: the start then finds no controller and no run
// begins until the operator's Go!.
TEST_F(FaultMatrixTest, EveryCallOfAPassingUpdateFailingOnceAndFromThenOn) {
    const std::string variants[2] = {"failing once", "failing from then on"};
    RunMatrix(
        "fault matrix", variants,
        [](Unit& unit, const overta::testing::CallTraceBridge::Call& call, bool once) {
            unit.trace.FailAt(call, !once);
        },
        [](const RunEnding& ending, bool once) {
            if (once && !ending.differed) {
                EXPECT_EQ(ending.exitCode, std::optional<int>(1)) << ending.log;
            }
        });
}

// The controller leaving the bus just before each call of a passing update:
// once coming back two seconds later (in its application, or in its loader
// when the application is not valid, as it boots), once never. Coming back
// within the wait, the run goes on or retries and passes, unless the last
// identification was cut short and the final comparison finds a difference;
// never coming back, the run ends at its wait's time-out with a Fail result,
// unless the unit already had everything (then it passes), or the run had not
// yet found its controller (then it keeps waiting for one). Unplugged before
// the start's identification, the start finds no controller and no run
// begins until the operator's Go!.
TEST_F(FaultMatrixTest, EveryCallOfAPassingUpdateAfterAnUnplug) {
    const std::string variants[2] = {"unplugged before it, back after 2 s", "unplugged before it, never back"};
    RunMatrix(
        "unplug matrix", variants,
        [](Unit& unit, const overta::testing::CallTraceBridge::Call& call, bool comesBack) {
            sim::SimController& controller = *unit.controller;
            unit.trace.BeforeCall(call, [&controller, comesBack] {
                controller.Vanish(comesBack ? std::optional<std::uint64_t>(2000) : std::nullopt);
            });
        },
        [](const RunEnding& ending, bool comesBack) {
            if (comesBack) {
                EXPECT_TRUE(ending.exitCode) << "the run never ended\n" << ending.log;
                if (!ending.differed) {
                    EXPECT_EQ(ending.exitCode, std::optional<int>(1)) << ending.log;
                }
            } else if (ending.exitCode == std::optional<int>(0) && !ending.differed) {
                EXPECT_NE(ending.log.find("PnP timeout!"), std::string::npos) << ending.log;
            }
        });
}

}  // namespace
}  // namespace overta::page::testing
