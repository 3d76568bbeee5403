// ByteSource: where an image reader takes its bytes from — a file or a
// buffer in memory — with the two moves the readers need: read up to n bytes
// at the current position, and go to an absolute offset.
//
// Reads never go past the end: a short read returns what there was. Going to
// an offset beyond the end is allowed (later reads return nothing), as with a
// file; an offset that cannot be represented is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace overta::image {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Bytes copied into `into` (fewer than its size only at the end).
    virtual std::size_t Read(std::span<std::uint8_t> into) = 0;
    virtual bool Seek(std::int64_t offset) = 0;
};

class SpanSource final : public ByteSource {
public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t Read(std::span<std::uint8_t> into) override;
    bool Seek(std::int64_t offset) override;

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// A file opened for binary reading; closed when the source goes away, so a
// reader keeps no file open on any exit. Only a regular file opens: a
// folder, a FIFO or a device is not open (a FIFO never blocks the open), and
// a read that fails part way ends the bytes there, so the reader refuses the
// image as too short.
//
// Unbuffered: each Read is read(2) straight into the caller's storage. The
// readers ask for whole runs of records at once, so a stream buffer would
// only add a copy of every record and extra system calls.
class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    std::size_t Read(std::span<std::uint8_t> into) override;
    bool Seek(std::int64_t offset) override;

private:
    int fd_ = -1;
};

}  // namespace overta::image
