#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "updater/image/ByteSource.h"
#include "apps/ovimage/ImageWriter.h"
#include "tests/support/TestFolder.h"
#include "tests/support/UnreadableFiles.h"

namespace overta::image {
namespace {


void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The readers run on either source and must see the same bytes and ends.
TEST(ByteSource, FileAndMemoryReadTheSameWay) {
    const std::vector<std::uint8_t> bytes = PatternBytes(1000, 3);
    const overta::testing::ScopedTestFolder folder("overta-bytesource");
    const std::filesystem::path path = folder.File("byte-source.bin");
    WriteFile(path, bytes);

    struct Step {
        std::int64_t seekTo;  // -1: no seek before the read
        std::size_t ask;
        std::size_t from;  // where the bytes must come from
        std::size_t expect;
    };
    const Step steps[] = {
        {-1, 10, 0, 10},     {-1, 990, 10, 990},  // to the end exactly
        {-1, 5, 1000, 0},    {4, 3, 4, 3},        // at the end, then back
        {995, 20, 995, 5},   // short read at the end
        {5000, 1, 0, 0},     // beyond the end: allowed, reads nothing
        {(std::int64_t{1} << 32) + 4, 1, 0, 0},  // an offset a 32-bit file offset would wrap to 4
        {0, 1000, 0, 1000},
    };
    {
        FileSource file(path.string());
        ASSERT_TRUE(file.IsOpen());
        SpanSource memory(bytes);
        for (ByteSource* source : {static_cast<ByteSource*>(&file), static_cast<ByteSource*>(&memory)}) {
            source->Seek(0);
            for (const Step& step : steps) {
                SCOPED_TRACE(::testing::Message() << (source == &file ? "file" : "memory") << " seek " << step.seekTo
                                                << " ask " << step.ask);
                if (step.seekTo >= 0) {
                    ASSERT_TRUE(source->Seek(step.seekTo));
                }
                std::vector<std::uint8_t> into(step.ask, 0xEE);
                ASSERT_EQ(source->Read(into), step.expect);
                EXPECT_TRUE(std::equal(into.begin(), into.begin() + static_cast<std::ptrdiff_t>(step.expect),
                                       bytes.begin() + static_cast<std::ptrdiff_t>(step.from)));
            }
            EXPECT_FALSE(source->Seek(-1));
        }
    }
    // Gone once no source holds it (on Windows a file that is still open
    // stays until its last handle is closed).
    ASSERT_TRUE(std::filesystem::remove(path));

    FileSource missing(path.string());
    EXPECT_FALSE(missing.IsOpen());
    std::vector<std::uint8_t> into(4);
    EXPECT_EQ(missing.Read(into), 0u);
    EXPECT_FALSE(missing.Seek(0));
}

// Only a regular file opens; a folder, a FIFO, a device or a file another
// program holds is refused at once (a FIFO without a writer would otherwise
// block the open forever), so the image readers report the file as one that
// cannot be opened.
class ByteSourceUnreadable : public ::testing::TestWithParam<overta::testing::UnreadableKind> {};

TEST_P(ByteSourceUnreadable, DoesNotOpen) {
    const overta::testing::ScopedTestFolder folder("overta-bytesource");
    const overta::testing::UnreadableFile file =
        overta::testing::MakeUnreadableFile(GetParam(), folder.Path(), ".681p", "image bytes");
    ASSERT_FALSE(HasFailure());
    if (!file.skip.empty()) GTEST_SKIP() << file.skip;
    FileSource source(file.path);
    EXPECT_FALSE(source.IsOpen());
    std::vector<std::uint8_t> into(4);
    EXPECT_EQ(source.Read(into), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ByteSourceUnreadable,
                         ::testing::ValuesIn(overta::testing::UnreadableKinds(overta::testing::Unreadable::AtOpen)),
                         overta::testing::UnreadableKindName);

}  // namespace
}  // namespace overta::image
