// The payment as answered, and the caller's combined read shared by the payment routes.
#include "common/errors.hpp"
#include "enrolment/payments/internal.hpp"

namespace norbela::enrolment {

bool isDeskMethod(const std::string& m) {
    for (auto d : kDeskMethods)
        if (m == d) return true;
    return false;
}

// Columns are read by position, so the statement's column order matters: idNumber comes from
// column 13 and classroomName from column 12, and paidAt stays empty when column 5 is null.
PaymentView paymentViewOf(const store::Row& r) {
    return PaymentView{r.integer(0),
                       r.text(1),
                       r.integer(2),
                       r.text(3),
                       r.text(4),
                       r.isNull(5) ? std::nullopt : std::optional<std::int64_t>(r.integer(5)),
                       r.integer(6),
                       r.optText(7),
                       r.optText(8),
                       r.integer(9),
                       r.text(10),
                       r.text(11),
                       r.text(13),
                       r.text(12)};
}

json::object paymentJson(const PaymentView& p, const std::string& tz) {
    // The student's full name is the last name, a space, then the first name; both times go
    // through localDateTime on the school's zone, and a missing paidAt is answered as JSON null.
    return json::object{
        {"id", json::id(p.id)},
        {"reference", p.reference},
        {"amount", p.amount},
        {"method", p.method},
        {"methodLabel", methodLabel(p.method)},
        {"status", p.status},
        {"statusLabel", statusLabel(p.status)},
        {"paidAt", p.paidAt ? json::value(localDateTime(tz, *p.paidAt)) : json::value(nullptr)},
        {"createdAt", localDateTime(tz, p.createdAt)},
        {"payer", json::textOrNull(p.payer)},
        {"externalReference", json::textOrNull(p.externalReference)},
        {"registrationId", json::id(p.registrationId)},
        {"student", json::object{{"fullname", p.studentLastname + " " + p.studentFirstname}, {"idNumber", p.idNumber}}},
        {"classroom", json::object{{"fullName", p.classroomName}}}};
}

access::RoleSet rolesOfPart(const store::Result& read, std::int64_t part, int column) {
    access::RoleSet roles = 0;
    // Roles are OR'd across every row of the part, and rows with a null code are skipped, so a
    // part with no rows yields an empty set (0).
    for (const auto& r : read.rows)
        if (r.integer(0) == part && !r.isNull(column)) roles |= access::roleFromCode(r.text(column));
    return roles;
}

// A malformed `yearId` reads the year in progress here and is refused by `yearOfRead`, at the moment
// `yearOf` would refuse it.
store::Result callerRead(http::Context& ctx, const std::string& inProgress, const std::string& forYear,
                         store::Params params) {
    std::optional<std::int64_t> asked;
    try {
        asked = ctx.queryId("yearId");
    } catch (const ApiError&) {
    }
    if (!asked) return ctx.db.query(inProgress, params);
    params.push_back(*asked);
    return ctx.db.query(forYear, params);
}

bool callerIsAdmin(http::Context& ctx, const store::Result& read) {
    bool admin = false;
    // If several part-0 rows appear, the last one decides; with none, the caller is not an
    // administrator, and that false is still written to the memo.
    for (const auto& r : read.rows)
        if (r.integer(0) == 0) admin = r.integer(1) != 0;
    ctx.adminMemo = admin;
    return admin;
}

std::int64_t yearOfRead(http::Context& ctx, const store::Result& read) {
    // queryId runs before the rows are scanned, so a malformed yearId throws here even when the
    // read found a year.
    auto asked = ctx.queryId("yearId");
    for (const auto& r : read.rows)
        if (r.integer(0) == 3) return r.integer(3);
    // With no part-3 row, an asked year is refused as unprocessable, while no year in progress is
    // a conflict.
    if (asked) throw unprocessable("Année scolaire introuvable.", "yearId");
    throw conflict("Aucune année scolaire n'est définie.");
}

}  // namespace norbela::enrolment
