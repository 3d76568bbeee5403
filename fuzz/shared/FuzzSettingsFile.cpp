// The settings reader on an arbitrary settings file, read as the update tool
// reads it: every key of its settings section (in every section the file
// has), the declaration flag, the section lists and entries, the disclaimer's
// acceptance record; then the two writes the tools make (the remembered image
// name, the acceptance) must read back as written, whatever the file held.
//
// The file lives in a folder of the target's own and is written anew for
// every input.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <list>
#include "shared/IniReader.h"
#include "updater/app/SettingsLoader.h"
#include "updater/app/UpdateSettings.h"
#include "updater/workflow/DisclaimerRecord.h"
#include "fuzz/support/FuzzFolder.h"

using namespace overta;

namespace {

const std::string& SettingsPath() {
    static const overta::fuzz::FuzzFolder folder("overta-fuzz-settings");
    static const std::string path = SettingsFilePath(folder.Path());
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(SettingsPath(), std::ios::binary | std::ios::trunc);
        out << text;
    }
    CIniReader reader(SettingsPath());
    UpdateSettings settings;
    LoadSettings(reader, settings);
    std::int32_t declaration = 0;
    LoadDeclarationFlag(SettingsPath(), declaration);

    const std::list<std::string> sections = *reader.ListSectionNames();
    for (const std::string& section : sections) {
        const std::list<std::string> entries = *reader.ListSectionEntries(section);
        (void)reader.HasSection(section);
    }
    (void)workflow::ReadAcceptanceRecord(reader);

    const std::string imageName = "/images/line 3/P6810.ovtp";
    if (reader.WriteValue(imageName, "PreLoadImageName", kSettingsSection) == 0) __builtin_trap();
    if (reader.ReadValue("PreLoadImageName", kSettingsSection) != imageName) __builtin_trap();
    if (workflow::WriteAcceptanceRecord(reader, workflow::kAcceptValue) == 0) __builtin_trap();
    if (workflow::ReadAcceptanceRecord(reader) != workflow::kAcceptValue) __builtin_trap();
    // The first write is still there after the second.
    if (reader.ReadValue("PreLoadImageName", kSettingsSection) != imageName) __builtin_trap();
    return 0;
}
