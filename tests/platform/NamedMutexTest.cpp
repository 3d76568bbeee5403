// The single-instance mutex on an abstract socket name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/NamedMutex.h"

namespace overta::platform {
namespace {

// Names of their own per test process, so parallel test runs do not meet.
std::string UniqueName(const char* what) {
    return std::string("OVERTA_TEST_") + what + "_" + std::to_string(getpid());
}

TEST(NamedMutexTest, ASecondHolderFindsTheNameTakenUntilTheFirstIsGone) {
    const std::string name = UniqueName("MUTEX");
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
    NamedMutex update(UniqueName("UPDATE"));
    NamedMutex suite(UniqueName("8350_SUITE"));
    EXPECT_TRUE(update.Held());
    EXPECT_TRUE(suite.Held());
}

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

}  // namespace
}  // namespace overta::platform
