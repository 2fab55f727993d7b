// Summer-course registrations: the school's list with balances, a registration at the desk, and its
// cancellation. The public page (public_page.cpp) registers through the same insert.
#include "common/errors.hpp"
#include "enrolment/internal.hpp"
#include "enrolment/ledger.hpp"
#include "http/paging.hpp"
#include "pedagogy/classrooms.hpp"
#include "summer/internal.hpp"
#include "summer/registrations.hpp"

namespace norbela::summer {
namespace {

// One shape for the list and a single registration; $1 school, $2 year, $3 summer class entry (or
// null), $4 status (or null), $5 folded search pattern (or null).
constexpr const char* kItemColumns =
    "SELECT r.id, r.reference, r.lastname, r.firstname, sc.id, c.full_name, "
    "COALESCE(sc.fee, 0) + COALESCE(sc.registration_fee, p.default_registration_fee, 0), "
    "(SELECT COALESCE(SUM(x.amount), 0) FROM summer_course_payments x WHERE x.registration_id = r.id "
    "AND x.status = 'completed'), r.parent_firstname, r.parent_lastname, r.parent_phone, r.status, r.source, "
    "r.created_at, r.birth_date, r.parent_email ";
// Inner joins, so only registrations with an existing period, class entry and classroom are
// listed.
constexpr const char* kFrom =
    "FROM summer_course_registrations r JOIN summer_course_periods p ON p.id = r.period_id "
    "JOIN summer_course_classrooms sc ON sc.id = r.summer_classroom_id JOIN classrooms c ON c.id = sc.classroom_id ";
// The casts give each parameter a type even when it is bound as null, so a null $3 or $5 turns
// that filter off.
constexpr const char* kFilters =
    "WHERE r.school_id = $1 AND p.year_id = $2 AND (CAST($3 AS BIGINT) IS NULL OR r.summer_classroom_id = CAST($3 AS BIGINT)) "
    "AND (CAST($5 AS TEXT) IS NULL OR r.search_key LIKE CAST($5 AS TEXT) ESCAPE '\\') ";
// Kept apart from kFilters so the count query can bind $4 to null and count every status.
constexpr const char* kStatusFilter = "AND (CAST($4 AS TEXT) IS NULL OR r.status = CAST($4 AS TEXT)) ";
constexpr const char* kCounts = "SELECT r.status, COUNT(*) ";
// The id after the sort key keeps the order stable between pages when two names fold to the same
// key.
constexpr const char* kOrder = "ORDER BY r.sort_key, r.id LIMIT $6 OFFSET $7";
constexpr const char* kTotal = "SELECT COUNT(*) ";
// Used after kFrom without kFilters, so only $1 is bound and no school or year check applies.
constexpr const char* kOne =
    "WHERE r.id = $1";
// The chosen class entry must belong to the period of the requested year.
constexpr const char* kEntry =
    "SELECT sc.id FROM summer_course_classrooms sc WHERE sc.id = $1 AND sc.period_id = $2";
// Only an active registration changes, so a second cancel affects no row.
constexpr const char* kCancel =
    "UPDATE summer_course_registrations SET status = 'cancelled' WHERE id = $1 AND status = 'active'";
// Lets the cancel route find the school that owns the registration before roles are checked.
constexpr const char* kSchoolOfRegistration = "SELECT school_id FROM summer_course_registrations WHERE id = $1";

// Statuses other than the two known ones are shown as they are.
std::string statusLabel(const std::string& s) {
    if (s == "active") return "Active";
    if (s == "cancelled") return "Annulée";
    return s;
}

json::value textOr(const std::optional<std::string>& v) { return json::textOrNull(v); }

json::object itemJson(const store::Row& r) {
    // Column 6 is the total due and column 7 the sum of completed payments, both computed in
    // kItemColumns.
    auto fees = r.integer(6), paid = r.integer(7);
    auto progress = enrolment::progressOf(fees, paid);
    // Remaining is fees minus paid and goes negative on overpayment; fees 35000 and paid 20000
    // give 15000 remaining.
    return json::object{{"id", json::id(r.integer(0))},
                        {"reference", r.text(1)},
                        {"student", json::object{{"lastname", r.text(2)}, {"firstname", r.text(3)},
                                                 {"fullname", r.text(2) + " " + r.text(3)},
                                                 {"birthDate", textOr(r.optText(14))}}},
                        {"classroom", json::object{{"id", json::id(r.integer(4))}, {"fullName", r.text(5)}}},
                        {"fees", fees},
                        {"totalPaid", paid},
                        {"remaining", fees - paid},
                        {"progress", progress ? json::value(*progress) : json::value(nullptr)},
                        {"isFullyPaid", fees > 0 && paid >= fees},
                        {"parentFirstname", textOr(r.optText(8))},
                        {"parentLastname", textOr(r.optText(9))},
                        {"parentPhone", textOr(r.optText(10))},
                        {"parentEmail", textOr(r.optText(15))},
                        {"status", r.text(11)},
                        {"statusLabel", statusLabel(r.text(11))},
                        {"source", r.text(12)},
                        {"createdAt", json::isoTime(r.integer(13))}};
}

http::Response listRegistrations(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    // The year defaults through enrolment::yearOf when no yearId is given.
    auto yearId = enrolment::yearOf(ctx, ctx.queryId("yearId"));
    auto page = paging::read(ctx, 20, 100);
    auto status = paging::choice(ctx, "status", {"active", "cancelled"});
    auto entry = ctx.queryId("classroomId");
    auto search = json::trim(ctx.query("search").value_or(""));
    // The search text is folded the same way as the stored search key before it is turned into a
    // LIKE pattern; blank input means no filter.
    store::Param pattern = search.empty() ? store::Param{nullptr} : store::Param{store::likeContains(pedagogy::searchFold(search))};
    store::Param entryParam = entry ? store::Param{*entry} : store::Param{nullptr};
    store::Param statusParam = status ? store::Param{*status} : store::Param{nullptr};
    // Zeros up front so a status with no rows is still reported.
    json::object counts{{"total", 0}, {"active", 0}, {"cancelled", 0}};
    std::int64_t all = 0;
    // The counts ignore the status filter ($4 null).
    for (const auto& r : ctx.db.query(std::string(kCounts) + kFrom + kFilters + kStatusFilter + "GROUP BY r.status",
                                      {schoolId, yearId, entryParam, nullptr, pattern}).rows) {
        // The total is the sum of the grouped counts, so it also ignores the status filter.
        all += r.integer(1);
        counts[r.text(0)] = r.integer(1);
    }
    counts["total"] = all;
    // This total does apply the status filter, as it drives the paging of the items below.
    auto total = ctx.db.query(std::string(kTotal) + kFrom + kFilters + kStatusFilter,
                              {schoolId, yearId, entryParam, statusParam, pattern}).first().integer(0);
    json::array items;
    for (const auto& r : ctx.db.query(std::string(kItemColumns) + kFrom + kFilters + kStatusFilter + kOrder,
                                      {schoolId, yearId, entryParam, statusParam, pattern, page.limit, page.offset()}).rows)
        items.push_back(itemJson(r));
    auto out = paging::answer(std::move(items), total, page);
    out["statusCounts"] = counts;
    return http::ok(out);
}

// Registers a child at the desk for the period of the requested year, then answers with the same
// JSON as one list item.
http::Response createRegistration(http::Context& ctx) {
    const auto& b = ctx.body();
    auto yearId = enrolment::yearOf(ctx, json::optInteger(b, "yearId"));
    auto period = periodOfYear(ctx.db, ctx.schoolId(), yearId);
    if (!period) throw unprocessable("Aucune période de cours de vacances n'est définie pour cette année.");
    auto entry = json::optInteger(b, "summerClassroomId");
    // A missing entry and an entry from another period are both refused on the summerClassroomId
    // field.
    if (!entry || !ctx.db.one(kEntry, {*entry, period->id}))
        throw unprocessable("Choisissez une classe des cours de vacances.", "summerClassroomId");
    IdentityFields fields;
    // Only fields sent as strings are passed on; readIdentity receives the rest as absent.
    for (const char* f : {"lastname", "firstname", "birthDate", "parentLastname", "parentFirstname", "parentPhone", "parentEmail"})
        if (auto v = json::optString(b, f)) fields[f] = *v;
    auto n = readIdentity(ctx.db, fields, *period, kDeskSource);
    n.summerClassroomId = *entry;
    n.createdBy = ctx.userId();
    auto created = insertRegistration(ctx.db, n, ctx.now);
    // The new row is read back through the list columns so the answer has the same shape and
    // balance as the list.
    auto row = ctx.db.query(std::string(kItemColumns) + kFrom + kOne, {created.id}).first();
    return http::created(json::object{{"message", "Inscription aux cours de vacances enregistrée (" + created.reference + ")."},
                                      {"registration", itemJson(row)}});
}

http::Response cancelRegistration(http::Context& ctx) {
    auto id = ctx.idParam("id");
    // Zero affected rows means the registration was not active; a missing id has already been
    // rejected by the route's record check.
    if (ctx.db.exec(kCancel, {id}) != 1) throw conflict("Cette inscription est déjà annulée.");
    return http::ok(json::object{{"message", "Inscription annulée."}});
}

}  // namespace

void registerRegistrationRoutes(http::Router& r) {
    // Listing and creating take separate role sets, both checked against the school in the path.
    const auto read = http::schoolRoles("schoolId", kRegistrationReadRoles);
    r.get("/api/schools/{schoolId}/summer-course-registrations", read, listRegistrations);
    r.post("/api/schools/{schoolId}/summer-course-registrations", http::schoolRoles("schoolId", kRegistrationWriteRoles),
           createRegistration);
    // The path carries no school, so access is checked against the school resolved from the
    // registration, with "Inscription introuvable." when it has none.
    r.patch("/api/summer-course-registrations/{id}/cancel",
            http::recordRoles(
                "id",
                [](store::Connection& db, std::int64_t id) { return access::schoolOfRecord(db, kSchoolOfRegistration, id); },
                "Inscription introuvable.", access::EnrolmentRoles),
            cancelRegistration);
}

}  // namespace norbela::summer
