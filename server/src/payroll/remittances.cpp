// The remittance of a statement's withheld tax to the tax office: one per payable statement, always
// for the whole tax of the statement; cancelling deletes it (the tax is then due again).
#include "common/errors.hpp"
#include "payroll/internal.hpp"
#include "payroll/routes.hpp"
#include "staff/teachers.hpp"

namespace norbela::payroll {
namespace {

// Statements of the year whose tax is to be remitted: validated and after, not drafts nor cancelled.
constexpr const char* kStatements =
    "SELECT s.id, s.year, s.month, s.status, s.tax_rate_hundredths, "
    "(SELECT COALESCE(SUM(l.tax_amount), 0) FROM payroll_lines l WHERE l.statement_id = s.id) "
    "FROM payroll_statements s WHERE s.school_id = $1 AND s.academic_year_id = $2 "
    "AND s.status IN ('validated', 'in_progress', 'paid') AND s.tax_rate_hundredths > 0 "
    "ORDER BY s.year, s.month, s.id";
// Reads a statement's remittance. payRemittance uses it only to learn whether one exists, while
// listRemittances and statementJson turn the row into JSON through remittanceJson, whose column
// order it must keep.
constexpr const char* kRemittance =
    "SELECT id, paid_at, method, notes, attachments, amount FROM payroll_tax_remittances WHERE statement_id = $1";
// Status, school and the sum of the lines' tax (0 when the statement has no line). That sum is the
// only amount payRemittance accepts.
constexpr const char* kStatement =
    "SELECT s.status, s.school_id, (SELECT COALESCE(SUM(l.tax_amount), 0) FROM payroll_lines l WHERE l.statement_id = s.id) "
    "FROM payroll_statements s WHERE s.id = $1";
// Passed to lockForUpdate before any check, so the status and existing-remittance checks below
// read the statement under that lock.
constexpr const char* kLockStatement = "SELECT id FROM payroll_statements WHERE id = $1";
constexpr const char* kInsert =
    "INSERT INTO payroll_tax_remittances (statement_id, amount, paid_at, method, notes, attachments, recorded_by, "
    "created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)";
// School reached through the remittance's statement. No row when the remittance id does not exist,
// which the cancel route reports as not found.
constexpr const char* kRemittanceSchool =
    "SELECT s.school_id FROM payroll_tax_remittances r JOIN payroll_statements s ON s.id = r.statement_id WHERE r.id = $1";
// Deleting the row is the whole cancellation, so listRemittances then shows the statement as
// unpaid again.
constexpr const char* kDelete = "DELETE FROM payroll_tax_remittances WHERE id = $1";

// Runs one remittance lookup per listed statement. The totals count each statement's current tax,
// not the remittance's stored amount. For example, with taxes 1000, 2000 and 500 and only the
// second remitted, totalDue is 3500, totalPaid is 2000 and totalRemaining is 1500.
http::Response listRemittances(http::Context& ctx) {
    auto year = staff::yearFromQuery(ctx);
    json::array items;
    std::int64_t due = 0, paid = 0;
    for (const auto& s : ctx.db.query(kStatements, {ctx.schoolId(), year.id}).rows) {
        // Column 5 is the summed tax of the statement's lines.
        auto tax = s.integer(5);
        due += tax;
        json::value remittance = nullptr;
        if (auto r = ctx.db.one(kRemittance, {s.integer(0)})) {
            remittance = remittanceJson(*r);
            paid += tax;
        }
        items.push_back(json::object{{"statementId", json::id(s.integer(0))},
                                     {"monthLabel", monthLabel(static_cast<int>(s.integer(1)), static_cast<int>(s.integer(2)))},
                                     {"statementStatus", s.text(3)},
                                     {"statementStatusLabel", statusLabel(s.text(3))},
                                     {"taxRate", rateText(s.integer(4))},
                                     {"totalTaxAmount", tax},
                                     {"isPaid", !remittance.is_null()},
                                     {"remittance", remittance}});
    }
    return http::ok(json::object{{"totalDue", due}, {"totalPaid", paid}, {"totalRemaining", due - paid}, {"items", items}});
}

// The id is a statement id, not a remittance id. Checks run in this order: lock, existence,
// status, duplicate, amount; only then are files stored and the row inserted.
http::Response payRemittance(http::Context& ctx) {
    auto id = ctx.idParam("id");
    ctx.db.lockForUpdate(kLockStatement, {id});
    auto s = ctx.db.one(kStatement, {id});
    if (!s) throw notFound("État de salaire introuvable.");
    auto status = s->text(0);
    if (status != "validated" && status != "in_progress" && status != "paid")
        throw conflict("Seule la retenue d'un état validé peut être versée.");
    if (ctx.db.one(kRemittance, {id})) throw conflict("La retenue de cet état a déjà été versée.");
    auto form = readPaymentForm(ctx, "bank_transfer");
    // A remittance always covers the statement's whole tax: another amount is refused.
    if (form.amount != s->integer(2))
        throw unprocessable("Le montant doit être le total des retenues de l'état (" + std::to_string(s->integer(2)) + " F).",
                            "amount");
    // Attachments are stored under the statement's school before the insert, and the returned
    // names are saved with the remittance.
    auto names = storeAttachments(ctx, s->integer(1), form.files);
    ctx.db.exec(kInsert, {id, form.amount, form.paidAt, form.method, store::optText(form.notes), names, ctx.userId(), ctx.now});
    return http::created(json::object{{"message", "Versement de la retenue fiscale enregistré."}});
}

// The id is the remittance's own. exec returns the number of rows deleted, so 0 means there was no
// such remittance.
http::Response cancelRemittance(http::Context& ctx) {
    auto id = ctx.idParam("id");
    if (ctx.db.exec(kDelete, {id}) == 0) throw notFound("Versement introuvable.");
    return http::ok(json::object{{"message", "Versement annulé : la retenue repasse en attente."}});
}

// Lets recordRoles resolve the school that the cancel route must be checked against.
std::optional<std::int64_t> schoolOfRemittance(store::Connection& db, std::int64_t id) {
    return access::schoolOfRecord(db, kRemittanceSchool, id);
}

}  // namespace

// Paying is keyed on the statement and checked through schoolOfStatement; cancelling is keyed on
// the remittance.
void registerRemittanceRoutes(http::Router& r) {
    r.get("/api/schools/{schoolId}/payroll-tax-remittances", http::schoolRoles("schoolId", PayrollRoles), listRemittances);
    r.post("/api/payroll-tax-remittances/{id}/pay",
           http::recordRoles("id", schoolOfStatement, "État de salaire introuvable.", PayrollRoles), payRemittance,
           {.bodyLimit = 26u << 20});
    r.patch("/api/payroll-tax-remittances/{id}/cancel",
            http::recordRoles("id", schoolOfRemittance, "Versement introuvable.", PayrollRoles), cancelRemittance);
}

}  // namespace norbela::payroll
