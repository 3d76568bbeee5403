// Table creation against a controller whose frames come from files or are
// made here: points, section-2 bytes in both layouts, the CSV log, the dump,
// the point limits, the time-out and the controller's state afterwards.
#include <gtest/gtest.h>

#include "suite/UniformityTable.h"
#include "suite/UniformityTableLayout.h"
#include "tests/suite/FrameFileBridge.h"
#include "tests/suite/SuiteTestSupport.h"
#include "platform/LittleEndian.h"

namespace overta::suite::test {
namespace {

// Three frequency records of three bytes each are placed at kFrequencyRecordSize strides; the
// third stays all zero. They are decoded the way Prepare receives them.
AfeParameterBlock BlockWithRecords() {
    AfeBlockBytes bytes{};
    const std::uint8_t records[][3] = {{32, 3, 16}, {68, 3, 20}, {0, 0, 0}};
    for (std::size_t f = 0; f < std::size(records); ++f)
        for (std::size_t i = 0; i < 3; ++i) bytes[kAfeFrequencyRecords + kFrequencyRecordSize * f + i] = records[f][i];
    return DecodeAfeParameterBlock(bytes);
}

// Both helpers read the first frame, so the map must hold at least one frame with at least one
// row.
int Rows(const std::map<int, Frame>& frames) { return static_cast<int>(frames.begin()->second.size()); }
int Columns(const std::map<int, Frame>& frames) { return static_cast<int>(frames.begin()->second.front().size()); }

// A T x R frame whose first `points` compared cells (Rx column outer, Tx row
// inner, as the table is built) differ by +-20 from their neighbours and the
// others by 0. Raw data carry the values themselves; row reports carry
// values whose column differences >> 3 are them.
Frame PointFrame(int T, int R, int points, bool rowReports) {
    std::vector<std::vector<int>> base(static_cast<std::size_t>(T), std::vector<int>(static_cast<std::size_t>(R), 0));
    int left = points;
    // For each column but the last, moving down the Tx rows, each step alternates between +20
    // (from 0) and -20 (from 20) until `left` runs out, after which cells copy the row above.
    // Example: T = 3, R = 2, points = 1 gives column 0 = 0, 20, 20.
    for (int c = 0; c + 1 < R; ++c)
        for (int t = 0; t + 1 < T; ++t) {
            const int now = base[static_cast<std::size_t>(t)][static_cast<std::size_t>(c)];
            const int d = left-- > 0 ? (now == 0 ? 20 : -20) : 0;
            base[static_cast<std::size_t>(t + 1)][static_cast<std::size_t>(c)] = now + d;
        }
    if (!rowReports) return base;
    // Rows are filled right to left from 1000, so frame[t][c] - frame[t][c + 1] = 8 * base[t][c]
    // and >> 3 gives base back; a difference of 20 becomes 160.
    Frame frame(static_cast<std::size_t>(T), std::vector<int>(static_cast<std::size_t>(R), 1000));
    for (std::size_t t = 0; t < frame.size(); ++t)
        for (int c = R - 2; c >= 0; --c)
            frame[t][static_cast<std::size_t>(c)] =
                frame[t][static_cast<std::size_t>(c) + 1] + 8 * base[t][static_cast<std::size_t>(c)];
    return frame;
}

// Create stops at the first failing stage, so later flags stay false; errorCode and image are read
// in any case.
struct Outcome {
    bool prepared = false;
    bool acquired = false;
    bool created = false;
    int errorCode = 0;
    UniformityImage image{};
};

class TableRun {
public:
    // T and R are declared before bridge, so they read `frames` before it is moved into the
    // bridge.
    TableRun(int typeCode, std::uint8_t kernel, bool wide, std::map<int, Frame> frames)
        : T(Rows(frames)), R(Columns(frames)), type(typeCode), bridge(typeCode, kernel, wide, std::move(frames)),
          s(bridge) {}

    // Prepare, AcquireRawData and CreateTable run in that order, each only after the one before
    // returned true.
    Outcome Create(int F, int threshold, bool writeLog = true) {
        Outcome run;
        CUniformityTable table(s.services, FrameFileBridge::TheHandle(), type, writeLog);
        run.prepared = table.Prepare(T, R, true, {}, BlockWithRecords());
        if (run.prepared) run.acquired = table.AcquireRawData(F);
        if (run.acquired) run.created = table.CreateTable(F, threshold);
        run.errorCode = table.ErrorCode();
        run.image = table.Image();
        return run;
    }

    bool Dump() {
        // A fresh table on the same services, without a log; the dump file lands in s.folder.
        CUniformityTable table(s.services, FrameFileBridge::TheHandle(), type, false);
        return table.DumpTable();
    }

    // Named after the local time at creation: the virtual clock starts at
    // 2025-01-02 03:04:05.
    std::string LogText() const { return ReadFile(s.folder.Path() / "UniformityTableLog-20250102_030405.csv"); }

    int T;
    int R;
    int type;
    FrameFileBridge bridge;
    ServicesOnVirtualTime s;
};

std::vector<std::string> Tail(const std::vector<std::string>& calls, std::size_t n) {
    // The last n calls, or all of them when there are fewer.
    return {calls.end() - static_cast<std::ptrdiff_t>(std::min(n, calls.size())), calls.end()};
}

std::vector<std::string> Writes(const std::vector<std::string>& calls) {
    std::vector<std::string> writes;
    for (const auto& call : calls)
        if (call.rfind("WriteSection", 0) == 0) writes.push_back(call);
    return writes;
}

struct FileCase {
    const char* name;
    int type;
    std::uint8_t kernel;
    bool wide;
    const char* frames;
    int frequencies;
    std::size_t tableSize;
    // tableSize is also how many bytes of section 2 are compared; the bytes after it must still be
    // 0xFF.
    const char* expected;  // prefix of the .section2, .csv and .dump files
};

class FramesFromFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(FramesFromFile, TableSectionLogAndDumpMatchTheExpectedFiles) {
    const FileCase& c = GetParam();
    TableRun t(c.type, c.kernel, c.wide, ReadFrameFile(DataFile(c.frames)));
    const Outcome run = t.Create(c.frequencies, 15);
    ASSERT_TRUE(run.prepared && run.acquired && run.created) << "error " << run.errorCode;
    EXPECT_EQ(run.errorCode, 0);
    EXPECT_TRUE(t.s.boxes.Shown().empty());
    // The events hold only the show, so the table's create itself records no hide.
    EXPECT_EQ(t.s.warning.events, std::vector<std::string>{"show Don't Touch Screen!"});

    const std::string expected = c.expected;
    const auto section = ReadNonZeroBytes(DataFile(expected + ".section2"), c.tableSize);
    const std::vector<std::uint8_t> written(t.bridge.Section2().begin(),
                                            t.bridge.Section2().begin() + static_cast<std::ptrdiff_t>(c.tableSize));
    EXPECT_EQ(written, section);
    EXPECT_EQ(platform::GetU16(written, 2), UniformityCheckWord(written));  // the check word sits at offset 2
    // Nothing beyond the table was written.
    EXPECT_TRUE(std::all_of(t.bridge.Section2().begin() + static_cast<std::ptrdiff_t>(c.tableSize),
                            t.bridge.Section2().end(), [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(Writes(t.bridge.Calls()), std::vector<std::string>{"WriteSection 2 " + std::to_string(c.tableSize)});

    EXPECT_EQ(t.LogText(), ReadFile(DataFile(expected + ".csv")));

    ASSERT_TRUE(t.Dump());
    EXPECT_EQ(ReadFile(t.s.folder.Path() / "UniformityTable.txt"), ReadFile(DataFile(expected + ".dump")));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FramesFromFile,
    ::testing::Values(FileCase{"Type10Small8Bit", 10, 12, false, "small.frames", 3, 6144, "small"},
                      FileCase{"Type12Small16Bit", 12, 12, true, "small.frames", 3, 6144, "small"},
                      FileCase{"Type18LargeRows", 18, 13, false, "large.frames", 2, 1024, "large"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UniformityTable, NoLogFileWithoutWriteLog) {
    TableRun t(10, 12, false, ReadFrameFile(DataFile("small.frames")));
    ASSERT_TRUE(t.Create(3, 15, false).created);
    EXPECT_TRUE(FilesIn(t.s.folder.Path()).empty());
}

struct LimitCase {
    const char* name;
    int type;
    std::uint8_t kernel;
    std::vector<int> points;  // points each frequency's frame holds
    bool created;
    std::vector<int> counts;  // points per frequency in the image
};

class PointLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PointLimit, FullTableEndsWithTooManyPoints) {
    const LimitCase& c = GetParam();
    // Types 18 and 20 read row reports. An 11 x 11 frame has 10 x 10 = 100 compared cells, so each
    // frame holds at most 100 points.
    const bool rows = c.type == 18 || c.type == 20;
    std::map<int, Frame> frames;
    for (std::size_t f = 0; f < c.points.size(); ++f) frames[static_cast<int>(f)] = PointFrame(11, 11, c.points[f], rows);
    TableRun t(c.type, c.kernel, false, frames);
    const int F = static_cast<int>(c.points.size());
    const Outcome run = t.Create(F, 15);
    ASSERT_TRUE(run.acquired);
    EXPECT_EQ(run.created, c.created);
    // The table is built in the large layout: the point count of frequency f at 6 + 4 f.
    for (int f = 0; f < F; ++f)
        EXPECT_EQ(platform::GetU16(run.image, 6 + 4 * static_cast<std::size_t>(f)), c.counts[static_cast<std::size_t>(f)])
            << "frequency " << f;
    const bool wrote = !Writes(t.bridge.Calls()).empty();
    const std::string limit = "Create Uniformity Table fail!!(Point is too much)";
    if (c.created) {
        EXPECT_EQ(run.errorCode, 0);
        EXPECT_TRUE(wrote);
        EXPECT_EQ(t.LogText().find(limit), std::string::npos);
    } else {
        EXPECT_EQ(run.errorCode, -3);
        EXPECT_FALSE(wrote);
        EXPECT_EQ(t.s.BoxTexts(), std::vector<std::string>{"[ERROR] " + limit});
        EXPECT_NE(t.LogText().find(limit + ",\n\nFW KernelVer"), std::string::npos);
        // Values after the limit are still flagged in the log.
        const auto flagged = [](const std::string& text) {
            std::size_t n = 0;
            // Counts the "**" markers. The expected total is every point in the frames, including
            // those past the limit that never reach the image.
            for (std::size_t at = text.find("**"); at != std::string::npos; at = text.find("**", at + 2)) ++n;
            return n;
        };
        std::size_t points = 0;
        for (int p : c.points) points += static_cast<std::size_t>(p);
        EXPECT_EQ(flagged(t.LogText()), points);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, PointLimit,
    ::testing::Values(
        // Small layout: at most 99 points per frequency.
        LimitCase{"Small99PointsFit", 10, 12, {99}, true, {99}},
        LimitCase{"Small100thPointIsFull", 10, 12, {6, 100}, false, {6, 99}},
        LimitCase{"SmallLimitIsPerFrequency", 10, 12, {99, 99}, true, {99, 99}},
        // Large layout of type 18: at most 104 points over all frequencies.
        LimitCase{"Type18With104PointsFits", 18, 13, {100, 4}, true, {100, 4}},
        LimitCase{"Type18105thPointIsFull", 18, 13, {100, 5}, false, {100, 4}},
        LimitCase{"Type18LimitIsOverall", 18, 13, {60, 60}, false, {60, 44}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UniformityTable, FrameThatNeverCompletesTimesOutAndLeavesLaterFrequencies) {
    // Frequency 1's frame is removed, so its raw data never complete. The create gives up with -2
    // before selecting frequency 2, then puts the controller back: mode 0x8000, frequency 0, auto
    // frequency on, and unregisters 2 before 1.
    auto frames = ReadFrameFile(DataFile("small.frames"));
    frames.erase(1);
    TableRun t(10, 12, false, frames);
    const Outcome run = t.Create(3, 15);
    EXPECT_TRUE(run.prepared);
    EXPECT_FALSE(run.acquired);
    EXPECT_EQ(run.errorCode, -2);
    const auto& calls = t.bridge.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SelectFreqIndex 1"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "SelectFreqIndex 2"), calls.end());
    EXPECT_EQ(Tail(calls, 5), (std::vector<std::string>{"SetWorkingMode 8000", "SelectFreqIndex 0",
                                                        "SetAutoFrequency 1", "Unregister 2", "Unregister 1"}));
    EXPECT_EQ(t.bridge.Mode(), 0x8000);
    EXPECT_EQ(t.bridge.SelectedFrequency(), 0);
    EXPECT_TRUE(t.bridge.AutoFrequency());
    // Fifty polls of 100 ms for the missing frame, none for the others.
    EXPECT_EQ(t.s.loop.ElapsedMs(), 5000u);
}

TEST(UniformityTable, AutoFrequencyThatStaysOnStopsBeforeAnythingElse) {
    // Switching auto frequency off is the first call. When it fails, only the two unregistrations
    // follow, with error -1 and a Warning box.
    TableRun t(10, 12, false, ReadFrameFile(DataFile("small.frames")));
    t.bridge.failAutoFrequencyOff = true;
    const Outcome run = t.Create(3, 15);
    EXPECT_FALSE(run.acquired);
    EXPECT_EQ(run.errorCode, -1);
    EXPECT_EQ(t.s.BoxTexts(), std::vector<std::string>{"[Warning] Disable AutoFrequency Fail !!"});
    EXPECT_EQ(t.bridge.Calls(), (std::vector<std::string>{"SetAutoFrequency 0", "Unregister 2", "Unregister 1"}));
}

TEST(UniformityTable, FailedSectionWriteIsErrorMinus4) {
    // A failed section write gives -4 after acquisition succeeded, and the CSV log is written all
    // the same.
    TableRun t(10, 12, false, ReadFrameFile(DataFile("small.frames")));
    t.bridge.failSectionWrite = true;
    const Outcome run = t.Create(3, 15);
    EXPECT_TRUE(run.acquired);
    EXPECT_FALSE(run.created);
    EXPECT_EQ(run.errorCode, -4);
    // The log is still written, with its summary.
    EXPECT_NE(t.LogText().find("FreqIndex,0\nValidCount,4\n"), std::string::npos);
}

TEST(UniformityTable, FailedRegistrationUnregistersAndShowsNothing) {
    // Registration fails at step 1 and then at step 2. Prepare returns false with error code 0,
    // every registration is undone, and no warning is shown.
    for (int failing : {1, 2}) {
        TableRun t(10, 12, false, ReadFrameFile(DataFile("small.frames")));
        t.bridge.failRegistration = failing;
        const Outcome run = t.Create(3, 15);
        EXPECT_FALSE(run.prepared) << failing;
        EXPECT_EQ(run.errorCode, 0);
        EXPECT_EQ(t.bridge.Registered(), 0u);
        EXPECT_TRUE(t.s.warning.events.empty());
    }
}

// A stored small table with one point in each of frequencies 0, 3 and 19.
std::vector<std::uint8_t> StoredTable() {
    // Threshold 9 and one point {7, f, -3} (Tx 7, Rx f) in each of frequencies 0, 3 and 19, with a
    // valid check word.
    std::vector<std::uint8_t> table(6144, 0);
    platform::PutU16(table, 0, 6144);
    table[4] = 9;
    for (std::size_t f : {0u, 3u, 19u}) {
        table[SmallCountOffset(f)] = 1;
        WritePoint(table, SmallPointOffset(f, 0), {7, static_cast<std::uint8_t>(f), -3});
    }
    platform::PutU16(table, 2, UniformityCheckWord(table));
    return table;
}

struct KeepCase {
    const char* name;
    int type;
    std::uint8_t kernel;
    bool erased;
    bool keeps;
};

class KeptFrequencies : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeptFrequencies, OnlyKernel5And6OfTypes10And11KeepFrequencies3To19) {
    const KeepCase& c = GetParam();
    TableRun t(c.type, c.kernel, false, ReadFrameFile(DataFile("small.frames")));
    auto stored = StoredTable();
    // A length of 0xFFFF is enough for IsErasedTable to call the stored table erased.
    if (c.erased) platform::PutU16(stored, 0, 0xFFFF);
    t.bridge.Section2() = stored;
    ASSERT_TRUE(t.Create(3, 15).created);

    const auto& written = t.bridge.Section2();
    auto expected = ReadNonZeroBytes(DataFile("small.section2"), 6144);
    // When kept, records 3 and 19 come from the stored table and the check word is recomputed over
    // the mixed bytes; records 4 to 18 are zero in both.
    if (c.keeps) {
        for (std::size_t f : {3u, 19u})
            std::copy_n(stored.begin() + static_cast<std::ptrdiff_t>(SmallCountOffset(f)), kSmallRecordSize,
                        expected.begin() + static_cast<std::ptrdiff_t>(SmallCountOffset(f)));
        platform::PutU16(expected, 2, UniformityCheckWord(expected));
    }
    EXPECT_EQ(written, expected);
    // The new table's points replaced the stored point of frequency 0.
    EXPECT_EQ(ReadPoint(written, SmallPointOffset(0, 0)), (UniformityPoint{0, 2, -16}));
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, KeptFrequencies,
    ::testing::Values(KeepCase{"Type10Kernel5Stored", 10, 5, false, true},
                      KeepCase{"Type11Kernel6Stored", 11, 6, false, true},
                      KeepCase{"Type10Kernel5Erased", 10, 5, true, false},
                      KeepCase{"Type10Kernel12Stored", 10, 12, false, false},
                      KeepCase{"Type12Kernel5Stored", 12, 5, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct FlagCase {
    int type;
    std::uint8_t kernel;
    bool large;
    bool wide;
};

TEST(UniformityTable, LayoutAndSampleWidthFollowTypeAndKernel) {
    // Type 10 switches to the large layout from kernel 13 and type 12 to wide samples from kernel
    // 12; types 18 and 20 are large at kernel 1; type 14 at kernel 13 is neither.
    const FlagCase cases[] = {{10, 12, false, false}, {10, 13, true, false}, {11, 13, true, false},
                              {12, 11, false, false}, {12, 12, false, true}, {13, 13, true, true},
                              {18, 1, true, false},   {20, 1, true, false},  {14, 13, false, false}};
    for (const auto& c : cases) {
        // A single 1 x 1 frame suffices here, since only the flags are read and no table is
        // created.
        FrameFileBridge bridge(c.type, c.kernel, false, {{0, {{0}}}});
        ServicesOnVirtualTime s(bridge);
        CUniformityTable table(s.services, FrameFileBridge::TheHandle(), c.type, false);
        EXPECT_EQ(table.LargeTable(), c.large) << c.type << "/" << int(c.kernel);
        EXPECT_EQ(table.WideSamples(), c.wide) << c.type << "/" << int(c.kernel);
        EXPECT_EQ(table.LargeTableSize(), c.type == 18 ? 1024u : 6144u);
    }
}

TEST(UniformityTable, DumpOfShortReadAndOfInvalidTable) {
    TableRun t(18, 13, false, ReadFrameFile(DataFile("large.frames")));
    // Erased section: read whole, check word wrong.
    EXPECT_TRUE(t.Dump());
    EXPECT_EQ(ReadFile(t.s.folder.Path() / "UniformityTable.txt"), "Table is Invalid!!\n");
    // Cutting section 2 to 1000 bytes, short of type 18's 1024, makes the read short: the dump
    // returns false and names the size.
    t.bridge.Section2().resize(1000);
    EXPECT_FALSE(t.Dump());
    EXPECT_EQ(ReadFile(t.s.folder.Path() / "UniformityTable.txt"), "Read Uniformity Table Error(size=1000).\n");
}

}  // namespace
}  // namespace overta::suite::test
