/*
 * Converts the 512-byte section 0 to and from its struct, and computes its check word. Decoding
 * keeps a full copy of the bytes and reads three little-endian fields out of it. Encoding starts
 * from that copy and writes the three fields back over it, so every other byte comes out
 * unchanged. The check word is always recomputed from raw bytes and does not depend on the struct.
 */
#include "parameters/AfeSection0Block.h"

#include <algorithm>

#include "platform/LittleEndian.h"

namespace overta {

AfeSection0Block DecodeAfeSection0Block(std::span<const std::uint8_t, kSection0Size> bytes) {
    AfeSection0Block block;
    std::copy(bytes.begin(), bytes.end(), block.bytes.begin());
    block.length = platform::GetU16(bytes, kSection0Length);
    block.checkWord = platform::GetU16(bytes, kSection0CheckWordOffset);
    block.featureFlags = platform::GetU16(bytes, kSection0FeatureFlags);
    return block;
}

Section0Bytes EncodeAfeSection0Block(const AfeSection0Block& block) {
    // The fields take priority over the copy: if block.length is changed but block.bytes still
    // holds the old value, the new length is what gets encoded.
    Section0Bytes out = block.bytes;
    platform::PutU16(out, kSection0Length, block.length);
    platform::PutU16(out, kSection0CheckWordOffset, block.checkWord);
    platform::PutU16(out, kSection0FeatureFlags, block.featureFlags);
    return out;
}

std::uint16_t Section0CheckWord(std::span<const std::uint8_t, kSection0Size> bytes) {
    const std::uint16_t length = platform::GetU16(bytes, kSection0Length);
    // With the length out of range the result is 0, so Section0CheckWordValid is then true only
    // for a stored word of 0.
    if (length < kSection0MinLength || length > kSection0MaxLength) {
        return 0;
    }
    std::uint16_t sum = kSection0CheckSeed;
    // at runs 8, 10, …, 510, which is 252 words. featureFlags at 8 is summed; the length at 0 and
    // the check word at 2 are not.
    for (std::size_t at = kSection0SummedFrom; at < kSection0Size; at += 2) {
        // The cast wraps modulo 65536, e.g. 0xFFF0 + 0x0020 gives 0x0010.
        sum = static_cast<std::uint16_t>(sum + platform::GetU16(bytes, at));
    }
    return sum;
}

bool Section0CheckWordValid(std::span<const std::uint8_t, kSection0Size> bytes) {
    return platform::GetU16(bytes, kSection0CheckWordOffset) == Section0CheckWord(bytes);
}

}  // namespace overta
