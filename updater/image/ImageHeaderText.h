// The "Target Firmware" texts of an image: what a new-layout block header
// says about itself (series, model with customer suffix, version, interface,
// touch points, CRC texts), and the fixed texts of old-layout and container
// images, which carry no descriptive header.
//
// The customer name table is passed in (names[i] is the name of customer
// index i): indexes 0..178 name a customer, anything else, 0xFFFF included,
// reads " (Unknown)". An index inside 0..178 that the given table does not
// reach also reads " (Unknown)".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "updater/image/BlockImageFormat.h"
#include "updater/image/FirmwareImage.h"

namespace overta::image {

constexpr std::size_t kCustomerNameCount = 179;
using CustomerNames = std::span<const std::string_view>;

// The texts one read decides. A parameter text that is nullopt is left as it
// was on the page (old-layout and container images, and new-layout images
// of series other than '6'..'9').
struct ImageTexts {
    std::string seriesText;
    std::string modelText;
    std::string versionText;
    std::string interfaceText;
    std::string touchText;
    std::string crcText;
    std::optional<std::string> parameterCrcText;
    std::optional<std::string> parameterVersionText;

    bool operator==(const ImageTexts&) const = default;
};

// Copies the texts into the page's fields, leaving the parameter texts as
// they are when the read did not decide them.
void ApplyImageTexts(const ImageTexts& texts, ImageTextFields& fields);

using BlockHeader = std::span<const std::uint8_t, kBlockHeaderCapacity>;

// True when the zero-terminated text at header byte 1 is "KORU LOADER BIN".
bool IsOldLayout(BlockHeader header);

// Old layout: every descriptive text "Unknown", the CRC text from word 31.
ImageTexts OldLayoutTexts(BlockHeader header);

struct HeaderParse {
    bool checkWordOk = false;
    std::uint16_t storedCheckWord = 0;
    std::uint16_t computedCheckWord = 0;
    ImageTexts texts;  // decoded whatever the check word says; use only when it passed
};

// The new-layout header: the check word and the texts.
HeaderParse ParseImageHeader(BlockHeader header, CustomerNames customerNames);

// The pieces of the new-layout texts, for callers that show them one by one.
std::string SeriesTextOf(std::uint8_t seriesCode);        // upper-cased
std::string InterfaceTextOf(std::uint8_t interfaceCode);
std::string TouchTextOf(std::uint8_t touchCode);
// "" when byte 13 or 14 is 'X', else " (name)" or " (Unknown)".
std::string CustomerSuffixOf(BlockHeader header, CustomerNames customerNames);
// True for series codes '6'..'9', whose header also carries the parameter
// CRC and version and whose firmware CRC text adds extension table 1's sum.
bool SeriesCarriesParameterTexts(std::uint8_t seriesCode);

// "0x%04X".
std::string CrcText(std::uint16_t value);

}  // namespace overta::image
