/*
 * Converts RunRecord to and from JSON and writes JSON text with bad UTF-8 replaced rather than
 * thrown. ToJson writes every field and gives each time both as text and as milliseconds; FromJson
 * reads back only the millisecond form plus the stored fields. RecordText and RecordFromText wrap
 * the pair for the one-line record text.
 */
#include "history/RunRecordJson.h"

namespace overta::history {

using json = nlohmann::ordered_json;

namespace {

json ControllerJson(const ControllerSnapshot& c) {
    return {{"typeCode", c.typeCode},         {"model", c.model},
            {"version", c.version},           {"crc", c.crc},
            {"parameterCrc", c.parameterCrc}, {"parameterVersion", c.parameterVersion}};
}

// Missing fields keep their defaults; a field of the wrong type throws
// (nlohmann's type_error), which FromJson turns into false.
template <typename T>
void Read(const json& object, const char* key, T& into) {
    const auto it = object.find(key);
    // A null value is treated as missing, so a sentinel that ToJson wrote as null reads back as
    // the field's default (-1 or 0).
    if (it != object.end() && !it->is_null()) into = it->template get<T>();
}

void ReadController(const json& object, const char* key, ControllerSnapshot& c) {
    const auto it = object.find(key);
    // A record without this object keeps the default snapshot: typeCode -1 and empty texts.
    if (it == object.end()) return;
    Read(*it, "typeCode", c.typeCode);
    Read(*it, "model", c.model);
    Read(*it, "version", c.version);
    Read(*it, "crc", c.crc);
    Read(*it, "parameterCrc", c.parameterCrc);
    Read(*it, "parameterVersion", c.parameterVersion);
}

}  // namespace

json ToJson(const RunRecord& r) {
    json steps = json::array();
    for (const auto& s : r.steps) {
        // Only startedAtMs is read back; the text form is for people.
        json step = {{"name", s.name}, {"startedAt", TimestampText(s.startedAt)}, {"startedAtMs", s.startedAt}};
        step["durationMs"] = s.durationMs >= 0 ? json(s.durationMs) : json(nullptr);
        step["result"] = s.result.empty() ? json(nullptr) : json(s.result);
        // records is left out rather than written as null when negative; a missing key reads back
        // as -1.
        if (s.records >= 0) step["records"] = s.records;
        steps.push_back(std::move(step));
    }
    // An endedAt of 0 (run still going), exitCode -1 and image size -1 are written as null and
    // read back as those defaults; firmware, passed and durationMs are derived, and FromJson
    // ignores them.
    json out = {
        {"runId", r.runId},
        {"station", r.station},
        {"programVersion", r.programVersion},
        {"startedAt", TimestampText(r.startedAt)},
        {"startedAtMs", r.startedAt},
        {"endedAt", r.endedAt > 0 ? json(TimestampText(r.endedAt)) : json(nullptr)},
        {"endedAtMs", r.endedAt > 0 ? json(r.endedAt) : json(nullptr)},
        {"durationMs", r.DurationMs() >= 0 ? json(r.DurationMs()) : json(nullptr)},
        {"unit", r.unit},
        {"barcode", r.barcode},
        {"controllerBefore", ControllerJson(r.before)},
        {"controllerAfter", ControllerJson(r.after)},
        {"image",
         {{"fileName", r.image.fileName},
          {"size", r.image.size >= 0 ? json(r.image.size) : json(nullptr)},
          {"model", r.image.model},
          {"version", r.image.version},
          {"crc", r.image.crc}}},
        {"target",
         {{"index", r.target.index},
          {"model", r.target.model},
          {"version", r.target.version},
          {"crc", r.target.crc},
          {"parameterCrc", r.target.parameterCrc},
          {"parameterVersion", r.target.parameterVersion}}},
        {"firmware", r.Firmware()},
        {"steps", std::move(steps)},
        {"retries", r.retries},
        {"verdict", r.verdict},
        {"passed", r.verdict == kVerdictPass},
        {"exitCode", r.exitCode >= 0 ? json(r.exitCode) : json(nullptr)},
        {"updateLog", r.updateLog},
        {"pid", r.pid},
        {"processStart", r.processStart},
    };
    return out;
}

bool FromJson(const json& j, RunRecord& r, std::string* error) {
    try {
        if (!j.is_object()) throw std::invalid_argument("not an object");
        // The record is reset first, so a field missing from the JSON takes its default rather
        // than a value left over from earlier use of r.
        r = RunRecord{};
        // runId is the one required key: at throws when it is missing, and the catch turns that
        // into false.
        j.at("runId").get_to(r.runId);
        Read(j, "station", r.station);
        Read(j, "programVersion", r.programVersion);
        Read(j, "startedAtMs", r.startedAt);
        Read(j, "endedAtMs", r.endedAt);
        Read(j, "unit", r.unit);
        Read(j, "barcode", r.barcode);
        ReadController(j, "controllerBefore", r.before);
        ReadController(j, "controllerAfter", r.after);
        if (const auto it = j.find("image"); it != j.end()) {
            Read(*it, "fileName", r.image.fileName);
            Read(*it, "size", r.image.size);
            Read(*it, "model", r.image.model);
            Read(*it, "version", r.image.version);
            Read(*it, "crc", r.image.crc);
        }
        if (const auto it = j.find("target"); it != j.end()) {
            Read(*it, "index", r.target.index);
            Read(*it, "model", r.target.model);
            Read(*it, "version", r.target.version);
            Read(*it, "crc", r.target.crc);
            Read(*it, "parameterCrc", r.target.parameterCrc);
            Read(*it, "parameterVersion", r.target.parameterVersion);
        }
        if (const auto it = j.find("steps"); it != j.end()) {
            // steps must be an array, since get_ref throws type_error for any other type; each
            // step must also have a name.
            for (const auto& s : it->get_ref<const json::array_t&>()) {
                StepRecord step;
                s.at("name").get_to(step.name);
                Read(s, "startedAtMs", step.startedAt);
                Read(s, "durationMs", step.durationMs);
                Read(s, "result", step.result);
                Read(s, "records", step.records);
                r.steps.push_back(std::move(step));
            }
        }
        Read(j, "retries", r.retries);
        Read(j, "verdict", r.verdict);
        Read(j, "exitCode", r.exitCode);
        Read(j, "updateLog", r.updateLog);
        Read(j, "pid", r.pid);
        Read(j, "processStart", r.processStart);
        return true;
    } catch (const std::exception& e) {
        // error receives the exception's message, such as for a missing runId or a string where a
        // number belongs.
        if (error != nullptr) *error = e.what();
        return false;
    }
}

std::string JsonText(const json& value, int indent) {
    return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

std::string RecordText(const RunRecord& record) {
    // Invalid UTF-8 replaced (a controller text or log line is single-byte,
    // not necessarily ASCII) instead of throwing.
    return JsonText(ToJson(record), -1);
}

std::string ValidUtf8(const std::string& text) {
    // The JSON encoder's own replacement, so a column and the record text
    // that holds the same value can never disagree.
    return json::parse(JsonText(json(text), -1)).get<std::string>();
}

bool RecordFromText(const std::string& text, RunRecord& record, std::string* error) {
    // Parsing without exceptions returns a discarded value on malformed text, reported as "not
    // JSON"; type problems are left to FromJson.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        if (error != nullptr) *error = "not JSON";
        return false;
    }
    return FromJson(j, record, error);
}

}  // namespace overta::history
