// The user's folders that Windows names (SHGetKnownFolderPath), each with a
// separator at its end; empty when the system gives none.
#pragma once

#include <string>

namespace overta::platform {

// "C:\Users\<user>\AppData\Local\": per user and per machine.
std::string LocalAppDataFolder();

}  // namespace overta::platform
