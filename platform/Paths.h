// Paths as the tools handle them: UTF-8 text everywhere inside, turned into
// the system's form only where a system call takes it.
//
// The separator the tools write when they join a folder and a name is '/'
// on POSIX systems and '\' on Windows; Windows also takes '/' as one, so
// there both end a folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace overta::platform {

// The separator written between a folder and a name.
char PathSeparator();

// The file name of the program called `name` on this system: the name
// itself on POSIX systems, with ".exe" on Windows.
std::string ProgramFileName(std::string_view name);

// Whether `c` separates folders in a path on this system.
bool IsPathSeparator(char c);

// The folder part of a path, up to and including its last separator; empty
// when the path has none.
std::string FolderOf(std::string_view path);

// The folder with a separator at its end (added when it has none); empty
// stays empty.
std::string WithTrailingSeparator(std::string folder);

// A std::filesystem path from UTF-8 text, and back (the standard's narrow
// conversions would take the text in the system's code page on Windows).
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);

// Makes a new folder named `prefix` followed by six random letters or
// digits, readable and writable by the user only, and returns its path;
// empty when none could be made. A name that is taken is never reused.
std::string MakeUniqueFolder(const std::string& prefix);

}  // namespace overta::platform
