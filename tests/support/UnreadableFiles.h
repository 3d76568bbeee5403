// Paths that name something that exists and still cannot be read as a
// settings, image or register file: the cases every reader of an outside
// file must refuse without throwing and without waiting. Each system has
// its own kinds (support/posix, support/win32), each kind a row of the
// readers' tables:
//   POSIX:   a folder, a FIFO without a writer, and a file whose first
//            read fails after the open succeeded (/proc/self/mem, address
//            0 of a process is never mapped);
//   Windows: a folder, a file another program holds open sharing nothing,
//            the null device named in the folder as a setting may name it,
//            and a file whose first read fails after the open succeeded (a
//            range another program has locked).
// A kind this system cannot show (Wine lets a read of a locked range go
// through) is made with a reason, and its case is skipped with it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace overta::testing {

// Where a reader meets the refusal: the open itself fails (or the opened
// thing is no regular file), or the open succeeds and the first read fails.
enum class Unreadable { AtOpen, AtRead };

struct UnreadableKind {
    const char* name;  // a test name's last part
    Unreadable fails;
};

// This system's kinds, in a fixed order.
std::vector<UnreadableKind> UnreadableKinds();

// Those that fail in one way only.
inline std::vector<UnreadableKind> UnreadableKinds(Unreadable fails) {
    std::vector<UnreadableKind> kinds;
    for (const UnreadableKind& kind : UnreadableKinds()) {
        if (kind.fails == fails) kinds.push_back(kind);
    }
    return kinds;
}

// Shown by its name where a case is named.
inline void PrintTo(const UnreadableKind& kind, std::ostream* out) { *out << kind.name; }

inline std::string UnreadableKindName(const ::testing::TestParamInfo<UnreadableKind>& info) {
    return info.param.name;
}

// One made for a case; what keeps it unreadable lasts as long as the object.
struct UnreadableFile {
    std::string path;  // what the reader is given
    // The test's own thing in its folder: a write may be tried on it, and
    // `intact` says whether it is still what was made.
    bool ours = false;
    std::function<bool()> intact;
    // Why this system cannot show the kind; empty when it is made.
    std::string skip;
    std::shared_ptr<void> hold;  // a handle held for the case's life
};

// Makes `kind` in `folder` with a name ending in `extension` (a file kind
// holds `content`, so a reader that wrongly reads it shows it). A kind that
// cannot be made fails the running test.
UnreadableFile MakeUnreadableFile(const UnreadableKind& kind, const std::filesystem::path& folder,
                                  const std::string& extension, const std::string& content);

}  // namespace overta::testing
