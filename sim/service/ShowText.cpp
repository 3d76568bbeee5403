/*
 * Builds the readable description of one simulated controller that a show request returns.
 * ShowController reads the controller's profile, bus state, identities, collections, faults and
 * memory regions through its accessors and joins them into lines. Memory regions go through
 * HexDump as offset-led hex lines. Flash rows use base offsets, so each printed offset is the
 * row's flash address. Short fields are formatted through a fixed 256-byte snprintf buffer.
 */
#include "sim/service/ShowText.h"

#include <cstdio>

#include "sim/SimController.h"

namespace overta::service {
namespace {

constexpr std::size_t kBytesPerLine = 16;
constexpr std::size_t kWordsPerLine = 8;

// Output longer than 255 characters is cut at the buffer size by snprintf.
std::string Format(const char* format, auto... values) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, values...);
    return buf;
}

std::string FaultText(const sim::Fault& f) {
    static const char* kinds[] = {"fail-always", "fail-next", "fail-from", "vanish-at", "stay-in-loader"};
    // The kind's numeric value indexes the name table, so the table follows the order of
    // sim::Fault::Kind.
    std::string t = kinds[static_cast<int>(f.kind)];
    // A fault without an operation applies to any operation and shows as "op=any".
    t += " op=" + (f.operation ? std::string(sim::OperationName(*f.operation)) : std::string("any"));
    t += Format(" n=%u seen=%u", f.count, f.callsSeen);
    // Only a vanish fault carries a return time; without one it shows "never-returns".
    if (f.kind == sim::Fault::Kind::VanishAt)
        t += f.returnAfterMs ? Format(" return-after=%llums", static_cast<unsigned long long>(*f.returnAfterMs))
                             : std::string(" never-returns");
    return t;
}

std::string IdentityText(const std::optional<sim::FirmwareIdentity>& id) {
    if (!id) return "none";
    return Format("type %u, model \"%s\", version \"%s\", firmware CRC 0x%04X, parameter CRC 0x%04X, "
                  "parameter version %02u.%02u, kernel %u",
                  id->typeCode, id->model.c_str(), id->version.c_str(), id->firmwareCrc, id->parameterCrc,
                  id->parameterVersion >> 8, id->parameterVersion & 0xFF, id->kernelVersion);
}

}  // namespace

// Each line starts with the offset of its first byte; for example 20 bytes with base 0x40 give a
// line "0040:" with 16 bytes and a line "0050:" with 4.
std::string HexDump(std::span<const std::uint8_t> bytes, std::size_t base) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += kBytesPerLine) {
        out += Format("    %04zX:", base + i);
        // std::min stops the last line at the data's end, so a short final line is never padded.
        for (std::size_t j = i; j < std::min(bytes.size(), i + kBytesPerLine); ++j) out += Format(" %02X", bytes[j]);
        out += '\n';
    }
    return out;
}

std::string ShowController(const std::string& name, bool plugged, bool removed, bool visible,
                           sim::SimController& m) {
    const auto& p = m.Profile();
    std::string out = "controller " + name + " (profile " + p.name + ", family " + p.family + ")\n";
    out += Format("  bus: %s, %s, %s, session %llu\n", plugged ? "plugged" : "unplugged",
                  removed ? "removed" : "not removed", visible ? "present" : "absent",
                  static_cast<unsigned long long>(m.Session()));
    out += Format("  mode: %s, type code %d, application %s\n",
                  m.Mode() == sim::ControllerMode::Application ? "application" : "loader", m.CurrentTypeCode(),
                  m.ApplicationValid() ? "valid" : "invalid");
    out += "  running: " + IdentityText(m.RunningIdentity()) + "\n";
    out += "  in flash: " + IdentityText(m.FlashIdentity()) + "\n";
    out += Format("  ids: vendor 0x%04X, product 0x%04X, %s\n", p.vendorId, p.productId,
                  p.known ? "known" : "not in the known list");
    for (const auto& col : m.Collections()) out += "  path: " + col.path + "\n";
    out += Format("  report mode %u, working mode 0x%04X\n", m.ReportMode(), m.WorkingMode());
    for (const auto& f : m.Faults()) out += "  fault: " + FaultText(f) + "\n";

    out += Format("  flash: %zu rows written\n", m.Flash().size());
    // Each row's dump starts at row * kFlashRowSize, so its offsets are addresses in flash.
    for (const auto& [row, bytes] : m.Flash()) out += HexDump(bytes, row * sim::kFlashRowSize);

    out += "  parameter table:\n";
    // Parameter words print eight per line, each line led by the index of its first word in
    // decimal.
    for (int i = 0; i < static_cast<int>(sim::kParameterWords); i += static_cast<int>(kWordsPerLine)) {
        out += Format("    %03d:", i);
        for (int j = i; j < i + static_cast<int>(kWordsPerLine); ++j) out += Format(" %04X", m.ParameterWord(j));
        out += '\n';
    }
    out += Format("  table %d:\n", sim::kFrequencyTableId);
    for (int i = 0; i < static_cast<int>(sim::kParameterWords); i += static_cast<int>(kWordsPerLine)) {
        out += Format("    %03d:", i);
        for (int j = i; j < i + static_cast<int>(kWordsPerLine); ++j) out += Format(" %04X", m.FrequencyWord(j));
        out += '\n';
    }
    out += "  update record:\n" + HexDump(m.UpdateRecord());
    out += "  barcode:\n" + HexDump(m.Barcode());
    for (int s = 0; s < static_cast<int>(sim::kSectionSizes.size()); ++s) {
        auto section = m.Section(s);
        // Empty sections are left out of the text.
        if (section.empty()) continue;
        out += Format("  section %d (%zu bytes):\n", s, section.size());
        out += HexDump(section);
    }
    return out;
}

}  // namespace overta::service
