// Registration settings of a school and year (online registration, pre-registration, accounting,
// the registration period), and the year a request names.
#include <cctype>

#include "common/errors.hpp"
#include "core/schools.hpp"
#include "enrolment/internal.hpp"
#include "enrolment/ledger.hpp"

namespace norbela::enrolment {
namespace {

// Columns: 0 id, 1 online, 2 pre-registration, 3 accounting, 4 start, 5 end, 6 school_id.
// `settingsJson` and `readSettings` read them by index.
constexpr const char* kSettingsOfYear =
    "SELECT id, online_registration_enabled, pre_registration_required, accounting_enabled, registration_start_at, "
    "registration_end_at, school_id FROM registration_settings WHERE school_id = $1 AND year_id = $2";
// Same column order as `kSettingsOfYear`, so `settingsJson` can format rows from either query.
constexpr const char* kSettingsById =
    "SELECT id, online_registration_enabled, pre_registration_required, accounting_enabled, registration_start_at, "
    "registration_end_at, school_id FROM registration_settings WHERE id = $1";
// `$8` fills both `created_at` and `updated_at`, so a new row starts with the two equal.
constexpr const char* kInsertSettings =
    "INSERT INTO registration_settings (school_id, year_id, online_registration_enabled, pre_registration_required, "
    "accounting_enabled, registration_start_at, registration_end_at, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $8) RETURNING id";
// Every field is overwritten. Callers pass full values, which `readSettings` completes from the
// current row or from defaults.
constexpr const char* kUpdateSettings =
    "UPDATE registration_settings SET online_registration_enabled = $2, pre_registration_required = $3, "
    "accounting_enabled = $4, registration_start_at = $5, registration_end_at = $6, updated_at = $7 WHERE id = $1";
// Lets the PATCH route find which school a settings row belongs to before checking roles.
constexpr const char* kSchoolOfSettings = "SELECT school_id FROM registration_settings WHERE id = $1";
constexpr const char* kYearExists = "SELECT id FROM academic_years WHERE id = $1";
// Used by `accountingEnabled`.
constexpr const char* kAccountingOfYear =
    "SELECT accounting_enabled FROM registration_settings WHERE school_id = $1 AND year_id = $2";

// An absent date is answered as JSON null, not as an empty string.
json::value dateTimeOrNull(const std::optional<std::string>& v) { return v ? json::value(*v) : json::value(nullptr); }

// `school_id` (column 6) is selected but left out of the answer.
json::object settingsJson(const store::Row& r) {
    return json::object{{"id", json::id(r.integer(0))},
                        {"onlineRegistrationEnabled", r.boolean(1)},
                        {"preRegistrationRequired", r.boolean(2)},
                        {"accountingEnabled", r.boolean(3)},
                        {"registrationStartAt", dateTimeOrNull(r.optText(4))},
                        {"registrationEndAt", dateTimeOrNull(r.optText(5))}};
}

// "YYYY-MM-DDTHH:MM" (seconds, when sent, are dropped); empty -> none.
std::optional<std::string> localDateTimeField(const json::object& b, const char* field, const char* label) {
    // An absent field, null or "" means no date. A present date keeps only its first 16
    // characters, so seconds and anything after them are cut off.
    auto v = json::optString(b, field);
    if (!v || v->empty()) return std::nullopt;
    auto s = v->substr(0, 16);
    // The hour and minute checks call `std::stoi` only after all four digits have been checked,
    // because `&&` stops at the first false. Values like "…T24:00" or "…T12:60" are refused, and
    // so is a space in place of the 'T'.
    bool ok = s.size() == 16 && validDate(s.substr(0, 10)) && s[10] == 'T' && s[13] == ':' &&
              std::isdigit(static_cast<unsigned char>(s[11])) && std::isdigit(static_cast<unsigned char>(s[12])) &&
              std::isdigit(static_cast<unsigned char>(s[14])) && std::isdigit(static_cast<unsigned char>(s[15])) &&
              std::stoi(s.substr(11, 2)) < 24 && std::stoi(s.substr(14, 2)) < 60;
    if (!ok) throw unprocessable(std::string("La ") + label + " doit être une date et une heure valides.", field);
    return s;
}

// The complete set of values written by `kInsertSettings` and `kUpdateSettings`.
struct SettingsFields {
    bool online = false, pre = false, accounting = false;
    std::optional<std::string> start, end;
};

// A key missing from the body keeps the current row's value, or false and no date when there is no
// row. A date key that is present but empty clears the date.
SettingsFields readSettings(http::Context& ctx, const std::optional<store::Row>& current) {
    const auto& b = ctx.body();
    SettingsFields f;
    f.online = json::optBool(b, "onlineRegistrationEnabled").value_or(current ? current->boolean(1) : false);
    f.pre = json::optBool(b, "preRegistrationRequired").value_or(current ? current->boolean(2) : false);
    f.accounting = json::optBool(b, "accountingEnabled").value_or(current ? current->boolean(3) : false);
    // Tested with `contains` rather than by value, so that sending "" can clear a stored date
    // instead of keeping it.
    f.start = b.contains("registrationStartAt") ? localDateTimeField(b, "registrationStartAt", "date de début")
              : current                         ? current->optText(4)
                                                : std::nullopt;
    f.end = b.contains("registrationEndAt") ? localDateTimeField(b, "registrationEndAt", "date de fin")
            : current                       ? current->optText(5)
                                            : std::nullopt;
    // A pre-registration only exists on the way to an online registration.
    if (!f.online) f.pre = false;
    // Compared as strings, which matches time order because both values have the fixed,
    // zero-padded width checked above. Equal start and end are accepted.
    if (f.start && f.end && *f.start > *f.end)
        throw unprocessable("La date de fin doit suivre la date de début.", "registrationEndAt");
    return f;
}

// When the year has no settings row, the answer has `exists` false and `settings` null, not a 404.
http::Response loadSettings(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, ctx.queryId("yearId"));
    auto r = ctx.db.one(kSettingsOfYear, {schoolId, yearId});
    return http::ok(json::object{{"exists", r.has_value()}, {"settings", r ? json::value(settingsJson(*r)) : json::value(nullptr)}});
}

// Creating settings for a year that already has some updates them (two devices, a replayed write).
http::Response createSettings(http::Context& ctx) {
    // `yearOf` checks that the sent `yearId` exists, or falls back to the current year.
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, json::optInteger(ctx.body(), "yearId"));
    auto current = ctx.db.one(kSettingsOfYear, {schoolId, yearId});
    // `nullopt` is passed even when a row exists. Fields missing from the body therefore reset to
    // false or no date, instead of keeping their stored values as a PATCH would.
    auto f = readSettings(ctx, std::nullopt);
    std::int64_t id;
    if (current) {
        id = current->integer(0);
        ctx.db.exec(kUpdateSettings, {id, std::int64_t{f.online}, std::int64_t{f.pre}, std::int64_t{f.accounting},
                                      store::optText(f.start), store::optText(f.end), ctx.now});
    } else {
        id = ctx.db.query(kInsertSettings, {schoolId, yearId, std::int64_t{f.online}, std::int64_t{f.pre},
                                            std::int64_t{f.accounting}, store::optText(f.start), store::optText(f.end),
                                            ctx.now})
                 .first()
                 .integer(0);
    }
    // Re-reads the row so the answer, sent with status 201 even when an existing row was updated,
    // shows what is stored.
    return http::created(settingsJson(*ctx.db.one(kSettingsById, {id})));
}

// Partial update: only fields present in the body change, because `readSettings` starts from the
// current row.
http::Response updateSettings(http::Context& ctx) {
    auto current = ctx.db.one(kSettingsById, {ctx.idParam("id")});
    if (!current) throw notFound("Paramètres d'inscription introuvables.");
    auto f = readSettings(ctx, current);
    ctx.db.exec(kUpdateSettings, {current->integer(0), std::int64_t{f.online}, std::int64_t{f.pre},
                                  std::int64_t{f.accounting}, store::optText(f.start), store::optText(f.end), ctx.now});
    return http::ok(settingsJson(*ctx.db.one(kSettingsById, {current->integer(0)})));
}

}  // namespace

// A given year must exist, or the request gets 422 on "yearId". Without one, the current academic
// year is used, and 409 is answered when none is defined. The current year's id comes back as a
// string and is converted with `std::stoll`.
std::int64_t yearOf(http::Context& ctx, std::optional<std::int64_t> yearId) {
    if (yearId) {
        if (!ctx.db.one(kYearExists, {*yearId})) throw unprocessable("Année scolaire introuvable.", "yearId");
        return *yearId;
    }
    auto y = core::currentAcademicYear(ctx.db);
    if (!y) throw conflict("Aucune année scolaire n'est définie.");
    return std::stoll(std::string(y->at("id").as_string()));
}

// A year with no settings row counts as accounting disabled.
bool accountingEnabled(store::Connection& db, std::int64_t schoolId, std::int64_t yearId) {
    auto r = db.one(kAccountingOfYear, {schoolId, yearId});
    return r && r->boolean(0);
}

// Reading needs only the read roles. Creating and patching need the write roles. The PATCH route
// first resolves the school through `kSchoolOfSettings`, and answers "not found" when the row is
// missing.
void registerRegistrationSettingsRoutes(http::Router& r) {
    const auto settings = http::recordRoles(
        "id",
        [](store::Connection& db, std::int64_t id) { return access::schoolOfRecord(db, kSchoolOfSettings, id); },
        "Paramètres d'inscription introuvables.", kSettingsWriteRoles);
    r.get("/api/schools/{schoolId}/registration-settings", http::schoolRoles("schoolId", kSettingsReadRoles), loadSettings);
    r.post("/api/schools/{schoolId}/registration-settings", http::schoolRoles("schoolId", kSettingsWriteRoles), createSettings);
    r.patch("/api/registration-settings/{id}", settings, updateSettings);
}

}  // namespace norbela::enrolment
