/*
 * Implements the two byte sources. SpanSource copies out of a span in memory from a position that
 * Seek may move past its end. FileSource reads a descriptor opened by the platform helper,
 * repeating read(2) until the request is filled, the file ends or an error occurs.
 */
#include "updater/image/ByteSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "platform/WholeFile.h"

namespace overta::image {

std::size_t SpanSource::Read(std::span<std::uint8_t> into) {
    // Seek may have left the position past the end, so what is left is clamped to zero instead of
    // wrapping: size 10 and position 12 give 0.
    const std::size_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    const std::size_t n = std::min(left, into.size());
    if (n > 0) std::memcpy(into.data(), bytes_.data() + position_, n);
    position_ += n;
    return n;
}

bool SpanSource::Seek(std::int64_t offset) {
    if (offset < 0) return false;
    // Any non-negative offset is taken, even one past the end; later reads then copy nothing.
    position_ = static_cast<std::size_t>(offset);
    return true;
}

FileSource::FileSource(const std::string& path) : fd_(platform::OpenFileForReading(path)) {}

FileSource::~FileSource() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t FileSource::Read(std::span<std::uint8_t> into) {
    if (fd_ < 0) return 0;
    // A read(2) may return less than asked (a signal); only the end
    // of the file or an error stops the loop.
    std::size_t got = 0;
    while (got < into.size()) {
        const ssize_t n = ::read(fd_, into.data() + got, into.size() - got);
        // An interrupted call is retried without changing got.
        if (n < 0 && errno == EINTR) continue;
        // Zero is end of file and a negative result is an error; both end the loop, and the bytes
        // got so far are returned.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

bool FileSource::Seek(std::int64_t offset) {
    // A source that did not open refuses every seek.
    return fd_ >= 0 && platform::SeekFile(fd_, offset);
}

}  // namespace overta::image
