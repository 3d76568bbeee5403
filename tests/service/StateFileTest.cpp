// ovsim's per-controller state file: what is read back, and every damaged
// form refused without an exception (a damaged file must stop ovsim with its
// message, never crash it).
#include "sim/service/StateFile.h"

#include <gtest/gtest.h>

namespace overta::service {
namespace {

TEST(StateFileTest, WhatIsWrittenReadsBack) {
    const ControllerStateFile written{{{"base", "6810"}}, {{"flash", nlohmann::json::object()}}, false, true};
    const auto read = ParseStateFile(EncodeStateFile(written).dump());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->profile, written.profile);
    EXPECT_EQ(read->controller, written.controller);
    EXPECT_FALSE(read->plugged);
    EXPECT_TRUE(read->removed);
}

TEST(StateFileTest, MissingFlagsMeanPluggedAndNotRemoved) {
    const auto read = ParseStateFile(R"({"format":1,"controller":{}})");
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->plugged);
    EXPECT_FALSE(read->removed);
}

TEST(StateFileTest, DamagedFilesAreRefused) {
    const char* cases[] = {
        "",
        "{",
        "[1,2]",
        "\"text\"",
        R"({"controller":{}})",                                 // no format
        R"({"format":2,"controller":{}})",                      // another format
        R"({"format":"1","controller":{}})",                    // format of another type
        R"({"format":1.0,"controller":{}})",
        R"({"format":1})",                                      // no controller
        R"({"format":1,"controller":{},"plugged":5})",          // flags of another type
        R"({"format":1,"controller":{},"plugged":"yes"})",
        R"({"format":1,"controller":{},"removed":null})",
        R"({"format":1,"controller":{},"removed":[true]})",
    };
    for (const char* text : cases) EXPECT_FALSE(ParseStateFile(text).has_value()) << text;
}

}  // namespace
}  // namespace overta::service
