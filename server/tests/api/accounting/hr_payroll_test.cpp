// HR operations against the real server, and what they do to the pay statements: a loan repaid by
// instalments whose last one is the balance and that stop once repaid, oppositions once or every
// month until lifted, a cancelled down payment that is no longer deducted (and its disbursement
// cancelled), employees paid at their own tax rate, taxable and net bonuses, the refusals, and the
// wall between schools and roles. The server runs on a test clock on Friday 15 January 2027 (school
// year 2026-2027). Each test pays its own months and its own employees: February to July for the
// schedules, August and September for the others (the demo data pays December and January).
#include <gtest/gtest.h>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// Handed to the Server at suite start; the dates in the bodies below, such as "2027-01-15", are
// taken against this clock.
constexpr const char* kClock = "2027-01-15T10:00:00Z";
constexpr const char* kDirector = "directeur@lauriers.test";
constexpr const char* kAccountant = "comptable@lauriers.test";
constexpr const char* kSecretary = "secretaire@lauriers.test";
constexpr const char* kHorizon = "enseignant.directeur@horizon.test";  // director at Horizon only

// Both helpers throw on a value of another JSON kind, so a field of the wrong type fails the test
// at once.
std::string str(const bj::value& v) { return std::string(v.as_string()); }
std::int64_t num(const bj::value& v) { return v.as_int64(); }

// One Server serves the whole suite, so months paid and employees created by one test stay for the
// next; this is why each test pays its own months.
class HrPayroll : public ::testing::Test {
protected:
    // The Server must be built first, since one() below dereferences clocked; the school, the 571
    // treasury account and the 601 expense account are then looked up once for all tests.
    static void SetUpTestSuite() {
        clocked = new Server({{"NORBELA_ANSWER_CACHE_MB", "0"}}, {}, {}, kClock);
        school = std::to_string(one("SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'"));
        treasury = std::to_string(one("SELECT id FROM operation_accounts WHERE category = 'treasury' AND code = '571'"));
        expense = std::to_string(one("SELECT id FROM operation_accounts WHERE category = 'expense' AND code = '601'"));
    }
    // Nulling the pointer after deletion keeps a later use from reaching a freed server.
    static void TearDownTestSuite() {
        delete clocked;
        clocked = nullptr;
    }
    static Server* clocked;
    static std::string school, treasury, expense;

    // First row, first column of the query run against the suite's server; clocked must already be
    // set.
    static std::int64_t one(const std::string& q, const norbela::store::Params& p = {}) {
        return sql(q, p, *clocked).first().integer(0);
    }
    // Logs in again on each call with the shared password, against the clocked server rather than
    // the default one.
    Reply GET(const std::string& target, const std::string& who = kAccountant) {
        return get(target, login(who, kPassword, *clocked).token, *clocked);
    }
    // key is passed as the request's idempotency key; left empty, no replay protection is asked
    // for.
    Reply SEND(const std::string& method, const std::string& target, const bj::value& body,
               const std::string& who = kAccountant, const std::string& key = {}) {
        return send(method, target, login(who, kPassword, *clocked).token, json(body), key, *clocked);
    }

    // A new active employee; taxRate null = untaxed.
    std::string employee(const std::string& last, std::int64_t salary, bj::value taxRate = nullptr) {
        auto r = SEND("POST", "/api/schools/" + school + "/employees",
                      bj::object{{"firstname", "Test"}, {"lastname", last}, {"position", "Agent"}, {"contractType", "cdi"},
                                 {"baseSalary", salary}, {"taxRate", taxRate}, {"isCnssRegistered", false},
                                 {"isActive", true}});
        EXPECT_EQ(r.status, 201) << r.body;
        return str(r.json().at("id"));
    }
    Reply create(const std::string& kind, bj::object body, const std::string& key = {}) {
        return SEND("POST", "/api/schools/" + school + "/" + kind, body, kAccountant, key);
    }
    // Returns an empty id on failure instead of reading "id", so a refused creation fails through
    // EXPECT_EQ without a second error from the missing field.
    std::string created(const std::string& kind, bj::object body) {
        auto r = create(kind, std::move(body));
        EXPECT_EQ(r.status, 201) << r.body;
        return r.status == 201 ? str(r.json().at("id")) : std::string();
    }
    Reply cancel(const std::string& kind, const std::string& id, const std::string& reason = "Erreur de saisie") {
        return SEND("POST", "/api/" + kind + "/" + id + "/cancel", bj::object{{"cancellationReason", reason}});
    }
    // Base body shared by every HR operation: an employee beneficiary and a whole amount.
    static bj::object to(const std::string& employeeId, std::int64_t amount) {
        return bj::object{{"beneficiaryType", "employee"}, {"beneficiaryId", employeeId}, {"amount", amount}};
    }
    // A loan paid out on the clock date from the 571 account, repaid in n instalments from the
    // given month and year onwards.
    bj::object loan(const std::string& employeeId, std::int64_t amount, int n, int month, int year) {
        auto b = to(employeeId, amount);
        b["date"] = "2027-01-15";
        b["treasuryAccountId"] = treasury;
        b["nombreEcheances"] = n;
        b["premierPaiementMois"] = month;
        b["premierPaiementAnnee"] = year;
        return b;
    }

    // Only the month is sent: within the 2026-2027 school year, month 10 is October 2026 and
    // months 2 to 9 fall in 2027, as the tests' comments use them.
    std::string generate(int month) {
        auto r = SEND("POST", "/api/schools/" + school + "/payroll-statements/generate", bj::object{{"month", month}},
                      kDirector);
        EXPECT_EQ(r.status, 201) << r.body;
        return str(r.json().at("id"));
    }
    void validate(const std::string& id) {
        auto r = SEND("PATCH", "/api/payroll-statements/" + id + "/validate", bj::object{{"validatedAt", "2027-01-15"}},
                      kDirector);
        ASSERT_EQ(r.status, 200) << r.body;
    }
    // The employee's line on a statement (an empty object when he has none).
    bj::object line(const std::string& statementId, const std::string& employeeId) {
        auto st = GET("/api/payroll-statements/" + statementId, kDirector).json();
        for (const auto& l : st.at("lines").as_array())
            if (l.at("employeeId").is_string() && str(l.at("employeeId")) == employeeId) return l.as_object();
        return {};
    }
    // Records a payment of a pay statement line (the payment form is multipart).
    Reply pay(const std::string& lineId, std::int64_t amount) {
        const std::string b = "----hrpayrolltest";
        std::string body;
        // std::map sends the three fields in key order; each part is the boundary, one
        // Content-Disposition header, a blank line, then the value.
        for (const auto& [k, v] : std::map<std::string, std::string>{
                 {"amount", std::to_string(amount)}, {"paidAt", "2027-01-15"}, {"paymentMethod", "cash"}})
            body += "--" + b + "\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" + v + "\r\n";
        // The closing boundary ends in "--", and the server reads the body with the boundary named
        // in the Content-Type header below.
        body += "--" + b + "--\r\n";
        return clocked->call("POST", "/api/payroll-statement-lines/" + lineId + "/payments", body,
                             {{"Authorization", "Bearer " + login(kAccountant, kPassword, *clocked).token},
                              {"Content-Type", "multipart/form-data; boundary=" + b}});
    }
    // What a line deducts per source type ("loan" -> amount), summed.
    static std::map<std::string, std::int64_t> deducted(const bj::object& l) {
        std::map<std::string, std::int64_t> out;
        for (const auto& d : l.at("deductions").as_array()) out[str(d.at("sourceType"))] += num(d.at("amount"));
        return out;
    }
};
// Definitions of the static members the fixture shares across its tests.
Server* HrPayroll::clocked = nullptr;
std::string HrPayroll::school, HrPayroll::treasury, HrPayroll::expense;

// February to July 2027: the instalments of two loans and the deductions of two oppositions, month by
// month, each month validated before the next is generated.
TEST_F(HrPayroll, LoansAndOppositionsAcrossMonths) {
    auto big = employee("Emprunteur", 200000), small = employee("Petitpret", 50000), held = employee("Opposé", 80000);
    auto bigLoan = created("prets", loan(big, 100000, 3, 2, 2027));
    // 10 F in 7 instalments, to check rounding on a tiny loan.
    created("prets", loan(small, 10, 7, 2, 2027));
    auto once = to(held, 3000);
    once["type"] = "ponctuel";
    created("oppositions", once);
    auto monthly = to(held, 2000);
    monthly["type"] = "recurrent";
    auto recurrent = created("oppositions", monthly);

    auto list = GET("/api/schools/" + school + "/prets?search=emprunteur").json();
    ASSERT_EQ(list.at("items").as_array().size(), 1u);
    auto row = list.at("items").as_array()[0];
    // 100 000 / 3 = 33 333.33, rounded up to 33 334 per instalment; the last is the balance, 100
    // 000 - 2 × 33 334 = 33 332.
    EXPECT_EQ(num(row.at("montantEcheance")), 33334);
    // The loan reads as paid as soon as it is created, before any instalment is deducted.
    EXPECT_EQ(str(row.at("statusLabel")), "Payé");
    EXPECT_EQ(str(row.at("treasuryAccount").at("label")), "571 - Caisse principale");

    struct Month {
        int month;
        std::int64_t big, small, held;
    };
    // 100 000 in 3: 33 334 twice, then the balance; 10 in 7 (2 F an instalment) is repaid after five
    // months; the one-off opposition once, the recurring one until lifted after April.
    const Month months[] = {{2, 33334, 2, 5000}, {3, 33334, 2, 2000}, {4, 33332, 2, 2000},
                            {5, 0, 2, 0},        {6, 0, 2, 0},        {7, 0, 0, 0}};
    for (const auto& m : months) {
        auto id = generate(m.month);
        auto b = line(id, big), s = line(id, small), h = line(id, held);
        ASSERT_FALSE(b.empty() || s.empty() || h.empty()) << "month " << m.month;
        EXPECT_EQ(deducted(b)["loan"], m.big) << "month " << m.month;
        EXPECT_EQ(deducted(s)["loan"], m.small) << "month " << m.month;
        EXPECT_EQ(deducted(h)["opposition"], m.held) << "month " << m.month;
        // The employee is untaxed and has no other operation, so net is the salary less the loan
        // only.
        EXPECT_EQ(num(b.at("netAmount")), 200000 - m.big) << "untaxed employee, month " << m.month;
        // The next month is generated only after this one is validated, which is the order the
        // schedules are built on.
        validate(id);
        if (m.month == 3) {
            // Taken on a validated statement: the loan can no longer be cancelled; a recurring
            // opposition can be lifted (it stops the months to come).
            EXPECT_EQ(cancel("prets", bigLoan).status, 409);
        }
        if (m.month == 4) {
            // Lifted after April's statement is validated, so May onwards deduct nothing for it
            // while April kept its 2 000.
            ASSERT_EQ(cancel("oppositions", recurrent).status, 200);
        }
    }
    auto lifted = GET("/api/schools/" + school + "/oppositions?status=cancelled").json();
    EXPECT_EQ(str(lifted.at("items").as_array()[0].at("statusLabel")), "Levée");
}

// August 2027: two down payments, one cancelled before the statement.
TEST_F(HrPayroll, CancelledDownPaymentIsNotDeductedAndItsDisbursementIsCancelled) {
    auto e = employee("Acompté", 150000);
    // mois and annee choose the statement that deducts the down payment; the blank observations
    // are checked on the listing below.
    auto body = [&](std::int64_t amount) {
        auto b = to(e, amount);
        b["mois"] = 8;
        b["annee"] = 2027;
        b["date"] = "2027-01-14";
        b["treasuryAccountId"] = treasury;
        b["observations"] = "   ";
        return b;
    };
    // A replayed creation (same idempotency key) books once.
    auto first = create("accomptes", body(20000), "acompte-aout-1");
    ASSERT_EQ(first.status, 201) << first.body;
    // The replay with the same key answers 201 again, and the count below proves a single row was
    // booked.
    EXPECT_EQ(create("accomptes", body(20000), "acompte-aout-1").status, 201);
    EXPECT_EQ(one("SELECT COUNT(*) FROM hr_operations WHERE employee_id = $1", {std::stoll(e)}), 1);
    auto kept = str(first.json().at("id"));
    auto dropped = created("accomptes", body(5000));

    auto c = cancel("accomptes", dropped);
    ASSERT_EQ(c.status, 200) << c.body;
    EXPECT_EQ(c.message(), "Accompte annulé.");
    // Cancelling twice is refused, so a cancellation is booked only once.
    EXPECT_EQ(cancel("accomptes", dropped).status, 409) << "already cancelled";
    // Cancelling a down payment also cancels its disbursement, while the kept one's stays booked.
    EXPECT_EQ(one("SELECT COUNT(*) FROM hr_disbursements WHERE operation_id = $1 AND status = 'cancelled'",
                  {std::stoll(dropped)}), 1);
    EXPECT_EQ(one("SELECT COUNT(*) FROM hr_disbursements WHERE operation_id = $1 AND status = 'booked'",
                  {std::stoll(kept)}), 1);

    // Cancelled while the month is a draft: the draft loses it at once.
    auto late = created("accomptes", body(3000));
    auto id = generate(8);
    // 20 000 + 3 000 = 23 000; the 5 000 cancelled before generation is already left out.
    EXPECT_EQ(num(line(id, e).at("deductionAmount")), 23000);
    ASSERT_EQ(cancel("accomptes", late).status, 200);
    auto l = line(id, e);
    ASSERT_FALSE(l.empty());
    // Cancelling while the statement is a draft updates the line at once: 23 000 - 3 000 = 20 000
    // deducted, 150 000 - 20 000 = 130 000 net.
    EXPECT_EQ(num(l.at("deductionAmount")), 20000);
    EXPECT_EQ(num(l.at("netAmount")), 130000);
    validate(id);
    // Once deducted on a validated statement, the down payment can no longer be cancelled.
    EXPECT_EQ(cancel("accomptes", kept).status, 409) << "deducted on a validated statement";

    // The search "acompté" (URL-encoded) matches the employee's last name; the summary counts only
    // the active 20 000, while the rows also hold the two cancelled ones.
    auto page = GET("/api/schools/" + school + "/accomptes?search=acompt%C3%A9").json();
    EXPECT_EQ(num(page.at("summary").at("total")), 20000);
    EXPECT_EQ(num(page.at("summary").at("count")), 1);
    EXPECT_EQ(num(page.at("summary").at("cancelledCount")), 2);
    EXPECT_EQ(str(page.at("year").at("label")), "2026-2027");
    auto rows = page.at("items").as_array();
    ASSERT_EQ(rows.size(), 3u);
    // All three were created with "   " observations, so any row may be checked.
    EXPECT_TRUE(rows[0].at("observations").is_null()) << "blank observations are null";
    EXPECT_EQ(num(GET("/api/schools/" + school + "/accomptes?status=cancelled&search=acompt%C3%A9")
                      .json().at("view").at("totalItems")), 2);
}

// September 2027: employees taxed at their own rate; a taxable bonus raises the taxed base, a net
// one does not.
TEST_F(HrPayroll, EmployeeLinesUseTheirOwnRateAndBonusesTheirTaxation) {
    // Two employees taxed at 5.5 %, and one created without a rate, so untaxed.
    auto taxable = employee("Imposable", 100000, 5.5), net = employee("Nette", 100000, 5.5),
         untaxed = employee("Exonéré", 100000);
    auto bonus = [&](const std::string& who, bool isTaxable) {
        auto b = to(who, 10000);
        b["mois"] = 9;
        b["annee"] = 2027;
        b["reason"] = "Rendement";
        b["isTaxable"] = isTaxable;
        return b;
    };
    auto paid = created("primes", bonus(taxable, true));
    created("primes", bonus(net, false));
    auto cancelled = created("primes", bonus(untaxed, true));
    ASSERT_EQ(cancel("primes", cancelled).status, 200);

    auto id = generate(9);
    struct Case {
        const char* who;
        std::string employee;
        std::int64_t finalAmount, tax, net;
    };
    // Taxable: 5.5 % × 110 000 = 6 050, net 103 950; net bonus: tax on 100 000 only, 5 500, so net
    // 110 000 - 5 500 = 104 500; the cancelled bonus adds nothing.
    const Case cases[] = {
        {"taxable bonus: 5.5 % of 110 000", taxable, 110000, 6050, 103950},
        {"net bonus: 5.5 % of 100 000", net, 110000, 5500, 104500},
        {"untaxed, cancelled bonus", untaxed, 100000, 0, 100000},
    };
    for (const auto& c : cases) {
        auto l = line(id, c.employee);
        ASSERT_FALSE(l.empty()) << c.who;
        EXPECT_EQ(num(l.at("finalAmount")), c.finalAmount) << c.who;
        EXPECT_EQ(num(l.at("taxAmount")), c.tax) << c.who;
        EXPECT_EQ(num(l.at("netAmount")), c.net) << c.who;
        EXPECT_EQ(str(l.at("beneficiary").at("type")), "employee") << c.who;
    }
    // A bonus cancelled while the month is a draft leaves the line, with the tax on it.
    auto late = created("primes", bonus(net, true));
    ASSERT_EQ(SEND("DELETE", "/api/payroll-statements/" + id, bj::object{}, kDirector).status, 200);
    id = generate(9);
    EXPECT_EQ(num(line(id, net).at("finalAmount")), 120000);
    ASSERT_EQ(cancel("primes", late).status, 200);
    // Cancelling it puts the line back to 110 000 with the tax on 100 000 only, 5 500.
    EXPECT_EQ(num(line(id, net).at("finalAmount")), 110000);
    EXPECT_EQ(num(line(id, net).at("taxAmount")), 5500);
    auto details = GET("/api/payroll-statement-lines/" + str(line(id, taxable).at("id")) + "/details", kDirector).json();
    // The line details report the employee's rate as the string "5.5".
    EXPECT_EQ(str(details.at("taxRate")), "5.5");
    validate(id);
    // After validation, cancelling a bonus on the statement is refused with 409.
    auto refused = cancel("primes", paid);
    EXPECT_EQ(refused.status, 409) << "on a validated statement";
    EXPECT_EQ(refused.message(), "Cette prime figure sur un état de salaire validé : elle ne peut plus être annulée.");
}

// October 2026: a statement holds teachers and employees alike. Its count is its lines, whoever they are;
// an employee has no invoice to submit, so his line is paid at once, while a teacher's waits for his invoice.
TEST_F(HrPayroll, StatementCountsEveryBeneficiaryAndPaysEmployeesWithoutInvoice) {
    auto e = employee("Sansfacture", 70000);
    // October is validated at once; the checks below read the validated statement.
    auto id = generate(10);
    validate(id);
    auto st = GET("/api/payroll-statements/" + id, kDirector).json().as_object();
    const auto& lines = st.at("lines").as_array();
    std::string teacherLine;
    std::size_t teachers = 0, employees = 0;
    for (const auto& l : lines) {
        if (str(l.at("beneficiary").at("type")) == "employee") {
            ++employees;
        } else {
            ++teachers;
            // Keeps the id of a teacher line whose invoice is not accepted, whether the status is
            // missing or another value.
            if (!l.at("invoiceStatus").is_string() || str(l.at("invoiceStatus")) != "accepted") teacherLine = str(l.at("id"));
        }
    }
    ASSERT_GE(teachers, 1u);
    ASSERT_GE(employees, 1u);
    // teacherCount counts every line, employees included, and the list below must report the same
    // number.
    EXPECT_EQ(num(st.at("teacherCount")), static_cast<std::int64_t>(lines.size()));
    bool listed = false;
    auto list = GET("/api/schools/" + school + "/payroll-statements", kDirector).json();
    for (const auto& s : list.at("items").as_array())
        if (str(s.at("id")) == id) {
            listed = true;
            EXPECT_EQ(num(s.at("teacherCount")), static_cast<std::int64_t>(lines.size())) << "the list counts the same persons";
        }
    EXPECT_TRUE(listed);

    auto mine = line(id, e);
    ASSERT_FALSE(mine.empty());
    EXPECT_FALSE(mine.at("hasInvoice").as_bool());
    EXPECT_TRUE(mine.at("invoiceStatus").is_null());
    // Paying the whole net amount is accepted without any invoice and marks the line fully paid.
    auto paid = pay(str(mine.at("id")), num(mine.at("netAmount")));
    EXPECT_EQ(paid.status, 201) << paid.body;
    EXPECT_TRUE(line(id, e).at("isFullyPaid").as_bool());
    ASSERT_FALSE(teacherLine.empty());
    // A teacher line without an accepted invoice refuses even 1 F.
    auto refused = pay(teacherLine, 1);
    EXPECT_EQ(refused.status, 409) << refused.body;
    EXPECT_EQ(refused.message(), "La facture de cette ligne doit être acceptée avant le paiement.");
}

TEST_F(HrPayroll, RefusalsNameTheField) {
    auto e = employee("Refusé", 90000);
    auto inactive = employee("Inactif", 90000);
    // Deactivated here so the second case below can check that an inactive employee is refused as
    // beneficiary.
    ASSERT_EQ(SEND("PUT", "/api/employees/" + inactive,
                   bj::object{{"firstname", "Test"}, {"lastname", "Inactif"}, {"position", "Agent"}, {"isActive", false}})
                  .status, 200);
    // Id of a membership row of the Horizon user, sent as a teacher id that does not belong to
    // Lauriers.
    auto horizonTeacher = std::to_string(one(
        "SELECT m.id FROM memberships m JOIN users u ON u.id = m.user_id WHERE u.email = $1", {std::string(kHorizon)}));
    // Takes the body by value and returns the changed copy, so advance stays intact for the other
    // cases; nested calls set several fields.
    auto with = [&](bj::object b, const char* k, bj::value v) {
        b[k] = v;
        return b;
    };
    auto advance = to(e, 1000);
    advance["date"] = "2027-01-10";
    advance["treasuryAccountId"] = treasury;
    struct Case {
        const char* what;
        const char* kind;
        bj::object body;
        int status;
        const char* field;
    };
    // Every case expects 422 and names the refused field; an expense account is refused as
    // treasury and 1500.5 as an amount.
    const Case cases[] = {
        {"no beneficiary", "avances", with(advance, "beneficiaryId", nullptr), 422, "beneficiaryId"},
        {"inactive employee", "avances", with(advance, "beneficiaryId", bj::string(inactive.c_str())), 422, "beneficiaryId"},
        {"teacher of another school", "avances",
         with(with(advance, "beneficiaryType", "teacher"), "beneficiaryId", bj::string(horizonTeacher.c_str())), 422, "beneficiaryId"},
        {"zero amount", "avances", with(advance, "amount", 0), 422, "amount"},
        {"fractional amount", "avances", with(advance, "amount", 1500.5), 422, "amount"},
        {"no treasury account", "avances", with(advance, "treasuryAccountId", nullptr), 422, "treasuryAccountId"},
        {"an expense account", "avances", with(advance, "treasuryAccountId", bj::string(expense.c_str())), 422, "treasuryAccountId"},
        {"bad date", "avances", with(advance, "date", "15/01/2027"), 422, "date"},
        {"month 13", "accomptes", with(with(with(advance, "mois", 13), "annee", 2027), "date", "2027-01-10"), 422, "mois"},
        {"no instalments", "prets", with(loan(e, 1000, 1, 2, 2027), "nombreEcheances", 0), 422, "nombreEcheances"},
        {"unknown opposition type", "oppositions", with(to(e, 1000), "type", "mensuel"), 422, "type"},
        {"blank bonus reason", "primes", with(with(with(to(e, 1000), "mois", 9), "annee", 2027), "reason", "  "), 422,
         "reason"},
    };
    for (const auto& c : cases) {
        auto r = create(c.kind, c.body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        // The field is only read on an error status, since a success reply carries no "field".
        if (r.status >= 400) EXPECT_EQ(str(r.json().at("field")), c.field) << c.what;
    }
    // A cancellation reason of spaces is refused; the advance created here also gives employee e
    // an operation, which the deletion check below relies on.
    EXPECT_EQ(cancel("avances", created("avances", advance), "   ").status, 422) << "blank reason";

    // Employees: the CNSS number when registered, the rate within 0..100, deletion while operations exist.
    auto employeeBody = bj::object{{"firstname", "A"}, {"lastname", "B"}, {"position", "Agent"}, {"isCnssRegistered", true}};
    auto r = SEND("POST", "/api/schools/" + school + "/employees", employeeBody);
    EXPECT_EQ(r.status, 422);
    EXPECT_EQ(r.message(), "Le numéro CNSS est requis lorsque l'employé est inscrit à la CNSS");
    EXPECT_EQ(SEND("POST", "/api/schools/" + school + "/employees", with(with(employeeBody, "cnssNumber", "CN-1"), "taxRate", 100.5))
                  .status, 422);
    // e has the advance created above, so deletion is refused; the inactive employee has no
    // operation and is deleted.
    EXPECT_EQ(SEND("DELETE", "/api/employees/" + e, bj::object{}).status, 409);
    EXPECT_EQ(SEND("DELETE", "/api/employees/" + inactive, bj::object{}).status, 200);
}

TEST_F(HrPayroll, OnlyTheSchoolsFinanceRoles) {
    auto e = employee("Cloisonné", 90000);
    auto bonus = to(e, 1000);
    bonus["mois"] = 9;
    bonus["annee"] = 2027;
    bonus["reason"] = "Motif";
    auto id = created("primes", bonus);
    const std::string kinds[] = {"accomptes", "avances", "prets", "oppositions", "primes"};
    // The secretary and Horizon's director get 403 on each kind's list, while the director of
    // Lauriers gets 200.
    for (const auto& k : kinds) {
        EXPECT_EQ(GET("/api/schools/" + school + "/" + k, kSecretary).status, 403) << k;
        EXPECT_EQ(GET("/api/schools/" + school + "/" + k, kHorizon).status, 403) << k;
        EXPECT_EQ(GET("/api/schools/" + school + "/" + k, kDirector).status, 200) << k;
    }
    EXPECT_EQ(SEND("POST", "/api/schools/" + school + "/primes", bonus, kHorizon).status, 403);
    EXPECT_EQ(SEND("POST", "/api/primes/" + id + "/cancel", bj::object{{"cancellationReason", "x"}}, kHorizon).status, 403);
    EXPECT_EQ(SEND("PUT", "/api/employees/" + e, bj::object{{"firstname", "X"}}, kHorizon).status, 403);
    EXPECT_EQ(SEND("DELETE", "/api/employees/" + e, bj::object{}, kSecretary).status, 403);
    // An id of another kind names nothing on this route.
    EXPECT_EQ(cancel("accomptes", id).status, 404);
    // Horizon's director sees none of Lauriers' operations in his own school.
    auto horizon = std::to_string(one("SELECT id FROM schools WHERE name <> 'Complexe Scolaire Les Lauriers' AND id IN "
                                      "(SELECT school_id FROM memberships m JOIN users u ON u.id = m.user_id WHERE u.email = $1)",
                                      {std::string(kHorizon)}));
    auto theirs = GET("/api/schools/" + horizon + "/primes", kHorizon);
    ASSERT_EQ(theirs.status, 200) << theirs.body;
    EXPECT_EQ(num(theirs.json().at("view").at("totalItems")), 0);
}

}  // namespace
