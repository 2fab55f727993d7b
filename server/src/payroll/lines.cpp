// One line of a pay statement: its details, the draft's adjustments (session exclusions, tax
// exemption, deductions), the review of its invoice, its payments, and the invoice its teacher sends.
#include <map>

#include "common/errors.hpp"
#include "http/uploads.hpp"
#include "payroll/internal.hpp"
#include "payroll/routes.hpp"
#include "staff/teachers.hpp"

namespace norbela::payroll {
namespace {

// Columns the code reads by index: 0 id, 1 statement, 2 statement status, 3 contract type, 4 total
// minutes, 7 exemption flag, 8 rate, 9 invoice status, 10 membership, 11 user, 12 school, 13
// summer period. The line's own rate, when set, wins over the statement's. The LEFT JOIN keeps an
// employee's line, which has no membership, with a null user. A non-null summer period marks a
// summer statement.
constexpr const char* kLine =
    "SELECT l.id, l.statement_id, s.status, l.contract_type, l.total_minutes, l.gross_amount, l.excluded_amount, "
    "l.tax_exempt, COALESCE(l.tax_rate_hundredths, s.tax_rate_hundredths), l.invoice_status, l.membership_id, m.user_id, "
    "s.school_id, s.summer_period_id FROM payroll_lines l JOIN payroll_statements s ON s.id = l.statement_id "
    "LEFT JOIN memberships m ON m.id = l.membership_id WHERE l.id = $1";
// recordPayment takes this lock before it reads the line, so the remaining-amount check and the
// insert of a payment both follow it.
constexpr const char* kLockLine = "SELECT id FROM payroll_lines WHERE id = $1";
// The LEFT JOIN leaves columns 11 and 12 null for a session that is not excluded. excludeSession
// refuses a second exclusion, so this code gives each session at most one row here. The id breaks
// ties between sessions that share a date and start.
constexpr const char* kSessions =
    "SELECT ls.id, ls.kind, ls.source_id, ls.extra_type, ls.session_date, ls.start_minute, ls.end_minute, "
    "ls.classroom_name, ls.course_name, ls.hourly_rate, ls.amount, x.id, x.reason "
    "FROM payroll_line_sessions ls LEFT JOIN payroll_session_exclusions x ON x.line_session_id = ls.id "
    "WHERE ls.line_id = $1 ORDER BY ls.session_date, ls.start_minute, ls.id";
// Cancelled payments are listed too; lineDetails shows them with their flag and who cancelled
// them.
constexpr const char* kPayments =
    "SELECT id, paid_at, amount, method, recorded_by, attachments, cancelled, cancelled_by "
    "FROM payroll_line_payments WHERE line_id = $1 ORDER BY paid_at, id";
// A session is found by its kind and source id, not by its own row id. lineDetails gives clients
// the source id as a session's "id", and that is what excludeSession receives.
constexpr const char* kLineSession =
    "SELECT id FROM payroll_line_sessions WHERE line_id = $1 AND kind = $2 AND source_id = $3";
constexpr const char* kExcluded = "SELECT 1 FROM payroll_session_exclusions WHERE line_session_id = $1";
constexpr const char* kExclude =
    "INSERT INTO payroll_session_exclusions (line_session_id, reason, created_by, created_at) VALUES ($1, $2, $3, $4)";
// Gives the line of the exclusion, so that restoreSession can check the statement is still a
// draft.
constexpr const char* kExclusion =
    "SELECT x.id, ls.line_id FROM payroll_session_exclusions x JOIN payroll_line_sessions ls ON ls.id = x.line_session_id "
    "WHERE x.id = $1";
// Ends in "AND ": it only becomes a query with one of the two suffixes below. The monthly and
// summer routes therefore never resolve each other's exclusions.
constexpr const char* kExclusionSchool =
    "SELECT s.school_id FROM payroll_session_exclusions x JOIN payroll_line_sessions ls ON ls.id = x.line_session_id "
    "JOIN payroll_lines l ON l.id = ls.line_id JOIN payroll_statements s ON s.id = l.statement_id WHERE x.id = $1 AND ";
const std::string kMonthlyExclusionSchool = std::string(kExclusionSchool) + "s.summer_period_id IS NULL";
const std::string kSummerExclusionSchool = std::string(kExclusionSchool) + "s.summer_period_id IS NOT NULL";
// Removing the exclusion row brings the session back into the next recomputation.
constexpr const char* kRestore = "DELETE FROM payroll_session_exclusions WHERE id = $1";
constexpr const char* kSetExempt = "UPDATE payroll_lines SET tax_exempt = $2 WHERE id = $1";
// The deductions proposed on the line, one row per source. setDeductions only accepts these
// sources.
constexpr const char* kLineDeductions = "SELECT source_id, amount FROM payroll_line_deductions WHERE line_id = $1";
// What a source still owes, less what validated statements took ($2 = this line, never counted).
constexpr const char* kSourceBalance =
    "SELECT CASE WHEN d.recurring = 1 THEN d.total_amount ELSE d.total_amount - COALESCE((SELECT SUM(ld.amount) "
    "FROM payroll_line_deductions ld "
    "JOIN payroll_lines l ON l.id = ld.line_id JOIN payroll_statements s ON s.id = l.statement_id "
    "WHERE ld.source_id = d.id AND ld.line_id <> $2 AND s.status IN ('validated', 'in_progress', 'paid')), 0) END "
    "FROM payroll_deduction_sources d WHERE d.id = $1";
// Updates only a row that already exists; it never adds a source to the line.
constexpr const char* kSetDeduction = "UPDATE payroll_line_deductions SET amount = $3 WHERE line_id = $1 AND source_id = $2";
// The status guard makes a second or concurrent review change no row, and reviewInvoice turns that
// into a 409.
constexpr const char* kReview =
    "UPDATE payroll_lines SET invoice_status = $2, invoice_rejection_reason = $3 WHERE id = $1 AND invoice_status = 'pending'";
constexpr const char* kInsertPayment =
    "INSERT INTO payroll_line_payments (line_id, amount, paid_at, method, attachments, recorded_by, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7)";
// Columns: 0 payment, 1 line, 2 cancelled flag, 3 statement, 4 statement status.
constexpr const char* kPayment =
    "SELECT p.id, p.line_id, p.cancelled, l.statement_id, s.status FROM payroll_line_payments p "
    "JOIN payroll_lines l ON l.id = p.line_id JOIN payroll_statements s ON s.id = l.statement_id WHERE p.id = $1";
constexpr const char* kPaymentSchool =
    "SELECT s.school_id FROM payroll_line_payments p JOIN payroll_lines l ON l.id = p.line_id "
    "JOIN payroll_statements s ON s.id = l.statement_id WHERE p.id = $1 AND ";
// Same suffix split as the exclusions: a payment resolves only under its own kind of statement.
const std::string kMonthlyPaymentSchool = std::string(kPaymentSchool) + "s.summer_period_id IS NULL";
const std::string kSummerPaymentSchool = std::string(kPaymentSchool) + "s.summer_period_id IS NOT NULL";
// The cancelled = 0 guard makes a repeat cancellation change no row.
constexpr const char* kCancelPayment =
    "UPDATE payroll_line_payments SET cancelled = 1, cancelled_by = $2, cancelled_at = $3 WHERE id = $1 AND cancelled = 0";
// Accepted only when the line has no invoice yet or its last one was rejected. It clears the old
// rejection reason and puts the invoice back in review.
constexpr const char* kSetInvoice =
    "UPDATE payroll_lines SET invoice_file = $2, invoice_status = 'pending', invoice_rejection_reason = NULL, "
    "invoice_generated = $3 WHERE id = $1 AND (invoice_status IS NULL OR invoice_status = 'rejected')";

// The fields of kLine that the handlers test: draft state, kind, invoice state and owner.
struct Line {
    // membershipId and userId are 0 for an employee's line, which has no membership.
    std::int64_t id = 0, statementId = 0, membershipId = 0, userId = 0, schoolId = 0;
    std::string status, contractType;
    std::optional<std::string> invoiceStatus;
    bool summer = false;  // a line of a summer-course statement
};

// Used by every handler that checks a line before changing it. It throws 404 when the id matches
// no line, whichever kind of statement it belongs to.
Line loadLine(store::Connection& db, std::int64_t id) {
    auto r = db.one(kLine, {id});
    if (!r) throw notFound("Ligne d'état de salaire introuvable.");
    Line l;
    l.id = r->integer(0);
    l.statementId = r->integer(1);
    l.status = r->text(2);
    l.contractType = r->text(3);
    l.invoiceStatus = r->optText(9);
    l.membershipId = r->optInteger(10).value_or(0);  // 0: an employee's line
    l.userId = r->optInteger(11).value_or(0);
    l.schoolId = r->integer(12);
    l.summer = !r->isNull(13);
    return l;
}

// The summer screens name the statement's status `payrollStatus`, the monthly ones `statementStatus`.
http::Response lineDetails(http::Context& ctx, const char* statusField) {
    // Reads kLine directly because it needs the hours, exemption and rate columns, which Line does
    // not hold. Monthly versus summer is checked only by the route's record lookup.
    auto id = ctx.idParam("id");
    auto r = ctx.db.one(kLine, {id});
    if (!r) throw notFound("Ligne d'état de salaire introuvable.");
    // The amounts come from lineMoney rather than the raw columns, so this screen shows the same
    // figures as the statement and teacher lists.
    auto money = lineMoney(ctx.db, id);
    json::array sessions;
    for (const auto& s : ctx.db.query(kSessions, {id}).rows) {
        // Any other kind counts as a regular session. For an extra session, "td" gives the
        // tutorial label and any other type gives the make-up label.
        bool extra = s.text(1) == "extra_session";
        auto extraType = s.text(3);
        json::value exclusion = nullptr;
        // The exclusion's own id is the one the DELETE exclusion route takes.
        if (!s.isNull(11)) exclusion = json::object{{"id", json::id(s.integer(11))}, {"reason", s.text(12)}};
        // "id" is the source id (column 2). Hours come from the minute span: a session from 480 to
        // 570 gives 90 minutes.
        sessions.push_back(json::object{
            {"id", json::id(s.integer(2))},
            {"type", extra ? "extra_session" : "regular"},
            {"extraTypeLabel", extra ? json::value(extraType == "td" ? "Travaux dirigés" : "Rattrapage") : json::value(nullptr)},
            {"date", s.text(4)},
            {"startTime", hhmm(s.integer(5))},
            {"endTime", hhmm(s.integer(6))},
            {"classroom", s.text(7)},
            {"course", s.text(8)},
            {"hours", hoursValue(s.integer(6) - s.integer(5))},
            {"hourlyRate", s.integer(9)},
            {"amount", s.integer(10)},
            {"excluded", !s.isNull(11)},
            {"exclusion", exclusion}});
    }
    // Payments in date order, then id. The recorder is resolved from an optional user id; the
    // canceller is given only when set.
    json::array payments;
    for (const auto& p : ctx.db.query(kPayments, {id}).rows) {
        payments.push_back(json::object{
            {"id", json::id(p.integer(0))},
            {"paidAt", p.text(1)},
            {"amount", p.integer(2)},
            {"paymentMethod", p.text(3)},
            {"paymentMethodLabel", methodLabel(p.text(3))},
            {"recordedBy", userName(ctx.db, p.optInteger(4))},
            {"attachments", attachmentList(p.text(5))},
            {"cancelled", p.boolean(6)},
            {"cancelledBy", p.isNull(7) ? json::value(nullptr) : json::value(userName(ctx.db, p.integer(7)))}});
    }
    // The remaining amount is clamped at zero, so an overpaid line shows 0, not a negative figure.
    return http::ok(json::object{{"id", json::id(id)},
                                 {statusField, r->text(2)},
                                 {"contractType", r->text(3)},
                                 {"totalHours", hoursValue(r->integer(4))},
                                 {"totalAmount", money.gross},
                                 {"excludedAmount", money.excluded},
                                 {"bonusAmount", money.bonus},
                                 {"finalAmount", money.finalAmount},
                                 {"taxRate", rateText(r->integer(8))},
                                 {"taxExempt", r->boolean(7)},
                                 {"taxAmount", money.tax},
                                 {"deductionAmount", money.deductions},
                                 {"netAmount", money.net},
                                 {"paidAmount", money.paid},
                                 {"remainingAmount", money.remaining()},
                                 {"sessions", sessions},
                                 {"payments", payments}});
}

// After an adjustment of a draft: the line's net may not fall below zero.
void recomputeChecked(store::Connection& db, std::int64_t lineId) {
    // Called after each draft adjustment. A net below zero ends the request with 422, for example
    // when deductions exceed what is left after tax.
    if (recomputeLine(db, lineId) < 0)
        throw unprocessable("Le net à verser ne peut pas devenir négatif : réduisez les déductions.");
}

// Reused by the summer routes. The line must be a draft before the body is even looked at.
http::Response excludeSession(http::Context& ctx) {
    auto line = loadLine(ctx.db, ctx.idParam("id"));
    requireDraft(line.status);
    const auto& b = ctx.body();
    auto sessionId = json::optInteger(b, "sessionId");
    if (!sessionId) throw unprocessable("Séance manquante.", "sessionId");
    // A missing or empty sessionType means a regular class session. Summer clients can send the
    // session id alone.
    auto type = json::optString(b, "sessionType").value_or("regular");
    if (type.empty()) type = "regular";
    if (type != "regular" && type != "extra_session") throw unprocessable("Type de séance inconnu.", "sessionType");
    auto reason = json::optString(b, "reason").value_or("");
    if (reason.empty()) throw unprocessable("La raison de l'exclusion est requise.", "reason");
    // size() counts bytes, so accented characters bring the limit below 500 letters.
    if (reason.size() > 500) throw unprocessable("Raison : 500 caractères au plus.", "reason");
    // 404 when the session is not on this line, 409 when it is already excluded. The exclusion is
    // then inserted and the line recomputed.
    auto ls = ctx.db.one(kLineSession, {line.id, type, *sessionId});
    if (!ls) throw notFound("Cette séance ne figure pas sur cette ligne.");
    if (ctx.db.one(kExcluded, {ls->integer(0)})) throw conflict("Cette séance est déjà exclue.");
    ctx.db.exec(kExclude, {ls->integer(0), reason, ctx.userId(), ctx.now});
    recomputeChecked(ctx.db, line.id);
    return http::ok(json::object{{"message", "Séance exclue du calcul."}});
}

// The exclusion is found first and gives its line, so a restore is refused (409) once the
// statement has left the draft state.
http::Response restoreSession(http::Context& ctx) {
    auto x = ctx.db.one(kExclusion, {ctx.idParam("id")});
    if (!x) throw notFound("Exclusion introuvable.");
    auto line = loadLine(ctx.db, x->integer(1));
    requireDraft(line.status);
    ctx.db.exec(kRestore, {x->integer(0)});
    recomputeChecked(ctx.db, line.id);
    return http::ok(json::object{{"message", "Séance réintégrée au calcul."}});
}

http::Response setTaxExemption(http::Context& ctx) {
    auto line = loadLine(ctx.db, ctx.idParam("id"));
    requireDraft(line.status);
    // 422 when taxExempt cannot be read as a boolean. The flag is stored as 1 or 0.
    auto exempt = json::optBool(ctx.body(), "taxExempt");
    if (!exempt) throw unprocessable("Indiquez si la ligne est exemptée (taxExempt).", "taxExempt");
    ctx.db.exec(kSetExempt, {line.id, std::int64_t{*exempt ? 1 : 0}});
    recomputeChecked(ctx.db, line.id);
    return http::ok(json::object{{"message", *exempt ? "Ligne exemptée de la retenue fiscale." : "Retenue fiscale appliquée à la ligne."}});
}

// Only sources already proposed on the line may be set. Sources left out of the request keep their
// current amounts.
http::Response setDeductions(http::Context& ctx) {
    auto line = loadLine(ctx.db, ctx.idParam("id"));
    requireDraft(line.status);
    const auto& b = ctx.body();
    auto it = b.find("deductions");
    if (it == b.end() || !it->value().is_array())
        throw badRequest("Le champ « deductions » doit être une liste.", "deductions");
    std::map<std::int64_t, std::int64_t> proposed;
    // The map is seeded from the line's current deductions, so that count() can test whether a
    // source is proposed.
    for (const auto& r : ctx.db.query(kLineDeductions, {line.id}).rows) proposed[r.integer(0)] = r.integer(1);
    for (const auto& e : it->value().as_array()) {
        if (!e.is_object()) throw badRequest("Déduction invalide.", "deductions");
        const auto& d = e.as_object();
        auto source = json::optInteger(d, "sourceId");
        if (!source || !proposed.count(*source))
            throw unprocessable("Cette déduction n'est pas proposée sur cette ligne.", "deductions");
        // An entry without an amount sets the deduction to 0.
        auto amount = json::optAmount(d, "amount", "Montant de la déduction").value_or(0);
        // The balance leaves out this line's own current amount, so a draft can be saved again at
        // the same figure. Example: a total of 30000 with 10000 already taken by a validated
        // statement allows at most 20000. A recurring source always allows its full total.
        auto balance = ctx.db.one(kSourceBalance, {*source, line.id})->integer(0);
        if (amount > balance)
            throw unprocessable("Une déduction ne peut pas dépasser le solde restant dû (" + std::to_string(balance) + " F).",
                                "deductions");
        // Each entry is checked and written in turn. A source listed twice is checked each time
        // and keeps the last amount.
        ctx.db.exec(kSetDeduction, {line.id, *source, amount});
    }
    recomputeChecked(ctx.db, line.id);
    return http::ok(json::object{{"message", "Déductions mises à jour."}});
}

// There is no draft check: the review depends only on the line's invoice being pending.
http::Response reviewInvoice(http::Context& ctx) {
    auto line = loadLine(ctx.db, ctx.idParam("id"));
    const auto& b = ctx.body();
    auto action = json::optString(b, "action").value_or("");
    if (action != "accept" && action != "reject") throw unprocessable("Action inconnue : accept ou reject.", "action");
    std::optional<std::string> reason;
    // Only a rejection carries a reason, 1 to 1000 bytes. An acceptance stores a null reason.
    if (action == "reject") {
        reason = json::optString(b, "reason");
        if (!reason || reason->empty()) throw unprocessable("Le motif du rejet est requis.", "reason");
        if (reason->size() > 1000) throw unprocessable("Motif : 1000 caractères au plus.", "reason");
    }
    // A pending status in memory is not enough; the guarded update must also change a row, or the
    // request gets 409.
    if (line.invoiceStatus != "pending" ||
        ctx.db.exec(kReview, {line.id, std::string(action == "accept" ? "accepted" : "rejected"), store::optText(reason)}) == 0)
        throw conflict("Aucune facture en attente de vérification sur cette ligne.");
    return http::ok(json::object{{"message", action == "accept" ? "Facture acceptée." : "Facture rejetée."}});
}

// The multipart fields of a payment form (texts) and its files.
struct PaymentForm {
    // Trimmed text fields by part name. A repeated name keeps its last value.
    std::map<std::string, std::string> fields;
    // Non-empty attachment parts, in the order they were sent.
    std::vector<uploads::Part> files;
};

// Parts named "attachments[]" or "attachments" are files, and empty ones are dropped. Other parts
// count only when they have no filename, so files under other names are ignored.
PaymentForm readForm(http::Context& ctx) {
    PaymentForm f;
    for (auto& p : uploads::parseMultipart(ctx.req)) {
        if (p.name == "attachments[]" || p.name == "attachments") {
            if (!p.data.empty()) f.files.push_back(std::move(p));
        } else if (p.filename.empty()) {
            f.fields[p.name] = json::trim(p.data);
        }
    }
    // The limit is checked after the empty parts are dropped.
    if (f.files.size() > 10) throw unprocessable("Dix pièces justificatives au plus.", "attachments");
    return f;
}

}  // namespace

// Reads a payment or remittance form: a whole amount of francs written with digits only, a date and
// a method. Shared with the remittances.
FormPayment readPaymentForm(http::Context& ctx, const char* defaultMethod) {
    // Defaults apply when a field is absent: the lookups through operator[] add empty entries,
    // which the checks then read as missing.
    auto f = readForm(ctx);
    FormPayment out;
    auto amount = f.fields["amount"];
    if (amount.empty()) throw unprocessable("Le montant est requis.", "amount");
    // At most 10 digits keeps stoll within range, since 9999999999 fits in 64 bits. kMaxAmount
    // then caps it. "0" passes here; recordPayment asks for at least 1.
    if (amount.find_first_not_of("0123456789") != std::string::npos || amount.size() > 10 ||
        std::stoll(amount) > json::kMaxAmount)
        throw unprocessable("Montant invalide : un nombre entier de francs est attendu.", "amount");
    out.amount = std::stoll(amount);
    // Only the first 10 characters are kept, so "2027-03-05T10:00" is read as the date 2027-03-05.
    out.paidAt = f.fields["paidAt"].substr(0, 10);
    if (out.paidAt.empty()) throw unprocessable("La date de paiement est requise.", "paidAt");
    if (!staff::isoDate(out.paidAt)) throw unprocessable("Date invalide (AAAA-MM-JJ attendu).", "paidAt");
    // An absent or empty method takes defaultMethod ("cash" for line payments). It is then checked
    // like a sent one.
    out.method = f.fields.count("paymentMethod") && !f.fields["paymentMethod"].empty() ? f.fields["paymentMethod"]
                                                                                       : std::string(defaultMethod);
    if (!validMethod(out.method))
        throw unprocessable("Méthode de paiement inconnue : cash, bank_transfer, momo ou check.", "paymentMethod");
    // Empty notes are stored as none rather than as an empty string.
    if (f.fields.count("notes") && !f.fields["notes"].empty()) out.notes = f.fields["notes"];
    if (out.notes && out.notes->size() > 1000) throw unprocessable("Notes : 1000 caractères au plus.", "notes");
    out.files = std::move(f.files);
    return out;
}

// The stored names are joined by newlines, the format attachmentList splits. No files give an
// empty string.
std::string storeAttachments(http::Context& ctx, std::int64_t schoolId, const std::vector<uploads::Part>& files) {
    std::string names;
    for (const auto& file : files) {
        auto stored = uploads::store(ctx, file, schoolId, "payroll");
        names += (names.empty() ? "" : "\n") + stored.name;
    }
    return names;
}

namespace {

// Order matters: lock, status check, invoice check, form, amount check. Files are stored only
// after every check has passed.
http::Response recordPayment(http::Context& ctx) {
    auto lineId = ctx.idParam("id");
    ctx.db.lockForUpdate(kLockLine, {lineId});
    auto line = loadLine(ctx.db, lineId);
    if (line.status != "validated" && line.status != "in_progress")
        throw conflict("Seul un état validé ou en cours de paiement peut être payé.");
    // A teacher invoices his pay; an employee (no membership) is paid on his salary alone.
    if (line.membershipId != 0 && line.invoiceStatus != "accepted")
        throw conflict("La facture de cette ligne doit être acceptée avant le paiement.");
    auto form = readPaymentForm(ctx, "cash");
    auto money = lineMoney(ctx.db, lineId);
    if (form.amount < 1) throw unprocessable("Le montant doit être d'au moins 1 F.", "amount");
    // Example: a net of 100000 with 60000 paid leaves 40000, so 40001 is refused.
    if (form.amount > money.remaining())
        throw unprocessable("Le montant dépasse le reste à payer (" + std::to_string(money.remaining()) + " F).", "amount");
    auto names = storeAttachments(ctx, line.schoolId, form.files);
    ctx.db.exec(kInsertPayment, {lineId, form.amount, form.paidAt, form.method, names, ctx.userId(), ctx.now});
    // The new payment can move the statement to in progress or paid.
    recomputeStatus(ctx.db, line.statementId, ctx.now);
    return http::created(json::object{{"message", "Paiement enregistré avec succès."}});
}

// The payment's statement may be paid; cancelling then lets recomputeStatus move it back.
http::Response cancelPayment(http::Context& ctx) {
    auto p = ctx.db.one(kPayment, {ctx.idParam("id")});
    if (!p) throw notFound("Paiement introuvable.");
    if (p->boolean(2)) throw conflict("Ce paiement est déjà annulé.");
    auto status = p->text(4);
    if (status != "validated" && status != "in_progress" && status != "paid")
        throw conflict("Les paiements de cet état ne peuvent plus être annulés.");
    // The guarded update catches a cancellation that happened after the read above.
    if (ctx.db.exec(kCancelPayment, {p->integer(0), ctx.userId(), ctx.now}) == 0) throw conflict("Ce paiement est déjà annulé.");
    recomputeStatus(ctx.db, p->integer(3), ctx.now);
    return http::ok(json::object{{"message", "Paiement annulé."}});
}

// The teacher sends the invoice of his own line (a file he made), while one is needed. Monthly and
// summer lines each have their own path.
http::Response uploadInvoice(http::Context& ctx, bool summer) {
    // A line of the other kind gets the same 404 as a missing one.
    auto line = loadLine(ctx.db, ctx.idParam("id"));
    if (line.summer != summer) throw notFound("Ligne d'état de salaire introuvable.");
    // The route only checks for a teacher role. Ownership and the role in the line's own school
    // are checked here, once the line is known.
    if (line.userId != ctx.userId()) throw forbidden("Cette ligne de salaire ne vous concerne pas.");
    access::requireSchoolRoles(ctx, line.schoolId, access::TeacherRoles);
    if (line.status != "validated" && line.status != "in_progress")
        throw conflict("Cet état de salaire n'attend pas de facture.");
    if (line.invoiceStatus && *line.invoiceStatus != "rejected")
        throw conflict("Une facture a déjà été envoyée pour cette ligne.");
    const uploads::Part* file = nullptr;
    // file points into parts, which stays alive until the end of the function. The last part named
    // "invoice" with a filename wins.
    auto parts = uploads::parseMultipart(ctx.req);
    for (const auto& p : parts)
        if (p.name == "invoice" && !p.filename.empty()) file = &p;
    if (!file) throw unprocessable("Choisissez le fichier de la facture.", "invoice");
    // The type is judged from the file's content, not from its name or declared type.
    auto type = uploads::sniff(file->data);
    if (type != "application/pdf" && type != "image/jpeg" && type != "image/png")
        throw unprocessable("La facture doit être un fichier PDF, JPEG ou PNG.", "invoice");
    // The file is stored before the guarded update, which still refuses a concurrent upload that
    // got in first.
    auto stored = uploads::store(ctx, *file, line.schoolId, "payroll");
    // A generated flag of 0 marks an invoice sent as a file by the teacher.
    if (ctx.db.exec(kSetInvoice, {line.id, stored.name, std::int64_t{0}}) == 0)
        throw conflict("Une facture a déjà été envoyée pour cette ligne.");
    return http::ok(json::object{{"message", "Facture envoyée avec succès"}, {"invoiceFile", stored.name}});
}

// These four resolve a record's school for access checks, each within its own kind of statement.
std::optional<std::int64_t> schoolOfExclusion(store::Connection& db, std::int64_t id) {
    return access::schoolOfRecord(db, kMonthlyExclusionSchool.c_str(), id);
}
std::optional<std::int64_t> schoolOfPayment(store::Connection& db, std::int64_t id) {
    return access::schoolOfRecord(db, kMonthlyPaymentSchool.c_str(), id);
}
std::optional<std::int64_t> schoolOfSummerExclusion(store::Connection& db, std::int64_t id) {
    return access::schoolOfRecord(db, kSummerExclusionSchool.c_str(), id);
}
std::optional<std::int64_t> schoolOfSummerPayment(store::Connection& db, std::int64_t id) {
    return access::schoolOfRecord(db, kSummerPaymentSchool.c_str(), id);
}

}  // namespace

void registerLineRoutes(http::Router& r) {
    const auto line = http::recordRoles("id", schoolOfLine, "Ligne d'état de salaire introuvable.", PayrollRoles);
    // Routes that carry files accept bodies of up to 26 MiB (27262976 bytes).
    const http::RouteOptions files{.bodyLimit = 26u << 20};
    r.get("/api/payroll-statement-lines/{id}/details", line, [](http::Context& c) { return lineDetails(c, "statementStatus"); });
    r.post("/api/payroll-statement-lines/{id}/exclude-session", line, excludeSession);
    r.del("/api/payroll-session-exclusions/{id}",
          http::recordRoles("id", schoolOfExclusion, "Exclusion introuvable.", PayrollRoles), restoreSession);
    r.patch("/api/payroll-statement-lines/{id}/tax-exemption", line, setTaxExemption);
    r.patch("/api/payroll-statement-lines/{id}/deductions", line, setDeductions);
    r.patch("/api/payroll-statement-lines/{id}/invoice/review", line, reviewInvoice);
    r.post("/api/payroll-statement-lines/{id}/payments", line, recordPayment, files);
    r.patch("/api/payroll-line-payments/{id}/cancel",
            http::recordRoles("id", schoolOfPayment, "Paiement introuvable.", PayrollRoles), cancelPayment);
    // The owner and school role checks happen inside uploadInvoice.
    r.post("/api/payroll-statement-lines/{id}/invoice",
           http::fusedRoles(access::TeacherRoles, "the line's own teacher, in the line's school"),
           [](http::Context& c) { return uploadInvoice(c, false); }, files);
}

// The lines of summer-course statements: every line is an hourly teacher's, without deductions; the
// exclusion names the session alone (its type is always a class session).
void registerSummerLineRoutes(http::Router& r) {
    // Same handlers as the monthly lines, except that summer lines have no deductions route.
    const auto line = http::recordRoles("id", schoolOfSummerLine, "Ligne de salaire vacances introuvable.", PayrollRoles);
    const http::RouteOptions files{.bodyLimit = 26u << 20};
    r.get("/api/summer-course-payroll-lines/{id}/details", line, [](http::Context& c) { return lineDetails(c, "payrollStatus"); });
    r.post("/api/summer-course-payroll-lines/{id}/exclude-session", line, excludeSession);
    r.del("/api/summer-course-payroll-session-exclusions/{id}",
          http::recordRoles("id", schoolOfSummerExclusion, "Exclusion introuvable.", PayrollRoles), restoreSession);
    r.patch("/api/summer-course-payroll-lines/{id}/tax-exemption", line, setTaxExemption);
    r.patch("/api/summer-course-payroll-lines/{id}/invoice/review", line, reviewInvoice);
    r.post("/api/summer-course-payroll-lines/{id}/payments", line, recordPayment, files);
    r.patch("/api/summer-course-payroll-payments/{id}/cancel",
            http::recordRoles("id", schoolOfSummerPayment, "Paiement introuvable.", PayrollRoles), cancelPayment);
    r.post("/api/summer-course-payroll-lines/{id}/invoice",
           http::fusedRoles(access::TeacherRoles, "the line's own teacher, in the line's school"),
           [](http::Context& c) { return uploadInvoice(c, true); }, files);
}

}  // namespace norbela::payroll
