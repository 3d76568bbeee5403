// A whole unattended update by the real programs: ovsim serves a 6810,
// ovimage builds the image, oVertaUpdate flashes it (running devcon and
// oVerta8350Suite from its own folder) and exits with its result -- through
// the socket backend and through the loaded device library alike.
#include "UpdateToolFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <regex>

namespace overta::testing {
namespace {

class FullUpdateProcess : public UpdateToolProcess {
protected:
    void SetUp() override {
        UpdateToolProcess::SetUp();
        // The tool runs its helpers from its own folder.
        std::filesystem::create_symlink(DEVCON_PATH, folder_ / "devcon");
        std::filesystem::create_symlink(SUITE_PATH, folder_ / "oVerta8350Suite");
    }

    // Runs a short program to its end; returns its exit code.
    int Run(const std::string& program, const std::vector<std::string>& args, const std::string& name,
            std::string& out) {
        ChildProcess child(program, args, Device(), folder_, name);
        const int code = child.Wait();
        out = child.Out() + child.Err();
        return code;
    }

    // Builds the image and returns its firmware CRC text ("0x....").
    std::string BuildImage() {
        std::string out;
        EXPECT_EQ(Run(OVIMAGE_PATH,
                      {"build", (folder_ / "img.681p").string(), "--records", "200", "--model", "6810", "--version",
                       "5.20", "--identity-model", "P6810-8350", "--param-crc", "0x1234", "--param-version", "1.2"},
                      "ovimage", out),
                  0)
            << out;
        std::smatch match;
        EXPECT_TRUE(std::regex_search(out, match, std::regex("firmware CRC (0x[0-9A-F]{4})"))) << out;
        return match.size() > 1 ? match[1].str() : std::string();
    }

    std::string Show() {
        std::string out;
        EXPECT_EQ(Run(OVSIM_PATH, {"show", "line1"}, "show", out), 0) << out;
        return out;
    }

    // The result file's first line names the target, upper-cased.
    static std::string Upper(std::string text) {
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }
    static std::string SummaryLine(const std::string& crc) {
        return "Model: P6810-8350, FW Version: 5.20, CRC: " + Upper(crc) +
               ", Parameter CRC: 0X1234, Parameter Version: 01.02";
    }

    std::string ResultFile() const { return FileText("FW_UpdateResult.txt"); }
    std::string SimpleResultFile() const { return FileText("TS_Log.txt"); }
    std::string FileText(const char* name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_P(FullUpdateProcess, FlashesTheImageAndTheControllerReportsTheNewFirmware) {
    StartSimulator("line1=6810");
    const std::string crc = BuildImage();
    ASSERT_FALSE(crc.empty());
    ASSERT_EQ(Show().find("5.20"), std::string::npos) << "the fresh controller must not already hold the image";

    auto tool = StartTool({"-fu1", "-inimg.681p", "-tmP6810-8350", "-tv5.20", "-tc" + crc, "-tpc0x1234", "-tpv01.02"},
                          "tool");
    EXPECT_EQ(tool->Wait(), 1) << tool->Out() << tool->Err();
    EXPECT_NE(tool->Out().find("Status: Firmware Update Success!"), std::string::npos) << tool->Out();
    EXPECT_NE(tool->Err().find("[oVertaUpdate] Exit.\n"), std::string::npos);

    const std::string shown = Show();
    EXPECT_NE(shown.find("5.20"), std::string::npos) << shown;
    EXPECT_NE(shown.find("application"), std::string::npos) << shown;
    EXPECT_EQ(ResultFile().rfind(SummaryLine(crc) + " Pass\r\n", 0), 0u) << ResultFile();
}

// A line station reads the verdict from the files: a unit that fails the
// final comparison must not leave the Pass of the unit before it.
TEST_P(FullUpdateProcess, AFailedFinalComparisonLeavesNoEarlierPass) {
    StartSimulator("line1=6810");
    const std::string crc = BuildImage();
    ASSERT_FALSE(crc.empty());

    auto pass = StartTool({"-fu1", "-inimg.681p", "-tmP6810-8350", "-tv5.20", "-tc" + crc, "-tpc0x1234", "-tpv01.02"},
                          "pass");
    ASSERT_EQ(pass->Wait(), 1) << pass->Out() << pass->Err();
    ASSERT_EQ(ResultFile().rfind(SummaryLine(crc) + " Pass\r\n", 0), 0u) << ResultFile();
    ASSERT_NE(SimpleResultFile().find("Result: Pass"), std::string::npos) << SimpleResultFile();

    auto tool = StartTool({"-fu1", "-inimg.681p", "-tmP6810-8350", "-tv5.21", "-tc" + crc, "-tpc0x1234", "-tpv01.02"},
                          "tool");
    EXPECT_EQ(tool->Wait(), 0) << tool->Out() << tool->Err();
    const std::string difference = "Model: P6810-8350, Version: 5.21, CRC: " + Upper(crc) +
                                   ",Parameter CRC: 0X1234,Parameter Version: 01.02 is different with Target Firmware!";
    EXPECT_NE(tool->Out().find("Status: " + difference), std::string::npos) << tool->Out();

    const std::string result = ResultFile();
    const std::string simple = SimpleResultFile();
    EXPECT_EQ(result.find("Pass\r\n"), std::string::npos) << result;
    EXPECT_EQ(result.find("PASS!"), std::string::npos) << result;
    EXPECT_EQ(result.rfind("Model: P6810-8350, FW Version: 5.21, CRC: " + Upper(crc) +
                               ", Parameter CRC: 0X1234, Parameter Version: 01.02 Fail\r\n",
                           0),
              0u)
        << result;
    EXPECT_NE(result.find(difference), std::string::npos) << "the log says what differed";
    EXPECT_EQ(simple, "FW Version: 5.20\r\nResult: Fail\r\n");
}

// Every family that builds a uniformity table after its update, flashed with
// an image of ovimage's default kernel: the simulated controller must send
// the samples of the firmware it now runs, and the table must be built.
TEST_P(FullUpdateProcess, EveryUniformityFamilyUpdatesAndBuildsTheTable) {
    struct UniformityFamily {
        const char* family;
        const char* extension;
    };
    for (const UniformityFamily& f : {UniformityFamily{"6810", "681p"}, UniformityFamily{"3410", "341p"},
                                      UniformityFamily{"6820", "682p"}, UniformityFamily{"3420", "342p"}}) {
        SCOPED_TRACE(f.family);
        // A controller of its own per family, served by a fresh ovsim.
        server_.reset();
        StartSimulator(std::string("unit") + f.family + "=" + f.family);
        const std::string image = std::string("img.") + f.extension;
        std::string out;
        ASSERT_EQ(Run(OVIMAGE_PATH,
                      {"build", (folder_ / image).string(), "--records", "200", "--param-crc", "0x1234",
                       "--param-version", "1.2"},
                      "ovimage", out),
                  0)
            << out;
        std::smatch match;
        ASSERT_TRUE(std::regex_search(out, match, std::regex("firmware CRC (0x[0-9A-F]{4}), identity (\\S+) (\\S+)")))
            << out;

        auto tool = StartTool({"-fu1", "-in" + image, "-tm" + match[2].str(), "-tv" + match[3].str(),
                               "-tc" + match[1].str(), "-tpc0x1234", "-tpv01.02"},
                              std::string("tool-") + f.family);
        EXPECT_EQ(tool->Wait(), 1) << tool->Out() << tool->Err();
        EXPECT_EQ(tool->Out().find("Kv8350 Create Uniformity Table Fail !!"), std::string::npos) << tool->Out();
        EXPECT_NE(tool->Out().find("Status: Firmware Update Success!"), std::string::npos) << tool->Out();
    }
}

OVERTA_INSTANTIATE_FOR_EVERY_DEVICE_ROUTE(FullUpdateProcess);

}  // namespace
}  // namespace overta::testing
