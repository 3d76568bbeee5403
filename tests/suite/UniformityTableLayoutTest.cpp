// The table layouts as pure code: check word, erased test, conversion to the
// small layout, decoding a stored table and the dump text, the log's names
// and frequencies.
#include <functional>

#include <gtest/gtest.h>

#include "suite/UniformityCsvLog.h"
#include "suite/UniformityDumpText.h"
#include "suite/UniformityTableLayout.h"
#include "platform/LittleEndian.h"

namespace overta::suite {
namespace {

// Zero-filled image of `size` bytes whose only set field is the little-endian length word.
std::vector<std::uint8_t> Image(std::size_t size, std::uint16_t length) {
    std::vector<std::uint8_t> image(size, 0);
    platform::PutU16(image, kTableLengthAt, length);
    return image;
}

// The check word is 0x55 plus the bytes from 4 up to, but not including, the stored length L. With
// L = 4 nothing is added, so byte 4 = 0x10 is left out. With L = 6, bytes 4 and 5 add 0x10 + 0x20,
// and byte 6 is left out.
TEST(UniformityCheckWord, SumsBytesFrom4UpToTheStoredLength) {
    auto image = Image(6144, 4);
    image[4] = 0x10;  // outside L = 4
    EXPECT_EQ(UniformityCheckWord(image), 0x55);
    platform::PutU16(image, 0, 6);
    image[5] = 0x20;
    image[6] = 0x40;  // outside L = 6
    EXPECT_EQ(UniformityCheckWord(image), 0x55 + 0x10 + 0x20);
    // No range test of its own: L = 0..3 sums nothing, a length beyond the
    // bytes sums what is there.
    platform::PutU16(image, 0, 2);
    EXPECT_EQ(UniformityCheckWord(image), 0x55);
    auto small = Image(8, 0xFFFF);
    small[7] = 1;
    // A stored length of 0xFFFF over an 8-byte buffer sums only the bytes that exist, here bytes 4
    // to 7.
    EXPECT_EQ(UniformityCheckWord(small), 0x55 + 1);  // bytes 4..7 of the eight there are: 0, 0, 0, 1
}

TEST(UniformityCheckWord, WrapsModulo65536) {
    auto image = Image(6144, 6144);
    std::fill(image.begin() + 4, image.end(), 0xFF);
    // 6140 bytes of 0xFF give 0x55 + 1565700 = 1565785; only the low 16 bits remain, 1565785 - 23
    // * 65536 = 58457.
    EXPECT_EQ(UniformityCheckWord(image), static_cast<std::uint16_t>(0x55 + 6140 * 0xFF));
}

// Each field is set in turn to its all-ones value on a copy, so each copy has exactly one erased
// field; the zero image with length 6144 has none and is not erased.
TEST(IsErasedTable, AnyOfLengthThresholdOrCheckWordErased) {
    auto table = Image(6144, 6144);
    EXPECT_FALSE(IsErasedTable(table));
    for (int field = 0; field < 3; ++field) {
        auto t = table;
        if (field == 0) platform::PutU16(t, kTableLengthAt, 0xFFFF);
        if (field == 1) t[kTableThresholdAt] = 0xFF;
        if (field == 2) platform::PutU16(t, kTableCheckWordAt, 0xFFFF);
        EXPECT_TRUE(IsErasedTable(t)) << field;
    }
}

// A large image with points (k, 10 + k, k - 5) for counts {2, 0, 3}.
UniformityImage LargeWithPoints() {
    // Counts {2, 0, 3} give first indexes 0, 2 and 2, so frequency 2 owns shared points 2, 3 and
    // 4: (2, 12, -3), (3, 13, -2) and (4, 14, -1).
    UniformityImage large{};
    platform::PutU16(large, kTableLengthAt, 6144);
    large[kTableThresholdAt] = 15;
    const int counts[] = {2, 0, 3};
    std::size_t first = 0;
    for (std::size_t f = 0; f < 3; ++f) {
        platform::PutU16(large, LargeCountOffset(f), static_cast<std::uint16_t>(counts[f]));
        platform::PutU16(large, LargeFirstIndexOffset(f), static_cast<std::uint16_t>(first));
        // `first` is a running total; after the loop it is 5, the number of points written below.
        first += static_cast<std::size_t>(counts[f]);
    }
    for (std::size_t k = 0; k < first; ++k)
        WritePoint(large, LargePointOffset(k),
                   {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(10 + k), static_cast<std::int8_t>(k - 5)});
    return large;
}

TEST(ConvertToSmallLayout, RebuildsEveryRecordFromTheLargeImage) {
    UniformityImage dest;
    // Filling with 0xAB shows that every byte the conversion does not rebuild ends up cleared.
    dest.fill(0xAB);
    ConvertToSmallLayout(LargeWithPoints(), dest, 0);
    EXPECT_EQ(platform::GetU16(dest, 0), 6144);
    EXPECT_EQ(dest[4], 15);
    EXPECT_EQ(dest[SmallCountOffset(0)], 2);
    EXPECT_EQ(dest[SmallCountOffset(1)], 0);
    EXPECT_EQ(dest[SmallCountOffset(2)], 3);
    // Point 1 of frequency 0 is shared point 1, i.e. (1, 11, -4); frequency 2 starts at shared
    // point 2.
    EXPECT_EQ(ReadPoint(dest, SmallPointOffset(0, 1)), (UniformityPoint{1, 11, -4}));
    EXPECT_EQ(ReadPoint(dest, SmallPointOffset(2, 0)), (UniformityPoint{2, 12, -3}));
    EXPECT_EQ(ReadPoint(dest, SmallPointOffset(2, 2)), (UniformityPoint{4, 14, -1}));
    // Everything else, the tail 6025..6143 included, is 0.
    std::size_t nonZero = 0;
    for (auto b : dest) nonZero += b != 0;
    // Length high byte, threshold, two counts, and 5 points of which only
    // the first has a zero byte (its Tx row).
    EXPECT_EQ(nonZero, 1u + 1u + 2u + 14u);
}

TEST(ConvertToSmallLayout, KeepingLaterFrequenciesClearsOnlyTheFirstThreeRecords) {
    UniformityImage dest;
    dest.fill(0x11);
    // With kKeptFromFrequency only records 0 to 2 are rewritten; each byte from record 3's count
    // to the end keeps its 0x11.
    ConvertToSmallLayout(LargeWithPoints(), dest, kKeptFromFrequency);
    EXPECT_EQ(dest[SmallCountOffset(0)], 2);
    EXPECT_EQ(dest[SmallPointOffset(0, 2)], 0);  // cleared behind the new points
    EXPECT_EQ(dest[SmallCountOffset(1)], 0);
    for (std::size_t at = SmallCountOffset(3); at < dest.size(); ++at) ASSERT_EQ(dest[at], 0x11) << at;
}

TEST(ConvertToSmallLayout, NeverCopiesMoreThanARecordHoldsOrReadsPastTheImage) {
    // A count of 300 and a first index of 0xFFFF point far beyond any record or the image; the run
    // checks the results below and must finish without reading out of range.
    UniformityImage large{};
    platform::PutU16(large, LargeCountOffset(0), 300);
    platform::PutU16(large, LargeFirstIndexOffset(1), 0xFFFF);
    platform::PutU16(large, LargeCountOffset(1), 5);
    UniformityImage dest{};
    ConvertToSmallLayout(large, dest, 0);
    // Only the low byte of the large count reaches the small record: 300 & 0xFF = 44.
    EXPECT_EQ(dest[SmallCountOffset(0)], 300 & 0xFF);
    EXPECT_EQ(dest[SmallCountOffset(1)], 5);
}

std::vector<std::uint8_t> ValidSmallTable() {
    auto table = Image(6144, 6144);
    table[4] = 15;
    table[SmallCountOffset(0)] = 1;
    WritePoint(table, SmallPointOffset(0, 0), {3, 4, -3});
    // The check word is set last, after every byte it covers from 4 onward is in place.
    platform::PutU16(table, kTableCheckWordAt, UniformityCheckWord(table));
    return table;
}

TEST(UniformityDumpText, ValidTableListsEveryFrequencyWithSignedOffsets) {
    // Points print Rx before Tx, so {3, 4, -3} shows as "[00]\t4\t3\t-3". All 20 frequencies, 0 to
    // 19, are listed even when empty.
    const std::string text = UniformityDumpText(ValidSmallTable(), 6144, false);
    EXPECT_EQ(text.rfind("Table is Valid.\nUniformity Threshold=15\n\nFreqIndex=0\tValidCount=1\n"
                         "\tIndex\tRxCh\tTxCh\tOffset\n\t[00]\t4\t3\t-3\n\nFreqIndex=1\tValidCount=0\n",
                         0),
              0u);
    EXPECT_NE(text.find("\nFreqIndex=19\tValidCount=0\n\tIndex\tRxCh\tTxCh\tOffset\n"), std::string::npos);
    EXPECT_EQ(text.find("FreqIndex=20"), std::string::npos);
}

// `size` is both the image's size and its stored length; `large` picks the large layout; `spoil`
// breaks one field.
struct InvalidCase {
    const char* name;
    bool large;
    std::size_t size;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
};

TEST(UniformityDumpText, TablesThatReachBeyondTheImageAreInvalid) {
    const InvalidCase cases[] = {
        {"wrong check word", false, 6144, [](auto& t) { t[2] ^= 1; }},
        {"length above S", false, 6144, [](auto& t) { platform::PutU16(t, 0, 6145); }},
        // 6 + 301 * 19 + 3 * 140 = 6145 bytes
        {"small count past the end", false, 6144, [](auto& t) { t[SmallCountOffset(19)] = 140; }},
        {"large count past the end", true, 1024, [](auto& t) { platform::PutU16(t, LargeCountOffset(0), 400); }},
        {"large index past the end", true, 1024, [](auto& t) {
             platform::PutU16(t, LargeCountOffset(2), 1);
             platform::PutU16(t, LargeFirstIndexOffset(2), 313);
         }},
    };
    for (const auto& c : cases) {
        auto table = Image(c.size, static_cast<std::uint16_t>(c.size));
        c.spoil(table);
        // Recomputing the check word after spoiling leaves the intended fault as the only reason
        // the table is invalid. The check-word case stores the true sum plus 1 instead.
        if (std::string(c.name) != "wrong check word") platform::PutU16(table, 2, UniformityCheckWord(table));
        else platform::PutU16(table, 2, static_cast<std::uint16_t>(UniformityCheckWord(table) + 1));
        EXPECT_EQ(UniformityDumpText(table, static_cast<int>(c.size), c.large), "Table is Invalid!!\n") << c.name;
    }
    // The last point that still fits is read.
    auto table = Image(1024, 1024);
    platform::PutU16(table, LargeCountOffset(2), 1);
    platform::PutU16(table, LargeFirstIndexOffset(2), 312);  // 86 + 3 * 312 + 3 = 1025 > 1024
    platform::PutU16(table, 2, UniformityCheckWord(table));
    EXPECT_EQ(UniformityDumpText(table, 1024, true), "Table is Invalid!!\n");
    // Index 311 ends at 86 + 3 * 311 + 3 = 1022, within the 1024 bytes, so the table is valid.
    platform::PutU16(table, LargeFirstIndexOffset(2), 311);
    platform::PutU16(table, 2, UniformityCheckWord(table));
    EXPECT_EQ(UniformityDumpText(table, 1024, true).rfind("Table is Valid.\n", 0), 0u);
}

TEST(UniformityDumpText, ShortReadNamesTheSize) {
    // A size short of the table is reported as a read error naming that size. This holds for 0 and
    // for 6143, one byte short, even though the bytes themselves form a valid table.
    EXPECT_EQ(UniformityDumpText(ValidSmallTable(), 0, false), "Read Uniformity Table Error(size=0).\n");
    EXPECT_EQ(UniformityDumpText(ValidSmallTable(), 6143, false), "Read Uniformity Table Error(size=6143).\n");
}

TEST(UniformityCsvLog, FileNameAndFrequencies) {
    // The name is the seven fields' date and time as YYYYMMDD_hhmmss after the folder. The seventh
    // field does not appear: 6 and 0 leave no trace.
    EXPECT_EQ(UniformityLogPath("/x/", {2025, 1, 2, 3, 4, 5, 6}), "/x/UniformityTableLog-20250102_030405.csv");
    EXPECT_EQ(UniformityLogPath("/x/", {2031, 12, 31, 23, 59, 58, 0}), "/x/UniformityTableLog-20311231_235958.csv");
    struct {
        std::uint8_t code, multiplier, samples;
        double hz;
    } cases[] = {{32, 3, 16, 2000.0 / 48 / 2}, {0, 3, 20, 18000.0 / 60 / 2},
                 // 72000 / 7 = 10285 in integers before the rest is taken
                 {3, 0xFB, 0x85, 10285.0 / (3 * 5) / 2},
                 {32, 0, 16, 0.0}, {32, 3, 0x80, 0.0}};
    // The first two rows expect a base frequency divided by multiplier times samples and by 2,
    // e.g. 2000 / (3 * 16) / 2. Multiplier 0 and samples 0x80 each expect 0 Hz.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(FrequencyHz(c.code, c.multiplier, c.samples), c.hz);
}

TEST(UniformityCsvLog, ThresholdIsLoggedWholeAndOffsetsSigned) {
    UniformityCsvLog log;
    // Threshold 300 does not fit a byte and must appear whole. The point {1, 2, -3} prints as Rx
    // 2, Tx 1.
    log.Summary(5, 300);
    log.FrequencyPoints(0, {{1, 2, -3}});
    EXPECT_EQ(log.Text(), "\n\nFW KernelVer,5\nThreshold,300\n,,Index,RxCh,TxCh,Offset\n"
                          "FreqIndex,0\nValidCount,1\n,,[00],2,1,-3\n");
}

}  // namespace
}  // namespace overta::suite
