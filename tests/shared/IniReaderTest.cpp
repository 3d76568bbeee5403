/*
 * Tests CIniReader, which reads and writes INI settings by section and key. Each test writes the
 * file's exact text into a fresh folder and then reads it through one or more readers. The tests
 * pin down how long values and lists are cut, that section names match regardless of case, and
 * that the list a reader returns is one object it keeps and refills. They also check that a later
 * write is seen at once by a reader built earlier. A missing or unreadable path reads as empty,
 * and a write to it fails with 0 and leaves the file as it was.
 */
#include "shared/IniReader.h"
#include "tests/support/TestFolder.h"
#include "tests/support/UnreadableFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace overta {
namespace {

class IniReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = overta::testing::MakeTestFolder("overta-inireader");
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "oVertaUpdate.ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Binary mode writes the text exactly as given, with no newline translation.
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    // Copies the reader's list so a comparison does not depend on later changes to that list.
    static std::vector<std::string> AsVector(const std::list<std::string>* list) { return {list->begin(), list->end()}; }

    std::filesystem::path folder_;
    std::string path_;
};

TEST_F(IniReaderTest, ReadValueCutsAt254Characters) {
    Write("[S]\nlong=" + std::string(300, 'a') + "\n");
    CIniReader reader(path_);
    // The value is 300 characters long, but only its first 254 come back.
    EXPECT_EQ(reader.ReadValue("long", "S"), std::string(254, 'a'));
}

TEST_F(IniReaderTest, EmptyAbsentAndMissingFileAllReadEmpty) {
    Write("[S]\nempty=\n");
    CIniReader reader(path_);
    EXPECT_EQ(reader.ReadValue("empty", "S"), "");
    EXPECT_EQ(reader.ReadValue("absent", "S"), "");
    CIniReader nowhere((folder_ / "missing.ini").string());
    EXPECT_EQ(nowhere.ReadValue("empty", "S"), "");
    EXPECT_TRUE(nowhere.ListSectionNames()->empty());
    EXPECT_FALSE(nowhere.HasSection("S"));
    // A reader built without any path reads empty as well.
    CIniReader unnamed;
    EXPECT_EQ(unnamed.ReadValue("k", "S"), "");
}

TEST_F(IniReaderTest, SectionNamesInFileOrderWithoutEmptyNames) {
    // The empty name from "[]" is left out. The second "[A]" is listed again, so names are not
    // merged.
    Write("[A]\nk=1\n[B]\n[]\nk=2\n[A]\n");
    CIniReader reader(path_);
    auto* first = reader.ListSectionNames();
    EXPECT_EQ(AsVector(first), (std::vector<std::string>{"A", "B", "A"}));
    first->pop_front();  // callers may consume the list
    auto* second = reader.ListSectionNames();
    // The second call returns the same list object, refilled in full even though the caller
    // removed its first name.
    EXPECT_EQ(second, first);
    EXPECT_EQ(AsVector(second), (std::vector<std::string>{"A", "B", "A"}));
}

TEST_F(IniReaderTest, ListsAreCutToTheirBuffers) {
    // 60 names of 8 characters take 540 with their NULs and do not fit in
    // 500; the cut name is dropped, every listed name is whole.
    std::string text;
    for (int i = 0; i < 60; ++i) text += "[Section" + std::to_string(i % 10) + "]\nk=1\n";
    // 300 entries of 9 characters take 3000 with their NULs.
    text += "[Big]\n";
    for (int i = 0; i < 300; ++i) text += "key" + std::to_string(100 + i) + "=12\n";
    Write(text);
    CIniReader reader(path_);
    const auto names = AsVector(reader.ListSectionNames());
    EXPECT_EQ(names.size(), 55u);  // 498 characters: 55 whole names and 3 of the 56th
    for (const auto& name : names) EXPECT_EQ(name.size(), 8u);
    // "big" finds "[Big]", so the section name is matched regardless of case.
    const auto entries = AsVector(reader.ListSectionEntries("big"));
    EXPECT_EQ(entries.size(), 199u);  // 1998 characters: 199 whole entries and 8 of the 200th
    EXPECT_EQ(entries.front(), "key100=12");
    // With 199 entries starting at key100, the last whole entry is key298.
    EXPECT_EQ(entries.back(), "key298=12");
}

TEST_F(IniReaderTest, HasSectionNeedsAKey) {
    // A section that holds only a comment counts as absent. A section with one key counts as
    // present, even though that key's value is empty.
    Write("[Empty]\n; only a comment\n[Full]\nk=\n");
    CIniReader reader(path_);
    EXPECT_FALSE(reader.HasSection("Empty"));
    EXPECT_TRUE(reader.HasSection("full"));
    EXPECT_FALSE(reader.HasSection("Missing"));
}

TEST_F(IniReaderTest, WritesAreSeenAtOnceByAnotherReader) {
    Write("; kept\n[FW_UPDATE_PARAM]\nAutoRun=0\n");
    CIniReader writer(path_);
    CIniReader other(path_);
    // The arguments are value, key and section. The key is written with the spelling given here,
    // after the existing AutoRun entry, as the list below shows. Success is a nonzero return and a
    // LastResult of 1.
    EXPECT_NE(writer.WriteValue("image.681p", "PreLoadImageName", "fw_update_param"), 0);
    EXPECT_EQ(writer.LastResult(), 1);
    // This reader was built before the write and still sees the new value. The key is looked up in
    // a different case from the one written.
    EXPECT_EQ(other.ReadValue("preloadimagename", "FW_UPDATE_PARAM"), "image.681p");
    EXPECT_EQ(other.ReadValue("AutoRun", "FW_UPDATE_PARAM"), "0");
    EXPECT_EQ(AsVector(other.ListSectionEntries("FW_UPDATE_PARAM")),
              (std::vector<std::string>{"AutoRun=0", "PreLoadImageName=image.681p"}));
}

// A settings path that names something unreadable reads as an empty file,
// without an exception and without waiting, and a write never replaces it.
class IniReaderUnreadableTest : public IniReaderTest,
                                public ::testing::WithParamInterface<overta::testing::UnreadableKind> {};

TEST_P(IniReaderUnreadableTest, ReadsAsEmptyAndIsNotReplaced) {
    // Were it read, AutoRun would be 1.
    const overta::testing::UnreadableFile file =
        overta::testing::MakeUnreadableFile(GetParam(), folder_, ".ini", "[FW_UPDATE_PARAM]\r\nAutoRun=1\r\n");
    // Stops here if MakeUnreadableFile recorded a failure while making the file, so a half-made
    // file is never read.
    ASSERT_FALSE(HasFailure());
    // A non-empty skip text means this kind of unreadable file cannot be made here.
    if (!file.skip.empty()) GTEST_SKIP() << file.skip;
    CIniReader reader(file.path);
    EXPECT_EQ(reader.ReadValue("AutoRun", "FW_UPDATE_PARAM"), "");
    EXPECT_TRUE(reader.ListSectionNames()->empty());
    EXPECT_TRUE(reader.ListSectionEntries("FW_UPDATE_PARAM")->empty());
    EXPECT_FALSE(reader.HasSection("FW_UPDATE_PARAM"));
    // The write is checked only when file.ours is set. It must return 0 and leave the file intact.
    if (file.ours) {
        EXPECT_EQ(reader.WriteValue("1", "AutoRun", "FW_UPDATE_PARAM"), 0);
        EXPECT_TRUE(file.intact());
    }
}

// One instance for each kind from UnreadableKinds, named by UnreadableKindName.
INSTANTIATE_TEST_SUITE_P(EveryKind, IniReaderUnreadableTest, ::testing::ValuesIn(overta::testing::UnreadableKinds()),
                         overta::testing::UnreadableKindName);

TEST_F(IniReaderTest, WriteIntoAnUnwritableFolderReturnsZero) {
    // The target's folder does not exist, so the write returns 0 and LastResult reads 0.
    CIniReader reader((folder_ / "no-such-folder" / "x.ini").string());
    EXPECT_EQ(reader.WriteValue("v", "k", "S"), 0);
    EXPECT_EQ(reader.LastResult(), 0);
}

}  // namespace
}  // namespace overta
