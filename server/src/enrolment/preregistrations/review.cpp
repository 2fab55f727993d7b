// The direction's review of registration requests: the list and the detail, the class sections a
// request can go to, the returning-student check, and the decisions (approve, reject) with the
// enrolment that follows an approval (with or without a first payment).
//
// States: pending -> approved (approve) or rejected (reject); approved without registration ->
// approved with registration (enroll, register-payment). Every decision reads the request under a
// lock and checks its state again (409 when it moved: a queued write may arrive late).
#include "auth/sessions.hpp"
#include "common/errors.hpp"
#include "common/money.hpp"
#include "core/notifications.hpp"
#include "core/schools.hpp"
#include "enrolment/internal.hpp"
#include "common/outbox.hpp"
#include "enrolment/payments/internal.hpp"
#include "enrolment/payments/pages.hpp"
#include "enrolment/preregistrations/internal.hpp"
#include "enrolment/students.hpp"
#include "http/paging.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::enrolment::prereg {
namespace {

// The column positions here are the indexes read by requestJson: 24 is the school id for the
// timezone and 25 is the year. The trailing space lets callers append a WHERE clause directly.
constexpr const char* kColumns =
    "SELECT p.id, p.reference, p.lastname, p.firstname, p.birth_at, p.birth_in, p.gender, p.phone, p.parent_lastname, "
    "p.parent_firstname, p.parent_phone, p.parent_email, p.requested_level, p.requested_series, lv.label, p.created_at, "
    "p.status, p.classroom_id, c.full_name, p.registration_id, p.rejection_reason, p.reviewed_at, u.firstname, "
    "u.lastname, p.school_id, p.year_id, p.student_id "
    "FROM pre_registrations p JOIN class_levels lv ON lv.code = p.requested_level "
    "LEFT JOIN classrooms c ON c.id = p.classroom_id LEFT JOIN users u ON u.id = p.reviewed_by ";
// $1 school, $2 year, $3 status or NULL, $4 search pattern or NULL.
#define PREREG_FILTER                                                                                        \
    "p.school_id = $1 AND p.year_id = $2 AND (CAST($3 AS TEXT) IS NULL OR p.status = $3) "                 \
    "AND (CAST($4 AS TEXT) IS NULL OR p.search_key LIKE $4 ESCAPE '\\') "
// Uses the same filter as kPageIds, so the total matches the pages being served.
constexpr const char* kCount = "SELECT COUNT(*) FROM pre_registrations p WHERE " PREREG_FILTER;
// id DESC breaks ties between equal created_at values, keeping pages stable. LIMIT and OFFSET are
// $5 and $6, pushed after the count has run.
constexpr const char* kPageIds =
    "SELECT p.id FROM pre_registrations p WHERE " PREREG_FILTER "ORDER BY p.created_at DESC, p.id DESC LIMIT $5 OFFSET $6";
#undef PREREG_FILTER
// The join to required_documents has no deleted_at filter, so documents filed under a requirement
// that was later deleted still appear with their name.
constexpr const char* kDocuments =
    "SELECT d.id, d.required_document_id, r.name, d.upload_name, d.original_name FROM pre_registration_documents d "
    "JOIN required_documents r ON r.id = d.required_document_id WHERE d.pre_registration_id = $1 ORDER BY d.id";
// The column order must match the positional Request initialiser in lockRequest.
constexpr const char* kLockRequest =
    "SELECT id, school_id, year_id, status, classroom_id, registration_id, lastname, firstname, birth_at, birth_in, "
    "phone, parent_lastname, parent_firstname, parent_phone, parent_email, requested_level, requested_series, reference "
    "FROM pre_registrations WHERE id = $1";
// Used by the record-role check to find which school a request belongs to before any handler runs.
constexpr const char* kSchoolOfRequest = "SELECT school_id FROM pre_registrations WHERE id = $1";
// LIMIT 2 is enough to tell exactly one match apart from several.
constexpr const char* kIdentityMatches = "SELECT id FROM students WHERE school_id = $1 AND identity_key = $2 LIMIT 2";
// Excludes the request's own year and takes the newest other one. The LEFT JOIN keeps the
// registration when no annual result exists, leaving those columns NULL.
constexpr const char* kLastRegistration =
    "SELECT c.full_name, y.label, a.passed, a.average_hundredths, a.next_level, a.next_series, a.remarks "
    "FROM registrations r JOIN academic_years y ON y.id = r.year_id JOIN classrooms c ON c.id = r.classroom_id "
    "LEFT JOIN student_annual_results a ON a.student_id = r.student_id AND a.year_id = r.year_id "
    "WHERE r.student_id = $1 AND r.year_id <> $2 ORDER BY y.start_year DESC LIMIT 1";
constexpr const char* kStudentHead = "SELECT id, id_number, lastname, firstname FROM students WHERE id = $1";
// A NULL $3 lists every series of the level. The count only covers active registrations of year
// $4.
constexpr const char* kSections =
    "SELECT c.id, c.full_name, (SELECT COUNT(*) FROM registrations r WHERE r.classroom_id = c.id AND r.year_id = $4 "
    "AND r.status = 'active') FROM classrooms c WHERE c.school_id = $1 AND c.level = $2 "
    "AND (CAST($3 AS TEXT) IS NULL OR c.series = $3) ORDER BY c.sort_key, c.id";
constexpr const char* kClassroomPlace = "SELECT school_id, level, series FROM classrooms WHERE id = $1";
// The status guard makes the update affect 0 rows once the request has left 'pending'. approve
// turns that into a 409.
constexpr const char* kApprove =
    "UPDATE pre_registrations SET status = 'approved', classroom_id = $2, student_id = $3, registration_id = $4, "
    "reviewed_at = $5, reviewed_by = $6 WHERE id = $1 AND status = 'pending'";
constexpr const char* kReject =
    "UPDATE pre_registrations SET status = 'rejected', rejection_reason = $2, reviewed_at = $3, reviewed_by = $4 "
    "WHERE id = $1 AND status = 'pending'";
// Only fills the link while it is still empty, so a request cannot be tied to two registrations.
constexpr const char* kSetRegistration =
    "UPDATE pre_registrations SET registration_id = $2, student_id = $3 WHERE id = $1 AND registration_id IS NULL";
// The account must belong to the request's school and not be soft-deleted.
constexpr const char* kBankAccountOfSchool =
    "SELECT id FROM bank_accounts WHERE id = $1 AND school_id = $2 AND deleted_at IS NULL";
constexpr const char* kTransferDetails = "UPDATE fee_payments SET bank_account_id = $2, value_date = $3 WHERE id = $1";

constexpr const char* kAlreadyDecided = "Cette préinscription a déjà été traitée.";

// Any status other than approved or rejected is shown as pending.
std::string statusLabel(const std::string& s) {
    if (s == "approved") return "Approuvée";
    if (s == "rejected") return "Rejetée";
    return "En attente";
}

// Times are converted to the school's zone. For example, a level labelled "Terminale" with series
// "D" gives requestedClassLabel "Terminale D". reviewedBy is null only when both reviewer names
// are null. withDocuments adds one query per request, so only the detail view asks for it.
json::object requestJson(store::Connection& db, const store::Row& r, const std::string& tz, bool withDocuments) {
    auto series = r.optText(13);
    json::object o{
        {"id", json::id(r.integer(0))},
        {"reference", r.text(1)},
        {"lastname", r.text(2)},
        {"firstname", r.text(3)},
        {"birthAt", r.text(4)},
        {"birthIn", r.text(5)},
        {"gender", json::textOrNull(r.optText(6))},
        {"phone", json::textOrNull(r.optText(7))},
        {"parentLastname", r.text(8)},
        {"parentFirstname", r.text(9)},
        {"parentPhone", r.text(10)},
        {"parentEmail", json::textOrNull(r.optText(11))},
        {"requestedLevel", r.text(12)},
        {"requestedSeries", json::textOrNull(series)},
        {"requestedClassLabel", r.text(14) + (series ? " " + *series : "")},
        {"createdAt", localDateTime(tz, r.integer(15))},
        {"status", r.text(16)},
        {"statusLabel", statusLabel(r.text(16))},
        {"classroom", r.isNull(17) ? json::value(nullptr)
                                   : json::value(json::object{{"id", json::id(r.integer(17))}, {"fullName", r.text(18)}})},
        {"hasRegistration", !r.isNull(19)},
        {"registrationId", r.isNull(19) ? json::value(nullptr) : json::value(json::id(r.integer(19)))},
        {"rejectionReason", json::textOrNull(r.optText(20))},
        {"reviewedAt", r.isNull(21) ? json::value(nullptr) : json::value(localDateTime(tz, r.integer(21)))},
        {"reviewedBy", r.isNull(22) && r.isNull(23)
                           ? json::value(nullptr)
                           : json::value(json::object{{"firstname", r.text(22)}, {"lastname", r.text(23)}})},
        {"yearId", json::id(r.integer(25))}};
    if (withDocuments) {
        json::array docs;
        for (const auto& d : db.query(kDocuments, {r.integer(0)}).rows)
            docs.push_back(json::object{{"id", json::id(d.integer(0))},
                                        {"requiredDocument", json::object{{"id", json::id(d.integer(1))}, {"name", d.text(2)}}},
                                        {"media", json::object{{"filename", d.text(3)},
                                                               {"originalName", d.text(4)},
                                                               {"url", "/uploads/" + d.text(3)}}}});
        o["documents"] = std::move(docs);
    }
    return o;
}

// A page size of 20 by default and at most 100. status is limited to the three states. The search
// is folded the same way as the stored search_key and matched as a contained substring.
http::Response listRequests(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, ctx.queryId("yearId"));
    auto page = paging::read(ctx, 20, 100);
    auto status = paging::choice(ctx, "status", {"pending", "approved", "rejected"});
    auto search = pedagogy::searchFold(json::trim(ctx.query("search").value_or("")));
    store::Params params{schoolId, yearId, store::optText(status),
                         search.empty() ? store::Param{nullptr} : store::Param{store::likeContains(search)}};
    // The count runs with the four filter parameters only. limit and offset are pushed afterwards
    // for kPageIds.
    auto total = ctx.db.one(kCount, params)->integer(0);
    params.push_back(std::int64_t{page.limit});
    params.push_back(std::int64_t{page.offset()});
    auto tz = core::schoolTimezone(ctx.db, schoolId);
    json::array items;
    for (const auto& id : ctx.db.query(kPageIds, params).rows) {
        // The page query returns ids only, and each full row is then read with kColumns. A 20-row
        // page costs 21 row reads plus the count.
        auto row = ctx.db.one(std::string(kColumns) + "WHERE p.id = $1", {id.integer(0)});
        items.push_back(requestJson(ctx.db, *row, tz, false));
    }
    return http::ok(paging::answer(std::move(items), total, page));
}

http::Response getRequest(http::Context& ctx) {
    auto row = ctx.db.one(std::string(kColumns) + "WHERE p.id = $1", {ctx.idParam("id")});
    if (!row) throw notFound("Préinscription introuvable.");
    // The timezone comes from the request's own school (column 24), not from a path parameter.
    return http::ok(requestJson(ctx.db, *row, core::schoolTimezone(ctx.db, row->integer(24)), true));
}

http::Response listSections(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto level = json::trim(ctx.query("level").value_or(""));
    // The level is required. An empty series lists the sections of every series of that level.
    if (level.empty()) throw unprocessable("Le niveau est requis.", "level");
    auto series = json::trim(ctx.query("series").value_or(""));
    auto yearId = yearOf(ctx, ctx.queryId("yearId"));
    json::array items;
    // Classes have no capacity yet: none is full.
    for (const auto& c : ctx.db.query(kSections, {schoolId, level, series.empty() ? store::Param{nullptr} : store::Param{series},
                                                  yearId})
                             .rows)
        items.push_back(json::object{{"id", json::id(c.integer(0))},
                                     {"fullName", c.text(1)},
                                     {"capacity", nullptr},
                                     {"enrolledCount", c.integer(2)},
                                     {"isFull", false}});
    return http::ok(json::object{{"items", items}});
}

// The request as read under a lock by a decision.
struct Request {
    std::int64_t id = 0, schoolId = 0, yearId = 0;
    std::string status;
    // Both are empty while pending. approve sets classroomId, and registrationId is set once the
    // student is enrolled.
    std::optional<std::int64_t> classroomId, registrationId;
    std::string lastname, firstname, birthAt, birthIn;
    std::optional<std::string> phone;
    std::string parentLastname, parentFirstname, parentPhone;
    std::optional<std::string> parentEmail;
    std::string level;
    std::optional<std::string> series;
    std::string reference;
};

// The row stays locked until the transaction ends. A concurrent decision on the same request
// waits, then reads the updated status and gets a 409.
Request lockRequest(http::Context& ctx) {
    auto r = ctx.db.lockForUpdate(kLockRequest, {ctx.idParam("id")});
    if (!r) throw notFound("Préinscription introuvable.");
    return Request{r->integer(0),  r->integer(1),  r->integer(2),  r->text(3),  r->optInteger(4), r->optInteger(5),
                   r->text(6),     r->text(7),     r->text(8),     r->text(9),  r->optText(10),   r->text(11),
                   r->text(12),    r->text(13),    r->optText(14), r->text(15), r->optText(16),   r->text(17)};
}

// The school's one student with the request's identity; none when there is none or several.
std::optional<std::int64_t> returningMatch(store::Connection& db, std::int64_t schoolId, const std::string& lastname,
                                           const std::string& firstname, const std::string& birthAt) {
    // Uses the same key as students.identity_key. No student, or two students sharing the key,
    // both give no match, and the request is then handled as a new student.
    auto rows = db.query(kIdentityMatches, {schoolId, identityKey(lastname, firstname, birthAt)}).rows;
    if (rows.size() != 1) return std::nullopt;
    return rows.front().integer(0);
}

// Read-only and without a lock. It only reports what approve would find, using the same
// returningMatch.
http::Response checkReturning(http::Context& ctx) {
    auto r = ctx.db.one("SELECT school_id, year_id, lastname, firstname, birth_at FROM pre_registrations WHERE id = $1",
                        {ctx.idParam("id")});
    if (!r) throw notFound("Préinscription introuvable.");
    auto match = returningMatch(ctx.db, r->integer(0), r->text(2), r->text(3), r->text(4));
    if (!match) return http::ok(json::object{{"isReturning", false}, {"student", nullptr}, {"lastResult", nullptr}});
    auto s = ctx.db.one(kStudentHead, {*match});
    json::value last = nullptr;
    if (auto l = ctx.db.one(kLastRegistration, {*match, r->integer(1)})) {
        last = json::object{
            {"classroom", l->text(0)},
            {"year", l->text(1)},
            {"passed", l->isNull(2) ? json::value(nullptr) : json::value(l->boolean(2))},
            {"average", l->isNull(3) ? json::value(nullptr) : json::value(static_cast<double>(l->integer(3)) / 100.0)},
            {"nextLevel", json::textOrNull(l->optText(4))},
            {"nextSeries", json::textOrNull(l->optText(5))},
            {"remarks", json::textOrNull(l->optText(6))}};
    }
    return http::ok(json::object{
        {"isReturning", true},
        {"student", json::object{{"id", json::id(s->integer(0))},
                                 {"idNumber", s->text(1)},
                                 {"fullname", s->text(2) + " " + s->text(3)}}},
        {"lastResult", last}});
}

// Registers the request's student in its assigned class (the direct registration's code: same
// student matching, matriculation number and parent account), and ties the registration to it.
Enrolled enrolRequest(http::Context& ctx, const Request& p) {
    // Needs an approved request with no registration yet. Every approved request has a classroom,
    // because kApprove always sets classroom_id, so *p.classroomId is filled. A newly created
    // parent account gets its first-password mail before the registration is linked back.
    if (p.status != "approved")
        throw conflict("Seule une préinscription approuvée peut donner lieu à une inscription.");
    if (p.registrationId) throw conflict("L'élève a déjà été inscrit à partir de cette préinscription.");
    NewStudent s{p.firstname, p.lastname, p.birthAt, p.birthIn, p.phone, std::nullopt};
    NewParent parent{std::nullopt, p.parentFirstname, p.parentLastname, p.parentPhone, p.parentEmail, false};
    auto out = enrol(ctx.db, p.schoolId, p.yearId, *p.classroomId, s, parent, ctx.userId(), ctx.now);
    if (out.newParentId) sessions::mailFirstPasswordLink(ctx, out.newParentId);
    ctx.db.exec(kSetRegistration, {p.id, out.registrationId, out.studentId});
    return out;
}

// Returns an empty name when the school row is gone, so the mails are still built.
std::string schoolName(store::Connection& db, std::int64_t schoolId) {
    auto s = db.one("SELECT name FROM schools WHERE id = $1", {schoolId});
    return s ? s->text(0) : std::string();
}

// Order of work: lock, require pending, then validate the classroom and the claimed student. A
// returning student is enrolled at once. Otherwise the request becomes approved without a
// registration and waits for enroll or register-payment.
http::Response approve(http::Context& ctx) {
    const auto& b = ctx.body();
    auto p = lockRequest(ctx);
    if (p.status != "pending") throw conflict(kAlreadyDecided);
    auto classroomId = json::optInteger(b, "classroomId");
    if (!classroomId) throw unprocessable("Veuillez selectionner une classe", "classroomId");
    auto c = ctx.db.one(kClassroomPlace, {*classroomId});
    // A classroom id of another school is answered like a missing one.
    if (!c || c->integer(0) != p.schoolId) throw unprocessable("Veuillez sélectionner une classe de l'école.", "classroomId");
    // The series is checked only when the request has one. For example, a request for level L with
    // series D rejects an L/C section, while a request with no series accepts any section of L.
    if (c->text(1) != p.level || (p.series && c->optText(2) != p.series))
        throw unprocessable("Cette classe ne correspond pas à la classe demandée.", "classroomId");
    // The server decides who the student is: a `studentId` is accepted only when it is the school's
    // own match for the request's identity.
    auto match = returningMatch(ctx.db, p.schoolId, p.lastname, p.firstname, p.birthAt);
    auto claimed = json::optInteger(b, "studentId");
    // Leaving studentId out is accepted. A given id must equal the server's match, so any id is
    // refused when there is no match.
    if (claimed && claimed != match)
        throw unprocessable("L'élève indiqué ne correspond pas à cette préinscription.", "studentId");
    std::optional<std::int64_t> registrationId;
    if (match) {
        p.status = "approved";
        p.classroomId = classroomId;
        NewStudent s{p.firstname, p.lastname, p.birthAt, p.birthIn, p.phone, std::nullopt};
        NewParent parent{std::nullopt, p.parentFirstname, p.parentLastname, p.parentPhone, p.parentEmail, false};
        auto enrolled = enrol(ctx.db, p.schoolId, p.yearId, *classroomId, s, parent, ctx.userId(), ctx.now);
        if (enrolled.newParentId) sessions::mailFirstPasswordLink(ctx, enrolled.newParentId);
        registrationId = enrolled.registrationId;
    }
    // student_id and registration_id stay NULL for a new student. 0 updated rows means the request
    // is no longer pending.
    auto done = ctx.db.exec(kApprove, {p.id, *classroomId, match ? store::Param{*match} : store::Param{nullptr},
                                       registrationId ? store::Param{*registrationId} : store::Param{nullptr}, ctx.now,
                                       ctx.userId()});
    if (done != 1) throw conflict(kAlreadyDecided);
    // The parent's mail says either that the student is re-registered or that payment at the
    // school is still needed, depending on the match.
    if (p.parentEmail) {
        auto school = schoolName(ctx.db, p.schoolId);
        auto full = p.lastname + " " + p.firstname;
        mailAfterCommit(ctx, *p.parentEmail, "Préinscription acceptée - " + school,
                        "Bonjour " + p.parentFirstname + " " + p.parentLastname + ",\n\nLa préinscription de " + full +
                            " (référence " + p.reference + ") a été acceptée par " + school + ".\n" +
                            (match ? "L'élève est réinscrit pour la nouvelle année scolaire.\n"
                                   : "Vous pouvez maintenant vous présenter à l'établissement pour procéder au paiement "
                                     "et finaliser l'inscription.\n") +
                            "\nCordialement,\nLa direction de " + school + "\n");
    }
    return http::ok(json::object{{"message", match ? "L'ancien élève a été réinscrit." : "Préinscription approuvée."},
                                 {"isReturning", match.has_value()},
                                 {"registrationId", registrationId ? json::value(json::id(*registrationId)) : json::value(nullptr)}});
}

http::Response reject(http::Context& ctx) {
    // The reason is read before the lock but checked after the status. An already decided request
    // therefore answers 409 even with an empty reason.
    auto reason = json::optString(ctx.body(), "rejectionReason").value_or("");
    auto p = lockRequest(ctx);
    if (p.status != "pending") throw conflict(kAlreadyDecided);
    if (reason.empty()) throw unprocessable("Le motif de rejet est obligatoire.", "rejectionReason");
    // The 1000 limit is on bytes of the reason.
    if (reason.size() > 1000) throw unprocessable("Le motif de rejet fait 1000 caractères au plus.", "rejectionReason");
    if (ctx.db.exec(kReject, {p.id, reason, ctx.now, ctx.userId()}) != 1) throw conflict(kAlreadyDecided);
    if (p.parentEmail) {
        auto school = schoolName(ctx.db, p.schoolId);
        mailAfterCommit(ctx, *p.parentEmail, "Préinscription non retenue - " + school,
                        "Bonjour " + p.parentFirstname + " " + p.parentLastname + ",\n\nLa préinscription de " +
                            p.lastname + " " + p.firstname + " (référence " + p.reference + ") n'a pas été retenue par " +
                            school + ".\nMotif : " + reason + "\n\nCordialement,\nLa direction de " + school + "\n");
    }
    return http::ok(json::object{{"message", "Préinscription rejetée."}});
}

http::Response enroll(http::Context& ctx) {
    auto p = lockRequest(ctx);
    // All checks are inside enrolRequest: 409 when the request is not approved or is already
    // enrolled.
    auto out = enrolRequest(ctx, p);
    return http::ok(json::object{{"message", "L'élève a été inscrit avec succès."},
                                 {"registrationId", json::id(out.registrationId)},
                                 {"idNumber", out.idNumber}});
}

// The first payment of an approved request: the student is registered and the payment recorded as
// completed, in the request's one transaction.
http::Response registerPayment(http::Context& ctx) {
    // The body is validated before the row is locked. The method must be a desk method, the amount
    // at least 1, and an empty payer or reference counts as absent, with at most 120 bytes each.
    const auto& b = ctx.body();
    auto method = json::optString(b, "method").value_or("");
    if (method.empty()) throw unprocessable("Methode de paiement requise", "method");
    if (!isDeskMethod(method)) throw unprocessable("Méthode de paiement non proposée : " + method + ".", "method");
    auto amount = json::optAmount(b, "amount", "Montant");
    if (!amount || *amount < 1) throw unprocessable("Le montant doit etre superieur a 0", "amount");
    auto payer = json::optString(b, "payerName");
    if (payer && payer->empty()) payer.reset();
    auto reference = json::optString(b, "bankReference");
    if (reference && reference->empty()) reference.reset();
    if ((payer && payer->size() > 120) || (reference && reference->size() > 120))
        throw unprocessable("Le payeur et la référence font 120 caractères au plus.");
    auto p = lockRequest(ctx);
    std::optional<std::int64_t> bankAccountId;
    std::optional<std::string> valueDate;
    // For a bank transfer, the account is optional but must be the school's. The value date
    // defaults to the school's local today and is refused when invalid or later than today.
    if (method == "bank_transfer") {
        bankAccountId = json::optInteger(b, "bankAccountId");
        if (bankAccountId && !ctx.db.one(kBankAccountOfSchool, {*bankAccountId, p.schoolId}))
            throw unprocessable("Veuillez choisir un compte bancaire de l'école.", "bankAccountId");
        auto today = core::schoolToday(ctx.db, p.schoolId, ctx.now);
        valueDate = json::optString(b, "paymentDate");
        if (!valueDate || valueDate->empty()) valueDate = today;
        if (!validDate(*valueDate)) throw unprocessable("La date du paiement est invalide.", "paymentDate");
        if (*valueDate > today) throw unprocessable("La date du paiement ne peut pas être dans le futur.", "paymentDate");
    }
    // Accounting must be on only when enrolment will actually proceed. Other states reach
    // enrolRequest and get its 409.
    if (p.status == "approved" && !p.registrationId && !accountingEnabled(ctx.db, p.schoolId, p.yearId))
        throw unprocessable("Le suivi comptable n'est pas activé pour cette année : activez « Suivi comptable » "
                            "dans Paramètres > Inscriptions pour encaisser les scolarités.", "method");
    // The student is enrolled first, then the new registration is read for update. The amount is
    // checked against its balance before the completed payment is recorded.
    auto out = enrolRequest(ctx, p);
    auto reg = findRegistration(ctx.db, out.registrationId, /*forUpdate=*/true);
    checkAgainstBalance(balanceOf(ctx.db, *reg), *amount);
    auto rec = recordPayment(ctx.db, *reg, *amount, method, "completed", payer, reference, ctx.userId(), ctx.now);
    if (method == "bank_transfer") {
        // The transfer details are written onto the payment just recorded, and the payment list is
        // touched only for transfers.
        ctx.db.exec(kTransferDetails, {rec.id, bankAccountId ? store::Param{*bankAccountId} : store::Param{nullptr},
                                       store::optText(valueDate)});
        touchPaymentList(ctx.db, reg->schoolId, reg->yearId);
    }
    return http::ok(json::object{{"message", "Paiement enregistré : l'élève est inscrit."},
                                 {"registrationId", json::id(out.registrationId)},
                                 {"payment", json::object{{"id", json::id(rec.id)}, {"reference", rec.reference},
                                                          {"amount", *amount}, {"method", method}}}});
}

}  // namespace

std::string identityKey(const std::string& lastname, const std::string& firstname, const std::string& birthAt) {
    // The '|' separators keep the fields apart. For example, "AB"+"C" and "A"+"BC" give different
    // keys.
    return pedagogy::searchFold(lastname + "|" + firstname + "|" + birthAt);
}

std::string searchKey(const std::string& reference, const std::string& lastname, const std::string& firstname,
                      const std::string& parentLastname, const std::string& parentFirstname, const std::string& parentPhone) {
    // Fields are joined by spaces and folded as a whole. The list search matches its folded
    // pattern against this.
    return pedagogy::searchFold(reference + " " + lastname + " " + firstname + " " + parentLastname + " " +
                                parentFirstname + " " + parentPhone);
}

std::string classLabel(store::Connection& db, const std::string& level, const std::optional<std::string>& series) {
    auto l = db.one("SELECT label FROM class_levels WHERE code = $1", {level});
    // Falls back to the level code when the level has no label row, then appends the series after
    // a space.
    return (l ? l->text(0) : level) + (series ? " " + *series : "");
}

void mailAfterCommit(http::Context& ctx, const std::string& to, const std::string& subject, const std::string& text) {
    // The outbox handle and the mail are captured by value, so the callback does not depend on ctx
    // or on the caller's strings.
    auto outbox = ctx.services.outbox;
    Mail m{to, subject, text};
    ctx.afterCommit([outbox, m] { outbox->send(m); });
}

void registerReviewRoutes(http::Router& r) {
    // List routes check review roles on the schoolId in the path. Record routes first find the
    // request's school through kSchoolOfRequest, answering the French not-found text when there is
    // none, then check the same roles.
    const auto school = http::schoolRoles("schoolId", kReviewRoles);
    const auto request = http::recordRoles(
        "id", [](store::Connection& db, std::int64_t id) { return access::schoolOfRecord(db, kSchoolOfRequest, id); },
        "Préinscription introuvable.", kReviewRoles);
    r.get("/api/schools/{schoolId}/pre-registrations", school, listRequests);
    r.get("/api/schools/{schoolId}/classroom-sections", school, listSections);
    r.get("/api/pre-registrations/{id}", request, getRequest);
    r.get("/api/pre-registrations/{id}/check-returning", request, checkReturning);
    r.post("/api/pre-registrations/{id}/approve", request, approve);
    r.post("/api/pre-registrations/{id}/reject", request, reject);
    r.post("/api/pre-registrations/{id}/enroll", request, enroll);
    r.post("/api/pre-registrations/{id}/register-payment", request, registerPayment);
}

}  // namespace norbela::enrolment::prereg
