// Whole files read and replaced at once: settings files, result files and
// the simulator's state files all go through these.
//
// A replacement never leaves a torn file: the new content goes to a
// temporary file in the same folder (a name that IsTemporaryFileName
// recognises), is flushed to disk, then renamed over the old file, and the
// folder is synced so the rename itself is durable. A process killed at any
// instant leaves the old file or the new one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace overta::platform {

// Reads a whole file; empty when it is missing or unreadable.
std::string ReadWholeFile(const std::string& path);

// Reads a whole file: empty when it does not exist, nullopt when it exists
// but cannot be read (a write must then not replace it with a new text).
std::optional<std::string> TryReadWholeFile(const std::string& path);

// Replaces `path` with `content` as described above, keeping the old file's
// permissions (a new file gets 0644). False, with the old file untouched and
// no temporary file left, when anything fails; `error` then says what.
bool ReplaceFileAtomically(const std::string& path, std::string_view content, std::string* error = nullptr);

// Whether a file name is one of ReplaceFileAtomically's temporary files (left
// behind only by a process that was killed in the middle of a replacement).
bool IsTemporaryFileName(std::string_view name);

// Removes such leftovers from `folder`; only for a writer that knows no other
// process is replacing files there (the folder's single owner, at its start).
// The number removed.
int RemoveTemporaryFiles(const std::string& folder);

}  // namespace overta::platform
