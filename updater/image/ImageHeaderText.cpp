/*
 * Turns a block-image header into display texts. IsOldLayout tells the two layouts apart, and
 * OldLayoutTexts fills fixed texts for the old one. ParseImageHeader checks the new layout's check
 * word and decodes each field through the small per-field helpers. ApplyImageTexts then copies a
 * decided ImageTexts into the page's fields. Texts are decoded even when the check word fails, and
 * the caller decides whether to use them.
 */
#include "updater/image/ImageHeaderText.h"

#include "platform/LittleEndian.h"
#include "shared/TextFormat.h"
#include "updater/image/ImageSums.h"

namespace overta::image {

namespace {

constexpr std::string_view kUnknown = "Unknown";

struct SeriesName {
    std::uint8_t code;
    std::string_view text;
};
// Keyed by the header's series byte. A code not listed here falls through to the upper-cased
// "UNKNOWN" in SeriesTextOf.
constexpr std::array<SeriesName, 10> kSeriesNames{{
    {'1', "PCAP6100 Series"},
    {'2', "PCAP6600 Series"},
    {'3', "PCAP6800 Series"},
    {'4', "PCAP3400 Series"},
    {'6', "PCAP6810 Series"},
    {'7', "PCAP3410 Series"},
    {'8', "PCAP6820 Series"},
    {'9', "PCAP3420 Series"},
    {':', "PCAP8620 Series"},
    {';', "PCAP4500 Series"},
}};

// Only ASCII 'a'..'z' change; every other byte, digits and punctuation included, is kept.
std::string UpperCased(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Header bytes [at, at + width) as a text that ends early at a zero byte.
std::string FieldText(BlockHeader header, std::size_t at, std::size_t width) {
    std::string text;
    // Stops after width bytes even when no zero byte comes, so a field that fills its whole width
    // yields exactly width characters.
    for (std::size_t i = at; i < at + width && header[i] != 0; ++i) text.push_back(static_cast<char>(header[i]));
    return text;
}

}  // namespace

void ApplyImageTexts(const ImageTexts& texts, ImageTextFields& fields) {
    // The six descriptive and CRC texts are always overwritten, so a new read replaces whatever an
    // earlier image showed.
    fields.seriesText = texts.seriesText;
    fields.modelText = texts.modelText;
    fields.versionText = texts.versionText;
    fields.interfaceText = texts.interfaceText;
    fields.touchText = texts.touchText;
    fields.crcText = texts.crcText;
    if (texts.parameterCrcText) fields.parameterCrcText = *texts.parameterCrcText;
    if (texts.parameterVersionText) fields.parameterVersionText = *texts.parameterVersionText;
}

bool IsOldLayout(BlockHeader header) {
    // The text must end with its zero byte inside the header area.
    const std::size_t end = kOldLayoutTextAt + kOldLayoutText.size();
    for (std::size_t i = 0; i < kOldLayoutText.size(); ++i)
        if (header[kOldLayoutTextAt + i] != static_cast<std::uint8_t>(kOldLayoutText[i])) return false;
    // The byte right after the text must be zero too, so a header whose text runs on into further
    // characters is not old layout.
    return header[end] == 0;
}

std::string CrcText(std::uint16_t value) { return Format("0x%04X", static_cast<unsigned>(value)); }

ImageTexts OldLayoutTexts(BlockHeader header) {
    ImageTexts texts;
    // The five descriptive texts read "Unknown" in its own case, unlike SeriesTextOf, which
    // upper-cases its fallback.
    texts.seriesText = texts.modelText = texts.versionText = texts.interfaceText = texts.touchText =
        std::string(kUnknown);
    texts.crcText = CrcText(platform::GetU16(header, kFirmwareCrcAt));
    return texts;
}

std::string SeriesTextOf(std::uint8_t seriesCode) {
    for (const SeriesName& s : kSeriesNames)
        if (s.code == seriesCode) return UpperCased(std::string(s.text));
    return UpperCased(std::string(kUnknown));
}

std::string InterfaceTextOf(std::uint8_t interfaceCode) {
    switch (interfaceCode) {
        case 'U': return "USB";
        case 'R': return "UART";
        case 'I': return "I2C";
        case 'C': return "Combo";
        // Unlike SeriesTextOf, an unlisted interface code gives "Unknown" without upper-casing.
        default: return std::string(kUnknown);
    }
}

std::string TouchTextOf(std::uint8_t touchCode) {
    if (touchCode == 'a' || touchCode == 'A') return "All Points";
    // Any other code is shown as its own character, so '5' reads "5".
    return std::string(1, static_cast<char>(touchCode));
}

std::string CustomerSuffixOf(BlockHeader header, CustomerNames customerNames) {
    // The two index bytes are tested one by one before they are read as a 16-bit index; only an
    // index with neither byte marked reaches the lookup below.
    if (header[kCustomerIndexAt] == kNoCustomerMark || header[kCustomerIndexAt + 1] == kNoCustomerMark) return "";
    const std::uint16_t index = platform::GetU16(header, kCustomerIndexAt);
    // Both bounds apply: the index must be under 179 and inside the table actually passed. For
    // example, index 150 with a 100-name table reads " (Unknown)" instead of going past the table.
    if (index < kCustomerNameCount && index < customerNames.size())
        return " (" + std::string(customerNames[index]) + ")";
    return " (Unknown)";
}

// The range '6'..'9' covers the 6810, 3410, 6820 and 3420 series in kSeriesNames; ':' and ';' come
// after '9' and fall outside it.
bool SeriesCarriesParameterTexts(std::uint8_t seriesCode) { return seriesCode >= '6' && seriesCode <= '9'; }

HeaderParse ParseImageHeader(BlockHeader header, CustomerNames customerNames) {
    HeaderParse parse;
    parse.storedCheckWord = platform::GetU16(header, kHeaderCheckWordAt);
    parse.computedCheckWord = HeaderCheckWord(header);
    // A mismatch is only recorded here; decoding goes on, and the texts are still filled.
    parse.checkWordOk = parse.storedCheckWord == parse.computedCheckWord;

    ImageTexts& t = parse.texts;
    const std::uint8_t series = header[kSeriesCodeAt];
    t.seriesText = SeriesTextOf(series);
    // The customer suffix is appended after upper-casing, so the customer name keeps its own case.
    t.modelText = UpperCased(FieldText(header, kModelCodeAt, kModelCodeSize)) + CustomerSuffixOf(header, customerNames);
    t.versionText = UpperCased(FieldText(header, kVersionAt, kVersionSize));
    t.interfaceText = InterfaceTextOf(header[kInterfaceCodeAt]);
    t.touchText = TouchTextOf(header[kTouchPointsAt]);
    const std::uint16_t crc = platform::GetU16(header, kFirmwareCrcAt);
    if (SeriesCarriesParameterTexts(series)) {
        // Table 1's sum is part of what these controllers report as their
        // firmware CRC; tables 2, 4 and 3 stand for the parameter CRC and
        // version.
        t.crcText = CrcText(static_cast<std::uint16_t>(crc + platform::GetU16(header, kExtensionSumAt[0])));
        t.parameterCrcText = CrcText(platform::GetU16(header, kExtensionSumAt[1]));
        // Table 4's sum is printed first and table 3's second, each in at least two decimal
        // digits: 1 and 5 give "01.05", and a value above 99 prints all its digits.
        t.parameterVersionText = Format("%02d.%02d", static_cast<int>(platform::GetU16(header, kExtensionSumAt[3])),
                                        static_cast<int>(platform::GetU16(header, kExtensionSumAt[2])));
    } else {
        // Other series show the stored CRC alone and leave both parameter texts nullopt, so
        // ApplyImageTexts keeps the page's values.
        t.crcText = CrcText(crc);
    }
    return parse;
}

}  // namespace overta::image
