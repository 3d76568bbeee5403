#include "history/RunRecord.h"

#include "shared/TextFormat.h"

#include <cstdio>
#include <ctime>

namespace overta::history {

namespace {

std::tm UtcOf(std::int64_t epochMs) {
    const std::time_t seconds = static_cast<std::time_t>(epochMs >= 0 ? epochMs / 1000 : (epochMs - 999) / 1000);
    std::tm fields{};
    ::gmtime_r(&seconds, &fields);
    return fields;
}

}  // namespace

std::string DayOf(std::int64_t epochMs) {
    const std::tm t = UtcOf(epochMs);
    return Format("%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

std::string TimestampText(std::int64_t epochMs) {
    const std::tm t = UtcOf(epochMs);
    const int ms = static_cast<int>(((epochMs % 1000) + 1000) % 1000);
    return Format("%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec, ms);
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
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    epochMs = static_cast<std::int64_t>(::timegm(&fields)) * 1000;
    return true;
}

}  // namespace overta::history
