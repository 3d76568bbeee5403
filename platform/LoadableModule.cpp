#include "platform/LoadableModule.h"

#include "platform/DynamicLibrary.h"
#include "platform/ProgramFolder.h"

namespace overta::platform {

bool LoadModule(const std::string& path, const std::string& what, std::uint32_t version,
                std::span<const char* const> names, std::span<void*> entries, std::string* error,
                const std::string& needs) {
    const auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = what + " " + path + ": " + why;
        return false;
    };
    std::string why;
    void* library = OpenLibrary(path, &why);
    if (library == nullptr) return fail("cannot be loaded: " + why);

    std::string missing;
    for (std::size_t i = 0; i < names.size() && i < entries.size(); ++i) {
        entries[i] = LibraryEntry(library, names[i]);
        if (entries[i] == nullptr) missing += (missing.empty() ? "" : ", ") + std::string(names[i]);
    }
    // The version first: a module of another build may well lack entry points
    // of this one, and its version is then the real reason.
    if (!entries.empty() && entries[0] != nullptr) {
        const auto versionOf = reinterpret_cast<std::uint32_t (*)()>(entries[0]);
        const std::uint32_t found = versionOf();
        if (found != version) {
            CloseLibrary(library);
            return fail("implements interface version " + std::to_string(found) + ", " + needs + " version " +
                        std::to_string(version));
        }
    }
    if (!missing.empty()) {
        CloseLibrary(library);
        return fail("lacks " + missing);
    }
    // Never closed from here on (see the header).
    return true;
}

std::string ModuleBesideProgram(const std::string& fileName) { return FolderOf(ModuleFileName()) + fileName; }

}  // namespace overta::platform
