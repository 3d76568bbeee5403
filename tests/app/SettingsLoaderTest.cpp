/*
 * Tests reading the updater's settings file into UpdateSettings through CIniReader: each test
 * writes a file into its own temporary folder, loads it and checks fields. The cases cover the
 * 70-key table that drives loading, and a missing or comment-only file, where loading reports
 * false and changes nothing. They also cover truncated numbers and byte wrapping, loader defaults
 * for empty or absent keys, and several sections where the later value wins. ShowDeclaration is
 * read separately as a number, found only in the FW_UPDATE_PARAM section, with section and key
 * names matched regardless of case.
 */
#include "updater/app/SettingsLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <variant>

#include "shared/IniReader.h"
#include "updater/app/SettingsKeys.h"
#include "tests/support/TestFolder.h"

namespace overta {
namespace {

namespace fs = std::filesystem;

// A private folder per test holding the settings file the test writes.
class SettingsFileTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder and a path_ inside it, so no test sees another's file;
    // TearDown removes the folder with everything in it.
    void SetUp() override {
        folder_ = overta::testing::MakeTestFolder("overta-settings");
        path_ = SettingsFilePath(folder_.string());
    }
    void TearDown() override { fs::remove_all(folder_); }

    void WriteFile(const std::string& text) {
        // Binary mode and truncation make the file hold exactly the given text, with no
        // line-ending translation and nothing left from an earlier write.
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << text;
    }

    bool Load(UpdateSettings& settings) {
        CIniReader reader(path_);
        return LoadSettings(reader, settings);
    }

    fs::path folder_;
    std::string path_;
};

TEST(SettingsFilePathTest, JoinsFolderAndFileName) {
    // A trailing slash on the folder does not produce a doubled separator.
    EXPECT_EQ(SettingsFilePath("/opt/ov"), "/opt/ov/oVertaUpdate.ini");
    EXPECT_EQ(SettingsFilePath("/opt/ov/"), "/opt/ov/oVertaUpdate.ini");
}

TEST(SettingKeysTest, EveryKeyButShowDeclarationOnceWithItsOwnField) {
    const auto keys = LoadedSettingKeys();
    // The count and the first and last keys fix the table's shape; the loops then require every
    // key name and every member pointer to be distinct, so no two keys write the same field.
    EXPECT_EQ(keys.size(), 70u);
    std::set<std::string_view> names;
    for (const SettingKey& key : keys) {
        EXPECT_TRUE(names.insert(key.key).second) << key.key;
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (std::size_t j = i + 1; j < keys.size(); ++j) {
            EXPECT_FALSE(keys[i].field == keys[j].field) << keys[i].key << " " << keys[j].key;
        }
    }
    // ShowDeclaration has no entry in the table; LoadDeclarationFlag reads it on its own.
    EXPECT_FALSE(names.contains("ShowDeclaration"));
    EXPECT_EQ(keys.front().key, "CaseName");
    EXPECT_EQ(keys.back().key, "Kv8350UniformityLog");
}

TEST_F(SettingsFileTest, MissingOrEmptyFileLoadsNothing) {
    UpdateSettings settings;
    settings.RetryCnt = 77;
    // Both the missing file and the comment-only file report false and apply no loader defaults,
    // so RetryCnt keeps 77 and CalIndex its built-in 9200.
    EXPECT_FALSE(Load(settings));
    WriteFile("; only a comment\n");
    EXPECT_FALSE(Load(settings));
    EXPECT_EQ(settings.RetryCnt, 77);
    EXPECT_EQ(settings.CalIndex, 9200);
}

TEST_F(SettingsFileTest, ReadsTextAndNumbersOfTheSettingsSection) {
    WriteFile(
        "[FW_UPDATE_PARAM]\n"
        "CaseName=Line 4 Station B\n"
        "AutoRun=0\n"
        "RetryCnt=3.9\n"
        "TargetCRC2=0xab12\n"
        "Model3=word with  two blanks\n"
        "CalTolerance2=-12\n"
        "Kv8350UniformityThreshold=300\n"
        "Kv8350UniformityLog=1\n"
        "ShowDeclaration=1\n"
        "CheckModel=yes\n");
    UpdateSettings settings;
    ASSERT_TRUE(Load(settings));
    EXPECT_EQ(settings.CaseName, "Line 4 Station B");
    EXPECT_EQ(settings.AutoRun, 0);
    // Numbers read as truncated doubles: 3.9 stores 3, "yes" reads 0, and 300 in the uniformity
    // threshold keeps its low byte, 300 - 256 = 44.
    EXPECT_EQ(settings.RetryCnt, 3);
    // Text fields keep the written text: the CRC stays the string "0xab12", and Model3 keeps its
    // inner double blank.
    EXPECT_EQ(settings.TargetCRC2, "0xab12");
    EXPECT_EQ(settings.Model3, "word with  two blanks");
    EXPECT_EQ(settings.CalTolerance2, -12);
    EXPECT_EQ(settings.Kv8350UniformityThreshold, 44);
    EXPECT_EQ(settings.Kv8350UniformityLog, 1);
    EXPECT_EQ(settings.CheckModel, 0);
    // The loader never reads the declaration flag.
    EXPECT_EQ(settings.ShowDeclaration, 0);
    // Keys not in the file keep their values.
    EXPECT_EQ(settings.TargetModel1, "PCAP6100");
    EXPECT_EQ(settings.SupportPnP, 1);
}

// A key that reads empty (present without value, or absent) stores the
// loader default where it has one and leaves the field alone otherwise.
TEST_F(SettingsFileTest, EmptyOrAbsentKeysTakeLoaderDefaultsOnly) {
    WriteFile(
        "[FW_UPDATE_PARAM]\n"
        "CalIndex=\n"
        "CheckReg=\n"
        "Reg=\n");
    UpdateSettings settings;
    settings.CalIndex = 1;
    settings.CalTolerance1 = 2;
    settings.Kv8350UniformityThreshold = 3;
    settings.Kv8350UniformityTable = 4;
    settings.Kv8350HWCal4Times = 5;
    settings.Run8350HWCal = 0;
    settings.CheckReg = 7;
    settings.Reg = "ref.bin";
    settings.ForceUpdate = 1;
    ASSERT_TRUE(Load(settings));
    // Empty CalIndex and absent CalTolerance1 both get loader defaults (9200 and 200), as do the
    // Kv8350 and Run8350HWCal fields below; CheckReg, Reg and ForceUpdate have no loader default
    // and keep their values from before the load.
    EXPECT_EQ(settings.CalIndex, 9200);          // empty line
    EXPECT_EQ(settings.CalTolerance1, 200);      // absent
    EXPECT_EQ(settings.Kv8350UniformityThreshold, 15);
    EXPECT_EQ(settings.Kv8350UniformityTable, 0);
    EXPECT_EQ(settings.Kv8350HWCal4Times, 0);
    EXPECT_EQ(settings.Run8350HWCal, 1);
    EXPECT_EQ(settings.CheckReg, 7);
    EXPECT_EQ(settings.Reg, "ref.bin");
    EXPECT_EQ(settings.ForceUpdate, 1);
}

TEST_F(SettingsFileTest, EverySectionIsReadAndLaterValuesWin) {
    WriteFile(
        "[FW_UPDATE_PARAM]\n"
        "RetryCnt=2\n"
        "CalIndex=8000\n"
        "TargetVersion1=13\n"
        "[Station]\n"
        "RetryCnt=4\n"
        "CaseName=Other\n"
        "[Empty]\n");
    UpdateSettings settings;
    ASSERT_TRUE(Load(settings));
    // [Station] follows [FW_UPDATE_PARAM], so its RetryCnt 4 replaces 2, and the empty [Empty]
    // section changes nothing.
    EXPECT_EQ(settings.RetryCnt, 4);
    EXPECT_EQ(settings.CaseName, "Other");
    EXPECT_EQ(settings.TargetVersion1, "13");
    // A later section without the key does not put the loader default back
    // over the value an earlier section gave.
    EXPECT_EQ(settings.CalIndex, 8000);
}

TEST_F(SettingsFileTest, EveryKeyInTheTableIsLoaded) {
    // Text fields get "v" plus their own key name, so a value written into the wrong field would
    // show; numeric fields all get 123.
    std::string text = "[FW_UPDATE_PARAM]\n";
    for (const SettingKey& key : LoadedSettingKeys()) {
        text += std::string(key.key) + "=" +
                (std::holds_alternative<std::string UpdateSettings::*>(key.field)
                     ? "v" + std::string(key.key)
                     : "123") +
                "\n";
    }
    WriteFile(text);
    UpdateSettings settings;
    ASSERT_TRUE(Load(settings));
    for (const SettingKey& key : LoadedSettingKeys()) {
        // std::visit turns each member pointer into its field type, so text fields are compared
        // with their tagged value and numeric fields with 123.
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(settings.*member)>;
                if constexpr (std::is_same_v<Value, std::string>) {
                    EXPECT_EQ(settings.*member, "v" + std::string(key.key)) << key.key;
                } else {
                    EXPECT_EQ(settings.*member, 123) << key.key;
                }
            },
            key.field);
    }
    // Even with every table key present, ShowDeclaration stays untouched.
    EXPECT_EQ(settings.ShowDeclaration, 0);
}

struct DeclarationCase {
    const char* file;
    std::int32_t flag;
};

// Reuses the per-test folder fixture with a parameter; a null file text means no file is written
// at all.
class DeclarationFlagTest : public SettingsFileTest,
                            public ::testing::WithParamInterface<DeclarationCase> {};

TEST_P(DeclarationFlagTest, ReadsShowDeclarationAsANumber) {
    if (GetParam().file != nullptr) {
        WriteFile(GetParam().file);
    }
    std::int32_t flag = 0;
    // The call reports true in every case: no file, another section, unreadable or empty text. All
    // of these end with the flag at 0, while "1.9" truncates to 1.
    EXPECT_TRUE(LoadDeclarationFlag(path_, flag));
    EXPECT_EQ(flag, GetParam().flag);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DeclarationFlagTest,
    ::testing::Values(DeclarationCase{nullptr, 0},
                      DeclarationCase{"[FW_UPDATE_PARAM]\nShowDeclaration=1.9\n", 1},
                      DeclarationCase{"[FW_UPDATE_PARAM]\nShowDeclaration=0.5\n", 0},
                      DeclarationCase{"[FW_UPDATE_PARAM]\nShowDeclaration=never\n", 0},
                      DeclarationCase{"[FW_UPDATE_PARAM]\nShowDeclaration=\n", 0},
                      DeclarationCase{"[fw_update_param]\nshowdeclaration=2\n", 2},
                      DeclarationCase{"[Other]\nShowDeclaration=1\n", 0}));

}  // namespace
}  // namespace overta
