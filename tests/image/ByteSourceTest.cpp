#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "updater/image/ByteSource.h"
#include "apps/ovimage/ImageWriter.h"
#include "tests/support/TestFolder.h"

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
        {0, 1000, 0, 1000},
    };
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
    std::filesystem::remove(path);

    FileSource missing(path.string());
    EXPECT_FALSE(missing.IsOpen());
    std::vector<std::uint8_t> into(4);
    EXPECT_EQ(missing.Read(into), 0u);
    EXPECT_FALSE(missing.Seek(0));
}

// Only a regular file opens; a folder or a FIFO is refused at once (a FIFO
// without a writer would otherwise block the open forever), so the image
// readers report the file as one that cannot be opened.
TEST(ByteSource, WhatIsNotARegularFileDoesNotOpen) {
    const overta::testing::ScopedTestFolder scoped("overta-bytesource");
    const std::filesystem::path& folder = scoped.Path();
    std::filesystem::create_directories(folder / "dir.681p");
    ASSERT_EQ(::mkfifo((folder / "fifo.681p").c_str(), 0600), 0);
    for (const char* name : {"dir.681p", "fifo.681p"}) {
        SCOPED_TRACE(name);
        FileSource source((folder / name).string());
        EXPECT_FALSE(source.IsOpen());
        std::vector<std::uint8_t> into(4);
        EXPECT_EQ(source.Read(into), 0u);
    }
}

}  // namespace
}  // namespace overta::image
