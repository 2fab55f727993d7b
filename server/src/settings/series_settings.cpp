// Which upper-secondary series a school offers: the whole catalogue (also the series added to it
// later) or a chosen list. A series that a class of the school carries cannot be withdrawn.
#include <map>
#include <set>

#include "common/errors.hpp"
#include "auth/access.hpp"
#include "settings/routes.hpp"

namespace norbela::schoolsettings {
namespace {

// Reading and writing currently need the same roles, kept as two names so they can diverge.
constexpr access::RoleSet ReadRoles = access::DirectionRoles;
constexpr access::RoleSet WriteRoles = access::DirectionRoles;

// "levels" is one comma-separated string per series that getSeries splits. Catalogue order is
// position, then code.
constexpr const char* kCatalogue =
    "SELECT code, label, category_label, levels FROM series_catalogue ORDER BY position, code";
// Classes without a series are left out, so only series actually carried appear with their class
// count.
constexpr const char* kUsage =
    "SELECT series, COUNT(*) FROM classrooms WHERE school_id = $1 AND series IS NOT NULL GROUP BY series";
// When the school has no row here, getSeries treats every series as enabled.
constexpr const char* kAllEnabled = "SELECT all_enabled FROM school_series_settings WHERE school_id = $1";
constexpr const char* kEnabled = "SELECT code FROM school_series WHERE school_id = $1 ORDER BY position, code";
constexpr const char* kLevelLabels = "SELECT code, label FROM class_levels ORDER BY position";
constexpr const char* kUpsertSettings =
    "INSERT INTO school_series_settings (school_id, all_enabled, updated_at) VALUES ($1, $2, $3) "
    "ON CONFLICT (school_id) DO UPDATE SET all_enabled = EXCLUDED.all_enabled, updated_at = EXCLUDED.updated_at";
constexpr const char* kClear = "DELETE FROM school_series WHERE school_id = $1";
constexpr const char* kAdd = "INSERT INTO school_series (school_id, code, position) VALUES ($1, $2, $3)";

// Maps each series code carried by a class of the school to its number of classes.
std::map<std::string, std::int64_t> usage(store::Connection& db, std::int64_t schoolId) {
    std::map<std::string, std::int64_t> out;
    for (const auto& r : db.query(kUsage, {schoolId}).rows) out[r.text(0)] = r.integer(1);
    return out;
}

http::Response getSeries(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto used = usage(ctx.db, schoolId);
    json::array items;
    for (const auto& r : ctx.db.query(kCatalogue).rows) {
        json::array levels;
        auto list = r.text(3);
        // Splits the level list on commas and skips empty pieces. For example "6e,,5e," yields
        // ["6e", "5e"].
        for (std::size_t i = 0; i < list.size();) {
            auto j = list.find(',', i);
            if (j == std::string::npos) j = list.size();
            if (j > i) levels.emplace_back(list.substr(i, j - i));
            i = j + 1;
        }
        auto it = used.find(r.text(0));
        items.push_back(json::object{{"code", r.text(0)},
                                     {"label", r.text(1)},
                                     {"categoryLabel", r.text(2)},
                                     {"levels", levels},
                                     {"usageCount", it == used.end() ? 0 : it->second}});
    }
    auto all = ctx.db.one(kAllEnabled, {schoolId});
    // A missing settings row counts as the whole catalogue being enabled.
    bool allEnabled = !all || all->boolean(0);
    json::array codes;
    // "enabledCodes" is filled only for a chosen list; with the whole catalogue it stays empty.
    if (!allEnabled)
        for (const auto& r : ctx.db.query(kEnabled, {schoolId}).rows) codes.emplace_back(r.text(0));
    json::object levelLabels;
    for (const auto& r : ctx.db.query(kLevelLabels).rows) levelLabels[r.text(0)] = r.text(1);
    return http::ok(json::object{{"allEnabled", allEnabled},
                                 {"enabledCodes", codes},
                                 {"items", items},
                                 {"levelLabels", levelLabels}});
}

// Replaces the school's choice. An empty list, or a list naming every catalogue code, stores "all
// enabled"; any other list is stored in the order given.
http::Response saveSeries(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    auto it = b.find("codes");
    if (it == b.end() || !it->value().is_array())
        throw unprocessable("Le champ « codes » (liste de codes) est obligatoire.", "codes");
    std::vector<std::string> codes;
    for (const auto& v : it->value().as_array()) {
        if (!v.is_string()) throw badRequest("Le champ « codes » doit être une liste de codes.", "codes");
        std::string c(v.as_string());
        // Duplicates are dropped and the first occurrence keeps its place. For example ["C", "D",
        // "C"] becomes ["C", "D"].
        if (std::find(codes.begin(), codes.end(), c) == codes.end()) codes.push_back(c);
    }
    std::set<std::string> catalogue;
    for (const auto& r : ctx.db.query(kCatalogue).rows) catalogue.insert(r.text(0));
    // Each code must exist in the catalogue, or the whole save is rejected before anything is
    // written.
    for (const auto& c : codes)
        if (!catalogue.count(c)) throw unprocessable("Série inconnue : " + c + ".", "codes");
    // An empty list means the whole catalogue; `all: false` with an empty list is a user who unticked
    // everything, which would otherwise silently offer every series.
    auto all = json::optBool(b, "all");
    if (codes.empty() && all && !*all)
        throw unprocessable("Cochez au moins une série / filière.", "codes");
    // With 5 catalogue series, sending all 5 codes stores "all enabled" and no rows, so series
    // added to the catalogue later are offered too.
    bool allEnabled = codes.empty() || codes.size() == catalogue.size();
    if (!allEnabled) {
        // Only a restricted list is checked. Any series carried by a class of the school but left
        // out of the list blocks the save, and the message reports its class count.
        for (const auto& [code, count] : usage(ctx.db, schoolId))
            if (std::find(codes.begin(), codes.end(), code) == codes.end())
                throw conflict(std::to_string(count) + " classe(s) utilisent " + code + " : impossible de la retirer.");
    }
    ctx.db.exec(kUpsertSettings, {schoolId, std::int64_t{allEnabled}, ctx.now});
    // The stored list is always cleared and rebuilt. When all series are enabled it stays empty.
    ctx.db.exec(kClear, {schoolId});
    if (!allEnabled)
        for (std::size_t i = 0; i < codes.size(); ++i) ctx.db.exec(kAdd, {schoolId, codes[i], static_cast<std::int64_t>(i)});
    return http::ok(json::object{{"message", "Séries / filières enregistrées"}, {"allEnabled", allEnabled}});
}

}  // namespace

void registerSeriesRoutes(http::Router& r) {
    r.get("/api/schools/{schoolId}/series", http::schoolRoles("schoolId", ReadRoles), getSeries);
    r.put("/api/schools/{schoolId}/series", http::schoolRoles("schoolId", WriteRoles), saveSeries);
}

}  // namespace norbela::schoolsettings
