// ovsim's profile file from arbitrary bytes. A profile that builds must
// write out and build again to the same controller; anything else is refused
// with an exception that ovsim's start-up reports (never a crash). A frame
// file the profile names is looked for in a folder of the target's own,
// which stays empty.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/SimProfile.h"
#include "fuzz/support/FuzzFolder.h"

namespace {

const std::string& Folder() {
    static const overta::fuzz::FuzzFolder folder("overta-fuzz-profile");
    return folder.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace overta::sim;
    const nlohmann::json json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    SimProfile profile;
    try {
        profile = ProfileFromJson(json, Folder());
    } catch (const std::exception&) {
        return 0;
    }
    const nlohmann::json written = ProfileToJson(profile);
    SimProfile again;
    try {
        again = ProfileFromJson(written, Folder());
    } catch (const std::exception&) {
        __builtin_trap();  // a profile we wrote ourselves must build
    }
    if (!(again == profile)) __builtin_trap();
    return 0;
}
