// Demo payroll of Les Lauriers: contracts in every state (the staff's demo data brings drafts and active
// ones; here an expired and a terminated one), the month before last generated, validated and paid
// (every line with its accepted invoice and its payment), the last month generated and validated, and
// the month of today left to generate. Skipped once the school has a statement.
#include <iostream>

#include "common/clock.hpp"
#include "common/errors.hpp"
#include "common/money.hpp"
#include "core/schools.hpp"
#include "docs/pdf.hpp"
#include "payroll/internal.hpp"
#include "payroll/routes.hpp"

namespace norbela::payroll {
namespace {
constexpr const char* kSchool = "SELECT id, name FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'";
constexpr const char* kHasStatement = "SELECT 1 FROM payroll_statements WHERE school_id = $1";
constexpr const char* kYear = "SELECT id, start_year FROM academic_years WHERE in_progress = 1";
constexpr const char* kMember =
    "SELECT m.id FROM memberships m JOIN users u ON u.id = m.user_id WHERE u.email = $1 AND m.school_id = $2";
constexpr const char* kHasContractOfStatus =
    "SELECT 1 FROM teacher_contracts WHERE membership_id = $1 AND status = $2";
constexpr const char* kInsertContract =
    "INSERT INTO teacher_contracts (school_id, membership_id, academic_year_id, reference, type, status, start_date, "
    "end_date, notes, termination_reason, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, 'vacataire', $5, $6, $7, $8, $9, $10, $10)";
constexpr const char* kValidate =
    "UPDATE payroll_statements SET status = 'validated', validated_at = $2, updated_at = $3 WHERE id = $1";
constexpr const char* kLines =
    "SELECT l.id, u.firstname, u.lastname FROM payroll_lines l JOIN memberships m ON m.id = l.membership_id "
    "JOIN users u ON u.id = m.user_id WHERE l.statement_id = $1 ORDER BY l.id";
constexpr const char* kAcceptInvoice =
    "UPDATE payroll_lines SET invoice_file = $2, invoice_status = 'accepted', invoice_generated = 0 WHERE id = $1";
constexpr const char* kInsertPayment =
    "INSERT INTO payroll_line_payments (line_id, amount, paid_at, method, attachments, recorded_by, created_at) "
    "VALUES ($1, $2, $3, 'bank_transfer', '', NULL, $4)";

struct DemoContract {
    const char* email;
    const char* status;  // stored status: an active contract ended before today reads "expired"
    const char* reference;
    const char* start;   // month-day in the year's first calendar year
    const char* end;
    const char* notes;
    const char* reason;  // termination reason
};
constexpr DemoContract kContracts[] = {
    {"chantal.gnonlonfoun@lauriers.test", "active", "CTR-%d-0101", "-09-01", "-09-30",
     "Remplacement pendant la rentrée ; le contrat de l'année est en brouillon.", nullptr},
    {"herve.kiki@lauriers.test", "terminated", "CTR-%d-0102", "-10-01", "-10-31", nullptr,
     "Fin de la mission de remplacement."},
};

// The teacher's invoice of a line, as he would have sent it.
std::string demoInvoice(const std::string& teacher, const std::string& school, const std::string& period, std::int64_t amount) {
    pdf::Document doc;
    doc.title("Facture");
    doc.keyValue("Émetteur", teacher);
    doc.keyValue("Client", school);
    doc.keyValue("Prestation", "Enseignement — " + period);
    doc.keyValue("Montant", money::francs(amount));
    return doc.finish();
}

}  // namespace

void seedDemo(Services& services) {
    auto lease = services.db->acquire();
    auto& db = *lease;
    const auto now = nowSeconds();
    std::vector<std::string> done;
    store::inTransaction(db, [&] {
        auto school = db.one(kSchool);
        if (!school || db.one(kHasStatement, {school->integer(0)})) return false;
        auto schoolId = school->integer(0);
        auto year = db.one(kYear);
        if (!year) return false;
        const auto startYear = std::to_string(year->integer(1));
        for (const auto& c : kContracts) {
            auto member = db.one(kMember, {std::string(c.email), schoolId});
            if (!member || db.one(kHasContractOfStatus, {member->integer(0), std::string(c.status)})) continue;
            char reference[32];
            std::snprintf(reference, sizeof reference, c.reference, static_cast<int>(year->integer(1)));
            db.exec(kInsertContract, {schoolId, member->integer(0), year->integer(0), std::string(reference),
                                      std::string(c.status), startYear + c.start, startYear + c.end,
                                      c.notes ? store::Param{std::string(c.notes)} : store::Param{nullptr},
                                      c.reason ? store::Param{std::string(c.reason)} : store::Param{nullptr}, now});
        }
        // The two months before today's: the older one paid, the last one validated. Today's month is
        // left to generate (the demo sessions of the last weeks fall in it).
        auto today = core::schoolToday(db, schoolId, now);
        int month = std::stoi(today.substr(5, 2));
        auto before = [](int m, int n) { return (m - 1 - n + 24) % 12 + 1; };
        std::vector<std::int64_t> validated;
        for (int m : {before(month, 2), before(month, 1)}) {
            db.savepoint("demo_month");
            try {
                auto g = generateMonth(db, schoolId, m, std::nullopt, now);
                db.exec(kValidate, {g.id, today, now});
                db.release("demo_month");
                validated.push_back(g.id);
                done.push_back(g.label);
            } catch (const ApiError&) {
                db.rollbackTo("demo_month");  // a month outside the year in progress, or nobody to pay
                db.release("demo_month");
            }
        }
        if (validated.size() == 2) {
            const auto paid = validated.front();
            for (const auto& l : db.query(kLines, {paid}).rows) {
                auto money = lineMoney(db, l.integer(0));
                auto label = done.front();
                uploads::Part part{"invoice", "facture.pdf", "application/pdf",
                                   demoInvoice(l.text(1) + " " + l.text(2), school->text(1), label, money.finalAmount)};
                auto stored = uploads::store(services.settings, db, part, schoolId, "payroll", std::nullopt, now);
                db.exec(kAcceptInvoice, {l.integer(0), stored.name});
                if (money.net > 0) db.exec(kInsertPayment, {l.integer(0), money.net, today, now});
            }
        }
        for (auto id : validated) recomputeStatus(db, id, now);
        return true;
    });
    for (const auto& label : done) std::cout << "État de salaire de démonstration : " << label << ".\n";
}

}  // namespace norbela::payroll
