// Every byte a peer sends on the stream form of the ovsim transport goes
// through FrameReader: whatever the bytes and however the stream cuts them,
// it must hand out the same messages and refusals, each message within the
// size a frame may announce.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "sim/service/MessageFrame.h"
#include "sim/service/Protocol.h"

using namespace overta::service;

namespace {

// The results in order: a message as its bytes, a refusal as nothing.
std::vector<std::vector<std::uint8_t>> Read(std::span<const std::uint8_t> stream, std::size_t piece) {
    FrameReader reader;
    std::vector<std::vector<std::uint8_t>> out;
    std::vector<std::uint8_t> message;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        reader.Feed(stream.subspan(at, std::min(piece, stream.size() - at)));
        for (;;) {
            const auto result = reader.Next(message);
            if (result == FrameReader::Result::NeedMore) break;
            if (result == FrameReader::Result::Message) {
                if (message.empty() || message.size() > kMaxMessageBytes) std::abort();
                out.push_back(message);
            } else {
                out.emplace_back();
            }
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks how the stream is cut; the rest is the stream.
    const std::size_t piece = 1 + data[0] % 17;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    if (Read(stream, piece) != Read(stream, stream.size() + 1)) std::abort();
    return 0;
}
