// The POSIX kinds of unreadable files (see UnreadableFiles.h).
#include "tests/support/UnreadableFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace overta::testing {

namespace fs = std::filesystem;

std::vector<UnreadableKind> UnreadableKinds() {
    return {{"Folder", Unreadable::AtOpen}, {"Fifo", Unreadable::AtOpen}, {"ReadError", Unreadable::AtRead}};
}

UnreadableFile MakeUnreadableFile(const UnreadableKind& kind, const fs::path& folder, const std::string& extension,
                                  const std::string&) {
    UnreadableFile file;
    const std::string_view name = kind.name;
    if (name == "Folder") {
        const fs::path dir = folder / ("dir" + extension);
        std::error_code error;
        if (!fs::create_directory(dir, error)) ADD_FAILURE() << "cannot make the folder " << dir << ": " << error.message();
        file.path = dir.string();
        file.ours = true;
        file.intact = [dir] { return fs::is_directory(dir); };
    } else if (name == "Fifo") {
        // No writer ever opens it: a blocking open would wait forever.
        const fs::path fifo = folder / ("fifo" + extension);
        if (::mkfifo(fifo.c_str(), 0600) != 0) ADD_FAILURE() << "cannot make the FIFO " << fifo << ": " << std::strerror(errno);
        file.path = fifo.string();
        file.ours = true;
        file.intact = [fifo] { return fs::is_fifo(fifo); };
    } else if (name == "ReadError") {
        // A regular file that opens and whose read from its start fails at
        // once (address 0 of this process is never mapped): the error of a
        // disk that fails in the middle of a file.
        file.path = "/proc/self/mem";
    } else {
        ADD_FAILURE() << "no such kind of unreadable file: " << name;
    }
    return file;
}

}  // namespace overta::testing
