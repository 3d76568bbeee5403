// A whole update on virtual time: an image of the controller's family in the
// program folder and the switches that name it and its identity as target.
#pragma once

#include "PageFixture.h"

#include "updater/image/ImageFamilies.h"
#include "apps/ovimage/ImageWriter.h"
#include "tests/support/LoopRun.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>

namespace overta::page::testing {

// One update run with its own loop, boxes, debug lines and controller.
struct RunHarness {
    platform::VirtualTimeMessageLoop loop;
    platform::ScriptedMessageBoxes boxes{loop};
    platform::CaptureDebugOutput debug;
    device::InProcessBridge bridge{[this] { return loop.ElapsedMs(); }};
    sim::SimController* controller = nullptr;
    image::BuiltImage image;
    std::unique_ptr<CUpdatePage> page;
    // Declared after the page: it lets go of the page before the page goes.
    std::unique_ptr<TestView> view;

    bool LogHas(const std::string& text) const { return page->UpdateLog().find(text) != std::string::npos; }
    std::size_t LogCount(const std::string& text) const {
        std::size_t count = 0;
        const std::string& log = page->UpdateLog();
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }
    bool DebugHas(const std::string& line) const {
        const auto lines = debug.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown()) texts.push_back(box.text);
        return texts;
    }
    // Runs the loop until `done` holds (checked every 100 ms of loop time);
    // the test fails when it does not hold within limitMs.
    template <typename Predicate>
    void RunUntil(Predicate done, std::uint32_t limitMs = 600000) {
        for (std::uint32_t t = 0; t < limitMs && !done(); t += 100) loop.RunFor(100);
        EXPECT_TRUE(done()) << "awaited condition not met within " << limitMs << " ms of loop time";
    }
};

// How many calls that change the controller (its flash, its records, its
// parameters and calibration, its resets) reached it: 0 for a unit that no
// run has touched.
inline std::uint32_t ControllerChangingCalls(const sim::SimController& controller) {
    using Op = sim::Operation;
    std::uint32_t calls = 0;
    for (const Op operation :
         {Op::DevIAPSetLockKey, Op::DevIAPInvalidAppInfo, Op::DevIAPEraseFlash, Op::DevIAPWriteBlock, Op::DevMCUReset,
          Op::ResetDevFirmware, Op::DevResetAutoCalibration, Op::DevResetDAC, Op::DevWriteUpdateRecord,
          Op::DevSaveBarcodeInfo, Op::DevWriteParameter, Op::DevWriteTableWord, Op::KV8350WriteRegister,
          Op::KV8350WriteSection, Op::KV8350RunCalibration4})
        calls += controller.CallCount(operation);
    return calls;
}

class UpdateRunFixture : public PageFixture {
protected:
    struct RunOptions {
        void (*profile)(sim::SimProfile&) = nullptr;
        void (*image)(image::ImageSpec&) = nullptr;
        std::vector<std::string> extraArguments;
        platform::ProcessRunner* runner = nullptr;
        bool forced = true;  // -fu1; else -dwp0 (no profile, no force)
        platform::SystemVersion systemVersion{};
        std::string instance;  // the controller's instance name, part of its device path

        static RunOptions Profile(void (*adjust)(sim::SimProfile&)) {
            RunOptions options;
            options.profile = adjust;
            return options;
        }
        static RunOptions Image(void (*adjust)(image::ImageSpec&)) {
            RunOptions options;
            options.image = adjust;
            return options;
        }
    };

    // A page started for an update of a controller of the profile with an
    // image of the family with this extension as target; the loop has not run.
    std::unique_ptr<RunHarness> Prepare(const std::string& profileName, const std::string& extension) {
        return Prepare(profileName, extension, RunOptions());
    }
    std::unique_ptr<RunHarness> Prepare(const std::string& profileName, const std::string& extension,
                                        const RunOptions& options) {
        auto run = std::make_unique<RunHarness>();
        sim::SimProfile profile = sim::ProfileByName(profileName);
        if (options.profile) options.profile(profile);
        run->controller = &run->bridge.AddController(profile, options.instance);
        const std::string name = "run" + extension;
        run->image = WriteImage(name, extension, profile, options.image);
        auto target = run->image.identity;
        if (profile.applicationTypeCode == 4) target.model += "(" + profile.deviceString + ")";
        auto arguments = TargetSwitches(name, target);
        if (!options.forced) arguments[0] = "-dwp0";
        arguments.insert(arguments.end(), options.extraArguments.begin(), options.extraArguments.end());
        run->page = std::make_unique<CUpdatePage>(PageServices{
            run->loop, run->boxes, run->debug, run->bridge, fileDialog_,
            options.runner ? *options.runner : static_cast<platform::ProcessRunner&>(processRunner_), pausePrompt_,
            folder_.string() + "/", arguments, options.systemVersion});
        run->view = AttachTestView(*run->page);
        EXPECT_TRUE(run->page->OnInitDialog());
        return run;
    }

    // Builds the image for the family with this extension, with the identity
    // the profile's model carries, and writes it as `name`.
    image::BuiltImage WriteImage(const std::string& name, const std::string& extension, const sim::SimProfile& profile,
                                 void (*adjust)(image::ImageSpec&) = nullptr) {
        image::ImageSpec spec;
        spec.family = *image::FamilyOfExtension(extension);
        spec.payload = image::PatternBytes(32 * 40 + 7, 11);
        spec.model = "UPD1";
        spec.version = "2.00";
        spec.identityModel = profile.factoryFirmware.model;
        spec.parameterCrc = 0x4D2E;
        spec.parameterMajor = 2;
        spec.parameterMinor = 7;
        spec.extensionCounts = {2, 1, 0, 0};
        if (adjust) adjust(spec);
        auto built = image::BuildImage(spec);
        EXPECT_TRUE(built.image) << built.error;
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(built.image->bytes.data()),
                   static_cast<std::streamsize>(built.image->bytes.size()));
        return *built.image;
    }

    static std::string Hex4(unsigned value) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%04X", value);
        return text;
    }

    // The switches of a forced run of the image with its identity as target.
    static std::vector<std::string> TargetSwitches(const std::string& name, const sim::FirmwareIdentity& identity) {
        char version[16];
        std::snprintf(version, sizeof version, "%02d.%02d", identity.parameterVersion >> 8,
                      identity.parameterVersion & 0xFF);
        return {"-fu1",
                "-in" + name,
                "-tm" + identity.model,
                "-tv" + identity.version,
                "-tc" + Hex4(identity.firmwareCrc),
                "-tpc" + Hex4(identity.parameterCrc),
                std::string("-tpv") + version};
    }

    std::string ReadFile(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs the page's modal loop to its quit request.
    int RunToEnd() { return overta::testing::RunToQuit(loop_); }
};

}  // namespace overta::page::testing
