// The single-instance name as a Windows named mutex: which name is taken,
// and a name the system will not take is an error, not another copy.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/NamedMutex.h"
#include "platform/ProcessEnvironment.h"
#include "platform/win32/WideText.h"
#include "tests/platform/UniqueLockName.h"

namespace overta::platform {
namespace {

// Whether a mutex of exactly this name exists on the machine right now.
bool MutexExists(const std::string& name) {
    const HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, Widen(name).c_str());
    if (mutex == nullptr) return false;
    ::CloseHandle(mutex);
    return true;
}

TEST(NamedMutexTest, UnusableNamesAreAnErrorNotAnotherCopy) {
    const struct {
        std::string name;
        int error;
    } cases[] = {
        // No name would make a mutex nobody else finds.
        {"", ERROR_INVALID_NAME},
        // A backslash names a namespace, and there is none of that name.
        {"NoSuchNamespace\\" + UniqueLockName("X"), ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        NamedMutex mutex(c.name);
        EXPECT_FALSE(mutex.Held()) << c.name;
        EXPECT_FALSE(mutex.AlreadyExisted()) << c.name;
        EXPECT_EQ(mutex.Error(), c.error) << c.name;
    }
}

// Every test process runs in a lock namespace of its own, so the name a
// program under test takes is never a station's real one.
TEST(NamedMutexTest, TestsBindTheirNamesInsideTheirOwnNamespace) {
    const auto lockNamespace = EnvironmentValue("OVERTA_LOCK_NAMESPACE");
    ASSERT_TRUE(lockNamespace.has_value());
    EXPECT_EQ(*lockNamespace, "overta-test-" + std::to_string(CurrentProcessId()));

    const std::string name = UniqueLockName("NAMESPACED");
    NamedMutex mutex(name);
    ASSERT_TRUE(mutex.Held());
    EXPECT_TRUE(MutexExists(*lockNamespace + "/" + name));
    EXPECT_FALSE(MutexExists(name));
}

// Without the setting (as shipped) the name is taken exactly as given, and
// the system drops it with the holder.
TEST(NamedMutexTest, WithoutANamespaceTheNameIsBoundAsGiven) {
    const std::string saved = EnvironmentValue("OVERTA_LOCK_NAMESPACE").value_or("");
    ASSERT_TRUE(UnsetEnvironmentValue("OVERTA_LOCK_NAMESPACE"));
    const std::string name = UniqueLockName("PLAIN");
    {
        NamedMutex mutex(name);
        EXPECT_TRUE(mutex.Held());
        EXPECT_TRUE(MutexExists(name));
    }
    ASSERT_TRUE(SetEnvironmentValue("OVERTA_LOCK_NAMESPACE", saved));
    EXPECT_FALSE(MutexExists(name));
}

}  // namespace
}  // namespace overta::platform
