/*
 * Builds the parameter text for the helper's "remove" run from a controller's device path.
 * Matching is done on an upper-cased copy, so a lower-case "hid#" is found as well.
 */
#include "updater/workflow/DevconArguments.h"

#include "shared/TextCase.h"

namespace overta::workflow {

std::string DevconRemoveArguments(const std::string& devicePath) {
    const std::string path = UpperCase(devicePath);
    const std::size_t i = path.find("HID#");
    if (i == std::string::npos) return {};
    const std::size_t j = path.find('&');
    std::string id;
    if (j != std::string::npos && j > i + 4) id = path.substr(i + 4, j - i - 4);
    return "remove \"*" + id + "*\" ";
}

}  // namespace overta::workflow
