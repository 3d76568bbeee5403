// The station's SQLite file: schema and migration, saving and reading back,
// filters, the outbox and the marking of runs whose process is gone.
#include "RecordFixtures.h"

#include "history/RunOwner.h"
#include "history/RunStats.h"
#include "history/SqliteHistory.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace overta::history::testing {
namespace {

// Each test gets its own folder from MakeTestFolder, removed whole in TearDown, so no test sees
// another test's store.
class SqliteHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = overta::testing::MakeTestFolder("overta-history");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Path() const { return (folder_ / "state" / "overta" / "history.sqlite").string(); }

    // Pads n to the last 12 digits. Id(1) ends in "000000000001" and fills 36 characters plus the
    // terminator of the 40-byte buffer. For n below 10 the last character is n's digit, which the
    // filter test reads back.
    static std::string Id(int n) {
        char text[40];
        std::snprintf(text, sizeof text, "0b6c1d2e-0000-4000-8000-%012d", n);
        return text;
    }
    // Opens a raw sqlite3 connection beside the store to change the file directly. ASSERT_EQ in a
    // void helper only returns from the helper, and a failed exec prints SQLite's error text.
    static void Sql(const std::string& path, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    std::filesystem::path folder_;
};

TEST_F(SqliteHistoryTest, ANewFileIsCreatedInWalModeAtTheCurrentSchema) {
    {
        SqliteHistory store(Path());
        EXPECT_EQ(store.SchemaVersion(), SqliteHistory::kSchemaVersion);
        store.Save(SampleRecord(Id(1)));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    sqlite3_close(db);
    // Opened again, nothing is migrated twice and the record is there.
    SqliteHistory again(Path());
    EXPECT_TRUE(again.Find(Id(1)));
}

TEST_F(SqliteHistoryTest, AFileOfANewerVersionOrNoFileAtAllIsRefused) {
    // StoreAccess::Read on a path with no file throws HistoryError.
    EXPECT_THROW(SqliteHistory(Path(), StoreAccess::Read), HistoryError);
    EXPECT_FALSE(std::filesystem::exists(Path())) << "a reader never creates the file";
    { SqliteHistory create(Path()); }
    // The schema version lives in SQLite's user_version, and 99 is above what this program reads;
    // a writer must refuse it with a message that mentions "newer".
    Sql(Path(), "PRAGMA user_version=99");
    try {
        SqliteHistory store(Path());
        FAIL() << "a newer schema was opened";
    } catch (const HistoryError& e) {
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
    }
}

TEST_F(SqliteHistoryTest, ASavedRecordReadsBackWholeAndASecondSaveReplacesIt) {
    SqliteHistory store(Path());
    RunRecord r = SampleRecord(Id(1));
    // The first save is a started run with no end; the second save under the same runId must
    // overwrite it, leaving one row.
    r.verdict = kVerdictStarted;
    r.endedAt = 0;
    store.Save(r);
    r.verdict = kVerdictFail;
    r.endedAt = r.startedAt + 10;
    r.exitCode = 0;
    store.Save(r);
    const auto runs = store.List({});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].verdict, kVerdictFail);
    // durationMs is derived from the two times: endedAt - startedAt = 10.
    EXPECT_EQ(runs[0].durationMs, 10);
    EXPECT_EQ(runs[0].exitCode, 0);
    EXPECT_EQ(runs[0].firmware, "5.20");
    // Find takes a prefix, and four characters are enough while only one run is stored.
    const auto found = store.Find(Id(1).substr(0, 4));
    ASSERT_TRUE(found);
    RunRecord expected = r;
    // Its one non-UTF-8 byte (0xB0) comes back as U+FFFD.
    expected.updateLog = "[oVertaUpdate] Load Image.\r\n\xEF\xBF\xBD degree\r\noVertaAutoUpdate Result: PASS!";
    EXPECT_EQ(*found, expected);
}

TEST_F(SqliteHistoryTest, FiltersSelectTheRunsTheySay) {
    SqliteHistory store(Path());
    const std::int64_t day = 86'400'000;
    std::vector<RunRecord> records;
    // Run i starts i days after a fixed base, with day being 24 hours in milliseconds. Units
    // alternate by parity, stations split runs 0-2 from 3-5, and only run 5 has firmware 5.30. Run
    // 4 fails, run 3 stays started and the rest pass.
    for (int i = 0; i < 6; ++i) {
        RunRecord r = SampleRecord(Id(i), 1'790'000'000'000 + i * day);
        r.unit = i % 2 == 0 ? "U-even" : "U-odd";
        r.station = i < 3 ? "s1" : "s2";
        r.image.version = i == 5 ? "5.30" : "5.20";
        r.verdict = i == 4 ? kVerdictFail : i == 3 ? kVerdictStarted : kVerdictPass;
        records.push_back(r);
    }
    store.SaveMany(records);
    // Reduces each listed record to the last character of its runId, which Id(i) makes the digit
    // i, so results read as run indexes in List order.
    const auto ids = [&](const RunFilter& filter) {
        std::vector<std::string> out;
        for (const auto& r : store.List(filter)) out.push_back(r.runId.substr(r.runId.size() - 1));
        return out;
    };
    using V = std::vector<std::string>;
    // An empty filter returns all six runs in start order.
    EXPECT_EQ(ids({}), (V{"0", "1", "2", "3", "4", "5"}));
    // Builds a filter with one string field set, chosen through a pointer to member.
    const auto by = [](std::string RunFilter::*field, const std::string& value) {
        RunFilter f;
        f.*field = value;
        return f;
    };
    EXPECT_EQ(ids(by(&RunFilter::unit, "U-odd")), (V{"1", "3", "5"}));
    EXPECT_EQ(ids(by(&RunFilter::station, "s2")), (V{"3", "4", "5"}));
    EXPECT_EQ(ids(by(&RunFilter::verdict, "fail")), (V{"4"}));
    EXPECT_EQ(ids(by(&RunFilter::verdict, "interrupted")), (V{"3"})) << "a started row may be an interrupted run";
    EXPECT_EQ(ids(by(&RunFilter::firmware, "5.30")), (V{"5"}));
    RunFilter period;
    // from is inclusive and to is exclusive: run 2 starts exactly at from and is kept, while run 4
    // starts exactly at to and is left out.
    period.from = 1'790'000'000'000 + 2 * day;
    period.to = 1'790'000'000'000 + 4 * day;
    EXPECT_EQ(ids(period), (V{"2", "3"}));
    RunFilter all = by(&RunFilter::unit, "U-even");
    all.station = "s1";
    all.verdict = "pass";
    EXPECT_EQ(ids(all), (V{"0", "2"}));
    // The quotes are matched as part of the unit text, so no row matches.
    EXPECT_EQ(ids(by(&RunFilter::unit, "U' OR '1'='1")), V{});
    std::vector<std::string> each;
    // ForEachRecord visits runs 0, 1 and 2 in the same order List gives.
    store.ForEachRecord(by(&RunFilter::station, "s1"), [&](const RunRecord& r) { each.push_back(r.unit); });
    EXPECT_EQ(each, (V{"U-even", "U-odd", "U-even"}));
    int inputs = 0;
    // Runs 0, 1, 2 and 5 pass, and each carries SampleRecord's duration of 6137.
    store.ForEachStatsInput(by(&RunFilter::verdict, "pass"), [&](const StatsInput& in) {
        ++inputs;
        EXPECT_EQ(in.verdict, kVerdictPass);
        EXPECT_EQ(in.durationMs, 6137);
    });
    EXPECT_EQ(inputs, 4);
}

// All four ids share "aaaa", and two of them share "aaaa1111" (ending in 01 and 10).
TEST_F(SqliteHistoryTest, ARunIsFoundByAUniquePrefixOnly) {
    SqliteHistory store(Path());
    store.Save(SampleRecord("aaaa1111-0000-4000-8000-000000000001"));
    store.Save(SampleRecord("aaaa2222-0000-4000-8000-000000000002"));
    store.Save(SampleRecord("aaaa2223-0000-4000-8000-000000000003"));
    store.Save(SampleRecord("aaaa1111-0000-4000-8000-000000000010"));
    EXPECT_EQ(store.Find("aaaa1111-0000-4000-8000-000000000001")->runId, "aaaa1111-0000-4000-8000-000000000001");
    // Prefix matching ignores case.
    EXPECT_EQ(store.Find("AAAA2222")->runId, "aaaa2222-0000-4000-8000-000000000002") << "typed in upper case";
    // The dash excludes aaaa2223, so this prefix matches one run.
    EXPECT_EQ(store.Find("aaaa2222-")->runId, "aaaa2222-0000-4000-8000-000000000002");
    EXPECT_FALSE(store.Find("aaaa1")) << "two runs start so";
    EXPECT_FALSE(store.Find("aaaa")) << "four runs start so";
    EXPECT_FALSE(store.Find("bbbb"));
    // Percent signs match no single run.
    EXPECT_FALSE(store.Find("aa%%"));
}

TEST_F(SqliteHistoryTest, TheOutboxKeepsQueuedRecordsUntilTheyAreDequeued) {
    SqliteHistory store(Path());
    store.Save(SampleRecord(Id(1)));
    store.SaveAndQueue(SampleRecord(Id(2)));
    store.SaveAndQueue(SampleRecord(Id(3)));
    RunRecord again = SampleRecord(Id(2));
    again.verdict = kVerdictFail;
    // Id(1) was saved without queueing, so only Id(2) and Id(3) count.
    store.SaveAndQueue(again);  // queued once, with its newest content
    EXPECT_EQ(store.QueuedCount(), 2u);
    auto queued = store.QueuedRecords();
    ASSERT_EQ(queued.size(), 2u);
    // QueuedRecords's order is not assumed, so the check picks whichever entry is Id(2).
    EXPECT_EQ(queued[0].runId == Id(2) ? queued[0].verdict : queued[1].verdict, kVerdictFail);
    store.Dequeue(Id(2));
    queued = store.QueuedRecords();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].runId, Id(3));
    EXPECT_EQ(store.List({}).size(), 3u) << "dequeuing never removes the station's record";
}

TEST_F(SqliteHistoryTest, StartedRunsWhoseProcessIsGoneBecomeInterrupted) {
    SqliteHistory store(Path());
    RunRecord alive = SampleRecord(Id(1));
    alive.verdict = kVerdictStarted;
    // A started run counts as alive while its pid runs with the same start ticks. killed shares
    // the pid but not the start, and elsewhere belongs to another station.
    alive.pid = ::getpid();
    alive.processStart = ProcessStartTicks(::getpid());
    RunRecord killed = SampleRecord(Id(2));
    killed.verdict = kVerdictStarted;
    killed.processStart = 1;  // this pid, but not this process: a reused pid
    killed.pid = ::getpid();
    RunRecord elsewhere = SampleRecord(Id(3));
    elsewhere.verdict = kVerdictStarted;
    elsewhere.station = "another-station";
    store.SaveMany({alive, killed, elsewhere});
    // ShownVerdict judges a single row against the viewing station without touching the store.
    EXPECT_EQ(ShownVerdict(killed.verdict, killed.station, killed.pid, killed.processStart, "station-1"),
              kVerdictInterrupted);
    EXPECT_EQ(ShownVerdict(alive.verdict, alive.station, alive.pid, alive.processStart, "station-1"), kVerdictStarted);
    // MarkInterrupted returns how many rows it changed: only killed, because the predicate finds
    // alive's process running and elsewhere has another station.
    EXPECT_EQ(store.MarkInterrupted("station-1", [](const RunRecord& r) { return RunIsGone(r, "station-1"); }, true),
              1);
    EXPECT_EQ(store.Find(Id(1))->verdict, kVerdictStarted);
    EXPECT_EQ(store.Find(Id(2))->verdict, kVerdictInterrupted);
    EXPECT_EQ(store.Find(Id(3))->verdict, kVerdictStarted) << "another station's run is its own business";
    // SaveMany queued none of the three, so the outbox holds just the run that was marked.
    ASSERT_EQ(store.QueuedRecords().size(), 1u);
    EXPECT_EQ(store.QueuedRecords()[0].runId, Id(2));
}

TEST_F(SqliteHistoryTest, TwoWritersOnOneFileWaitForEachOther) {
    // Two processes' worth of connections, started together on a file that
    // does not exist yet: both create and migrate it, then write at once.
    std::atomic<int> ready{0};
    // Each thread writes its HistoryError text to its own slot; an empty slot means the thread had
    // no error.
    std::string errors[2];
    const auto writer = [&](int which) {
        try {
            // Both threads spin here until both have arrived, so the two opens race on the missing
            // file.
            ready.fetch_add(1);
            while (ready.load() < 2) std::this_thread::yield();
            SqliteHistory store(Path());
            // Thread 0 writes even ids 0..98 and thread 1 writes odd ids 1..99, so the 100 ids
            // never collide.
            for (int i = 0; i < 50; ++i) store.SaveAndQueue(SampleRecord(Id(2 * i + which)));
        } catch (const HistoryError& e) {
            errors[which] = e.what();
        }
    };
    std::thread first(writer, 0), second(writer, 1);
    first.join();
    second.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    SqliteHistory store(Path());
    // Every save from both threads landed; none was lost to the other's lock.
    EXPECT_EQ(store.List({}).size(), 100u);
    EXPECT_EQ(store.QueuedCount(), 100u);
}

TEST_F(SqliteHistoryTest, ARecordWithoutARunIdIsNeverStored) {
    SqliteHistory store(Path());
    store.Save(SampleRecord(Id(1)));
    RunRecord noId = SampleRecord("");
    EXPECT_THROW(store.Save(noId), HistoryError);
    EXPECT_THROW(store.SaveAndQueue(noId), HistoryError);
    // The valid Id(2) in the same batch is refused with it, so SaveMany keeps all of a batch or
    // none of it.
    EXPECT_THROW(store.SaveMany({SampleRecord(Id(2)), noId}), HistoryError);
    EXPECT_EQ(store.List({}).size(), 1u) << "nothing of the refused saves is kept";
    EXPECT_EQ(store.QueuedCount(), 0u);
}

TEST_F(SqliteHistoryTest, ARecordTheServerRefusedIsSetAsideUntilItIsSavedAgain) {
    SqliteHistory store(Path());
    for (int i = 1; i <= 3; ++i) store.SaveAndQueue(SampleRecord(Id(i)));
    // Setting a record aside takes it out of the queue count and QueuedRecords, and
    // SetAsideRecords keeps the reason with it.
    store.SetAside(Id(2), "server: ERROR:  value too long");
    EXPECT_EQ(store.QueuedCount(), 2u);
    std::vector<std::string> queued;
    for (const auto& r : store.QueuedRecords()) queued.push_back(r.runId);
    EXPECT_EQ(queued, (std::vector<std::string>{Id(1), Id(3)}));
    const auto aside = store.SetAsideRecords();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].runId, Id(2));
    EXPECT_EQ(aside[0].why, "server: ERROR:  value too long");
    // Queueing it again puts it back in the queue and clears its set-aside entry.
    store.SaveAndQueue(SampleRecord(Id(2)));  // saved again (a new verdict): another chance
    EXPECT_EQ(store.QueuedCount(), 3u);
    EXPECT_TRUE(store.SetAsideRecords().empty());
}

TEST_F(SqliteHistoryTest, AFileOfTheFirstVersionKeepsItsOutboxWhenMigrated) {
    {
        SqliteHistory store(Path());
        store.SaveAndQueue(SampleRecord(Id(1)));
    }
    // Dropping outbox.refused and setting user_version to 1 turns the current file into a
    // first-version one.
    Sql(Path(), "ALTER TABLE outbox DROP COLUMN refused; PRAGMA user_version=1");
    SqliteHistory store(Path());
    // Opening as a writer migrates the file to schema 2 and keeps the queued row.
    EXPECT_EQ(store.SchemaVersion(), 2);
    ASSERT_EQ(store.QueuedRecords().size(), 1u);
    // SetAside works on the migrated outbox.
    store.SetAside(Id(1), "refused");
    EXPECT_EQ(store.SetAsideRecords().size(), 1u);
}

TEST_F(SqliteHistoryTest, AReaderChangesNothingAndNeedsThisProgramsSchema) {
    { SqliteHistory create(Path()); create.Save(SampleRecord(Id(1))); }
    // A writer holds the file: a reader does not wait for it.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &writer), SQLITE_OK);
    // BEGIN EXCLUSIVE holds the write lock until the ROLLBACK further down.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(writer);
    // A HistoryError from opening or listing becomes a test failure; the throw that EXPECT_THROW
    // wants is caught inside EXPECT_THROW.
    try {
        SqliteHistory reader(Path(), StoreAccess::Read);
        EXPECT_EQ(reader.List({}).size(), 1u);
        EXPECT_THROW(reader.Save(SampleRecord(Id(2))), HistoryError) << "a reader cannot write";
    } catch (const HistoryError& e) {
        ADD_FAILURE() << "a reader waited for the writer's lock: " << e.what();
    }
    // Releasing the lock lets the raw connections below set user_version.
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);

    struct Case {
        int version;
        const char* says;
    };
    const Case cases[] = {
        {0, "holds no run history yet"},
        {1,
         "written by an older version (schema 1, this program reads 2); the next oVertaUpdate run that keeps its "
         "records there brings it up to date"},
        {99, "written by a newer version (schema 99, this program reads 2)"},
    };
    // A raw connection writes each version. The reader's error must be the path, ": " and the
    // case's text, and the stored version must be unchanged afterwards.
    for (const auto& c : cases) {
        Sql(Path(), ("PRAGMA user_version=" + std::to_string(c.version)).c_str());
        try {
            SqliteHistory reader(Path(), StoreAccess::Read);
            ADD_FAILURE() << "schema " << c.version << " was read";
        } catch (const HistoryError& e) {
            EXPECT_EQ(std::string(e.what()), Path() + ": " + c.says) << c.version;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(s, 0), c.version) << "a reader never migrates";
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
}

TEST_F(SqliteHistoryTest, StatsCountAGoneRunAsInterruptedLikeTheLists) {
    SqliteHistory store(Path());
    RunRecord alive = SampleRecord(Id(1));
    alive.verdict = kVerdictStarted;
    alive.endedAt = 0;
    alive.pid = ::getpid();
    alive.processStart = ProcessStartTicks(::getpid());
    // gone copies alive, pid included, and differs only in processStart, so the start ticks alone
    // decide whether it is gone.
    RunRecord gone = alive;
    gone.runId = Id(2);
    gone.processStart = 1;
    RunRecord interrupted = SampleRecord(Id(3));
    interrupted.verdict = kVerdictInterrupted;
    RunRecord passed = SampleRecord(Id(4));
    store.SaveMany({alive, gone, interrupted, passed});
    const auto runs = [&](const char* verdict) {
        RunFilter filter;
        filter.verdict = verdict;
        // ComputeStats judges started rows as seen from station-1; the lambda adds up runs over
        // every row it returns.
        const auto rows = ComputeStats(store, filter, "station-1");
        std::int64_t n = 0;
        for (const auto& r : rows) n += r.runs;
        return n;
    };
    EXPECT_EQ(runs(""), 4);
    EXPECT_EQ(runs(kVerdictInterrupted), 2) << "the gone run and the one stored so";
    EXPECT_EQ(runs(kVerdictStarted), 1) << "only the run whose process lives";
    EXPECT_EQ(runs(kVerdictPass), 1);
    // Seen from another station, nothing here can be judged gone.
    RunFilter started;
    started.verdict = kVerdictStarted;
    // Seen from "elsewhere", both started rows stay started; at(0) throws if ComputeStats returns
    // no row.
    EXPECT_EQ(ComputeStats(store, started, "elsewhere").at(0).runs, 2);
}

TEST_F(SqliteHistoryTest, AnUnreadableRecordIsAnErrorNotACrash) {
    {
        SqliteHistory store(Path());
        store.Save(SampleRecord(Id(1)));
    }
    // Overwrites every row's record column with text that cannot be read back as a record.
    Sql(Path(), "UPDATE runs SET record = '{broken'");
    SqliteHistory store(Path());
    // Find needs the whole stored record and reports the unreadable one as HistoryError.
    EXPECT_THROW(store.Find(Id(1)), HistoryError);
    EXPECT_EQ(store.List({}).size(), 1u) << "a list needs only the columns";
}

}  // namespace
}  // namespace overta::history::testing
