/*
 * Checks the simulator's controller profiles: each built-in family's type codes, vendor and
 * product pair and collections; a round trip through ProfileToJson and ProfileFromJson; overrides
 * laid over a named "base" profile; and loading from files. Bad field values are expected to raise
 * std::invalid_argument, while files that are missing, directories or FIFOs raise
 * std::runtime_error naming the path. A frame file named by a profile is expected to be read from
 * the profile file's folder and stored as an absolute path. Each test that writes files works in
 * its own scoped test folder.
 */
#include "sim/SimProfile.h"
#include "sim/FrameFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "tests/support/TestFolder.h"

namespace overta::sim {
namespace {

// The table holds every family name ProfileByName accepts, with its expected application and
// loader type codes.
TEST(SimProfile, TypeCodesOfEveryFamily) {
    struct Row {
        const char* name;
        int application;
        int loader;
    };
    const Row rows[] = {{"6100", 4, 2},  {"6600", 5, 1},   {"6800", 6, 3},   {"3400", 8, 7},
                        {"6810", 10, 3}, {"3410", 11, 7},  {"6820", 12, 3},  {"3420", 13, 7},
                        {"8620", 18, 3}, {"4500", 20, 21}, {"61fc", 4, 9}};
    for (const auto& row : rows) {
        const SimProfile p = ProfileByName(row.name);
        EXPECT_EQ(p.applicationTypeCode, row.application) << row.name;
        EXPECT_EQ(p.loaderTypeCode, row.loader) << row.name;
        // When factoryCodeRows is nonzero, the factory firmware must carry the application type
        // code. Otherwise the field is compared with itself, so the check always holds.
        EXPECT_EQ(p.factoryFirmware.typeCode, p.factoryCodeRows ? row.application : p.factoryFirmware.typeCode);
        // The analog front end is expected for application codes 10 to 13, 18 and 20 only. For
        // example "6810" (10) and "4500" (20) have it, while "6100" (4) and "3400" (8) do not.
        EXPECT_EQ(p.analogFrontEnd, (row.application >= 10 && row.application <= 13) || row.application == 18 ||
                                        row.application == 20)
            << row.name;
    }
    // Adding a family to ProfileNames without a row here changes the count and fails this check.
    EXPECT_EQ(ProfileNames().size(), std::size(rows));
    EXPECT_THROW(ProfileByName("9999"), std::invalid_argument);
}

TEST(SimProfile, EveryFamilyHasAListedVendorAndProductId) {
    // The eleven families share these eight pairs, so several profiles may report the same pair.
    const std::set<std::pair<int, int>> listed{{0x20AC, 0x0E01}, {0x20AC, 0x0E02}, {0x20AC, 0x0F01},
                                               {0x04E7, 0x006E}, {0x04E7, 0x006F}, {0x04E7, 0x006A},
                                               {0x04E7, 0x006C}, {0x04E7, 0x006D}};
    for (const auto& name : ProfileNames()) {
        const SimProfile p = ProfileByName(name);
        EXPECT_TRUE(listed.count({p.vendorId, p.productId})) << name;
        EXPECT_GE(p.collections.size(), 2u) << name;
    }
}

TEST(SimProfile, JsonRoundTripAndOverrides) {
    for (const auto& name : ProfileNames()) {
        const SimProfile p = ProfileByName(name);
        // The profile goes through text and back, so every field ProfileToJson writes must be one
        // ProfileFromJson reads into an equal value.
        EXPECT_EQ(ProfileFromJson(nlohmann::json::parse(ProfileToJson(p).dump())), p) << name;
    }
    const auto j = nlohmann::json::parse(R"({"base": "3410", "name": "line3", "known": false, "lockKey": "K",
        "absentMs": 800, "factoryFirmware": {"version": "7.00"}, "panel": {"rxChips": 3}})");
    const SimProfile p = ProfileFromJson(j);
    EXPECT_EQ(p.name, "line3");
    // The family comes from the base even though the name is overridden.
    EXPECT_EQ(p.family, "3410");
    EXPECT_FALSE(p.known);
    EXPECT_EQ(p.lockKey, "K");
    EXPECT_EQ(p.absentMs, 800u);
    EXPECT_EQ(p.factoryFirmware.version, "7.00");
    EXPECT_EQ(p.factoryFirmware.model, "P3410-8350") << "fields not named keep the base's value";
    EXPECT_EQ(p.panel.rxChips, 3);
}

TEST(SimProfile, MalformedProfilesAreRefused) {
    // The cases cover an unknown base, a string where a number belongs, rxChips 5 (where 3 is
    // accepted above), a factoryCodeRows override, numbers too large for their fields, and a
    // negative or fractional absentMs.
    const char* bad[] = {R"({"base": "nope"})", R"({"base": "6810", "absentMs": "soon"})",
                         R"({"base": "6810", "panel": {"rxChips": 5}})", R"({"base": "6810", "factoryCodeRows": 1})",
                         // numbers their fields cannot hold: refused, never cast
                         R"({"base": "6810", "panel": {"frequencyCount": 1e25}})",
                         R"({"base": "6810", "panel": {"baseline": 40000}})",
                         R"({"base": "6810", "panel": {"rxRanges": [[0, 300], [0, 19], [0, 0], [0, 0]]}})",
                         R"({"base": "6810", "absentMs": -1})", R"({"base": "6810", "absentMs": 2.5})"};
    for (const char* text : bad) EXPECT_THROW(ProfileFromJson(nlohmann::json::parse(text)), std::invalid_argument) << text;
    // A file that cannot be opened raises runtime_error, which is kept apart from the
    // invalid_argument raised for bad contents.
    EXPECT_THROW(LoadProfileFile("/nonexistent/profile.json"), std::runtime_error);
}

// A profile or frame file that names no readable file is refused with its
// message: never a wait on a FIFO, never an error escaping as something else.
TEST(SimProfile, UnreadableProfileAndFrameFilesAreRefusedWithTheirPath) {
    // Opening a FIFO for reading blocks until a writer appears. If the loader opened these paths
    // before checking their type, these cases would hang instead of failing.
    const overta::testing::ScopedTestFolder scoped("ovsim-unreadable");
    const std::string folder = scoped.Path().string();
    std::filesystem::create_directories(folder + "/dir.json");
    std::filesystem::create_directories(folder + "/dir.frames");
    ASSERT_EQ(::mkfifo((folder + "/fifo.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder + "/fifo.frames").c_str(), 0600), 0);
    // The frame file names are relative, so they are looked up in the folder that holds the
    // profile file.
    std::ofstream(folder + "/dirframes.json") << R"({"base": "6810", "panel": {"frameFile": "dir.frames"}})";
    std::ofstream(folder + "/fifoframes.json") << R"({"base": "6810", "panel": {"frameFile": "fifo.frames"}})";
    for (const char* name : {"dir.json", "fifo.json", "dirframes.json", "fifoframes.json"}) {
        SCOPED_TRACE(name);
        try {
            LoadProfileFile(folder + "/" + name);
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            // The path (the folder as the loader joined it) and the reason.
            const std::string what = e.what();
            // The message must contain the folder's last component followed by a slash, showing
            // the path as the loader joined it.
            EXPECT_NE(what.find(scoped.Path().filename().string() + "/"), std::string::npos) << what;
            // Either reason is accepted: the system's error for a directory, or the loader's own
            // check of the file type.
            EXPECT_TRUE(what.find("Is a directory") != std::string::npos ||
                        what.find("not a regular file") != std::string::npos)
                << what;
        }
    }
    // ReadFrameFile refuses the same paths when called on its own.
    EXPECT_THROW(ReadFrameFile(folder + "/dir.frames"), std::runtime_error);
    EXPECT_THROW(ReadFrameFile(folder + "/fifo.frames"), std::runtime_error);
}

TEST(SimProfile, LoadsAProfileFile) {
    const overta::testing::ScopedTestFolder folder("ovsim-profile");
    const std::string path = folder.File("file4500.json");
    {
        std::ofstream out(path);
        out << R"({"base": "4500", "name": "file4500", "collections": [1, 4, 6]})";
    }
    const SimProfile p = LoadProfileFile(path);
    EXPECT_EQ(p.name, "file4500");
    // A "collections" key replaces the base's list as a whole; it is not merged into it.
    EXPECT_EQ(p.collections, (std::vector<int>{1, 4, 6}));
}


TEST(SimProfile, FrameFileIsReadFromTheProfileFilesFolder) {
    const overta::testing::ScopedTestFolder scoped("ovsim-frame-profile");
    const std::string folder = scoped.Path().string();
    {
        // The format is a "frequency N" line followed by rows of samples. broken.frames has a
        // short second row, so it is bad content, while missing.json names a file that does not
        // exist.
        std::ofstream(folder + "/panel.frames") << "frequency 0\n1 2\n3 4\n";
        std::ofstream(folder + "/profile.json") << R"({"base": "6810", "panel": {"frameFile": "panel.frames"}})";
        std::ofstream(folder + "/broken.json") << R"({"base": "6810", "panel": {"frameFile": "broken.frames"}})";
        std::ofstream(folder + "/broken.frames") << "frequency 0\n1 2\n3\n";
        std::ofstream(folder + "/missing.json") << R"({"base": "6810", "panel": {"frameFile": "none.frames"}})";
    }
    const SimProfile p = LoadProfileFile(folder + "/profile.json");
    EXPECT_EQ(p.panel.frames, (FrameSet{{0, {{1, 2}, {3, 4}}}}));
    // Storing the frame file as an absolute path lets the JSON round trip below find the same file
    // without knowing the profile's folder.
    EXPECT_TRUE(std::filesystem::path(p.panel.frameFile).is_absolute()) << p.panel.frameFile;
    EXPECT_TRUE(std::filesystem::equivalent(p.panel.frameFile, folder + "/panel.frames"));
    EXPECT_EQ(ProfileFromJson(nlohmann::json::parse(ProfileToJson(p).dump())), p)
        << "a saved profile names the same file and reads the same frames";
    // A broken frame file counts as bad content and raises invalid_argument, while a missing one
    // raises runtime_error like any unreadable file.
    EXPECT_THROW(LoadProfileFile(folder + "/broken.json"), std::invalid_argument);
    EXPECT_THROW(LoadProfileFile(folder + "/missing.json"), std::runtime_error);
    EXPECT_TRUE(ProfileByName("6810").panel.frameFile.empty()) << "built-in profiles use the panel model";
}

}  // namespace
}  // namespace overta::sim
