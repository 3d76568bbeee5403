// The random part of the names Windows has no call to make unique for us
// (the folders of MakeUniqueFolder, the temporary files of a replacement):
// the caller creates the name only if it is new (CREATE_NEW,
// CreateDirectoryW) and draws again when it was taken.
#pragma once

#include <string>

namespace overta::platform {

// Six letters or digits, drawn from the system's random source.
std::string RandomNameSuffix();

}  // namespace overta::platform
