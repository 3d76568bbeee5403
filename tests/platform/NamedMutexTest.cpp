// The single-instance mutex: what it does on every system. How each system
// binds the name is tested with it (posix/, win32/).
#include <gtest/gtest.h>

#include <string>

#include "platform/NamedMutex.h"
#include "platform/ProcessRunner.h"
#include "tests/platform/UniqueLockName.h"

#ifndef OVERTA_PROBE_LOCK
#error "OVERTA_PROBE_LOCK must name the helper program"
#endif

namespace overta::platform {
namespace {

TEST(NamedMutexTest, ASecondHolderFindsTheNameTakenUntilTheFirstIsGone) {
    const std::string name = UniqueLockName("MUTEX");
    {
        NamedMutex first(name);
        EXPECT_TRUE(first.Held());
        EXPECT_FALSE(first.AlreadyExisted());
        EXPECT_EQ(first.Error(), 0);

        NamedMutex second(name);
        EXPECT_TRUE(second.AlreadyExisted());
        EXPECT_FALSE(second.Held());
        EXPECT_EQ(second.Error(), 0);
    }
    NamedMutex later(name);
    EXPECT_TRUE(later.Held());
    EXPECT_FALSE(later.AlreadyExisted());
}

TEST(NamedMutexTest, DifferentNamesDoNotMeet) {
    NamedMutex update(UniqueLockName("UPDATE"));
    NamedMutex suite(UniqueLockName("8350_SUITE"));
    EXPECT_TRUE(update.Held());
    EXPECT_TRUE(suite.Held());
}

TEST(NamedMutexTest, ANamespacePrefixesTheNameAndNoneLeavesItAsItIs) {
    EXPECT_EQ(BoundLockName("OVERTA_UPDATE", ""), "OVERTA_UPDATE");
    EXPECT_EQ(BoundLockName("OVERTA_8350_SUITE", ""), "OVERTA_8350_SUITE");
    EXPECT_EQ(BoundLockName("OVERTA_UPDATE", "overta-test-42"), "overta-test-42/OVERTA_UPDATE");
}

// The name is the system's, not the process's: a program started while this
// one holds it (in the same lock namespace, which it inherits) finds it
// taken, and takes it once it is free.
TEST(NamedMutexTest, AnotherProcessFindsTheNameTakenWhileThisOneHoldsIt) {
    const std::string name = UniqueLockName("PROCESS");
    SpawnProcessRunner runner;
    {
        NamedMutex held(name);
        ASSERT_TRUE(held.Held());
        const ProcessResult taken = runner.RunAndWait(OVERTA_PROBE_LOCK, name);
        ASSERT_TRUE(taken.Ran());
        EXPECT_EQ(taken.exitCode, 1) << "0: took a held name, 2: failed";
        EXPECT_EQ(runner.RunAndWait(OVERTA_PROBE_LOCK, name + "_OTHER").exitCode, 0);
    }
    const ProcessResult free = runner.RunAndWait(OVERTA_PROBE_LOCK, name);
    ASSERT_TRUE(free.Ran());
    EXPECT_EQ(free.exitCode, 0);
}

}  // namespace
}  // namespace overta::platform
