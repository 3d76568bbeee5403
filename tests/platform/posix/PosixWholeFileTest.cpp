// Whole-file reads of whatever a path may name: every kind of outside file
// is read, reported missing or refused, never thrown and never waited on.
#include "platform/WholeFile.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <iterator>
#include <string>

namespace overta::platform {
namespace {

namespace fs = std::filesystem;
using Outcome = FileRead::Outcome;

class WholeFileTest : public ::testing::Test {
public:
    // Used by the table's makers too.
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }

protected:
    void SetUp() override {
        folder_ = overta::testing::MakeTestFolder("overta-wholefile");
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

// The same bytes through the standard streams, to compare with.
std::string StreamRead(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct KindCase {
    const char* name;
    // Makes the thing to read in the test's folder and returns its path.
    std::function<std::string(const WholeFileTest&)> make;
    Outcome outcome;
    std::string bytes;
    bool needsPermissionChecks = false;
};

class WholeFileKindTest : public WholeFileTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(WholeFileKindTest, ReadsMissesOrRefusesWithoutThrowingOrWaiting) {
    const KindCase& c = GetParam();
    if (c.needsPermissionChecks && ::geteuid() == 0)
        GTEST_SKIP() << "runs as root, where permission bits do not stop a read";
    const std::string path = c.make(*this);

    // The reads run on a thread of their own and are given 10 s: a read
    // that waits on the path (a FIFO's open waits for a writer) fails the
    // row by name instead of hanging the test; a writer that comes and goes
    // then lets it return.
    struct Reads {
        bool threw = false;
        FileRead read;
        std::string whole;
        std::optional<std::string> tried;
    };
    auto reading = std::async(std::launch::async, [&path] {
        Reads r;
        try {
            r.read = ReadFile(path);
        } catch (...) {
            r.threw = true;
        }
        r.whole = ReadWholeFile(path);
        r.tried = TryReadWholeFile(path);
        return r;
    });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        while (reading.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
        FAIL() << c.name << ": the reads of " << path << " did not return within 10 s";
    }
    const Reads reads = reading.get();
    ASSERT_FALSE(reads.threw);
    const FileRead& read = reads.read;
    EXPECT_EQ(read.outcome, c.outcome);
    EXPECT_EQ(read.bytes, c.bytes);
    if (c.outcome != Outcome::Read) {
        EXPECT_FALSE(read.Reason().empty());
    }

    // The two shorthands agree: unreadable is empty for a reader, and no
    // text at all for a writer that must not replace the file.
    EXPECT_EQ(reads.whole, c.bytes);
    const std::optional<std::string>& tried = reads.tried;
    if (c.outcome == Outcome::Read || c.outcome == Outcome::Missing) {
        ASSERT_TRUE(tried.has_value());
        EXPECT_EQ(*tried, c.bytes);
    } else {
        EXPECT_FALSE(tried.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, WholeFileKindTest,
    ::testing::Values(
        KindCase{"RegularFile", [](const WholeFileTest& t) { return t.Write("a", std::string("x\0y\r\n", 5)); },
                 Outcome::Read, std::string("x\0y\r\n", 5)},
        KindCase{"EmptyFile", [](const WholeFileTest& t) { return t.Write("a", ""); }, Outcome::Read, ""},
        // Files under /proc report a size of 0 and still have text.
        KindCase{"ProcFile", [](const WholeFileTest&) { return std::string("/proc/self/cmdline"); }, Outcome::Read,
                 StreamRead("/proc/self/cmdline")},
        KindCase{"Missing", [](const WholeFileTest& t) { return t.Path("none"); }, Outcome::Missing, ""},
        KindCase{"MissingFolderOnTheWay", [](const WholeFileTest& t) { return t.Write("a", "x") + "/b"; },
                 Outcome::Missing, ""},
        KindCase{"Folder",
                 [](const WholeFileTest& t) {
                     fs::create_directory(t.Path("dir"));
                     return t.Path("dir");
                 },
                 Outcome::NotOpened, ""},
        // No writer ever opens it: a blocking open would wait forever.
        KindCase{"FifoWithoutWriter",
                 [](const WholeFileTest& t) {
                     ::mkfifo(t.Path("fifo").c_str(), 0600);
                     return t.Path("fifo");
                 },
                 Outcome::NotOpened, ""},
        // An endless device is not a file to read whole.
        KindCase{"CharacterDevice", [](const WholeFileTest&) { return std::string("/dev/zero"); },
                 Outcome::NotOpened, ""},
        KindCase{"NoReadPermission",
                 [](const WholeFileTest& t) {
                     const std::string path = t.Write("a", "secret");
                     ::chmod(path.c_str(), 0);
                     return path;
                 },
                 Outcome::NotOpened, "", true},
        // A regular file whose first read fails (address 0 of this process
        // is never mapped): the error of a disk that fails mid-file.
        KindCase{"ReadFails", [](const WholeFileTest&) { return std::string("/proc/self/mem"); },
                 Outcome::ReadFailed, ""}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST_F(WholeFileTest, ALimitReadsOnlyTheStartOfTheFile) {
    const std::string path = Write("a", std::string(100000, 'a') + "tail");
    const FileRead read = ReadFile(path, 70000);
    EXPECT_EQ(read.outcome, Outcome::Read);
    EXPECT_EQ(read.bytes, std::string(70000, 'a'));
    EXPECT_EQ(ReadFile(path, 0).bytes, "");
}

TEST_F(WholeFileTest, OpenForReadingRefusesWhatIsNotARegularFile) {
    const std::string file = Write("a", "abc");
    const int fd = OpenFileForReading(file);
    ASSERT_GE(fd, 0);
    char c[4] = {};
    EXPECT_EQ(::read(fd, c, sizeof c), 3);
    ::close(fd);

    fs::create_directory(Path("dir"));
    ::mkfifo(Path("fifo").c_str(), 0600);
    errno = 0;
    EXPECT_EQ(OpenFileForReading(Path("dir")), -1);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(OpenFileForReading(Path("fifo")), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(OpenFileForReading(Path("none")), -1);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace overta::platform
