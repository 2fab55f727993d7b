// The catalogue of cycles, levels and series, and the class configuration a school (or the
// national catalogue) offers.
#include "common/errors.hpp"
#include "pedagogy/classrooms/internal.hpp"

namespace norbela::pedagogy {
namespace {

constexpr const char* kCycles = "SELECT code, label FROM class_cycles ORDER BY position";
constexpr const char* kLevels = "SELECT code, cycle, label, position, requires_series FROM class_levels ORDER BY position";
constexpr const char* kSeriesCatalogue =
    "SELECT code, label, category, category_label, levels FROM series_catalogue ORDER BY position";
constexpr const char* kSeriesSettings = "SELECT all_enabled FROM school_series_settings WHERE school_id = $1";
constexpr const char* kSchoolSeries = "SELECT code FROM school_series WHERE school_id = $1";
constexpr const char* kSeriesInUse =
    "SELECT DISTINCT series FROM classrooms WHERE school_id = $1 AND series IS NOT NULL";

// Splits the comma list of levels stored for a series and drops empty pieces: "2nde,,1ere" gives
// 2nde and 1ere.
std::vector<std::string> splitCodes(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto j = s.find(',', i);
        if (j == std::string::npos) j = s.size();
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

json::object seriesJson(const Series& s) {
    json::array levels;
    for (const auto& l : s.levels) levels.push_back(json::value(l));
    return json::object{{"code", s.code}, {"label", s.label}, {"category", s.category},
                        {"categoryLabel", s.categoryLabel}, {"levels", levels}};
}

// Starts from the object that levelCatalogue returns, then reads kLevels a second time to build
// the flat level list and the levels that require a series, both in position order.
json::object configAnswer(store::Connection& db, std::optional<std::int64_t> schoolId) {
    auto answer = levelCatalogue(db);
    json::array levels, requiring;
    for (const auto& r : db.query(kLevels).rows) {
        auto l = levelFrom(r);
        levels.push_back(json::value(l.code));
        if (l.requiresSeries) requiring.push_back(json::value(l.code));
    }
    auto all = catalogue(db);
    json::array options, inUse;
    std::set<std::string> enabled, used;
    // With a school, options follow the school's offer and seriesInUse lists the series its
    // classes carry; without one, every catalogue series is an option and seriesInUse stays empty.
    if (schoolId) {
        enabled = enabledSeries(db, *schoolId, all);
        for (const auto& r : db.query(kSeriesInUse, {*schoolId}).rows) used.insert(r.text(0));
    } else {
        for (const auto& s : all) enabled.insert(s.code);
    }
    for (const auto& s : all) {
        if (enabled.count(s.code)) options.push_back(seriesJson(s));
        if (used.count(s.code)) inUse.push_back(seriesJson(s));
    }
    // These keys are added to the same object, so the answer carries the three catalogue keys plus
    // these four.
    answer["levels"] = levels;
    answer["levelsRequiringSeries"] = requiring;
    answer["seriesOptions"] = options;
    answer["seriesInUse"] = inUse;
    return answer;
}

http::Response schoolConfig(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    return http::ok(configAnswer(ctx.db, schoolId));
}

http::Response nationalConfig(http::Context& ctx) {
    ctx.userId();
    return http::ok(configAnswer(ctx.db, std::nullopt));
}

}  // namespace

// Each cycle is seeded with an empty array, so a cycle without levels still appears; levels are
// then appended to their cycle in position order.
json::object levelCatalogue(store::Connection& db) {
    json::object levelsByCycle, cycleLabels, levelLabels;
    for (const auto& r : db.query(kCycles).rows) {
        cycleLabels[r.text(0)] = r.text(1);
        levelsByCycle[r.text(0)] = json::array{};
    }
    for (const auto& r : db.query(kLevels).rows) {
        auto l = levelFrom(r);
        levelsByCycle[l.cycle].as_array().push_back(json::value(l.code));
        levelLabels[l.code] = l.label;
    }
    return json::object{{"levelsByCycle", levelsByCycle}, {"cycleLabels", cycleLabels}, {"levelLabels", levelLabels}};
}

Level levelFrom(const store::Row& r) { return Level{r.text(0), r.text(1), r.text(2), r.integer(3), r.boolean(4)}; }

std::vector<Series> catalogue(store::Connection& db) {
    std::vector<Series> out;
    for (const auto& r : db.query(kSeriesCatalogue).rows)
        out.push_back(Series{r.text(0), r.text(1), r.text(2), r.text(3), splitCodes(r.text(4))});
    return out;
}

// If there is no settings row, or all_enabled is true, every catalogue series is offered.
// Otherwise only the codes listed for the school are offered, and that list may be empty.
std::set<std::string> enabledSeries(store::Connection& db, std::int64_t schoolId, const std::vector<Series>& all) {
    std::set<std::string> out;
    auto settings = db.one(kSeriesSettings, {schoolId});
    if (!settings || settings->boolean(0)) {
        for (const auto& s : all) out.insert(s.code);
        return out;
    }
    for (const auto& r : db.query(kSchoolSeries, {schoolId}).rows) out.insert(r.text(0));
    return out;
}

// The national configuration needs only a signed-in caller; the school configuration checks
// kClassReadRoles in the school of the path.
void registerClassConfigRoutes(http::Router& r) {
    r.get("/api/classrooms/config", http::signedIn(), nationalConfig);
    r.get("/api/schools/{schoolId}/classrooms/config", http::schoolRoles("schoolId", kClassReadRoles), schoolConfig);
}

}  // namespace norbela::pedagogy
