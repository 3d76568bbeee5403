// The single-instance mutex on an abstract socket name (POSIX systems).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/NamedMutex.h"
#include "tests/platform/UniqueLockName.h"

namespace overta::platform {
namespace {

TEST(NamedMutexTest, UnusableNamesAreAnErrorNotAnotherCopy) {
    const struct {
        std::string name;
        int error;
    } cases[] = {{"", EINVAL}, {std::string(200, 'N'), ENAMETOOLONG}};
    for (const auto& c : cases) {
        NamedMutex mutex(c.name);
        EXPECT_FALSE(mutex.Held());
        EXPECT_FALSE(mutex.AlreadyExisted());
        EXPECT_EQ(mutex.Error(), c.error);
    }
}

// The abstract names bound on the machine right now ("@NAME" lines of
// /proc/net/unix, without the "@").
bool NameIsBound(const std::string& name) {
    std::ifstream table("/proc/net/unix");
    std::string line;
    while (std::getline(table, line)) {
        const auto at = line.rfind(" @");
        if (at != std::string::npos && line.substr(at + 2) == name) return true;
    }
    return false;
}

// Every test process runs in a lock namespace of its own, so the name a
// program under test binds is never a station's real one.
TEST(NamedMutexTest, TestsBindTheirNamesInsideTheirOwnNamespace) {
    const char* lockNamespace = std::getenv("OVERTA_LOCK_NAMESPACE");
    ASSERT_NE(lockNamespace, nullptr);
    EXPECT_EQ(std::string(lockNamespace), "overta-test-" + std::to_string(getpid()));

    const std::string name = UniqueLockName("NAMESPACED");
    NamedMutex mutex(name);
    ASSERT_TRUE(mutex.Held());
    EXPECT_TRUE(NameIsBound("overta-test-" + std::to_string(getpid()) + "/" + name));
    EXPECT_FALSE(NameIsBound(name));
}

// Without the setting (as shipped) the name is bound exactly as given.
TEST(NamedMutexTest, WithoutANamespaceTheNameIsBoundAsGiven) {
    const std::string saved = std::getenv("OVERTA_LOCK_NAMESPACE");
    ::unsetenv("OVERTA_LOCK_NAMESPACE");
    const std::string name = UniqueLockName("PLAIN");
    {
        NamedMutex mutex(name);
        EXPECT_TRUE(mutex.Held());
        EXPECT_TRUE(NameIsBound(name));
    }
    ::setenv("OVERTA_LOCK_NAMESPACE", saved.c_str(), 1);
    EXPECT_FALSE(NameIsBound(name));
}

}  // namespace
}  // namespace overta::platform
