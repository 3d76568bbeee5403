/*
 * Picks the program folder: OVERTA_HOME with a trailing separator when it is set and non-empty,
 * else the folder of the executable's path.
 */
#include "platform/ProgramFolder.h"

#include "platform/Paths.h"
#include "platform/ProcessEnvironment.h"

namespace overta::platform {

std::string ProgramFolderFrom(const std::optional<std::string>& overtaHome, std::string_view moduleFileName) {
    // An empty OVERTA_HOME counts as unset.
    if (overtaHome && !overtaHome->empty()) {
        return WithTrailingSeparator(*overtaHome);
    }
    return FolderOf(moduleFileName);
}

std::string ProgramFolder() {
    return ProgramFolderFrom(EnvironmentValue("OVERTA_HOME"), ModuleFileName());
}

}  // namespace overta::platform
