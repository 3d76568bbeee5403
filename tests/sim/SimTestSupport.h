// Helpers shared by the simulated-controller tests: a virtual clock and a
// small firmware image written the way the image writer lays one out.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/FirmwareConvention.h"
#include "sim/SimController.h"

namespace overta::sim::test {

struct VirtualClock {
    std::uint64_t now = 1000;
    MonotonicClock Function() {
        return [this] { return now; };
    }
};

struct TestRecord {
    std::uint8_t page = 0;
    std::uint8_t block = 0;
    FlashRow data{};
    std::uint8_t Checksum() const {
        std::uint8_t sum = 0x55;
        for (auto b : data) sum = static_cast<std::uint8_t>(sum + b);
        return sum;
    }
};

// `codeRows` rows of code followed by the two identity rows; the identity's
// firmware CRC is the CRC of the code, as the image writer computes it.
struct TestImage {
    std::vector<TestRecord> records;
    FirmwareIdentity identity;
    std::uint16_t crc = 0;
    std::uint32_t rows() const { return static_cast<std::uint32_t>(records.size()); }
};

inline TestImage MakeImage(std::uint32_t codeRows, FirmwareIdentity identity, std::uint8_t fill = 0x3C) {
    TestImage image;
    std::vector<std::uint8_t> code;
    for (std::uint32_t r = 0; r < codeRows; ++r) {
        TestRecord rec;
        rec.page = static_cast<std::uint8_t>(r >> 8);
        rec.block = static_cast<std::uint8_t>(r & 0xFF);
        for (std::size_t i = 0; i < kFlashRowSize; ++i) rec.data[i] = static_cast<std::uint8_t>(fill + r * 7 + i);
        code.insert(code.end(), rec.data.begin(), rec.data.end());
        image.records.push_back(rec);
    }
    image.crc = Crc16Ccitt(code);
    identity.firmwareCrc = image.crc;
    image.identity = identity;
    const auto rows = EncodeIdentity(identity);
    for (std::uint32_t part = 0; part < 2; ++part) {
        TestRecord rec;
        const std::uint32_t r = codeRows + part;
        rec.page = static_cast<std::uint8_t>(r >> 8);
        rec.block = static_cast<std::uint8_t>(r & 0xFF);
        rec.data = rows[part];
        image.records.push_back(rec);
    }
    return image;
}

inline bool WriteAll(SimController& c, const TestImage& image) {
    for (const auto& r : image.records)
        if (!c.DevIAPWriteBlock(r.page, r.block, 32, r.Checksum(), r.data)) return false;
    return true;
}

// Invalidate, reset and wait out the absence: the controller is in its loader.
inline void EnterLoader(SimController& c, VirtualClock& clock) {
    c.DevIAPInvalidAppInfo();
    c.DevMCUReset();
    clock.now += c.Profile().absentMs;
}

}  // namespace overta::sim::test
