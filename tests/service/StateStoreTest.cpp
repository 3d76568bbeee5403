/*
 * Tests StateStore, which keeps one state file per named controller inside a folder, and the
 * atomic file replacement it uses. Each test gets its own folder from MakeTestFolder and removes
 * it in TearDown, so no files pass between tests. A save must replace the whole content and leave
 * nothing but the state file behind. A load must report nothing for an absent or unreadable entry,
 * and opening a store must drop half-written temporary files. A name that is not a plain file name
 * is refused by Save and Load alike, and nothing is written outside the folder.
 */
#include "sim/service/StateStore.h"

#include "platform/WholeFile.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace overta::service {
namespace {

class StateStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = overta::testing::MakeTestFolder("ovsim-store");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(StateStoreTest, SaveReplacesAndLoadReadsBack) {
    // Nothing creates the "state" subfolder before this line, so Ok() being true shows that the
    // store creates its own folder.
    StateStore store(dir_ / "state");
    ASSERT_TRUE(store.Ok()) << store.Error();
    EXPECT_FALSE(store.Load("ctl").has_value());
    ASSERT_TRUE(store.Save("ctl", "first"));
    EXPECT_EQ(store.Load("ctl"), "first");
    // A 300000-byte value followed by a five-byte one checks that a shorter save truncates the
    // file instead of keeping the tail of the longer content.
    const std::string big(300000, 'x');
    ASSERT_TRUE(store.Save("ctl", big));
    EXPECT_EQ(store.Load("ctl"), big);
    ASSERT_TRUE(store.Save("ctl", "short"));
    EXPECT_EQ(store.Load("ctl"), "short");
    // Nothing but the state file is left in the folder.
    int files = 0;
    // directory_iterator also lists hidden names, so a temporary file left by any of the three
    // replacements would raise the count above one.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_ / "state")) ++files;
    EXPECT_EQ(files, 1);
}

// A state file that cannot be read is no state: the controller starts fresh.
TEST_F(StateStoreTest, AnUnreadableStateFileLoadsAsNothing) {
    StateStore store(dir_ / "state");
    ASSERT_TRUE(store.Ok()) << store.Error();
    // Both entries are saved first so their state files exist. Each is then swapped for a FIFO or
    // a directory of the same name, and Load must return nothing. A blocking open of the FIFO
    // would hang the test here.
    ASSERT_TRUE(store.Save("fifo", "x"));
    ASSERT_TRUE(store.Save("dir", "x"));
    for (const char* name : {"fifo", "dir"}) {
        // A state file is named "<name>.state.json" inside the store's folder.
        const auto path = dir_ / "state" / (std::string(name) + ".state.json");
        std::filesystem::remove(path);
        if (std::string(name) == "fifo")
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else
            std::filesystem::create_directory(path);
        EXPECT_FALSE(store.Load(name).has_value()) << name;
    }
}

TEST_F(StateStoreTest, LeftoverTempFilesAreDroppedOnOpen) {
    std::filesystem::create_directories(dir_);
    const auto leftover = dir_ / ".tmp-ctl424";  // as a replacement killed halfway leaves it
    std::ofstream(leftover) << "half a sta";
    // The finished state file beside the leftover must survive the cleanup and still load.
    std::ofstream(dir_ / "ctl.state.json") << "whole";
    StateStore store(dir_);
    ASSERT_TRUE(store.Ok());
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(store.Load("ctl"), "whole");
}

TEST_F(StateStoreTest, NamesThatAreNoPlainFileNamesAreRefused) {
    StateStore store(dir_);
    // Refused: an empty name, dot names, either kind of path separator, and a space.
    for (const char* name : {"", "..", ".hidden", "a/b", "../escape", "a b", "x\\y"}) {
        EXPECT_FALSE(StateStore::ValidName(name)) << name;
        EXPECT_FALSE(store.Save(name, "data")) << name;
        EXPECT_FALSE(store.Load(name).has_value()) << name;
    }
    // Accepted: letters, digits, hyphen, underscore and an inner dot.
    for (const char* name : {"ctl", "ctl-6810.b", "A_1"}) EXPECT_TRUE(StateStore::ValidName(name)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir_.parent_path() / "escape.state.json"));
}

TEST_F(StateStoreTest, WriteIntoMissingFolderFailsAndLeavesNothing) {
    std::string error;
    // The target's folder does not exist, so the replacement must fail, set the error text, and
    // must not create the folder.
    EXPECT_FALSE(platform::ReplaceFileAtomically((dir_ / "missing" / "f").string(), "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

TEST_F(StateStoreTest, UnusableFolderIsReported) {
    // A regular file stands where the store's folder should be, so the store can neither use it
    // nor create a folder there.
    std::ofstream(dir_ / "file") << "not a folder";
    StateStore store(dir_ / "file");
    EXPECT_FALSE(store.Ok());
    EXPECT_FALSE(store.Error().empty());
}

}  // namespace
}  // namespace overta::service
