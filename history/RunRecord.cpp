#include "history/RunRecord.h"

#include "shared/TextFormat.h"

#include <chrono>
#include <cstdio>

namespace overta::history {

namespace {

// The calendar fields of a UTC time, by the proleptic Gregorian calendar
// (std::chrono's): the same on every system, whatever its C library offers.
struct UtcFields {
    int year, month, day, hour, minute, second;
};

UtcFields UtcOf(std::int64_t epochMs) {
    using namespace std::chrono;
    const sys_time<milliseconds> time{milliseconds(epochMs)};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss<seconds> clock{floor<seconds>(time - day)};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(clock.hours().count()),
            static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count())};
}

}  // namespace

std::string DayOf(std::int64_t epochMs) {
    const UtcFields t = UtcOf(epochMs);
    return Format("%04d-%02d-%02d", t.year, t.month, t.day);
}

std::string TimestampText(std::int64_t epochMs) {
    const UtcFields t = UtcOf(epochMs);
    const int ms = static_cast<int>(((epochMs % 1000) + 1000) % 1000);
    return Format("%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.year, t.month, t.day, t.hour, t.minute, t.second, ms);
}

bool ParseTimestamp(const std::string& text, std::int64_t& epochMs) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 || used != 10) return false;
    std::string rest = text.substr(10);
    if (!rest.empty()) {
        if (rest.back() == 'Z') rest.pop_back();
        int more = 0;
        if (std::sscanf(rest.c_str(), "T%2d:%2d%n", &hour, &minute, &more) != 2 || more != 6) return false;
        rest = rest.substr(6);
        if (!rest.empty() && (std::sscanf(rest.c_str(), ":%2d%n", &second, &more) != 1 || more != 3 ||
                              rest.size() != 3))
            return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
    // A day past the month's end runs on into the next month (the 31st of
    // February is the 3rd of March), as the C library's timegm counts it.
    using namespace std::chrono;
    const sys_days first{std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) / 1};
    const sys_seconds time = first + days(day - 1) + hours(hour) + minutes(minute) + seconds(second);
    epochMs = static_cast<std::int64_t>(time.time_since_epoch().count()) * 1000;
    return true;
}

}  // namespace overta::history
