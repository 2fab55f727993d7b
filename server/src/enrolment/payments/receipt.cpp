// The receipt of a payment (PDF) and the numbering of receipts.
#include <algorithm>
#include <cstdio>

#include "common/errors.hpp"
#include "common/money.hpp"
#include "docs/csv.hpp"
#include "docs/pdf.hpp"
#include "enrolment/payments/internal.hpp"
#include "enrolment/payments/statements.hpp"
#include "enrolment/students.hpp"

namespace norbela::enrolment {

using namespace paymentsql;

// Each school and academic year has its own receipt counter: the counter key combines "receipt-"
// and the year id, so numbering restarts for every year. The two year numbers are reduced to their
// last two digits; for example, 7 and 8 with sequence 42 give "REC-0708-000042". The 48-byte
// buffer fits any 64-bit sequence value.
std::string nextReceiptReference(store::Connection& db, const RegistrationRef& reg, std::int64_t startYear,
                                 std::int64_t endYear) {
    auto seq = nextCounter(db, reg.schoolId, "receipt-" + std::to_string(reg.yearId));
    char ref[48];
    std::snprintf(ref, sizeof ref, "REC-%02lld%02lld-%06lld", static_cast<long long>(startYear % 100),
                  static_cast<long long>(endYear % 100), static_cast<long long>(seq));
    return ref;
}

// The receipt is refused unless the payment is completed. The full row is then read through
// kPaymentColumns, which gives these positions: 1 reference, 2 amount, 3 method, 5 paid_at, 6
// created_at, 7 payer, 8 external reference, 10 last name, 11 first name, 12 class, 13 id number.
http::Response receipt(http::Context& ctx) {
    auto p = ctx.db.one("SELECT id, school_id, registration_id, status FROM fee_payments WHERE id = $1",
                        {ctx.idParam("id")});
    if (!p) throw notFound("Paiement introuvable.");
    if (p->text(3) != "completed") throw conflict("Reçu disponible uniquement pour un paiement confirmé.");
    auto reg = *findRegistration(ctx.db, p->integer(2));
    auto row = *ctx.db.one(std::string(kPaymentColumns) + "WHERE p.id = $1", {p->integer(0)});
    auto school = *ctx.db.one("SELECT name, phone1, address, city, email, timezone FROM schools WHERE id = $1",
                              {reg.schoolId});
    auto tz = school.text(5);
    auto year = ctx.db.one("SELECT label FROM academic_years WHERE id = $1", {reg.yearId});
    auto cashier = ctx.db.one("SELECT u.firstname, u.lastname FROM fee_payments p JOIN users u ON u.id = p.cashier_id "
                              "WHERE p.id = $1",
                              {p->integer(0)});
    // The balance is read with this payment's id, and its fees, total paid and remaining amount
    // fill the three closing lines.
    auto after = balanceOf(ctx.db, reg, p->integer(0));
    auto amount = row.integer(2);

    pdf::Document doc;
    doc.title(school.text(0));
    std::string contact = school.text(2);
    // The address, city, phone and email are each added only when present, and a separator goes in
    // only after a part that is not empty; for example, an empty address, city "X" and phone "1"
    // give "X · Tél. 1".
    if (!school.text(3).empty()) contact += (contact.empty() ? "" : ", ") + school.text(3);
    if (!school.text(1).empty()) contact += (contact.empty() ? "" : " · ") + std::string("Tél. ") + school.text(1);
    if (!school.text(4).empty()) contact += (contact.empty() ? "" : " · ") + school.text(4);
    if (!contact.empty()) doc.paragraph(contact);
    doc.space(8);
    doc.heading("Reçu de paiement de scolarité");
    doc.keyValue("Reçu n°", row.text(1));
    // The date is paid_at when it is set, else created_at, shown in the school's timezone.
    doc.keyValue("Date", displayDateTime(tz, row.isNull(5) ? row.integer(6) : row.integer(5)));
    doc.keyValue("Élève", row.text(10) + " " + row.text(11));
    doc.keyValue("Matricule", row.text(13));
    doc.keyValue("Classe", row.text(12));
    // If the year row is not found, a dash is shown instead of its label.
    doc.keyValue("Année scolaire", year ? year->text(0) : std::string("—"));
    doc.space(4);
    doc.keyValue("Montant", money::fcfa(amount));
    doc.keyValue("Montant en lettres", money::fcfaInWords(amount));
    doc.keyValue("Méthode", methodLabel(row.text(3)));
    if (!row.isNull(8)) doc.keyValue("Référence externe", row.text(8));
    if (!row.isNull(7)) doc.keyValue("Payé par", row.text(7));
    // A payment without a cashier has no joined row, so this line is left out. Trimming drops the
    // stray space when one of the names is empty.
    if (cashier) doc.keyValue("Encaissé par", json::trim(cashier->text(0) + " " + cashier->text(1)));
    doc.space(4);
    doc.keyValue("Total dû pour l'année", money::fcfa(after.fees));
    doc.keyValue("Total payé à ce jour", money::fcfa(after.totalPaid));
    // The remaining amount is clamped at zero, so an overpaid balance shows 0 rather than a
    // negative amount.
    doc.keyValue("Reste à payer après ce paiement", money::fcfa(std::max<std::int64_t>(0, after.remaining)));
    doc.space(16);
    doc.paragraph("Ce reçu atteste le paiement ci-dessus. Conservez-le : il vous sera demandé en cas de réclamation.", 9);
    return http::document(doc.finish(), "application/pdf", "recu-" + csv::fileSlug(row.text(1)) + ".pdf");
}

}  // namespace norbela::enrolment
