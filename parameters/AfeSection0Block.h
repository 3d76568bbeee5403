// AfeSection0Block: parameter section 0, 512 bytes, read together with the
// AFE parameter block for its feature flags. Little-endian.
//
//   offset  width  field
//   0x000   u16    length        valid when 4 <= length <= 510
//   0x002   u16    checkWord     see Section0CheckWord
//   0x008   u16    featureFlags  kSection0Feature… below
//
// Every other byte is carried through from the decoded bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace overta {

inline constexpr std::size_t kSection0Size = 512;

inline constexpr std::size_t kSection0Length = 0x000;
inline constexpr std::size_t kSection0CheckWordOffset = 0x002;
inline constexpr std::size_t kSection0FeatureFlags = 0x008;

// The check word sums the 252 words at byte offsets 8..511, whatever the
// length says; the length only has to be in range.
inline constexpr std::uint16_t kSection0MinLength = 4;
inline constexpr std::uint16_t kSection0MaxLength = 510;
inline constexpr std::size_t kSection0SummedFrom = 8;
inline constexpr std::uint16_t kSection0CheckSeed = 0x55;

inline constexpr std::uint16_t kSection0FeatureCalibration4 = 0x0004;
inline constexpr std::uint16_t kSection0FeatureCrcCorrection = 0x0200;

using Section0Bytes = std::array<std::uint8_t, kSection0Size>;

struct AfeSection0Block {
    std::uint16_t length = 0;
    std::uint16_t checkWord = 0;
    std::uint16_t featureFlags = 0;

    Section0Bytes bytes{};

    bool operator==(const AfeSection0Block&) const = default;
};

AfeSection0Block DecodeAfeSection0Block(std::span<const std::uint8_t, kSection0Size> bytes);
Section0Bytes EncodeAfeSection0Block(const AfeSection0Block& block);

// 0x55 plus the 252 little-endian words at byte offsets 8..511, modulo
// 65536; 0 when the length at offset 0 is outside 4..510.
std::uint16_t Section0CheckWord(std::span<const std::uint8_t, kSection0Size> bytes);

bool Section0CheckWordValid(std::span<const std::uint8_t, kSection0Size> bytes);

}  // namespace overta
