#include "updater/image/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace overta::image {

std::size_t SpanSource::Read(std::span<std::uint8_t> into) {
    const std::size_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    const std::size_t n = std::min(left, into.size());
    if (n > 0) std::memcpy(into.data(), bytes_.data() + position_, n);
    position_ += n;
    return n;
}

bool SpanSource::Seek(std::int64_t offset) {
    if (offset < 0) return false;
    position_ = static_cast<std::size_t>(offset);
    return true;
}

FileSource::FileSource(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}

FileSource::~FileSource() {
    if (file_ != nullptr) std::fclose(file_);
}

std::size_t FileSource::Read(std::span<std::uint8_t> into) {
    if (file_ == nullptr || into.empty()) return 0;
    return std::fread(into.data(), 1, into.size(), file_);
}

bool FileSource::Seek(std::int64_t offset) {
    if (file_ == nullptr || offset < 0) return false;
    return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

}  // namespace overta::image
