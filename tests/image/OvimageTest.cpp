// Runs the real ovimage program: build an image, inspect it, corrupt it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TestFolder.h"
#include "updater/image/BlockImageFormat.h"
#include "updater/image/ContainerImageFormat.h"

namespace {

using overta::testing::ProgramRun;

// Runs ovimage with the words of `arguments` as its arguments (no shell); its
// output goes to files in `folder`.
ProgramRun Ovimage(const std::string& arguments, const std::filesystem::path& folder) {
    // Splitting on whitespace means an argument can never hold a space: a folder path containing
    // one would reach ovimage as two words.
    std::vector<std::string> words;
    std::istringstream in(arguments);
    for (std::string word; in >> word;) words.push_back(word);
    return overta::testing::RunProgram(OVIMAGE_PATH, words, folder, "ovimage");
}

// Toggles the lowest bit of the byte at offset `at` in place, so the file keeps its size and only
// that bit differs; for example 0x41 becomes 0x40.
void FlipByte(const std::filesystem::path& path, std::size_t at) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekg(static_cast<std::streamoff>(at));
    char byte = 0;
    file.read(&byte, 1);
    byte = static_cast<char>(byte ^ 0x01);
    // The read moved the position one byte past `at`, so it seeks back before writing the changed
    // byte over the old one.
    file.seekp(static_cast<std::streamoff>(at));
    file.write(&byte, 1);
}

// Each test gets a fresh folder in SetUp and loses it, with everything ovimage wrote there, in
// TearDown.
class OvimageTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = overta::testing::MakeTestFolder("ovimage-test"); }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Hides the free Ovimage, so a test passes only the arguments and the run's output files land
    // in this test's own folder.
    ProgramRun Ovimage(const std::string& arguments) const { return ::Ovimage(arguments, dir_); }
    std::filesystem::path dir_;
};

TEST_F(OvimageTest, InfoAcceptsAGoodBlockImageAndShowsItsFields) {
    // The .682p name makes a block image; the options ask for two records in extension table 1,
    // one in table 4 and nine main records.
    const ProgramRun build = Ovimage("build " + Path("good.682p") + " --model ab9 --version 3.01 --customer 0 --ext1 2 --ext4 1 --records 9");
    ASSERT_EQ(build.status, 0) << build.output;
    const ProgramRun info = Ovimage("info " + Path("good.682p"));
    EXPECT_EQ(info.status, 0) << info.output;
    // 11 main records: the 9 asked for and the writer's 2 identity rows;
    // customer 0 is the maker's own name, "KORU".
    for (const char* line : {"main record count: 11", "extension table 1: 2 records", "extension table 4: 1 records",
                             "ok     header check word", "ok     extension table 4 sum", "ok     main record sum",
                             "Type: PCAP6820 SERIES", "Model: AB9 (KORU)", "Version: 3.01", "Verdict: accepted"})
        EXPECT_NE(info.output.find(line), std::string::npos) << line << "\n" << info.output;
}

TEST_F(OvimageTest, InfoSaysWhyABadFileIsRefused) {
    struct Case {
        const char* name;
        std::size_t flip;
        const char* reason;
    };
    // Each case builds a default image of the kind its extension names and flips one bit at an
    // offset the format headers give. The first flip lands 40 bytes past the header's capacity, so
    // the main record sum breaks rather than the header check word.
    const Case cases[] = {
        {"bad.68p", overta::image::kBlockHeaderCapacity + 40, "Verdict: refused: main record sum: stored 0x"},
        {"bad2.68p", overta::image::kModelCodeAt, "Verdict: refused: header check word"},
        {"bad.66p", overta::image::kContainerCheckWordAt, "Verdict: refused: container check word"},
        {"bad2.66p", overta::image::kDescriptor2At, "Verdict: refused: descriptor 2: kind 3 size 36, expected kind 2 size 36"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Ovimage("build " + Path(c.name)).status, 0);
        FlipByte(Path(c.name), c.flip);
        const ProgramRun info = Ovimage("info " + Path(c.name));
        // Status 1 is the refusal; the reason string must name the check that failed.
        EXPECT_EQ(info.status, 1) << info.output;
        EXPECT_NE(info.output.find(c.reason), std::string::npos) << c.name << "\n" << info.output;
    }
    // bad2.68p still holds the bit the loop flipped at the model code, so this run reads that
    // corrupted file again for the update tool's message.
    const ProgramRun header = Ovimage("info " + Path("bad2.68p"));
    EXPECT_NE(header.output.find("The update tool shows \"Firmware Header Error!\""), std::string::npos);
}

// The tests expect status 2 for a bad command line (unknown extension, out-of-range option,
// missing file name, unknown command) and 1 for a well-formed request that fails.
TEST_F(OvimageTest, CommandLineErrors) {
    EXPECT_EQ(Ovimage("build " + Path("x.txt")).status, 2);
    EXPECT_EQ(Ovimage("build " + Path("x.68p") + " --ext2 33").status, 2);
    EXPECT_EQ(Ovimage("build " + Path("x.68p") + " --model TOOLONG").status, 1);
    EXPECT_EQ(Ovimage("info " + Path("missing.68p")).status, 1);
    EXPECT_EQ(Ovimage("info").status, 2);
    EXPECT_EQ(Ovimage("frobnicate").status, 2);
}

// The record area holds the payload's rows and the two identity rows after
// them: 7168 main records in a block image, 2048 code records in a
// container. The refusal names the largest --records that fits, and so does
// the option's help.
TEST_F(OvimageTest, RecordsUpToWhatTheAreaHoldsBesideTheIdentity) {
    struct Case {
        const char* file;
        int records;
        int status;
        const char* says;
    };
    // Each pair sits on either side of the limit, which is the area less the 2 identity rows: 7168
    // − 2 = 7166 and 2048 − 2 = 2046.
    const Case cases[] = {
        {"max.86p", 7166, 0, ""},
        {"over.86p", 7167, 1, "the payload needs more than 7166 code rows (7168 main records, the last 2 of them the identity)"},
        {"max.66p", 2046, 0, ""},
        {"over.66p", 2047, 1, "the payload needs more than 2046 code rows (2048 code records, the last 2 of them the identity)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ProgramRun run = Ovimage("build " + Path(c.file) + " --records " + std::to_string(c.records));
        EXPECT_EQ(run.status, c.status) << run.output;
        // An empty `says` is found at position 0 in any output, so the cases that succeed check
        // only the status.
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    const ProgramRun help = Ovimage("build --help");
    EXPECT_NE(help.output.find("at most 7166 in a block image, 2046 in a container"), std::string::npos) << help.output;
}

}  // namespace
