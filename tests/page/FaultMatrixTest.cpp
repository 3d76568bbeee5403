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
// difference and ends the run with exit code 0, without a retry.
TEST_F(FaultMatrixTest, EveryCallOfAPassingUpdateFailingOnceAndFromThenOn) {
    Tally all;
    for (const auto& family : kFamilies) {
        SCOPED_TRACE(family.profile);
        const auto trace = PassingTrace(family);
        Tally tally;
        for (const auto& call : DistinctCalls(trace)) {
            for (const bool fromThenOn : {false, true}) {
                const std::string row = call.operation + " #" + std::to_string(call.occurrence) +
                                        (fromThenOn ? " failing from then on" : " failing once");
                SCOPED_TRACE(row);
                auto unit = MakeUnit(family.profile, family.extension);
                unit->trace.FailAt(call, fromThenOn);
                const auto ending = Run(*unit);
                tally.Add(row, ending);
                all.Add(row, ending, false);
                EXPECT_TRUE(unit->trace.Reached());
                ExpectAnHonestEnding(ending);
                if (!fromThenOn && !ending.differed) {
                    EXPECT_EQ(ending.exitCode, std::optional<int>(1)) << ending.log;
                }
                ExpectTheNextRunRecovers(*unit);
            }
        }
        tally.Print(std::string(family.profile) + " fault matrix (" + std::to_string(trace.size()) + " calls)");
    }
    all.Print("fault matrix, all families");
}

// The controller leaving the bus just before each call of a passing update:
// once coming back two seconds later (in its application, or in its loader
// when the application is not valid, as it boots), once never. Coming back
// within the wait, the run goes on or retries and passes, unless the last
// identification was cut short and the final comparison finds a difference;
// never coming back, the run ends at its wait's time-out with a Fail result,
// unless the unit already had everything (then it passes), or the run had not
// yet found its controller (then it keeps waiting for one).
TEST_F(FaultMatrixTest, EveryCallOfAPassingUpdateAfterAnUnplug) {
    Tally all;
    for (const auto& family : kFamilies) {
        SCOPED_TRACE(family.profile);
        const auto trace = PassingTrace(family);
        Tally tally;
        for (const auto& call : DistinctCalls(trace)) {
            for (const bool comesBack : {true, false}) {
                const std::string row = "unplugged before " + call.operation + " #" + std::to_string(call.occurrence) +
                                        (comesBack ? ", back after 2 s" : ", never back");
                SCOPED_TRACE(row);
                auto unit = MakeUnit(family.profile, family.extension);
                sim::SimController& controller = *unit->controller;
                unit->trace.BeforeCall(call, [&controller, comesBack] {
                    controller.Vanish(comesBack ? std::optional<std::uint64_t>(2000) : std::nullopt);
                });
                const auto ending = Run(*unit);
                tally.Add(row, ending);
                all.Add(row, ending, false);
                EXPECT_TRUE(unit->trace.Reached());
                ExpectAnHonestEnding(ending);
                if (comesBack) {
                    EXPECT_TRUE(ending.exitCode) << "the run never ended\n" << ending.log;
                    if (!ending.differed) {
                        EXPECT_EQ(ending.exitCode, std::optional<int>(1)) << ending.log;
                    }
                } else if (ending.exitCode == std::optional<int>(0) && !ending.differed) {
                    EXPECT_NE(ending.log.find("PnP timeout!"), std::string::npos) << ending.log;
                }
                ExpectTheNextRunRecovers(*unit);
            }
        }
        tally.Print(std::string(family.profile) + " unplug matrix (" + std::to_string(trace.size()) + " calls)");
    }
    all.Print("unplug matrix, all families");
}

}  // namespace
}  // namespace overta::page::testing
