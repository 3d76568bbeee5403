// Whole files read and replaced at once: settings files, result files,
// reference files and the simulator's profile, frame and state files all go
// through these; image files are opened through OpenFileForReading.
//
// Every read of a file from outside the program is refused, never thrown
// and never waited on, when the path names something that is not a regular
// file (a folder, a FIFO, a device; on Windows also a pipe or a console),
// when the file cannot be opened (no read permission; on Windows also a
// file another program holds without sharing it) and when a read fails part
// way (on Windows also a range another program has locked). A FIFO is
// opened without blocking, so a read never waits for a writer that may
// never come. Errors are the C runtime's errno values on both systems
// (Windows errors are mapped onto them), so the reasons read alike.
//
// A replacement never leaves a torn file: the new content goes to a
// temporary file in the same folder (a name that IsTemporaryFileName
// recognises), is flushed to disk, then renamed over the old file, and the
// folder is synced so the rename itself is durable (on Windows MoveFileExW
// with MOVEFILE_WRITE_THROUGH, or ReplaceFileW while a reader has the file
// open). A process killed at any instant leaves the old file or the new
// one. On Windows a reader that shares the file's deletion (as this file's
// own reads do) keeps reading the old text; a file that another program
// holds open without sharing its deletion, or that is marked read-only, is
// not replaced: the write fails and the old file stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace overta::platform {

// What became of a read, for the callers whose file format tells the cases
// apart (a reference file that cannot be opened is "not found", one whose
// read fails is refused).
struct FileRead {
    enum class Outcome {
        Read,        // `bytes` holds the file (or its first `limit` bytes)
        Missing,     // nothing at the path (or a folder on the way is missing)
        NotOpened,   // not a regular file, or no permission to read it
        ReadFailed,  // opened, then a read failed; `bytes` is empty
    };
    Outcome outcome = Outcome::Missing;
    std::string bytes;
    int error = 0;  // the errno value of a refusal, for a reason in a message

    bool Ok() const { return outcome == Outcome::Read; }
    // Why a read was refused, for a message ("Is a directory", ...).
    std::string Reason() const;
};

// Reads at most `limit` bytes from the start of a regular file.
FileRead ReadFile(const std::string& path, std::size_t limit = std::numeric_limits<std::size_t>::max());

// Opens a regular file for reading (close-on-exec, blocking reads) as a C
// runtime file descriptor (binary mode on Windows): -1 with errno set when
// it is missing (ENOENT), not a regular file (EISDIR for a folder, EINVAL
// for anything else) or cannot be opened.
int OpenFileForReading(const std::string& path);

// Moves a descriptor of OpenFileForReading to an absolute offset; one beyond
// the end is allowed (later reads return nothing). False for a negative
// offset or one the system refuses. Offsets are 64-bit on both systems (the
// C runtime's lseek on Windows would cut them to 32 bits).
bool SeekFile(int fd, std::int64_t offset);

// Reads a whole file; empty when it is missing or cannot be read.
std::string ReadWholeFile(const std::string& path);

// Reads a whole file: empty when it does not exist, nullopt when it exists
// but cannot be read (a write must then not replace it with a new text).
std::optional<std::string> TryReadWholeFile(const std::string& path);

// Replaces `path` with `content` as described above, keeping the old file's
// permissions (a new file gets 0644). On Windows the new file takes its
// folder's permissions. False, with the old file untouched and
// no temporary file left, when anything fails; `error` then says what.
bool ReplaceFileAtomically(const std::string& path, std::string_view content, std::string* error = nullptr);

// How ReplaceFileAtomically's temporary files are named: this prefix and a
// random part.
inline constexpr std::string_view kTemporaryFilePrefix = ".tmp-";

// Whether a file name is one of ReplaceFileAtomically's temporary files (left
// behind only by a process that was killed in the middle of a replacement).
bool IsTemporaryFileName(std::string_view name);

// Removes such leftovers from `folder`; only for a writer that knows no other
// process is replacing files there (the folder's single owner, at its start).
// The number removed.
int RemoveTemporaryFiles(const std::string& folder);

}  // namespace overta::platform
