// Online recruitment settings of a school (window, maximum, welcome message) and the documents
// teacher candidates must supply. Both follow the year in progress unless a year is named.
#include <regex>

#include "common/errors.hpp"
#include "settings/recruitment.hpp"
#include "settings/routes.hpp"
#include "staff/teachers.hpp"

namespace norbela::schoolsettings {
namespace {

// Every route in this file, whether it reads or writes, checks the caller against this one role
// set.
constexpr access::RoleSet SettingsRoles = access::DirectionRoles;

// The column order is fixed: fromRow reads these columns by position 0 to 7, so a column moved
// here must move there too.
constexpr const char* kSettingsColumns =
    "id, school_id, academic_year_id, recruitment_enabled, recruitment_start_at, recruitment_end_at, max_applications, "
    "welcome_message";
// $8 is bound twice, so created_at and updated_at get the same timestamp on creation.
constexpr const char* kInsertSettings =
    "INSERT INTO teacher_recruitment_settings (school_id, academic_year_id, recruitment_enabled, recruitment_start_at, "
    "recruitment_end_at, max_applications, welcome_message, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $8) RETURNING id";
// School and year are not in the SET list, so a settings row stays tied to the school and year it
// was created for.
constexpr const char* kUpdateSettings =
    "UPDATE teacher_recruitment_settings SET recruitment_enabled = $2, recruitment_start_at = $3, recruitment_end_at = $4, "
    "max_applications = $5, welcome_message = $6, updated_at = $7 WHERE id = $1";
// Copies the enabled flag onto the school row; syncSchoolFlag decides when this runs.
constexpr const char* kSyncSchoolFlag = "UPDATE schools SET recruitment_enabled = $2 WHERE id = $1";
// docJson and updateDoc read these columns by position: 3 is the name, 4 the description, 5 the
// required flag.
constexpr const char* kDocColumns = "id, school_id, academic_year_id, name, description, is_required";
// Spells out the same columns as kDocColumns, so docJson and requiredDocuments can share the
// indexes.
constexpr const char* kListDocs =
    "SELECT id, school_id, academic_year_id, name, description, is_required FROM teacher_required_documents "
    "WHERE school_id = $1 AND academic_year_id = $2 ORDER BY id";
constexpr const char* kInsertDoc =
    "INSERT INTO teacher_required_documents (school_id, academic_year_id, name, description, is_required, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id";
constexpr const char* kUpdateDoc =
    "UPDATE teacher_required_documents SET name = $2, description = $3, is_required = $4 WHERE id = $1";
constexpr const char* kDeleteDoc = "DELETE FROM teacher_required_documents WHERE id = $1";

// Yields JSON null when the school has no settings for the year, so a client can tell "not set up"
// apart from settings that are disabled. School and year ids are left out of the output.
json::value settingsJson(const std::optional<RecruitmentSettings>& s) {
    if (!s) return nullptr;
    return json::object{{"id", json::id(s->id)},
                        {"recruitmentEnabled", s->enabled},
                        {"recruitmentStartAt", json::textOrNull(s->startAt)},
                        {"recruitmentEndAt", json::textOrNull(s->endAt)},
                        {"maxApplications", s->maxApplications ? json::value(*s->maxApplications) : json::value(nullptr)},
                        {"welcomeMessage", json::textOrNull(s->welcomeMessage)}};
}

// Expects a row in kSettingsColumns order; fields that are NULL become empty optionals.
RecruitmentSettings fromRow(const store::Row& r) {
    RecruitmentSettings s;
    s.id = r.integer(0);
    s.schoolId = r.integer(1);
    s.yearId = r.integer(2);
    s.enabled = r.boolean(3);
    s.startAt = r.optText(4);
    s.endAt = r.optText(5);
    s.maxApplications = r.optInteger(6);
    s.welcomeMessage = r.optText(7);
    return s;
}

// Local date-time 'YYYY-MM-DDTHH:MM' (seconds accepted and dropped); empty means none.
std::optional<std::string> localDateTime(const json::object& b, const char* field) {
    // A missing, null or empty field clears the value rather than failing.
    auto v = json::optString(b, field);
    if (!v || v->empty()) return std::nullopt;
    // Built once and reused. Either 'T' or a space may separate date and time, and seconds with an
    // optional fraction are matched but not kept.
    static const std::regex shape(R"((\d{4}-\d{2}-\d{2})[T ](\d{2}):(\d{2})(:\d{2}(\.\d+)?)?)");
    std::smatch m;
    // The date part is checked by staff::isoDate and the hour and minute by range. Both are
    // exactly two digits, so stoi cannot overflow. For example '25:00' is rejected, while
    // 'YYYY-MM-DD 08:30:15.5' becomes 'YYYY-MM-DDT08:30'.
    if (!std::regex_match(*v, m, shape) || !staff::isoDate(m[1]) || std::stoi(m[2]) > 23 || std::stoi(m[3]) > 59)
        throw unprocessable("Date et heure invalides (format AAAA-MM-JJTHH:MM).", field);
    return std::string(m[1]) + "T" + std::string(m[2]) + ":" + std::string(m[3]);
}

// Applies the fields present in the body to `s` (absent = unchanged, null = cleared) and checks them.
void applyBody(const json::object& b, RecruitmentSettings& s) {
    // A present but null value turns recruitment off instead of leaving it unchanged.
    if (b.contains("recruitmentEnabled")) s.enabled = json::optBool(b, "recruitmentEnabled").value_or(false);
    if (b.contains("recruitmentStartAt")) s.startAt = localDateTime(b, "recruitmentStartAt");
    if (b.contains("recruitmentEndAt")) s.endAt = localDateTime(b, "recruitmentEndAt");
    if (b.contains("maxApplications")) {
        s.maxApplications = json::optInteger(b, "maxApplications");
        // A null value clears the limit, and 0 is allowed. The accepted range is 0 to 1000000.
        if (s.maxApplications && (*s.maxApplications < 0 || *s.maxApplications > 1000000))
            throw unprocessable("Le nombre maximum de candidatures doit être un entier positif ou nul.", "maxApplications");
    }
    if (b.contains("welcomeMessage")) {
        s.welcomeMessage = json::optString(b, "welcomeMessage");
        // An empty message is stored as NULL, so "" and null mean the same thing.
        if (s.welcomeMessage && s.welcomeMessage->empty()) s.welcomeMessage.reset();
        if (s.welcomeMessage && s.welcomeMessage->size() > 4000)
            throw unprocessable("Le message d'accueil est trop long (4000 caractères au plus).", "welcomeMessage");
    }
    // This runs after all fields are applied, so a body that changes only the end date is still
    // checked against the stored start. Both values have the same fixed-width shape, so comparing
    // the strings orders them by time. Equal start and end pass.
    if (s.startAt && s.endAt && *s.startAt > *s.endAt)
        throw unprocessable("La date de fin doit être postérieure à la date de début.", "recruitmentEndAt");
}

// Only settings for the year in progress drive the school-wide flag. Enabling settings for another
// year leaves the school row as it is.
void syncSchoolFlag(http::Context& ctx, const RecruitmentSettings& s) {
    if (staff::currentYear(ctx.db).id == s.yearId) ctx.db.exec(kSyncSchoolFlag, {s.schoolId, std::int64_t{s.enabled}});
}

// The year comes from the query through staff::yearFromQuery. "settings" is null when the school
// has no row for that year.
http::Response getSettings(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto year = staff::yearFromQuery(ctx);
    return http::ok(json::object{{"year", json::object{{"id", json::id(year.id)}, {"label", year.label}}},
                                 {"settings", settingsJson(recruitmentSettings(ctx.db, schoolId, year.id))}});
}

// A body "yearId" picks the year; without it the year in progress is used. There is one settings
// row per school and year, so a second create for the same pair is answered with a conflict.
http::Response createSettings(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    auto yearId = json::optInteger(b, "yearId");
    auto year = yearId ? staff::yearById(ctx.db, *yearId) : staff::currentYear(ctx.db);
    if (recruitmentSettings(ctx.db, schoolId, year.id))
        throw conflict("Les paramètres de recrutement de cette année existent déjà : mettez-les à jour.");
    RecruitmentSettings s;
    s.schoolId = schoolId;
    s.yearId = year.id;
    // Starts from a default struct, so fields missing from the body stay disabled, without dates,
    // without a limit and without a message.
    applyBody(b, s);
    // The id returned by the insert is copied into s, so the response carries it without reading
    // the row back.
    s.id = ctx.db.query(kInsertSettings, {schoolId, year.id, std::int64_t{s.enabled}, store::optText(s.startAt),
                                          store::optText(s.endAt),
                                          s.maxApplications ? store::Param{*s.maxApplications} : store::Param{nullptr},
                                          store::optText(s.welcomeMessage), ctx.now})
               .first()
               .integer(0);
    // Runs after the insert, so the flag is only synced once the row has been written.
    syncSchoolFlag(ctx, s);
    return http::created(json::object{{"message", "Paramètres créés avec succès"}, {"settings", settingsJson(s)}});
}

// A partial update: the stored row is loaded and only the fields present in the body change.
// Access to the record is checked by the route's record-role lookup before this runs.
http::Response updateSettings(http::Context& ctx) {
    auto row = ctx.db.one(std::string("SELECT ") + kSettingsColumns + " FROM teacher_recruitment_settings WHERE id = $1",
                          {ctx.idParam("id")});
    if (!row) throw notFound("Paramètres de recrutement introuvables.");
    auto s = fromRow(*row);
    // The date order is checked here against the merged values, before anything is written.
    applyBody(ctx.body(), s);
    ctx.db.exec(kUpdateSettings, {s.id, std::int64_t{s.enabled}, store::optText(s.startAt), store::optText(s.endAt),
                                  s.maxApplications ? store::Param{*s.maxApplications} : store::Param{nullptr},
                                  store::optText(s.welcomeMessage), ctx.now});
    syncSchoolFlag(ctx, s);
    return http::ok(json::object{{"message", "Paramètres mis à jour avec succès"}, {"settings", settingsJson(s)}});
}

// Takes the name and flags by kDocColumns position. School and year ids (positions 1 and 2) are
// not output.
json::object docJson(const store::Row& r) {
    return json::object{{"id", json::id(r.integer(0))},
                        {"name", r.text(3)},
                        {"description", json::textOrNull(r.optText(4))},
                        {"isRequired", r.boolean(5)}};
}

struct DocFields {
    std::string name;
    std::optional<std::string> description;
    bool isRequired = true;
};

// Starts from `current` and overrides only what the body carries. createDoc passes empty fields,
// so a name is demanded on creation. updateDoc passes the stored row, so a body holding only
// "isRequired" keeps the stored name.
DocFields readDoc(const json::object& b, const DocFields& current) {
    DocFields d = current;
    if (b.contains("name") || current.name.empty()) {
        d.name = json::requireString(b, "name");
        if (d.name.empty()) throw unprocessable("Le nom du document est requis", "name");
        if (d.name.size() > 200) throw unprocessable("Le nom du document est trop long (200 caractères au plus).", "name");
    }
    if (b.contains("description")) {
        d.description = json::optString(b, "description");
        // An empty description is stored as NULL.
        if (d.description && d.description->empty()) d.description.reset();
        if (d.description && d.description->size() > 1000)
            throw unprocessable("La description est trop longue (1000 caractères au plus).", "description");
    }
    // A null value makes the document required again rather than optional.
    if (b.contains("isRequired")) d.isRequired = json::optBool(b, "isRequired").value_or(true);
    return d;
}

// Loads by the path id; a missing row gives not-found before any write.
store::Row loadDoc(http::Context& ctx) {
    auto row = ctx.db.one(std::string("SELECT ") + kDocColumns + " FROM teacher_required_documents WHERE id = $1",
                          {ctx.idParam("id")});
    if (!row) throw notFound("Document requis introuvable.");
    return *row;
}

// Rows are ordered by id. The year resolved from the query is echoed back so the client knows
// which year the list belongs to.
http::Response listDocs(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto year = staff::yearFromQuery(ctx);
    json::array items;
    for (const auto& r : ctx.db.query(kListDocs, {schoolId, year.id}).rows) items.push_back(docJson(r));
    return http::ok(json::object{{"items", std::move(items)},
                                 {"year", json::object{{"id", json::id(year.id)}, {"label", year.label}}}});
}

// The year is chosen as in createSettings. Names are not checked for duplicates, so two documents
// may share a name.
http::Response createDoc(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    auto yearId = json::optInteger(b, "yearId");
    auto year = yearId ? staff::yearById(ctx.db, *yearId) : staff::currentYear(ctx.db);
    auto d = readDoc(b, DocFields{});
    auto id = ctx.db.query(kInsertDoc, {schoolId, year.id, d.name, store::optText(d.description),
                                        std::int64_t{d.isRequired}, ctx.now})
                  .first()
                  .integer(0);
    // The response is built from the validated fields and the new id, without reading the row
    // back.
    return http::created(json::object{{"message", "Document ajouté avec succès"},
                                      {"document", json::object{{"id", json::id(id)},
                                                                {"name", d.name},
                                                                {"description", json::textOrNull(d.description)},
                                                                {"isRequired", d.isRequired}}}});
}

http::Response updateDoc(http::Context& ctx) {
    auto row = loadDoc(ctx);
    // Passes the stored name, description and flag as the base, so omitted fields keep their
    // values.
    auto d = readDoc(ctx.body(), DocFields{row.text(3), row.optText(4), row.boolean(5)});
    ctx.db.exec(kUpdateDoc, {row.integer(0), d.name, store::optText(d.description), std::int64_t{d.isRequired}});
    return http::ok(json::object{{"message", "Document mis à jour avec succès"}});
}

http::Response deleteDoc(http::Context& ctx) {
    // Loading first means an unknown id gives not-found instead of a delete that silently affects
    // nothing.
    auto row = loadDoc(ctx);
    ctx.db.exec(kDeleteDoc, {row.integer(0)});
    return http::ok(json::object{{"message", "Document supprimé avec succès"}});
}

}  // namespace

// Looks up the settings by school and year; no value means none exist for that pair.
std::optional<RecruitmentSettings> recruitmentSettings(store::Connection& db, std::int64_t schoolId, std::int64_t yearId) {
    auto r = db.one(std::string("SELECT ") + kSettingsColumns +
                        " FROM teacher_recruitment_settings WHERE school_id = $1 AND academic_year_id = $2",
                    {schoolId, yearId});
    if (!r) return std::nullopt;
    return fromRow(*r);
}

// Uses the same query and order as listDocs but returns typed values.
std::vector<RequiredDocument> requiredDocuments(store::Connection& db, std::int64_t schoolId, std::int64_t yearId) {
    std::vector<RequiredDocument> out;
    for (const auto& r : db.query(kListDocs, {schoolId, yearId}).rows)
        out.push_back({r.integer(0), r.text(3), r.optText(4), r.boolean(5)});
    return out;
}

void registerRecruitmentSettingsRoutes(http::Router& r) {
    // The school routes check roles against the {schoolId} path parameter. The record routes first
    // find the school of the record by {id}, and use the given message when it does not exist.
    const auto school = http::schoolRoles("schoolId", SettingsRoles);
    const auto settings = http::recordRoles(
        "id",
        [](store::Connection& db, std::int64_t id) {
            return access::schoolOfRecord(db, "SELECT school_id FROM teacher_recruitment_settings WHERE id = $1", id);
        },
        "Paramètres de recrutement introuvables.", SettingsRoles);
    const auto document = http::recordRoles(
        "id",
        [](store::Connection& db, std::int64_t id) {
            return access::schoolOfRecord(db, "SELECT school_id FROM teacher_required_documents WHERE id = $1", id);
        },
        "Document requis introuvable.", SettingsRoles);
    r.get("/api/schools/{schoolId}/teacher-recruitment-settings", school, getSettings);
    r.post("/api/schools/{schoolId}/teacher-recruitment-settings", school, createSettings);
    r.patch("/api/teacher-recruitment-settings/{id}", settings, updateSettings);
    r.get("/api/schools/{schoolId}/teacher-required-documents", school, listDocs);
    r.post("/api/schools/{schoolId}/teacher-required-documents", school, createDoc);
    r.patch("/api/teacher-required-documents/{id}", document, updateDoc);
    r.del("/api/teacher-required-documents/{id}", document, deleteDoc);
}

}  // namespace norbela::schoolsettings
