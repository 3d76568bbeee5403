// ovsim's state file from arbitrary bytes, restored as ovsim restores it at
// start: the file read without an exception, then the controller's state laid
// over a fresh controller of the built-in profile that the first byte picks.
// A state that loads must save and load again to the same state; one that
// does not must leave the controller as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/SimController.h"
#include "sim/SimProfile.h"
#include "sim/service/StateFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace overta;
    if (size == 0) return 0;
    static const std::vector<std::string> names = sim::ProfileNames();
    const std::string& name = names[data[0] % names.size()];
    const auto file = service::ParseStateFile(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!file) return 0;
    sim::SimController controller(sim::ProfileByName(name), [] { return std::uint64_t{0}; });
    const nlohmann::json before = controller.SaveState();
    if (!controller.LoadState(file->controller)) {
        if (controller.SaveState() != before) __builtin_trap();
        return 0;
    }
    const nlohmann::json saved = controller.SaveState();
    sim::SimController again(sim::ProfileByName(name), [] { return std::uint64_t{0}; });
    if (!again.LoadState(saved)) __builtin_trap();
    if (again.SaveState() != saved) __builtin_trap();
    return 0;
}
