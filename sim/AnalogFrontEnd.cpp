/*
 * Simulates a set of analog front-end chips, each with a register bank that ReadRegister and
 * WriteRegister copy windows of. TriggerScan turns each bank's waveform, gain and window
 * registers, together with the clock code SetFrequency keeps, into per-channel readings. Frames go
 * out separately as 64-byte reports through Emit, sized by the panel geometry GeometryOf reads
 * from a parameter block and filled at the frequency index SelectFreqIndex last set, either from
 * the profile's frame file when UsesFrameFile() holds or from a synthetic pattern. Save and Load
 * carry the registers and the three frequency settings as JSON.
 */
#include "sim/AnalogFrontEnd.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "sim/ParameterMemory.h"

namespace overta::sim {

namespace {
using ReportBytes = std::array<std::uint8_t, 64>;
constexpr std::size_t kReportLengthAt = 1;
constexpr std::size_t kRawPayloadAt = 8;       // first sample of a run
constexpr std::size_t kRowPayloadAt = 5;       // first sample of a row report
constexpr int kMaxChannel = 43;
constexpr int kHeaderRows = 2;

constexpr std::uint8_t kChannelMask = 0x3F;
// With gain register 0, sensitivity 1000 per mille and full calibration drive, ChannelReading
// gives 1000 * 2400000 * 1920 / (1000 * 128 * 1920) = 18750.
constexpr std::int64_t kNominalReading = 2400000;  // at gain 0 (code + 128 = 128): 18750
constexpr std::int64_t kGainOffset = 128;
constexpr std::int64_t kCalibrationDrive = 48 * 40;
constexpr std::int64_t kPerMille = 1000;
constexpr std::int64_t kNibbleCentre = 24;          // 16 + the factory nibble 8
constexpr std::int64_t kClockLoss = 2;              // per mille per clock code
constexpr std::int64_t kSubStepGain = 4;            // per mille per selector step
constexpr std::int64_t kEdgeLoss = 15;              // per mille per selector step
constexpr std::int64_t kMaxReading = 32767;

// Adds up the channels each chip's (first, last) byte pair covers, with last capped at 43; a pair
// whose last is below its first counts nothing. Example: pairs (0,39) and (0,50) give 40 + 44 =
// 84.
int RangeCount(std::span<const std::uint8_t> s, std::size_t at, int chips) {
    int total = 0;
    for (int c = 0; c < chips; ++c) {
        const int first = s[at + 2 * static_cast<std::size_t>(c)];
        const int last = std::min<int>(s[at + 2 * static_cast<std::size_t>(c) + 1], kMaxChannel);
        if (last >= first) total += last - first + 1;
    }
    return total;
}
}  // namespace

// A block shorter than kSection1Size yields the default geometry. Chip counts are capped at 4
// receive and 3 transmit chips, so further range pairs are never read, and the frequency count is
// capped at 20.
PanelGeometry GeometryOf(std::span<const std::uint8_t> s) {
    PanelGeometry g;
    if (s.size() < kSection1Size) return g;
    const int rxChips = std::min<int>(s[kBlockRxChipsAt], 4);
    const int txChips = std::min<int>(s[kBlockTxChipsAt], 3);
    g.rxTotal = RangeCount(s, kBlockRxRangesAt, rxChips);
    g.txTotal = std::min(RangeCount(s, kBlockTxRangesAt, txChips), 125);  // row numbers fit a signed byte
    g.frequencies = std::min<int>(s[kBlockFrequencyCountAt], 20);
    return g;
}

AnalogFrontEnd::AnalogFrontEnd(PanelProfile panel, ReportSink sink)
    : panel_(std::move(panel)), sink_(std::move(sink)) {}

int AnalogFrontEnd::ReadRegister(std::uint8_t chip, std::uint16_t address, std::span<std::uint8_t> buffer) const {
    // kAllChips reads back chip 0's bank.
    const std::size_t c = chip == kAllChips ? 0 : chip;
    // Returns 0 and copies nothing for an unknown chip, an empty buffer or a window running past
    // the bank's end.
    if (c >= kAfeChips || buffer.empty() || address + buffer.size() > kAfeRegisterBytes) return 0;
    std::copy_n(registers_[c].begin() + address, buffer.size(), buffer.begin());
    return 1;
}

int AnalogFrontEnd::WriteRegister(std::uint8_t chip, std::uint16_t address, std::span<const std::uint8_t> data) {
    if ((chip >= kAfeChips && chip != kAllChips) || data.empty() || address + data.size() > kAfeRegisterBytes) return 0;
    // kAllChips writes the same bytes into every chip's bank; any other chip number writes only
    // its own.
    for (std::size_t c = 0; c < kAfeChips; ++c)
        if (chip == kAllChips || c == chip) std::copy(data.begin(), data.end(), registers_[c].begin() + address);
    return 1;
}

// True only for the first channel of the first chip's receive range and the last channel of the
// last used chip's range; with no receive chips nothing is an edge.
bool AnalogFrontEnd::PanelEdge(std::size_t chip, std::size_t channel) const {
    if (panel_.rxChips == 0) return false;
    const std::size_t lastChip = std::min<std::size_t>(panel_.rxChips, kAfeChips) - 1;
    return (chip == 0 && channel == panel_.rxRanges[0][0]) ||
           (chip == lastChip && channel == panel_.rxRanges[lastChip][1]);
}

std::int16_t AnalogFrontEnd::ChannelReading(std::size_t chip, std::size_t channel, std::uint8_t selector) const {
    const auto& reg = registers_[chip];
    // The sample count register is capped at the waveform's length, and the drive is the sum of
    // that many waveform bytes.
    const std::size_t samples = std::min<std::size_t>(reg[kSampleCountAt], kWaveformSamples);
    std::int64_t drive = 0;
    for (std::size_t i = 0; i < samples; ++i) drive += reg[kWaveformAt + i];
    const std::int64_t sensitivity = panel_.chipSensitivity[chip];
    // The reading grows linearly with drive and sensitivity and shrinks with gain code + 128; e.g.
    // gain register 128 halves 18750 to 9375.
    std::int64_t v = sensitivity * kNominalReading * drive /
                     (kPerMille * (reg[kGainRegisterAt] + kGainOffset) * kCalibrationDrive);
    // Only with the scan-mode bit set do the window gain, clock code and selector step adjust the
    // reading, in this order and each truncating. Example: 18750 with nibble 8, clock code 10 and
    // step 5 becomes 18750, then 18375, then 18742, and 17336 at a panel edge.
    if (reg[kScanModeAt] & kScanModeBit) {
        const std::int64_t nibble = reg[kWindowGainAt] >> 4;
        const std::int64_t step = selector & 0x0F;
        v = v * (16 + nibble) / kNibbleCentre;
        v = v * (kPerMille - kClockLoss * clockCode_) / kPerMille;
        v = v * (kPerMille + kSubStepGain * step) / kPerMille;
        if (PanelEdge(chip, channel)) v = v * (kPerMille - kEdgeLoss * step) / kPerMille;
    }
    // Negative and oversized results are clamped to 0..32767 so they fit the 16-bit channel
    // register.
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, 0, kMaxReading));
}

// For each chip, channels from the window's first up to but not including its end (low six bits of
// each register) get a fresh reading and all others are zeroed. Each value is stored low byte
// first at kChannelRegistersAt + 2 * channel. The second selector is not read.
int AnalogFrontEnd::TriggerScan(std::uint8_t selector1, std::uint8_t /*selector2*/) {
    for (std::size_t k = 0; k < kAfeChips; ++k) {
        const std::size_t first = registers_[k][kWindowFirstAt] & kChannelMask;
        const std::size_t end = registers_[k][kWindowEndAt] & kChannelMask;
        for (std::size_t ch = 0; ch < kAfeChannels; ++ch) {
            const std::int16_t value = ch >= first && ch < end ? ChannelReading(k, ch, selector1) : 0;
            const auto v = static_cast<std::uint16_t>(value);
            registers_[k][kChannelRegistersAt + 2 * ch] = static_cast<std::uint8_t>(v & 0xFF);
            registers_[k][kChannelRegistersAt + 2 * ch + 1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    return 1;
}

// The clock code is kept for ChannelReading; the status is always set to 1.
int AnalogFrontEnd::SetFrequency(std::uint8_t code, std::uint8_t& status) {
    clockCode_ = code;
    status = 1;
    return 1;
}

int AnalogFrontEnd::SelectFreqIndex(std::span<std::uint8_t> reply, int index, std::span<const std::uint8_t> section1) {
    const PanelGeometry g = GeometryOf(section1);
    // Index 0 is accepted even when the block lists no frequencies; any other index must be below
    // the count, e.g. with 3 frequencies 2 passes while 3 returns 0 and leaves the index
    // unchanged.
    if (index < 0 || (index > 0 && index >= g.frequencies)) return 0;
    frequencyIndex_ = index;
    // The reply is zeroed, then, when it holds at least two bytes, reports success in byte 0 and
    // the chosen index in byte 1.
    std::fill(reply.begin(), reply.end(), 0);
    if (reply.size() >= 2) {
        reply[0] = 1;
        reply[1] = static_cast<std::uint8_t>(index);
    }
    return 1;
}

// Only stored here and carried through Save and Load.
int AnalogFrontEnd::SetAutoFrequency(int on) {
    autoFrequency_ = on != 0;
    return 1;
}

// With duplicate entries for one point the first listed delta wins; no entry means 0.
std::int16_t AnalogFrontEnd::OutlierAt(int tx, int rx) const {
    for (const auto& o : panel_.outliers)
        if (o.tx == tx && o.rx == rx) return o.delta;
    return 0;
}

// A missing frequency, row or column reads as 0.
int AnalogFrontEnd::FileValue(int frequency, int tx, int rx) const {
    const auto it = panel_.frames.find(frequency);
    if (it == panel_.frames.end() || tx < 0 || static_cast<std::size_t>(tx) >= it->second.size()) return 0;
    const auto& row = it->second[static_cast<std::size_t>(tx)];
    return rx >= 0 && static_cast<std::size_t>(rx) < row.size() ? row[static_cast<std::size_t>(rx)] : 0;
}

std::int16_t AnalogFrontEnd::PointValue(int frequency, int tx, int rx, bool wide) const {
    int v = 0;
    if (UsesFrameFile()) {
        v = FileValue(frequency, tx, rx);
    } else {
        // Example: tx 2 and rx 7 at frequency 1 with no outlier give (9 % 8) + 1 = 2; wide values
        // add the panel baseline.
        v = (tx + rx) % 8 + frequency + OutlierAt(tx, rx);
        if (wide) v += panel_.baseline;
    }
    // Wide values are cast straight to 16 bits, while narrow ones are first clamped to a signed
    // byte's range.
    if (wide) return static_cast<std::int16_t>(v);
    return static_cast<std::int16_t>(std::clamp(v, -128, 127));
}

int AnalogFrontEnd::SendRawFrame(std::span<const std::uint8_t> section1, bool wide) {
    const PanelGeometry g = GeometryOf(section1);
    // An empty geometry fails, while a frame file lacking this frequency succeeds without emitting
    // any report, not even the end report.
    if (g.txTotal == 0 || g.rxTotal == 0) return 0;
    const int f = frequencyIndex_;
    if (UsesFrameFile() && !panel_.frames.contains(f)) return 1;  // this frequency never delivers
    // A run report holds 28 wide or 56 narrow values after its 8 header bytes.
    const int perReport = wide ? static_cast<int>((64 - kRawPayloadAt) / 2) : static_cast<int>(64 - kRawPayloadAt);
    for (int t = 0; t < g.txTotal; ++t) {
        int r = 0;
        // In narrow frames the first point of row 0 goes alone in a short report with row and
        // column bytes 0, so row 0's runs start at column 1. Example with 84 columns: row 0 sends
        // 1, 56 and 27 values, and every later row sends 56 and 28.
        if (!wide && t == 0) {
            ReportBytes single{};
            single[kReportLengthAt] = 6;
            single[2] = kRawReportCode1;
            single[3] = kRawReportCode2;
            single[4] = kRawKindData;
            single[5] = 0;
            single[6] = 0;
            single[7] = static_cast<std::uint8_t>(PointValue(f, 0, 0, false));
            Emit(single);
            r = 1;
        }
        while (r < g.rxTotal) {
            const int n = std::min(perReport, g.rxTotal - r);
            ReportBytes run{};
            // Byte 1 counts the bytes from byte 2 on: six header bytes plus one or two bytes per
            // value.
            run[kReportLengthAt] = static_cast<std::uint8_t>(6 + (wide ? 2 * n : n));
            run[2] = kRawReportCode1;
            run[3] = kRawReportCode2;
            run[4] = kRawKindData;
            run[5] = kRunMarker;
            run[6] = static_cast<std::uint8_t>(t);
            run[7] = static_cast<std::uint8_t>(r);
            for (int i = 0; i < n; ++i) {
                const auto v = static_cast<std::uint16_t>(PointValue(f, t, r + i, wide));
                if (wide) {
                    run[kRawPayloadAt + 2 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v & 0xFF);
                    run[kRawPayloadAt + 2 * static_cast<std::size_t>(i) + 1] = static_cast<std::uint8_t>(v >> 8);
                } else {
                    run[kRawPayloadAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v & 0xFF);
                }
            }
            Emit(run);
            r += n;
        }
    }
    // Every delivered frame closes with a three-byte end-of-frame report.
    ReportBytes end{};
    end[kReportLengthAt] = 3;
    end[2] = kRawReportCode1;
    end[3] = kRawReportCode2;
    end[4] = kRawKindEndOfFrame;
    Emit(end);
    return 1;
}

int AnalogFrontEnd::SendRowFrame(std::span<const std::uint8_t> section1) {
    const PanelGeometry g = GeometryOf(section1);
    if (g.txTotal == 0 || g.rxTotal == 0) return 0;
    const int f = frequencyIndex_;
    if (UsesFrameFile() && !panel_.frames.contains(f)) return 1;  // this frequency never delivers
    // Row reports carry 29 two-byte values after a 5-byte header.
    const int perReport = static_cast<int>((64 - kRowPayloadAt) / 2);
    // Two header rows come first and are all zero, so row byte y stands for transmit row y - 2;
    // with at most 125 transmit rows y stays below 128.
    for (int y = 0; y < g.txTotal + kHeaderRows; ++y) {
        for (int x = 0; x < g.rxTotal;) {
            const int n = std::min(perReport, g.rxTotal - x);
            ReportBytes row{};
            row[kReportLengthAt] = static_cast<std::uint8_t>(3 + 2 * n);
            row[2] = kRowReportCode;
            row[3] = static_cast<std::uint8_t>(y);
            row[4] = static_cast<std::uint8_t>(x);
            for (int i = 0; i < n; ++i) {
                const int t = y - kHeaderRows;
                // Synthetic row values are baseline + column + row + frequency plus eight times
                // the outlier delta, e.g. baseline 100 at column 3, row 1, frequency 0 gives 104.
                const int value = t < 0                ? 0
                                  : UsesFrameFile() ? FileValue(f, t, x + i)
                                                    : panel_.baseline + (x + i) + t + f + 8 * OutlierAt(t, x + i);
                // Values outside 16 bits wrap on this cast rather than being clamped, and are
                // stored low byte first.
                const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
                row[kRowPayloadAt + 2 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v & 0xFF);
                row[kRowPayloadAt + 2 * static_cast<std::size_t>(i) + 1] = static_cast<std::uint8_t>(v >> 8);
            }
            Emit(row);
            x += n;
        }
    }
    return 1;
}

nlohmann::json AnalogFrontEnd::Save() const {
    nlohmann::json chips = nlohmann::json::array();
    for (const auto& r : registers_) chips.push_back(std::vector<std::uint8_t>(r.begin(), r.end()));
    return {{"registers", chips}, {"clockCode", clockCode_}, {"frequencyIndex", frequencyIndex_},
            {"autoFrequency", autoFrequency_}};
}

bool AnalogFrontEnd::Load(const nlohmann::json& j) {
    try {
        const auto chips = j.at("registers").get<std::vector<std::vector<std::uint8_t>>>();
        // Every bank's size is checked before any is copied, so a wrong chip count or size returns
        // false with the registers untouched.
        if (chips.size() != kAfeChips) return false;
        for (const auto& c : chips)
            if (c.size() != kAfeRegisterBytes) return false;
        for (std::size_t k = 0; k < kAfeChips; ++k) std::copy(chips[k].begin(), chips[k].end(), registers_[k].begin());
        // The scalar fields are read only after the registers are copied, so a missing or mistyped
        // one returns false with the new registers already in place; every JSON error becomes
        // false through the catch.
        clockCode_ = j.at("clockCode").get<std::uint8_t>();
        frequencyIndex_ = j.at("frequencyIndex").get<int>();
        autoFrequency_ = j.at("autoFrequency").get<bool>();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

}  // namespace overta::sim
