// Pay statements against the real server: the pay of a month computed by hand, generation that
// answers the same statement twice, the statement's state machine, payments bounded by what remains,
// the teacher who sees only his own lines, and the wall between schools. The server runs on a test
// clock on Friday 15 January 2027; the month paid is November 2026, where the demo data has no
// session, so that the fixture's sessions are the only ones counted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/crypto.hpp"
#include "common/sealed.hpp"
#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// as_string and as_int64 throw if the JSON value is of another kind, which ends the test with an
// error rather than a wrong value.
std::string str(const bj::value& v) { return std::string(v.as_string()); }
std::int64_t num(const bj::value& v) { return v.as_int64(); }

// Passed to the Server at start and set again in SetUp before each test.
constexpr const char* kClock = "2027-01-15T10:00:00Z";
constexpr const char* kDirector = "directeur@lauriers.test";
constexpr const char* kAccountant = "comptable@lauriers.test";
constexpr const char* kSecretary = "secretaire@lauriers.test";
constexpr const char* kSerge = "enseignant@lauriers.test";       // hourly teacher (vacataire)
constexpr const char* kReine = "reine.agossou@lauriers.test";    // permanent, 185 000 F a month (no password)
constexpr const char* kHorizon = "enseignant.directeur@horizon.test";  // director and teacher at Horizon only

class Payroll : public ::testing::Test {
protected:
    // One server and one fixture for the whole suite. Only the November and December 2026
    // statements are cleared between tests, so the fixture's rows are shared by all tests.
    static void SetUpTestSuite() {
        clocked = new Server({{"NORBELA_ANSWER_CACHE_MB", "0"}}, {}, {}, kClock);
        fixture();
    }
    static void TearDownTestSuite() {
        delete clocked;
        clocked = nullptr;
    }
    static Server* clocked;
    // Ids are kept as strings because they are compared with JSON ids and put into URLs.
    // std::stoll converts them back for SQL parameters.
    static std::string school, serge, reine, loan;

    // Runs the query and returns the first column of the first row as an integer. It is used both
    // for lookups and for INSERT … RETURNING id.
    static std::int64_t one(const std::string& q, const norbela::store::Params& p = {}) {
        return sql(q, p, *clocked).first().integer(0);
    }

    // November 2026 for Serge: two slots (3 000 F/h, and one at the 6e default rate set to 2 000 F/h),
    // sessions on both, one outside the month and one not closed, an approved extra session, and a
    // bonus paid net. Reine repays a loan of 100 000 F by 40 000 F a month from November.
    static void fixture() {
        school = std::to_string(one("SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'"));
        // Serge's and Reine's membership ids in Les Lauriers, the ids that lines, slots and
        // deductions refer to.
        auto member = [](const char* email) {
            return one("SELECT m.id FROM memberships m JOIN users u ON u.id = m.user_id WHERE u.email = $1 AND m.school_id = $2",
                       {std::string(email), std::stoll(school)});
        };
        auto s = member(kSerge), r = member(kReine);
        serge = std::to_string(s);
        reine = std::to_string(r);
        auto year = one("SELECT id FROM academic_years WHERE in_progress = 1");
        // ORDER BY id LIMIT 1 picks the same 6e classroom on every run.
        auto cls = one("SELECT id FROM classrooms WHERE school_id = $1 AND level = '6e' ORDER BY id LIMIT 1", {std::stoll(school)});
        auto course = one("SELECT id FROM courses WHERE name = 'Physique-Chimie'");
        // Slot b below has a NULL hourly rate, so its sessions fall back to this 6e default of 2
        // 000 F.
        sql("UPDATE payroll_hourly_rates SET rate = 2000 WHERE level = '6e'", {}, *clocked);
        // The demo employees are paid on the statements too; this suite counts the teachers' pay alone.
        sql("UPDATE employees SET is_active = 0 WHERE school_id = $1", {std::stoll(school)}, *clocked);
        // Minutes count from midnight, so 480–600 is 8:00–10:00, two hours. The rate is a Param so
        // that slot b can pass nullptr and store NULL.
        auto slot = [&](int day, int start, int end, norbela::store::Param rate) {
            return one("INSERT INTO timetable_entries (school_id, academic_year_id, classroom_id, course_id, membership_id, "
                       "day_of_week, start_minute, end_minute, hourly_rate, created_at) "
                       "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, 0) RETURNING id",
                       {std::stoll(school), year, cls, course, s, day, start, end, rate});
        };
        // Slot a: 120 minutes at 3 000 F/h, 6 000 F per session.
        auto a = slot(1, 480, 600, std::int64_t{3000});
        // Slot b: 600–650 is 50 minutes with no rate of its own.
        auto b = slot(2, 600, 650, nullptr);
        auto session = [&](std::int64_t slotId, const char* date, int start, int end, const char* status) {
            sql("INSERT INTO class_sessions (school_id, academic_year_id, timetable_entry_id, membership_id, classroom_id, "
                "course_id, session_date, status, scheduled_start_minute, scheduled_end_minute, created_at, updated_at) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, 0, 0)",
                {std::stoll(school), year, slotId, s, cls, course, std::string(date), std::string(status), start, end}, *clocked);
        };
        session(a, "2026-11-02", 480, 600, "completed");    // 2 h x 3 000 = 6 000
        session(a, "2026-11-09", 480, 600, "completed");    // 6 000, excluded by the test
        session(b, "2026-11-03", 600, 650, "completed");    // 50 min x 2 000 = 1 666.67 -> 1 667
        session(a, "2026-10-26", 480, 600, "completed");    // October: not this month
        session(a, "2026-11-16", 480, 600, "in_progress");  // not closed: not paid
        // 1 h 30 at his 3 000 F slot rate x 1.5 = 4 500 F/h -> 6 750.
        sql("INSERT INTO extra_session_requests (school_id, academic_year_id, membership_id, classroom_id, course_id, type, "
            "proposed_date, start_minute, end_minute, reason, status, created_at, updated_at) "
            "VALUES ($1, $2, $3, $4, $5, 'rattrapage', '2026-11-20', 840, 930, 'Retard', 'approved', 0, 0)",
            {std::stoll(school), year, s, cls, course}, *clocked);
        // taxable is 0, so this 5 000 F is added to Serge's pay but left out of the taxed base.
        sql("INSERT INTO payroll_bonuses (school_id, membership_id, year, month, amount, taxable, label, created_at) "
            "VALUES ($1, $2, 2026, 11, 5000, 0, 'Prime de surveillance', 0)",
            {std::stoll(school), s}, *clocked);
        // 100 000 F repaid at 40 000 F a month from November 2026. The id is kept so tests can set
        // this source's amount on a line.
        loan = std::to_string(one(
            "INSERT INTO payroll_deduction_sources (school_id, membership_id, type, label, total_amount, instalment, "
            "first_year, first_month, created_at) VALUES ($1, $2, 'loan', 'Prêt scolarité', 100000, 40000, 2026, 11, 0) "
            "RETURNING id",
            {std::stoll(school), r}));
    }

    // Logs in afresh for each request, so every call carries a valid token for that account.
    std::string token(const std::string& who) { return login(who, kPassword, *clocked).token; }
    Reply GET(const std::string& target, const std::string& who) { return get(target, token(who), *clocked); }
    // An empty key is passed as is to send. Only a non-empty key gives the request an idempotency
    // key.
    Reply SEND(const std::string& method, const std::string& target, const std::string& who,
               const bj::value& body = bj::object{}, const std::string& key = {}) {
        return send(method, target, token(who), json(body), key, *clocked);
    }
    // Builds a multipart/form-data body by hand. Each field is a plain part and each file a part
    // named piece.pdf of type application/pdf, and the body ends with the closing boundary.
    Reply multipart(const std::string& target, const std::string& who,
                    const std::vector<std::pair<std::string, std::string>>& fields,
                    const std::vector<std::pair<std::string, std::string>>& files = {}, const std::string& key = {}) {
        const std::string b = "----payrolltest";
        std::string body;
        for (const auto& [k, v] : fields)
            body += "--" + b + "\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" + v + "\r\n";
        for (const auto& [k, v] : files)
            body += "--" + b + "\r\nContent-Disposition: form-data; name=\"" + k +
                    "\"; filename=\"piece.pdf\"\r\nContent-Type: application/pdf\r\n\r\n" + v + "\r\n";
        body += "--" + b + "--\r\n";
        std::map<std::string, std::string> h{{"Authorization", "Bearer " + token(who)},
                                             {"Content-Type", "multipart/form-data; boundary=" + b}};
        // The header is sent only when a key is given, so requests without one are not
        // deduplicated.
        if (!key.empty()) h["X-Idempotency-Key"] = key;
        return clocked->call("POST", target, body, h);
    }
    // Just enough bytes to begin with %PDF, for upload endpoints that expect a PDF.
    static std::string pdf() { return "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n"; }

    // Only the month is sent. SetUp clears November and December 2026, the months these
    // generations create.
    Reply generate(int month, const std::string& who = kDirector) {
        return SEND("POST", "/api/schools/" + school + "/payroll-statements/generate", who, bj::object{{"month", month}});
    }
    bj::object statement(const std::string& id, const std::string& who = kDirector) {
        auto r = GET("/api/payroll-statements/" + id, who);
        // A value-returning helper cannot use ASSERT, so a bad status is recorded and the test
        // carries on with whatever body came back.
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json().as_object();
    }
    // When no line matches, the failure is recorded and an empty object is returned. The caller's
    // next at() then throws.
    bj::object line(const bj::object& st, const std::string& membership) {
        for (const auto& l : st.at("lines").as_array())
            if (str(l.at("membershipId")) == membership) return l.as_object();
        ADD_FAILURE() << "no line for membership " << membership;
        return {};
    }
    // Deletes whatever statement a test left for the month, so that each test starts from nothing.
    void clearMonth(int year, int month) {
        // Deletes children before parents: exclusions, line sessions, deductions, payments,
        // remittances, lines, then statements. This way no row is left pointing at a deleted one.
        for (auto q : {"DELETE FROM payroll_session_exclusions WHERE line_session_id IN (SELECT ls.id FROM payroll_line_sessions ls "
                       "JOIN payroll_lines l ON l.id = ls.line_id JOIN payroll_statements s ON s.id = l.statement_id "
                       "WHERE s.year = $1 AND s.month = $2)",
                       "DELETE FROM payroll_line_sessions WHERE line_id IN (SELECT l.id FROM payroll_lines l JOIN "
                       "payroll_statements s ON s.id = l.statement_id WHERE s.year = $1 AND s.month = $2)",
                       "DELETE FROM payroll_line_deductions WHERE line_id IN (SELECT l.id FROM payroll_lines l JOIN "
                       "payroll_statements s ON s.id = l.statement_id WHERE s.year = $1 AND s.month = $2)",
                       "DELETE FROM payroll_line_payments WHERE line_id IN (SELECT l.id FROM payroll_lines l JOIN "
                       "payroll_statements s ON s.id = l.statement_id WHERE s.year = $1 AND s.month = $2)",
                       "DELETE FROM payroll_tax_remittances WHERE statement_id IN (SELECT id FROM payroll_statements "
                       "WHERE year = $1 AND month = $2)",
                       "DELETE FROM payroll_lines WHERE statement_id IN (SELECT id FROM payroll_statements WHERE year = $1 "
                       "AND month = $2)",
                       "DELETE FROM payroll_statements WHERE year = $1 AND month = $2"})
            sql(q, {std::int64_t{year}, std::int64_t{month}}, *clocked);
    }
    void SetUp() override {
        // Puts the test clock back to the suite's date before each test.
        clocked->setClock(kClock);
        clearMonth(2026, 11);
        clearMonth(2026, 12);
    }
    // 201 means the month was newly generated; generating an existing draft answers 200 instead.
    std::string generated(int month) {
        auto r = generate(month);
        EXPECT_EQ(r.status, 201) << r.body;
        return str(r.json().at("id"));
    }
    // An ASSERT in a void helper only returns from the helper. The calling test goes on, with the
    // failure already recorded.
    void validate(const std::string& id) {
        auto r = SEND("PATCH", "/api/payroll-statements/" + id + "/validate", kDirector, bj::object{{"validatedAt", "2026-11-30"}});
        ASSERT_EQ(r.status, 200) << r.body;
    }
    // Reads the line's details and returns the id of the regular session on that date. The type
    // filter keeps the extra session out of the match.
    std::string sergeSessionOn(const std::string& lineId, const std::string& date) {
        auto d = GET("/api/payroll-statement-lines/" + lineId + "/details", kDirector).json();
        for (const auto& s : d.at("sessions").as_array())
            if (str(s.at("date")) == date && str(s.at("type")) == "regular") return str(s.at("id"));
        ADD_FAILURE() << "no session on " << date;
        return {};
    }
};
Server* Payroll::clocked = nullptr;
std::string Payroll::school, Payroll::serge, Payroll::reine, Payroll::loan;

TEST_F(Payroll, HandComputedMonth) {
    auto id = generated(11);
    auto st = statement(id);
    EXPECT_EQ(str(st.at("monthLabel")), "Novembre 2026");
    EXPECT_EQ(str(st.at("status")), "draft");
    // The tax rate comes back as a string, 5 %.
    EXPECT_EQ(str(st.at("taxRate")), "5");
    auto s = line(st, serge);
    auto lineId = str(s.at("id"));
    auto d = GET("/api/payroll-statement-lines/" + lineId + "/details", kDirector).json().as_object();
    // Each session's amount, rounded to the franc (halves up), and what each case contributes.
    struct Case {
        const char* what;
        const char* date;
        const char* type;
        std::int64_t rate, amount;
    };
    const Case cases[] = {
        {"2 h at the slot's rate", "2026-11-02", "regular", 3000, 6000},
        {"second 2 h session", "2026-11-09", "regular", 3000, 6000},
        {"50 min at the level's default rate, rounded", "2026-11-03", "regular", 2000, 1667},
        {"extra session: slot rate x 1.5", "2026-11-20", "extra_session", 4500, 6750},
    };
    auto sessions = d.at("sessions").as_array();
    // Four sessions: the October one and the in_progress one must be missing.
    ASSERT_EQ(sessions.size(), std::size(cases)) << "October, and a session not closed, are not paid";
    for (const auto& c : cases) {
        bool found = false;
        // Matching by both date and type keeps the extra session on 20 November apart from regular
        // sessions.
        for (const auto& x : sessions)
            if (str(x.at("date")) == c.date && str(x.at("type")) == c.type) {
                found = true;
                EXPECT_EQ(num(x.at("hourlyRate")), c.rate) << c.what;
                EXPECT_EQ(num(x.at("amount")), c.amount) << c.what;
            }
        EXPECT_TRUE(found) << c.what;
    }
    // 20 417 gross + 5 000 bonus paid net; tax 5 % of 20 417 = 1 020.85 -> 1 021.
    EXPECT_EQ(num(d.at("totalAmount")), 20417);
    EXPECT_EQ(num(s.at("bonusAmount")), 5000);
    // 20 417 + 5 000 = 25 417. The bonus is added after the base, and the 1 021 tax comes from the
    // 20 417 only. Net is 25 417 − 1 021 = 24 396.
    EXPECT_EQ(num(s.at("finalAmount")), 25417);
    EXPECT_EQ(num(s.at("taxAmount")), 1021);
    EXPECT_EQ(num(s.at("netAmount")), 24396);

    // Excluding the second session: 14 417 taxed -> 720.85 -> 721.
    auto x = SEND("POST", "/api/payroll-statement-lines/" + lineId + "/exclude-session", kDirector,
                  bj::object{{"sessionId", sergeSessionOn(lineId, "2026-11-09")}, {"sessionType", "regular"}, {"reason", "Absent"}});
    ASSERT_EQ(x.status, 200) << x.body;
    s = line(statement(id), serge);
    // Without the 6 000 F session: 19 417 final, tax on 14 417 = 721, net 19 417 − 721 = 18 696.
    EXPECT_EQ(num(s.at("finalAmount")), 19417);
    EXPECT_EQ(num(s.at("taxAmount")), 721);
    EXPECT_EQ(num(s.at("netAmount")), 18696);

    // Reine: 185 000, tax 9 250, and the loan's instalment.
    auto r = line(statement(id), reine);
    EXPECT_EQ(num(r.at("finalAmount")), 185000);
    EXPECT_EQ(num(r.at("taxAmount")), 9250);
    EXPECT_EQ(num(r.at("deductionAmount")), 40000);
    // 185 000 − 9 250 tax − 40 000 instalment = 135 750.
    EXPECT_EQ(num(r.at("netAmount")), 135750);
    // Exempted: no tax.
    ASSERT_EQ(SEND("PATCH", "/api/payroll-statement-lines/" + str(r.at("id")) + "/tax-exemption", kDirector,
                   bj::object{{"taxExempt", true}}).status, 200);
    r = line(statement(id), reine);
    EXPECT_EQ(num(r.at("taxAmount")), 0);
    // With the exemption, net is 185 000 − 40 000 = 145 000.
    EXPECT_EQ(num(r.at("netAmount")), 145000);
    auto total = statement(id);
    EXPECT_EQ(num(total.at("totalAmount")), 19417 + 185000);
    // Reine is exempt, so the statement's tax is Serge's 721 alone.
    EXPECT_EQ(num(total.at("totalTaxAmount")), 721);
}

TEST_F(Payroll, PostponedDeductionIsProposedAgainAndNeverAboveTheBalance) {
    auto nov = generated(11);
    auto lineId = str(line(statement(nov), reine).at("id"));
    // Replaces the line's deductions with one entry for the loan at the given amount.
    auto set = [&](std::int64_t amount) {
        return SEND("PATCH", "/api/payroll-statement-lines/" + lineId + "/deductions", kDirector,
                    bj::object{{"deductions", bj::array{bj::object{{"sourceId", loan}, {"amount", amount}}}}});
    };
    // The loan's balance is 100 000, so 100 001 is one franc too many.
    EXPECT_EQ(set(100001).status, 422) << "above the loan's balance";
    // An amount of 0 postpones the instalment for this month.
    ASSERT_EQ(set(0).status, 200);  // postponed
    EXPECT_EQ(num(line(statement(nov), reine).at("deductionAmount")), 0);
    validate(nov);
    // December proposes the instalment again: nothing was repaid.
    auto dec = generated(12);
    auto r = line(statement(dec), reine);
    ASSERT_EQ(r.at("deductions").as_array().size(), 1u);
    EXPECT_EQ(num(r.at("deductions").as_array()[0].at("amount")), 40000);
}

TEST_F(Payroll, GeneratingTwiceAnswersTheSameStatement) {
    auto first = generate(11);
    ASSERT_EQ(first.status, 201) << first.body;
    auto before = statement(str(first.json().at("id")));
    // The second generation of an open draft answers 200 with the same id, and the statement's
    // content is unchanged.
    auto second = generate(11);
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_EQ(str(second.json().at("id")), str(first.json().at("id")));
    EXPECT_EQ(statement(str(second.json().at("id"))), before);
    // Once validated, another generation of the month is refused until it is cancelled.
    validate(str(first.json().at("id")));
    // 409 while the month's statement is validated.
    EXPECT_EQ(generate(11).status, 409);
}

TEST_F(Payroll, StateMachine) {
    auto id = generated(11);
    auto st = statement(id);
    auto sergeLine = str(line(st, serge).at("id"));
    auto session = sergeSessionOn(sergeLine, "2026-11-02");
    using Action = std::function<int()>;
    // Each action returns only the HTTP status. It captures the statement, line and session by
    // reference, so every row acts on the same statement.
    const std::map<std::string, Action> actions{
        {"exclude", [&] { return SEND("POST", "/api/payroll-statement-lines/" + sergeLine + "/exclude-session", kDirector,
                                      bj::object{{"sessionId", session}, {"sessionType", "regular"}, {"reason", "Test"}}).status; }},
        {"exempt", [&] { return SEND("PATCH", "/api/payroll-statement-lines/" + sergeLine + "/tax-exemption", kDirector,
                                     bj::object{{"taxExempt", true}}).status; }},
        {"validate", [&] { return SEND("PATCH", "/api/payroll-statements/" + id + "/validate", kDirector,
                                       bj::object{{"validatedAt", "2026-11-30"}}).status; }},
        {"cancel", [&] { return SEND("PATCH", "/api/payroll-statements/" + id + "/cancel", kDirector,
                                     bj::object{{"cancelledAt", "2026-12-01"}}).status; }},
        {"delete", [&] { return SEND("DELETE", "/api/payroll-statements/" + id, kDirector).status; }},
        {"pay", [&] { return multipart("/api/payroll-statement-lines/" + sergeLine + "/payments", kDirector,
                                       {{"amount", "100"}, {"paidAt", "2026-12-02"}, {"paymentMethod", "cash"}}).status; }},
    };
    // Each row: the status reached, then the answer to each action tried there (refusals change nothing).
    struct Row {
        const char* status;
        std::map<std::string, int> expect;
    };
    // std::map runs the actions of a row in name order, not in the order written. In the draft
    // row, cancel and pay are refused before the exclusion and exemption succeed.
    auto check = [&](const Row& row) {
        ASSERT_EQ(str(statement(id).at("status")), row.status);
        for (const auto& [name, code] : row.expect) EXPECT_EQ(actions.at(name)(), code) << row.status << " / " << name;
    };
    // In draft only line edits pass; cancel and pay are refused.
    check({"draft", {{"cancel", 409}, {"pay", 409}, {"exempt", 200}, {"exclude", 200}}});
    check({"draft", {{"validate", 200}}});
    // A validated statement refuses every edit, a second validation, deletion, and a payment
    // before any invoice.
    check({"validated", {{"exclude", 409}, {"exempt", 409}, {"validate", 409}, {"delete", 409}, {"pay", 409}}});
    check({"validated", {{"cancel", 200}}});
    // Cancelled is final for these actions. Only a new generation of the month is allowed.
    check({"cancelled", {{"exclude", 409}, {"validate", 409}, {"cancel", 409}, {"delete", 409}, {"pay", 409}}});
    // A cancelled month can be generated again; a draft can be deleted.
    auto again = generated(11);
    // Regeneration after cancelling makes a new statement rather than reopening the old one.
    EXPECT_NE(again, id);
    EXPECT_EQ(SEND("DELETE", "/api/payroll-statements/" + again, kDirector).status, 200);
    EXPECT_EQ(GET("/api/payroll-statements/" + again, kDirector).status, 404);
}

TEST_F(Payroll, PaymentsNeedAnAcceptedInvoiceAndStayWithinWhatRemains) {
    auto id = generated(11);
    validate(id);
    auto sergeLine = line(statement(id), serge);
    auto lineId = str(sergeLine.at("id"));
    // 24 396 here, as in HandComputedMonth before the exclusion, since SetUp cleared the month.
    auto net = num(sergeLine.at("netAmount"));
    // Pays on Serge's line as the accountant, always with one PDF attachment. The key, if given,
    // makes the request idempotent.
    auto pay = [&](std::int64_t amount, const std::string& key = {}) {
        return multipart("/api/payroll-statement-lines/" + lineId + "/payments", kAccountant,
                         {{"amount", std::to_string(amount)}, {"paidAt", "2026-12-05"}, {"paymentMethod", "momo"}},
                         {{"attachments[]", pdf()}}, key);
    };
    // The amount is valid, but there is no accepted invoice yet.
    EXPECT_EQ(pay(1000).status, 409) << "no invoice yet";
    // Serge sends his invoice; another teacher cannot.
    EXPECT_EQ(multipart("/api/payroll-statement-lines/" + lineId + "/invoice", kHorizon, {}, {{"invoice", pdf()}}).status, 403);
    auto up = multipart("/api/payroll-statement-lines/" + lineId + "/invoice", kSerge, {}, {{"invoice", pdf()}});
    ASSERT_EQ(up.status, 200) << up.body;
    // The teacher may upload his invoice but not review it. Only the accountant's acceptance opens
    // payment.
    EXPECT_EQ(SEND("PATCH", "/api/payroll-statement-lines/" + lineId + "/invoice/review", kSerge,
                   bj::object{{"action", "accept"}}).status, 403);
    ASSERT_EQ(SEND("PATCH", "/api/payroll-statement-lines/" + lineId + "/invoice/review", kAccountant,
                   bj::object{{"action", "accept"}}).status, 200);
    // An amount with trailing letters is refused rather than read as 150.
    EXPECT_EQ(multipart("/api/payroll-statement-lines/" + lineId + "/payments", kAccountant,
                        {{"amount", "150abc"}, {"paidAt", "2026-12-05"}, {"paymentMethod", "cash"}}).status, 422);
    EXPECT_EQ(pay(net + 1).status, 422) << "one franc above what remains";
    // A replay under the same key pays once.
    ASSERT_EQ(pay(1000, "pay-1").status, 201);
    ASSERT_EQ(pay(1000, "pay-1").status, 201);
    auto s = line(statement(id), serge);
    EXPECT_EQ(num(s.at("paidAmount")), 1000);
    // One payment moves the statement from validated to in_progress.
    EXPECT_EQ(str(statement(id).at("status")), "in_progress");
    // After 1 000 paid, the whole net is now 1 000 over what remains.
    EXPECT_EQ(pay(net).status, 422);
    ASSERT_EQ(pay(net - 1000).status, 201) << "exactly what remains";
    s = line(statement(id), serge);
    EXPECT_TRUE(s.at("isFullyPaid").as_bool());
    // Reine's line is still to pay.
    EXPECT_EQ(str(statement(id).at("status")), "in_progress");
    // Cancelling a payment: the amount is due again.
    auto d = GET("/api/payroll-statement-lines/" + lineId + "/details", kAccountant).json();
    // The remaining amount of 1 000 checked next expects the first listed payment to be the 1 000
    // F one.
    auto paymentId = str(d.at("payments").as_array()[0].at("id"));
    EXPECT_EQ(d.at("payments").as_array()[0].at("attachments").as_array().size(), 1u);
    ASSERT_EQ(SEND("PATCH", "/api/payroll-line-payments/" + paymentId + "/cancel", kAccountant).status, 200);
    EXPECT_EQ(num(line(statement(id), serge).at("remainingAmount")), 1000);
    // A statement with active payments cannot be cancelled.
    EXPECT_EQ(SEND("PATCH", "/api/payroll-statements/" + id + "/cancel", kDirector, bj::object{{"cancelledAt", "2026-12-06"}}).status,
              409);
}

TEST_F(Payroll, TaxRemittanceCoversTheWholeTax) {
    auto id = generated(11);
    auto tax = num(statement(id).at("totalTaxAmount"));
    auto list = [&] { return GET("/api/schools/" + school + "/payroll-tax-remittances", kAccountant).json().as_object(); };
    // Before validation the month has no remittance item at all.
    EXPECT_TRUE(list().at("items").as_array().empty()) << "a draft's tax is not due";
    validate(id);
    EXPECT_EQ(num(list().at("totalDue")), tax);
    auto pay = [&](std::int64_t amount) {
        return multipart("/api/payroll-tax-remittances/" + id + "/pay", kAccountant,
                         {{"amount", std::to_string(amount)}, {"paidAt", "2026-12-10"}, {"notes", "Reçu 42"}});
    };
    // A remittance must cover the whole tax; one franc short is refused.
    EXPECT_EQ(pay(tax - 1).status, 422);
    ASSERT_EQ(pay(tax).status, 201);
    // The tax is already remitted, so a second payment is refused.
    EXPECT_EQ(pay(tax).status, 409);
    auto o = list();
    EXPECT_EQ(num(o.at("totalRemaining")), 0);
    auto remittance = o.at("items").as_array()[0].at("remittance");
    // No payment method is sent, and the remittance is recorded with this method's label.
    EXPECT_EQ(str(remittance.at("paymentMethodLabel")), "Virement bancaire");
    ASSERT_EQ(SEND("PATCH", "/api/payroll-tax-remittances/" + str(remittance.at("id")) + "/cancel", kAccountant).status, 200);
    // Cancelling the remittance makes the whole tax due again.
    EXPECT_EQ(num(list().at("totalRemaining")), tax);
}

TEST_F(Payroll, TeacherSeesOnlyHisOwnValidatedLines) {
    auto id = generated(11);
    auto mine = [&](const char* who) { return GET("/api/teacher/payroll-statements", who).json().at("items").as_array(); };
    // Drafts are hidden from teachers; only validated lines are listed.
    EXPECT_TRUE(mine(kSerge).empty()) << "a draft is not shown";
    validate(id);
    auto items = mine(kSerge);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].at("id"), line(statement(id), serge).at("id"));
    EXPECT_EQ(str(items[0].at("school").at("name")), "Complexe Scolaire Les Lauriers");
    // The same 24 396 computed in HandComputedMonth.
    EXPECT_EQ(num(items[0].at("netAmount")), 24396);
    EXPECT_EQ(mine(kHorizon).size(), 0u) << "a teacher of another school";
    // Teachers and other staff do not read the school's statements.
    for (auto who : {kSerge, kSecretary})
        EXPECT_EQ(GET("/api/payroll-statements/" + id, who).status, 403) << who;
    // Even on his own line the teacher may not read the details endpoint. His list is his only
    // view.
    EXPECT_EQ(GET("/api/payroll-statement-lines/" + str(items[0].at("id")) + "/details", kSerge).status, 403);
}

TEST_F(Payroll, SchoolsAreWalledOff) {
    auto id = generated(11);
    auto lineId = str(line(statement(id), serge).at("id"));
    // The director of Horizon only: nothing of Les Lauriers.
    EXPECT_EQ(GET("/api/payroll-statements/" + id, kHorizon).status, 403);
    EXPECT_EQ(GET("/api/payroll-statement-lines/" + lineId + "/details", kHorizon).status, 403);
    EXPECT_EQ(GET("/api/schools/" + school + "/payroll-statements", kHorizon).status, 403);
    EXPECT_EQ(SEND("PATCH", "/api/payroll-statements/" + id + "/validate", kHorizon, bj::object{{"validatedAt", "2026-11-30"}}).status,
              403);
    EXPECT_EQ(SEND("POST", "/api/schools/" + school + "/payroll-statements/generate", kHorizon, bj::object{{"month", 12}}).status,
              403);
    EXPECT_EQ(GET("/api/schools/" + school + "/teacher-contracts", kHorizon).status, 403);
    // The refused validation left the statement as it was.
    EXPECT_EQ(str(statement(id).at("status")), "draft");
}

TEST_F(Payroll, ContractRules) {
    auto list = [&] { return GET("/api/schools/" + school + "/teacher-contracts", kDirector).json().at("items").as_array(); };
    // An end date before the start date is refused.
    auto create = SEND("POST", "/api/schools/" + school + "/teacher-contracts", kDirector,
                       bj::object{{"membershipId", serge}, {"type", "permanent"}, {"startDate", "2027-02-01"},
                                  {"endDate", "2027-01-01"}});
    EXPECT_EQ(create.status, 422) << "end before start";
    create = SEND("POST", "/api/schools/" + school + "/teacher-contracts", kDirector,
                  bj::object{{"membershipId", serge}, {"type", "permanent"}, {"startDate", "2027-02-01"}, {"salary", 90000},
                             {"paidMonths", bj::array{10, 11}}});
    ASSERT_EQ(create.status, 201) << create.body;
    auto id = str(create.json().at("id"));
    auto ref = str(create.json().at("reference"));
    // Changing a permanent draft to APE clears its salary and months.
    auto edit = SEND("PATCH", "/api/teacher-contracts/" + id, kDirector,
                     bj::object{{"type", "ape"}, {"startDate", "2027-02-01"}, {"endDate", nullptr}, {"salary", 90000},
                                {"paidMonths", bj::array{10}}, {"notes", nullptr}});
    ASSERT_EQ(edit.status, 200) << edit.body;
    EXPECT_TRUE(edit.json().at("contract").at("salary").is_null());
    EXPECT_TRUE(edit.json().at("contract").at("paidMonths").is_null());
    // Serge already has an active contract with no end: a second one over the same time is refused.
    EXPECT_EQ(SEND("POST", "/api/teacher-contracts/" + id + "/activate", kDirector).status, 409);
    EXPECT_EQ(SEND("POST", "/api/teacher-contracts/" + id + "/terminate", kDirector).status, 409) << "only an active one";
    ASSERT_EQ(SEND("DELETE", "/api/teacher-contracts/" + id, kDirector).status, 200);
    for (const auto& c : list()) EXPECT_NE(str(c.at("reference")), ref);
    // An active contract whose end has passed reads as expired and can no longer be terminated.
    sql("UPDATE teacher_contracts SET end_date = '2026-12-31' WHERE membership_id = $1 AND status = 'active'",
        {std::stoll(serge)}, *clocked);
    std::string expired;
    for (const auto& c : list())
        if (str(c.at("membershipId")) == serge) {
            EXPECT_EQ(str(c.at("status")), "expired");
            expired = str(c.at("id"));
        }
    EXPECT_EQ(SEND("POST", "/api/teacher-contracts/" + expired + "/terminate", kDirector).status, 409);
    sql("UPDATE teacher_contracts SET end_date = NULL WHERE membership_id = $1", {std::stoll(serge)}, *clocked);
    // Creating contracts is refused to the accountant.
    EXPECT_EQ(SEND("POST", "/api/schools/" + school + "/teacher-contracts", kAccountant,
                   bj::object{{"membershipId", serge}, {"type", "vacataire"}, {"startDate", "2027-02-01"}}).status, 403);
}

TEST_F(Payroll, EinvoicingTokenIsSealedAndTheInvoiceIsGeneratedOnce) {
    auto settings = [&] { return GET("/api/teacher/sygmef-settings", kSerge); };
    EXPECT_FALSE(settings().json().at("isSygmefReady").as_bool());
    const std::string token = "jeton-secret-42";
    // Sends every settings field each time. Those sent empty do not prevent the account from being
    // ready.
    auto save = [&](const std::string& t) {
        return SEND("PATCH", "/api/teacher/sygmef-settings", kSerge,
                    bj::object{{"sygmefEnabled", true}, {"sygmefToken", t}, {"billingAddress", "Rue 12"}, {"billingVille", "Cotonou"},
                               {"rccm", ""}, {"sygmefNim", ""}, {"billingQuartier", ""}, {"billingDomicile", ""}});
    };
    ASSERT_EQ(save(token).status, 200);
    // An empty token leaves the stored one in place, so hasToken stays true.
    ASSERT_EQ(save("").status, 200) << "an empty token keeps the stored one";
    auto answer = settings();
    EXPECT_EQ(answer.body.find(token), std::string::npos) << "the token is never answered";
    EXPECT_TRUE(answer.json().at("hasToken").as_bool());
    EXPECT_TRUE(answer.json().at("isSygmefReady").as_bool());
    auto stored = sql("SELECT e.token_sealed FROM teacher_einvoicing_settings e JOIN users u ON u.id = e.user_id WHERE u.email = $1",
                      {std::string(kSerge)}, *clocked).first().text(0);
    EXPECT_EQ(stored.find(token), std::string::npos);
    // The crypto library is initialised before unseal is called in this test process.
    norbela::crypto::init();
    EXPECT_EQ(norbela::sealed::unseal(kJwtSecret, stored), token);
    EXPECT_FALSE(norbela::sealed::unseal("another-key-another-key-another-key", stored).has_value());
    // Another account cannot read or change them: they are the caller's own.
    EXPECT_FALSE(GET("/api/teacher/sygmef-settings", kHorizon).json().at("hasToken").as_bool());
    EXPECT_EQ(SEND("PATCH", "/api/teacher/sygmef-settings", kSecretary, bj::object{{"sygmefEnabled", true}}).status, 403);

    auto id = generated(11);
    validate(id);
    auto lineId = str(line(statement(id), serge).at("id"));
    EXPECT_EQ(SEND("POST", "/api/payroll-statement-lines/" + lineId + "/invoice/generate", kHorizon,
                   bj::object{{"taxGroup", "E"}, {"paymentType", "ESPECES"}}).status, 403);
    auto g = SEND("POST", "/api/payroll-statement-lines/" + lineId + "/invoice/generate", kSerge,
                  bj::object{{"taxGroup", "E"}, {"paymentType", "ESPECES"}});
    ASSERT_EQ(g.status, 200) << g.body;
    auto l = line(statement(id), serge);
    // A generated invoice waits for review, with status pending, like an uploaded one.
    EXPECT_TRUE(l.at("invoiceGenerated").as_bool());
    EXPECT_EQ(str(l.at("invoiceStatus")), "pending");
    auto file = GET("/uploads/payroll/" + str(l.at("invoiceFile")), kSerge);
    ASSERT_EQ(file.status, 200);
    // rfind with position 0 tests whether the body begins with %PDF.
    EXPECT_EQ(file.body.rfind("%PDF", 0), 0u);
    // The line already has an invoice, so a second generation is refused.
    EXPECT_EQ(SEND("POST", "/api/payroll-statement-lines/" + lineId + "/invoice/generate", kSerge,
                   bj::object{{"taxGroup", "E"}, {"paymentType", "ESPECES"}}).status, 409);
    // The statement itself as a PDF.
    auto pdf = GET("/api/payroll-statements/" + id + "/pdf", kAccountant);
    ASSERT_EQ(pdf.status, 200);
    EXPECT_EQ(pdf.body.rfind("%PDF", 0), 0u);
}

// The platform does not answer: the teacher is told so, nothing is written and the line still waits for
// its invoice; the same request sent again once the platform answers makes the invoice, once, and the
// line is then paid as usual. The local stand-in does not answer while its marker file exists.
TEST_F(Payroll, EinvoicingPlatformDownIsRetriedWithTheSameKey) {
    ASSERT_EQ(SEND("PATCH", "/api/teacher/sygmef-settings", kSerge,
                   bj::object{{"sygmefEnabled", true}, {"sygmefToken", "jeton-essai"}, {"billingAddress", "Rue 12"},
                              {"billingVille", "Cotonou"}}).status, 200);
    auto id = generated(11);
    validate(id);
    auto lineId = str(line(statement(id), serge).at("id"));
    const std::string generate = "/api/payroll-statement-lines/" + lineId + "/invoice/generate";
    const bj::object options{{"taxGroup", "E"}, {"paymentType", "VIREMENT"}};
    const auto marker = std::filesystem::path(clocked->dataDir()) / "einvoicing-local-down";
    std::ofstream(marker).put('\n');
    // The destructor removes the marker when the test ends, even if an ASSERT returns early.
    struct Restore {
        std::filesystem::path path;
        ~Restore() { std::filesystem::remove(path); }
    } restore{marker};

    auto down = SEND("POST", generate, kSerge, options, "invoice-retry");
    EXPECT_EQ(down.status, 503) << down.body;
    EXPECT_EQ(down.message(), "La plateforme de facturation normalisée ne répond pas : réessayez dans quelques instants.");
    auto waiting = line(statement(id), serge);
    EXPECT_FALSE(waiting.at("invoiceGenerated").as_bool());
    EXPECT_TRUE(waiting.at("invoiceStatus").is_null());
    // The failed call left the statement validated and the line without an invoice.
    EXPECT_EQ(str(statement(id).at("status")), "validated");

    std::filesystem::remove(marker);
    // Same key after the failure: the 503 was not kept as this key's answer, and the invoice is
    // now made.
    auto up = SEND("POST", generate, kSerge, options, "invoice-retry");
    ASSERT_EQ(up.status, 200) << up.body;
    auto again = SEND("POST", generate, kSerge, options, "invoice-retry");
    EXPECT_EQ(again.status, 200) << "the same key answers the invoice made";
    // The header marks the third call as a replay of the stored answer, not a second invoice.
    EXPECT_EQ(again.headers["idempotent-replayed"], "true");
    auto made = line(statement(id), serge);
    EXPECT_TRUE(made.at("invoiceGenerated").as_bool());
    EXPECT_EQ(str(made.at("invoiceStatus")), "pending");
    EXPECT_EQ(GET("/uploads/payroll/" + str(made.at("invoiceFile")), kSerge).body.rfind("%PDF", 0), 0u);

    ASSERT_EQ(SEND("PATCH", "/api/payroll-statement-lines/" + lineId + "/invoice/review", kAccountant,
                   bj::object{{"action", "accept"}}).status, 200);
    // Paying the whole net in one payment makes the line fully paid, as for an uploaded invoice.
    auto paid = multipart("/api/payroll-statement-lines/" + lineId + "/payments", kAccountant,
                          {{"amount", std::to_string(num(made.at("netAmount")))}, {"paidAt", "2026-12-05"},
                           {"paymentMethod", "bank_transfer"}});
    ASSERT_EQ(paid.status, 201) << paid.body;
    EXPECT_TRUE(line(statement(id), serge).at("isFullyPaid").as_bool());
}

}  // namespace
