/*
 * Sends many states for two controllers through a BackgroundSaver over one StateStore, and checks
 * that Flush leaves only each controller's last submission on disk. A submission still queued when
 * the saver is destroyed must also reach a fresh store opened on the same folder.
 */
#include "sim/service/BackgroundSaver.h"

#include <gtest/gtest.h>

#include "tests/service/ServiceFixture.h"

namespace overta::service {
namespace {

TEST(BackgroundSaver, FlushLeavesTheLatestStateOfEachControllerOnDisk) {
    const auto folder = testing::MakeTempFolder();
    {
        StateStore store(folder);
        ASSERT_TRUE(store.Ok());
        BackgroundSaver saver(store);
        // With i running from 0 to 200, "a" last gets 200, and "b", submitted on even i only, last
        // gets -200.
        for (int i = 0; i <= 200; ++i) {
            saver.Submit("a", nlohmann::json{{"n", i}});
            if (i % 2 == 0) saver.Submit("b", nlohmann::json{{"n", -i}});
        }
        saver.Flush();
        EXPECT_EQ(nlohmann::json::parse(store.Load("a").value_or("{}")).value("n", 0), 200);
        EXPECT_EQ(nlohmann::json::parse(store.Load("b").value_or("{}")).value("n", 0), -200);

        // What is queued when the saver goes away is still written.
        saver.Submit("a", nlohmann::json{{"n", 999}});
    }
    StateStore again(folder);
    EXPECT_EQ(nlohmann::json::parse(again.Load("a").value_or("{}")).value("n", 0), 999);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace overta::service
