// The run record's pure code: its JSON encoding, times, where the history
// lives, the filter's SQL, the stats figures and the report texts.
#include "RecordFixtures.h"

#include "history/HistoryLocation.h"
#include "history/ReportFormat.h"
#include "history/RunFilterSql.h"
#include "history/RunOwner.h"
#include "history/RunRecordJson.h"
#include "history/RunStats.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <set>

namespace overta::history::testing {
namespace {

TEST(RunRecordJson, EveryFieldSurvivesTheRoundTrip) {
    const RunRecord original = SampleRecord("0b6c1d2e-0000-4000-8000-000000000001");
    RunRecord back;
    std::string error;
    ASSERT_TRUE(RecordFromText(RecordText(original), back, &error)) << error;
    // The single-byte 0xB0 of a log line is not UTF-8: it is replaced, never
    // a reason to lose the record.
    RunRecord expected = original;
    expected.updateLog = "[oVertaUpdate] Load Image.\r\n\xEF\xBF\xBD degree\r\noVertaAutoUpdate Result: PASS!";
    EXPECT_EQ(back, expected);
}

TEST(RunRecordJson, ResultFileFieldsSayWhatTheRunDid) {
    RunRecord r = SampleRecord("0b6c1d2e-0000-4000-8000-000000000002");
    const auto pass = ToJson(r);
    EXPECT_EQ(pass["verdict"], "pass");
    EXPECT_EQ(pass["passed"], true);
    EXPECT_EQ(pass["durationMs"], 6137);
    EXPECT_EQ(pass["firmware"], "5.20");
    EXPECT_EQ(pass["startedAt"], "2026-09-21T14:13:20.000Z");
    EXPECT_EQ(pass["steps"][3]["records"], 2050);
    EXPECT_TRUE(pass["steps"][4]["durationMs"].is_null());
    for (const char* verdict : {kVerdictFail, kVerdictHalted, kVerdictInterrupted, kVerdictStarted}) {
        r.verdict = verdict;
        EXPECT_EQ(ToJson(r)["passed"], false) << verdict;
    }
    r.endedAt = 0;
    r.exitCode = -1;
    const auto open = ToJson(r);
    EXPECT_TRUE(open["endedAt"].is_null());
    EXPECT_TRUE(open["durationMs"].is_null());
    EXPECT_TRUE(open["exitCode"].is_null());
}

TEST(RunRecordJson, ForeignOrBrokenTextIsRefused) {
    RunRecord r;
    for (const char* text : {"", "[1,2]", "{\"station\":\"x\"}", "{\"runId\":5}", "{\"runId\":\"a\",\"retries\":\"x\"}",
                             "{\"runId\":\"a\",\"steps\":[{\"result\":\"ok\"}]}"}) {
        std::string error;
        EXPECT_FALSE(RecordFromText(text, r, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // An older record without the newer fields reads with defaults.
    ASSERT_TRUE(RecordFromText("{\"runId\":\"a\"}", r));
    EXPECT_EQ(r.verdict, kVerdictStarted);
    EXPECT_EQ(r.exitCode, -1);
}

TEST(RunRecordTimes, DaysTimestampsAndTheirParsing) {
    EXPECT_EQ(DayOf(0), "1970-01-01");
    EXPECT_EQ(DayOf(86'399'999), "1970-01-01");
    EXPECT_EQ(DayOf(86'400'000), "1970-01-02");
    EXPECT_EQ(TimestampText(1'790'000'000'123), "2026-09-21T14:13:20.123Z");
    // Before 1970 the day and the milliseconds still count forward.
    EXPECT_EQ(DayOf(-1), "1969-12-31");
    EXPECT_EQ(TimestampText(-1), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(TimestampText(951'782'400'000), "2000-02-29T00:00:00.000Z");
    struct Case {
        const char* text;
        bool ok;
        std::int64_t ms;
    };
    const Case cases[] = {
        {"2026-09-21", true, 1'789'948'800'000},      {"2026-09-21T14:13", true, 1'790'000'000'000 - 20'000},
        {"2026-09-21T14:13:20", true, 1'790'000'000'000}, {"2026-09-21T14:13:20Z", true, 1'790'000'000'000},
        {"2026-9-21", false, 0},                      {"2026-13-01", false, 0},
        {"2026-09-21 14:13", false, 0},               {"2026-09-21T14", false, 0},
        {"2026-09-21T14:13:20junk", false, 0},        {"yesterday", false, 0},
        {"2026-02-31", true, 1'772'496'000'000},      {"1969-12-31T23:59:59", true, -1'000},
    };
    for (const auto& c : cases) {
        std::int64_t ms = 0;
        EXPECT_EQ(ParseTimestamp(c.text, ms), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(ms, c.ms) << c.text;
        }
    }
}

TEST(HistoryLocation, WhereTheHistoryLives) {
    struct Case {
        const char* setting;
        const char* xdg;
        const char* home;
        const char* path;
        const char* server;
        bool error;
    };
    const Case cases[] = {
        {nullptr, "/state", "/home/op", "/state/overta/history.sqlite", "", false},
        {"", "relative", "/home/op", "/home/op/.local/state/overta/history.sqlite", "", false},
        {nullptr, nullptr, nullptr, "", "", false},
        {"sqlite:/data/h.sqlite", "/state", "/home/op", "/data/h.sqlite", "", false},
        {"sqlite:", "/state", nullptr, "", "", true},
        {"postgresql://line/db", "/state", nullptr, "/state/overta/history.sqlite", "postgresql://line/db", false},
        {"postgres://u:secret@line/db", nullptr, "/h", "/h/.local/state/overta/history.sqlite",
         "postgres://u:secret@line/db", false},
        {"mysql://u:secret@line", "/state", nullptr, "/state/overta/history.sqlite", "", true},
        {"postgresq://line/db?password=secret", "/state", nullptr, "/state/overta/history.sqlite", "", true},
    };
    for (const auto& c : cases) {
        const auto location = ParseHistoryLocation(c.setting, c.xdg, c.home);
        EXPECT_EQ(location.sqlitePath, c.path) << (c.setting ? c.setting : "(unset)");
        EXPECT_EQ(location.serverUrl, c.server);
        EXPECT_EQ(!location.error.empty(), c.error);
        // A URL's password never appears in an error text.
        EXPECT_EQ(location.error.find("secret"), std::string::npos);
    }
}

TEST(RunFilterSql, ValuesTravelAsParameters) {
    RunFilter filter;
    EXPECT_EQ(BuildWhere(filter, Placeholders::Question).clause, "");
    filter.unit = "U1' OR 1=1 --";
    filter.verdict = kVerdictInterrupted;
    filter.from = 1000;
    filter.to = 2000;
    const auto q = BuildWhere(filter, Placeholders::Question);
    EXPECT_EQ(q.clause, " WHERE unit = ? AND verdict IN (?, ?) AND started_at >= ? AND started_at < ?");
    EXPECT_EQ(q.parameters, (std::vector<std::string>{"U1' OR 1=1 --", "interrupted", "started", "1000", "2000"}));
    const auto n = BuildWhere(filter, Placeholders::Numbered);
    EXPECT_EQ(n.clause, " WHERE unit = $1 AND verdict IN ($2, $3) AND started_at >= $4 AND started_at < $5");
    filter = RunFilter{};
    filter.station = "s";
    filter.firmware = "5.20";
    filter.verdict = kVerdictPass;
    EXPECT_EQ(BuildWhere(filter, Placeholders::Numbered).clause,
              " WHERE station = $1 AND firmware = $2 AND verdict = $3");
}

TEST(RunFilterSql, ARunIdPrefixIsARangeOfTheKey) {
    struct Case {
        const char* prefix;
        const char* low;  // nullptr: not a prefix of a run id
        const char* high;
    };
    const Case cases[] = {
        {"0b6c", "0b6c", "0b6d"},
        {"0B6C1D", "0b6c1d", "0b6c1e"},  // typed in upper case; ids are stored in lower case
        {"0b69", "0b69", "0b6:"},
        {"0b6f", "0b6f", "0b6g"},
        {"0b6c1d2e-", "0b6c1d2e-", "0b6c1d2e."},
        {"0b6c1d2e-0000-4000-8000-000000000001", "0b6c1d2e-0000-4000-8000-000000000001",
         "0b6c1d2e-0000-4000-8000-000000000002"},
        {"", nullptr, nullptr},
        {"0b6", nullptr, nullptr},
        {"0b6c%", nullptr, nullptr},
        {"0b6_c", nullptr, nullptr},
        {"zzzz", nullptr, nullptr},
        {"0b6c1d2e-0000-4000-8000-0000000000011", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto range = RunIdPrefixRange(c.prefix);
        ASSERT_EQ(range.has_value(), c.low != nullptr) << c.prefix;
        if (!range) continue;
        EXPECT_EQ(range->low, c.low) << c.prefix;
        EXPECT_EQ(range->high, c.high) << c.prefix;
    }
}

TEST(HistoryLocation, AServerUrlIsShownWithoutItsPassword) {
    struct Case {
        const char* url;
        const char* shown;
        bool password;
    };
    const Case cases[] = {
        {"postgresql://line/db", "postgresql://line/db", false},
        {"postgresql://u@line/db", "postgresql://u@line/db", false},
        {"postgresql://u:s3cret@line:5433/db", "postgresql://u:***@line:5433/db", true},
        {"postgres://u:p@ss@line/db", "postgres://u:***@line/db", true},  // an unescaped '@' in the password
        {"postgresql://u:s3%zzcret@line/db", "postgresql://u:***@line/db", true},  // malformed, masked all the same
        {"postgresql:///db?host=/run/pg&password=s3cret&user=u", "postgresql:///db?host=/run/pg&password=***&user=u",
         true},
        {"postgresql://line/db?pass%77ord=s3cret", "postgresql://line/db?pass%77ord=***", true},
        {"postgresql://u:@line/db?password=", "postgresql://u:@line/db?password=", false},
        {"postgresql://line/db?passwords=x&options=-c%20a%3Db", "postgresql://line/db?passwords=x&options=-c%20a%3Db",
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskedUrl(c.url), c.shown) << c.url;
        EXPECT_EQ(UrlHasPassword(c.url), c.password) << c.url;
    }
}

TEST(RunRecordJson, TextsForTheServerAreValidUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"UNIT-0001", "UNIT-0001"},
        {"\xE9T\xE9", "\xEF\xBF\xBDT\xEF\xBF\xBD"},  // single-byte code page
        {"caf\xC3\xA9", "caf\xC3\xA9"},                    // already UTF-8
        {"\xC3", "\xEF\xBF\xBD"},                          // a sequence cut short
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ValidUtf8(in), out) << in;
}

TEST(RunOwner, RunIdsAreVersion4UuidsInLowerCase) {
    struct Case {
        unsigned char bytes[16];
        const char* text;
    };
    const Case cases[] = {
        {{0}, "00000000-0000-4000-8000-000000000000"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         "ffffffff-ffff-4fff-bfff-ffffffffffff"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "00010203-0405-4607-8809-0a0b0c0d0e0f"},
    };
    for (const auto& c : cases) EXPECT_EQ(UuidText(c.bytes), c.text);
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> ids;
    for (int i = 0; i < 100; ++i) {
        const std::string id = NewRunId();
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 100u) << "every run its own id";
}

TEST(RunOwner, EveryReaderShowsAndSelectsAGoneRunTheSameWay) {
    const int self = ::getpid();
    const std::int64_t selfStart = ProcessStartTicks(self);
    ASSERT_NE(selfStart, 0);
    struct Case {
        const char* stored;
        const char* station;
        bool alive;  // its process is this test's
        const char* filter;
        const char* shown;  // nullptr: not selected
    };
    const Case cases[] = {
        {"started", "here", false, "", "interrupted"},
        {"started", "here", false, "interrupted", "interrupted"},
        {"started", "here", false, "started", nullptr},
        {"started", "here", true, "started", "started"},
        {"started", "here", true, "interrupted", nullptr},
        {"started", "there", false, "started", "started"},  // another station's run: not ours to judge
        {"started", "there", false, "interrupted", nullptr},
        {"interrupted", "here", false, "interrupted", "interrupted"},
        {"pass", "here", false, "", "pass"},
        {"pass", "here", false, "fail", nullptr},
    };
    for (const auto& c : cases) {
        RunFilter filter;
        filter.verdict = c.filter;
        const auto shown =
            SelectedVerdict(filter, c.stored, c.station, c.alive ? self : 0, c.alive ? selfStart : 5, "here");
        SCOPED_TRACE(std::string(c.stored) + " at " + c.station + (c.alive ? " (alive)" : " (gone)") + ", filter " +
                     c.filter);
        ASSERT_EQ(shown.has_value(), c.shown != nullptr);
        if (shown) {
            EXPECT_EQ(*shown, c.shown);
        }
    }
}

TEST(RunStats, NearestRankPercentiles) {
    struct Case {
        std::vector<std::int64_t> values;
        int percent;
        std::int64_t expected;
    };
    const Case cases[] = {
        {{}, 50, -1},
        {{7}, 50, 7},
        {{7}, 95, 7},
        {{4, 1, 3, 2}, 50, 2},  // rank ceil(2) = 2
        {{5, 1, 4, 2, 3}, 50, 3},
        {{5, 1, 4, 2, 3}, 95, 5},
        {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200}, 95, 190},
        {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210}, 95, 200},
    };
    for (auto c : cases) EXPECT_EQ(NearestRank(c.values, c.percent), c.expected);
}

TEST(RunStats, RunsAreGroupedByDayStationAndFirmware) {
    StatsAccumulator stats;
    const StatsInput runs[] = {
        {"2026-09-21", "s1", "5.20", "pass", 0, 1000}, {"2026-09-21", "s1", "5.20", "fail", 2, 3000},
        {"2026-09-21", "s1", "5.20", "pass", 1, 2000}, {"2026-09-21", "s1", "5.20", "halted", 0, -1},
        {"2026-09-21", "s2", "5.20", "pass", 0, 500},  {"2026-09-20", "s1", "5.20", "pass", 0, 800},
        {"2026-09-21", "s1", "5.30", "pass", 0, 900},
    };
    for (const auto& r : runs) stats.Add(r, r.verdict == kVerdictPass);
    const auto rows = stats.Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (StatsRow{"2026-09-20", "s1", "5.20", 1, 1, 0, 800, 800}));
    EXPECT_EQ(rows[1], (StatsRow{"2026-09-21", "s1", "5.20", 4, 2, 3, 2000, 3000}));
    EXPECT_DOUBLE_EQ(rows[1].PassRate(), 0.5);
    EXPECT_EQ(rows[2], (StatsRow{"2026-09-21", "s1", "5.30", 1, 1, 0, 900, 900}));
    EXPECT_EQ(rows[3], (StatsRow{"2026-09-21", "s2", "5.20", 1, 1, 0, 500, 500}));
}

TEST(ReportFormat, CsvQuotesOnlyWhatNeedsIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"}, {"", ""}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        // What a spreadsheet would run as a formula is kept as text.
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1+1", "'+1+1"}, {"-2+3", "'-2+3"}, {"@SUM(A1)", "'@SUM(A1)"}, {"\t=1", "'\t=1"},
        {"=1,2", "\"'=1,2\""}, {"\r=1", "\"'\r=1\""},
        // Numbers and a lone "-" (no value) stay as they are.
        {"-", "-"}, {"-12", "-12"}, {"+3.5", "+3.5"}, {"-.5", "-.5"}, {"--1", "'--1"}, {"-1.2.3", "'-1.2.3"},
        {"a=b", "a=b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CsvField(in), out);
    EXPECT_EQ(CsvLine({"a", "b,c", ""}), "a,\"b,c\",\n");
}

TEST(ReportFormat, TablesAlignTheirColumns) {
    EXPECT_EQ(TableText({{"run", "verdict"}, {"0b6c1d2e", "pass"}, {"1", "interrupted"}}),
              "run       verdict\n"
              "--------  -----------\n"
              "0b6c1d2e  pass\n"
              "1         interrupted\n");
    EXPECT_EQ(DurationText(-1), "-");
    EXPECT_EQ(DurationText(6137), "6.1");
    EXPECT_EQ(DurationText(99), "0.0");
    EXPECT_EQ(StartedText(1'790'000'000'123), "2026-09-21 14:13:20");
}

TEST(ReportFormat, ExportRowsMatchTheirHeader) {
    const RunRecord r = SampleRecord("0b6c1d2e-0000-4000-8000-000000000003");
    const auto row = ExportRow(r, "pass");
    ASSERT_EQ(row.size(), ExportHeader().size());
    EXPECT_EQ(row[0], r.runId);
    EXPECT_EQ(row[7], r.barcode);
    EXPECT_EQ(row.back(), "load:ok:3 erase:ok:66 wait-after-erase:ok:2934 download:ok:151:2050 reset:-:-1");
    const std::string report = RecordReport(r, "interrupted");
    EXPECT_NE(report.find("verdict            interrupted\n"), std::string::npos) << report;
    EXPECT_NE(report.find("download          2026-09-21T14:13:23.003Z  151          ok      2050"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace overta::history::testing
