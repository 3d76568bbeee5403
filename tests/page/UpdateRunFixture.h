// A whole update on virtual time: an image of the controller's family in the
// program folder and the switches that name it and its identity as target.
#pragma once

#include "PageFixture.h"

#include "updater/image/ImageFamilies.h"
#include "updater/image/ImageWriter.h"

#include <cstdio>
#include <fstream>

namespace overta::page::testing {

class UpdateRunFixture : public PageFixture {
protected:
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
    int RunToEnd() { return loop_.Run(); }
};

}  // namespace overta::page::testing
