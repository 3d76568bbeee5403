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

    std::string ResultFile() const {
        std::ifstream in(folder_ / "FW_UpdateResult.txt", std::ios::binary);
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

TEST_P(FullUpdateProcess, AWrongTargetVersionEndsInTheFinalComparison) {
    StartSimulator("line1=6810");
    const std::string crc = BuildImage();
    ASSERT_FALSE(crc.empty());

    auto tool = StartTool({"-fu1", "-inimg.681p", "-tmP6810-8350", "-tv5.21", "-tc" + crc, "-tpc0x1234", "-tpv01.02"},
                          "tool");
    EXPECT_EQ(tool->Wait(), 0) << tool->Out() << tool->Err();
    EXPECT_NE(tool->Out().find("Status: Model: P6810-8350, Version: 5.21, CRC: " + Upper(crc) +
                               ",Parameter CRC: 0X1234,Parameter Version: 01.02 is different with Target Firmware!"),
              std::string::npos)
        << tool->Out();
    EXPECT_FALSE(std::filesystem::exists(folder_ / "FW_UpdateResult.txt")) << "a difference writes no result";
}

OVERTA_INSTANTIATE_FOR_EVERY_DEVICE_ROUTE(FullUpdateProcess);

}  // namespace
}  // namespace overta::testing
