// The system version setting's text, on every system.
#include <gtest/gtest.h>

#include "platform/SystemVersion.h"

namespace overta::platform {
namespace {

// Only text made entirely of two decimal numbers joined by one dot is accepted. A missing part, a
// third part, a sign, a non-digit, a leading blank or empty text all give nullopt.
TEST(SystemVersionTest, OnlyTwoDecimalNumbersJoinedByADotAreTaken) {
    const struct {
        const char* text;
        std::optional<SystemVersion> version;
    } cases[] = {
        {"6.1", SystemVersion{6, 1}},  {"5.1", SystemVersion{5, 1}}, {"10.0", SystemVersion{10, 0}},
        {"6", std::nullopt},           {"6.", std::nullopt},         {".1", std::nullopt},
        {"6.1.7600", std::nullopt},    {"-6.1", std::nullopt},       {"6.x", std::nullopt},
        {"", std::nullopt},            {" 6.1", std::nullopt},
    };
    for (const auto& c : cases) {
        // The text is streamed with any failure, so the failing case is named.
        EXPECT_EQ(ParseSystemVersion(c.text), c.version) << c.text;
    }
}

}  // namespace
}  // namespace overta::platform
