// Summer-course pay statements against the real server: the pay of a summer period computed by hand,
// monthly and summer statements that never count each other's sessions, one live statement per
// period, a replayed payment that pays once, and who may read and write them. The server runs on a
// test clock on Friday 15 January 2027: the year in progress is 2026-2027 and the demo school's
// summer period runs from 6 July to 21 August 2027.
#include <gtest/gtest.h>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

std::string str(const bj::value& v) { return std::string(v.as_string()); }
std::int64_t num(const bj::value& v) { return v.as_int64(); }

// kClock drives the server shared by every test. kAfterSummer lies four days after the period ends
// on 21 August, and it is used once so that the demo's summer lessons are already in the past.
constexpr const char* kClock = "2027-01-15T10:00:00Z";
constexpr const char* kAfterSummer = "2027-08-25T10:00:00Z";
// These are the accounts the tests act as. Each one is signed in by email with kPassword through
// tokenOf.
constexpr const char* kDirector = "directeur@lauriers.test";
constexpr const char* kAccountant = "comptable@lauriers.test";
constexpr const char* kCashier = "caissier@lauriers.test";
constexpr const char* kSecretary = "secretaire@lauriers.test";
// Accounts with no shown slots keep their roles: the director, accountant, cashier and secretary
// hold finance or office roles, while kSerge and kReine are the two teachers whose summer lines
// the tests read.
constexpr const char* kSerge = "enseignant@lauriers.test";             // teaches summer slots in CM2, 6e A, 3e A
constexpr const char* kReine = "reine.agossou@lauriers.test";          // teaches summer slots in CM2 and 6e A
constexpr const char* kHorizon = "enseignant.directeur@horizon.test";  // director and teacher at Horizon only

// The whole suite talks to one server. SetUpTestSuite builds it once and seeds it through
// fixture(), and SetUp wipes summer and July statements before each test, so no test depends on
// what another one generated.
class SummerPayroll : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        {
            // The demo data holds summer lessons once they are past: seen from the end of the summer.
            Server afterSummer({{"NORBELA_ANSWER_CACHE_MB", "0"}}, {}, {}, kAfterSummer);
            // clocked points at the stack server only while that server lives, because one(),
            // tokenOf() and demoStatement() all go through *clocked. It is reset to null before
            // the scope closes, so no pointer to the destroyed server is kept.
            clocked = &afterSummer;
            // The school id is looked up again on the long-lived server below rather than carried
            // over from this one.
            school = std::to_string(one("SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'"));
            // The HTTP status and the line count are kept in statics so that
            // DemoPeriodYieldsAStatement can check them later, after fixture() has removed the
            // demo sessions.
            demoGenerated = demoStatement();
            clocked = nullptr;
        }
        // This long-lived server is owned through the raw pointer until TearDownTestSuite deletes
        // it.
        clocked = new Server({{"NORBELA_ANSWER_CACHE_MB", "0"}}, {}, {}, kClock);
        school = std::to_string(one("SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'"));
        // fixture() must run after school is set, because it turns that string back into the id it
        // filters on.
        fixture();
    }
    static void TearDownTestSuite() {
        delete clocked;
        clocked = nullptr;
    }
    // Every helper talks to this server. It is null outside the suite's setup and teardown.
    static Server* clocked;
    // Ids are kept as decimal strings because the API answers ids as JSON strings, and lineOf
    // compares them that way.
    static std::string school, serge, reine;
    // These hold demoStatement's results. They keep their zero defaults if generation fails.
    static std::int64_t demoLines;
    static int demoGenerated;

    // Returns the first column of the first row as an integer. It is used both for ids and for
    // COUNT(*) results.
    static std::int64_t one(const std::string& q, const norbela::store::Params& p = {}) {
        return sql(q, p, *clocked).first().integer(0);
    }
    // Signs in again on every call, so each request carries a fresh token for that account.
    static std::string tokenOf(const std::string& who) { return login(who, kPassword, *clocked).token; }

    // The demo data alone: its summer sessions give a statement; it is deleted again (a draft).
    static int demoStatement() {
        auto r = send("POST", "/api/schools/" + school + "/summer-course-payroll/generate", tokenOf(kDirector), "{}", {}, *clocked);
        // A failing status is returned unchanged so the suite's check reports it, and demoLines
        // then stays 0.
        if (r.status != 201) return r.status;
        auto id = str(r.json().at("id"));
        auto st = get("/api/summer-course-payrolls/" + id, tokenOf(kDirector), *clocked).json();
        // teacherCount is read before the draft is deleted. The DELETE's answer is not checked.
        demoLines = num(st.at("teacherCount"));
        send("DELETE", "/api/summer-course-payrolls/" + id, tokenOf(kDirector), "", {}, *clocked);
        return 201;
    }

    // The period's sessions, by hand (the demo's summer sessions are removed first):
    //   Reine (slots at 2 500 F/h): Monday 12 July 2 h = 5 000; Tuesday 13 July 2 h 30 = 6 250; Monday
    //   19 July 2 h = 5 000 (excluded by the test); Monday 30 August, after the period: not counted.
    //   Serge: Thursday 15 July 2 h on his 6e slot without a rate, at the 6e default of 1 800 F/h = 3 600;
    //   Wednesday 14 July 50 min at 2 000 F/h = 1 666.67 -> 1 667; Friday 16 July not closed: not paid.
    //   Serge also holds a regular (school-year) session on Tuesday 20 July, which only July's monthly
    //   statement pays (his contract is stretched over the summer for that).
    static void fixture() {
        // school holds the id as a decimal string, and stoll turns it back into the integer that
        // the bind parameters need.
        auto sid = std::stoll(school);
        // Finds an account's membership in this school by joining users on email and filtering by
        // school, so an account with no membership here yields nothing.
        auto member = [&](const char* email) {
            return one("SELECT m.id FROM memberships m JOIN users u ON u.id = m.user_id WHERE u.email = $1 AND m.school_id = $2",
                       {std::string(email), sid});
        };
        auto s = member(kSerge), r = member(kReine);
        serge = std::to_string(s);
        reine = std::to_string(r);
        // This query has no school filter, so it removes every summer-slot session in the store,
        // including the demo's. The only summer sessions left are the ones inserted below.
        sql("DELETE FROM class_sessions WHERE summer_slot_id IS NOT NULL", {}, *clocked);
        sql("UPDATE employees SET is_active = 0 WHERE school_id = $1", {sid}, *clocked);
        // This update touches every '6e' rate row with no school filter. Its value 1 800 is the
        // fallback used by the 6e slot whose rate is cleared below.
        sql("UPDATE payroll_hourly_rates SET rate = 1800 WHERE level = '6e'", {}, *clocked);
        // Finds a teacher's slot in a named classroom on a weekday. The day numbers match the
        // session dates: 1 covers Monday 12, 19 July and 30 August, 2 Tuesday 13, 3 Wednesday 14,
        // 4 Thursday 15 and 5 Friday 16 July.
        auto slot = [&](std::int64_t who, const char* className, int day) {
            return one("SELECT sl.id FROM summer_course_slots sl JOIN summer_course_classrooms e ON e.id = sl.summer_classroom_id "
                       "JOIN classrooms c ON c.id = e.classroom_id WHERE sl.membership_id = $1 AND c.name = $2 AND sl.day_of_week = $3",
                       {who, std::string(className), std::int64_t{day}});
        };
        auto reineCm2 = slot(r, "CM2", 1), reine6e = slot(r, "6e A", 2);
        auto sergeCm2 = slot(s, "CM2", 3), serge6e = slot(s, "6e A", 4), serge3e = slot(s, "3e A", 5);
        // With no rate of its own, the 15 July session on this slot is paid at the level rate: 2 h
        // × 1 800 = 3 600.
        sql("UPDATE summer_course_slots SET hourly_rate = NULL WHERE id = $1", {serge6e}, *clocked);
        // The sessions are filed under the year flagged in progress, even though they fall in July
        // 2027.
        auto year = one("SELECT id FROM academic_years WHERE in_progress = 1");
        // Membership, classroom and course are copied from the slot, so a session always matches
        // its slot's teacher. Start and end are minutes after midnight: for example, 480 to 630 is
        // 8:00 to 10:30, which is 2.5 h.
        auto session = [&](std::int64_t slotId, const char* date, int start, int end, const char* status) {
            sql("INSERT INTO class_sessions (school_id, academic_year_id, membership_id, classroom_id, course_id, session_date, "
                "status, scheduled_start_minute, scheduled_end_minute, summer_slot_id, created_at, updated_at) "
                "SELECT $1, $2, sl.membership_id, e.classroom_id, sl.course_id, $3, $4, $5, $6, sl.id, 0, 0 "
                "FROM summer_course_slots sl JOIN summer_course_classrooms e ON e.id = sl.summer_classroom_id WHERE sl.id = $7",
                {sid, year, std::string(date), std::string(status), start, end, slotId}, *clocked);
        };
        // 480 to 600 is 120 minutes, or 2 h, at 2 500 F/h: 5 000.
        session(reineCm2, "2027-07-12", 480, 600, "completed");
        session(reine6e, "2027-07-13", 480, 630, "completed");
        session(reineCm2, "2027-07-19", 480, 600, "completed");
        session(reineCm2, "2027-08-30", 480, 600, "completed");
        // 540 to 660 is 9:00 to 11:00, 2 h, on the 6e slot whose rate was cleared.
        session(serge6e, "2027-07-15", 540, 660, "completed");
        session(sergeCm2, "2027-07-14", 480, 530, "completed");
        session(serge3e, "2027-07-16", 480, 600, "in_progress");
        // A regular session of the school year in July, on a timetable slot of Serge's.
        auto cls = one("SELECT id FROM classrooms WHERE school_id = $1 AND level = '6e' ORDER BY id LIMIT 1", {sid});
        auto course = one("SELECT id FROM courses WHERE name = 'Physique-Chimie'");
        // The entry has its own 3 000 F/h rate and no summer slot, so the session tied to it below
        // counts as a regular one. Its day 2 matches Tuesday 20 July.
        auto entry = one("INSERT INTO timetable_entries (school_id, academic_year_id, classroom_id, course_id, membership_id, "
                         "day_of_week, start_minute, end_minute, hourly_rate, created_at) "
                         "VALUES ($1, $2, $3, $4, $5, 2, 480, 600, 3000, 0) RETURNING id",
                         {sid, year, cls, course, s});
        // The session is tied to the timetable entry and has no summer_slot_id. That absence is
        // what keeps it out of the summer statement.
        sql("INSERT INTO class_sessions (school_id, academic_year_id, timetable_entry_id, membership_id, classroom_id, course_id, "
            "session_date, status, scheduled_start_minute, scheduled_end_minute, created_at, updated_at) "
            "VALUES ($1, $2, $3, $4, $5, $6, '2027-07-20', 'completed', 480, 600, 0, 0)",
            {sid, year, entry, s, cls, course}, *clocked);
        sql("UPDATE teacher_contracts SET end_date = '2027-08-31' WHERE membership_id = $1 AND status = 'active'", {s}, *clocked);
    }

    // These instance helpers bind the shared server and a fresh token. SEND serialises the body to
    // JSON and passes key as the idempotency key.
    Reply GET(const std::string& target, const std::string& who) { return get(target, tokenOf(who), *clocked); }
    Reply SEND(const std::string& method, const std::string& target, const std::string& who,
               const bj::value& body = bj::object{}, const std::string& key = {}) {
        return send(method, target, tokenOf(who), json(body), key, *clocked);
    }
    // Builds the multipart body by hand. Each field and file part opens with the boundary, and the
    // boundary followed by "--" closes the body. Every file part is named facture.pdf with type
    // application/pdf, whatever its field name.
    Reply multipart(const std::string& target, const std::string& who,
                    const std::vector<std::pair<std::string, std::string>>& fields,
                    const std::vector<std::pair<std::string, std::string>>& files = {}, const std::string& key = {}) {
        const std::string b = "----summerpaytest";
        std::string body;
        for (const auto& [k, v] : fields)
            body += "--" + b + "\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" + v + "\r\n";
        for (const auto& [k, v] : files)
            body += "--" + b + "\r\nContent-Disposition: form-data; name=\"" + k +
                    "\"; filename=\"facture.pdf\"\r\nContent-Type: application/pdf\r\n\r\n" + v + "\r\n";
        body += "--" + b + "--\r\n";
        std::map<std::string, std::string> h{{"Authorization", "Bearer " + tokenOf(who)},
                                             {"Content-Type", "multipart/form-data; boundary=" + b}};
        // The idempotency header is sent only when a key is given, so a call without one can never
        // be answered as a replay.
        if (!key.empty()) h["X-Idempotency-Key"] = key;
        return clocked->call("POST", target, body, h);
    }
    // These are minimal bytes that start with the %PDF header. The invoice upload test expects the
    // server to accept them with 200.
    static std::string pdf() { return "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n"; }

    // Sends an empty body, so the server picks the period itself. Callers pass other accounts to
    // check refusals.
    Reply generate(const std::string& who = kDirector) {
        return SEND("POST", "/api/schools/" + school + "/summer-course-payroll/generate", who);
    }
    // Uses EXPECT rather than ASSERT, so a failed generation is recorded but the test continues
    // with an empty id.
    std::string generated() {
        auto r = generate();
        EXPECT_EQ(r.status, 201) << r.body;
        return r.status == 201 ? str(r.json().at("id")) : std::string();
    }
    // The body is parsed even when the status is not 200, so a failure shows up both as the
    // expectation and as whatever the parse yields.
    bj::object statement(const std::string& id, const std::string& who = kDirector) {
        auto r = GET("/api/summer-course-payrolls/" + id, who);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json().as_object();
    }
    // The line of "Serge" or "Reine" (by membership).
    bj::object lineOf(const bj::object& st, const std::string& name) {
        const auto& membership = name == "Serge" ? serge : reine;
        // Returns the first line whose membershipId matches the chosen teacher's membership.
        for (const auto& l : st.at("lines").as_array())
            if (str(l.at("membershipId")) == membership) return l.as_object();
        // The empty object returned here makes any later .at() on it throw, which ends the calling
        // test.
        ADD_FAILURE() << "no line for " << name;
        return {};
    }
    // The validation date is fixed at 25 August. The ASSERT only leaves this helper, not the
    // calling test.
    void validate(const std::string& id) {
        auto r = SEND("PATCH", "/api/summer-course-payrolls/" + id + "/validate", kDirector, bj::object{{"validatedAt", "2027-08-25"}});
        ASSERT_EQ(r.status, 200) << r.body;
    }
    // Every statement (summer and July) that a test left, so that each test starts from nothing.
    void SetUp() override {
        // month = 7 also picks up the July monthly statement that
        // MonthlyAndSummerStatementsKeepTheirOwnSessions generates.
        const char* statements = "(SELECT id FROM payroll_statements WHERE summer_period_id IS NOT NULL OR month = 7)";
        const std::string lines = std::string("(SELECT id FROM payroll_lines WHERE statement_id IN ") + statements + ")";
        // Rows that refer to others are deleted first: exclusions, then line sessions, deductions,
        // payments and tax remittances, then lines, and statements last. Every step selects
        // through the same statement subquery.
        for (const auto& q : {"DELETE FROM payroll_session_exclusions WHERE line_session_id IN (SELECT id FROM "
                              "payroll_line_sessions WHERE line_id IN " + lines + ")",
                              "DELETE FROM payroll_line_sessions WHERE line_id IN " + lines,
                              "DELETE FROM payroll_line_deductions WHERE line_id IN " + lines,
                              "DELETE FROM payroll_line_payments WHERE line_id IN " + lines,
                              "DELETE FROM payroll_tax_remittances WHERE statement_id IN " + std::string(statements),
                              "DELETE FROM payroll_lines WHERE id IN " + lines,
                              "DELETE FROM payroll_statements WHERE id IN " + std::string(statements)})
            sql(q, {}, *clocked);
    }
};
Server* SummerPayroll::clocked = nullptr;
std::string SummerPayroll::school, SummerPayroll::serge, SummerPayroll::reine;
std::int64_t SummerPayroll::demoLines = 0;
int SummerPayroll::demoGenerated = 0;

// These values were recorded on the after-summer server before fixture() removed the demo's summer
// sessions.
TEST_F(SummerPayroll, DemoPeriodYieldsAStatement) {
    EXPECT_EQ(demoGenerated, 201);
    EXPECT_EQ(demoLines, 2) << "both demo teachers of the summer slots";
}

TEST_F(SummerPayroll, HandComputedPeriod) {
    auto id = generated();
    auto st = statement(id);
    EXPECT_EQ(str(st.at("periodLabel")), "Vacances du 06/07/2027 au 21/08/2027");
    EXPECT_EQ(str(st.at("status")), "draft");
    // The tax rate is answered as the string "5", not as a number.
    EXPECT_EQ(str(st.at("taxRate")), "5");
    EXPECT_EQ(num(st.at("teacherCount")), 2);
    // A draft carries no tax remittance field at all.
    EXPECT_FALSE(st.contains("taxRemittance"));
    auto reineLine = str(lineOf(st, "Reine").at("id"));
    auto sergeLine = str(lineOf(st, "Serge").at("id"));
    // Each session as paid: date, hours, rate, amount.
    struct Case {
        const char* line;
        const char* date;
        std::int64_t rate, amount;
    };
    // The 19 July session is still paid at this point. It is excluded only after these checks.
    const Case cases[] = {
        {"reine", "2027-07-12", 2500, 5000}, {"reine", "2027-07-13", 2500, 6250}, {"reine", "2027-07-19", 2500, 5000},
        {"serge", "2027-07-14", 2000, 1667}, {"serge", "2027-07-15", 1800, 3600},
    };
    std::map<std::string, bj::array> sessions;
    for (const auto& [who, lineId] : {std::pair{"reine", reineLine}, std::pair{"serge", sergeLine}}) {
        // Details are read as the accountant, who may read but was not the one who generated the
        // statement.
        auto d = GET("/api/summer-course-payroll-lines/" + lineId + "/details", kAccountant).json().as_object();
        EXPECT_EQ(str(d.at("payrollStatus")), "draft");
        sessions[who] = d.at("sessions").as_array();
    }
    EXPECT_EQ(sessions["reine"].size(), 3u) << "the session after the period is not paid";
    EXPECT_EQ(sessions["serge"].size(), 2u) << "the session not closed and the regular one are not paid";
    // Holds the id of the 19 July session, captured while the cases are checked, for the exclusion
    // below.
    std::string excluded;
    for (const auto& c : cases) {
        bool found = false;
        for (const auto& s : sessions[c.line])
            if (str(s.at("date")) == c.date) {
                found = true;
                EXPECT_EQ(num(s.at("hourlyRate")), c.rate) << c.date;
                EXPECT_EQ(num(s.at("amount")), c.amount) << c.date;
                if (std::string(c.date) == "2027-07-19") excluded = str(s.at("id"));
            }
        EXPECT_TRUE(found) << c.date;
    }
    // One session excluded (the body names the session alone), Serge exempted from the tax.
    ASSERT_EQ(SEND("POST", "/api/summer-course-payroll-lines/" + reineLine + "/exclude-session", kAccountant,
                   bj::object{{"sessionId", excluded}, {"reason", "Absent"}}).status, 200);
    ASSERT_EQ(SEND("PATCH", "/api/summer-course-payroll-lines/" + sergeLine + "/tax-exemption", kAccountant,
                   bj::object{{"taxExempt", true}}).status, 200);
    st = statement(id);
    // Reine: 16 250 - 5 000 = 11 250, tax 5 % = 562.5 -> 563, net 10 687. Serge: 5 267, exempt.
    struct Line {
        const char* name;
        double hours;
        std::int64_t finalAmount, tax, net;
    };
    // totalHours still counts the excluded session: 2 + 2.5 + 2 = 6.5, even though finalAmount
    // drops. For the other line, 2 h + 50 min = 2.8333 is answered as 2.83.
    for (const auto& l : {Line{"Reine", 6.5, 11250, 563, 10687}, Line{"Serge", 2.83, 5267, 0, 5267}}) {
        auto o = lineOf(st, l.name);
        EXPECT_DOUBLE_EQ(o.at("totalHours").to_number<double>(), l.hours) << l.name;
        EXPECT_EQ(num(o.at("finalAmount")), l.finalAmount) << l.name;
        EXPECT_EQ(num(o.at("taxAmount")), l.tax) << l.name;
        EXPECT_EQ(num(o.at("netAmount")), l.net) << l.name;
        EXPECT_FALSE(o.contains("deductions")) << l.name;
    }
    // 11 250 + 5 267 = 16 517. The net total is 10 687 + 5 267 = 15 954.
    EXPECT_EQ(num(st.at("totalAmount")), 16517);
    EXPECT_EQ(num(st.at("totalTaxAmount")), 563);
    EXPECT_EQ(num(st.at("totalNetAmount")), 15954);
    // The school's list repeats the statement's total and carries a non-empty year label.
    auto list = GET("/api/schools/" + school + "/summer-course-payrolls", kAccountant).json().at("items").as_array();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(num(list[0].at("totalAmount")), 16517);
    EXPECT_FALSE(str(list[0].at("yearLabel")).empty());
    // Restoring the session pays it again.
    auto d = GET("/api/summer-course-payroll-lines/" + reineLine + "/details", kAccountant).json();
    std::string exclusion;
    for (const auto& s : d.at("sessions").as_array())
        if (s.at("excluded").as_bool()) exclusion = str(s.at("exclusion").at("id"));
    ASSERT_EQ(SEND("DELETE", "/api/summer-course-payroll-session-exclusions/" + exclusion, kAccountant).status, 200);
    // With the exclusion gone, all three sessions are paid again: 5 000 + 6 250 + 5 000 = 16 250.
    EXPECT_EQ(num(lineOf(statement(id), "Reine").at("finalAmount")), 16250);
}

TEST_F(SummerPayroll, MonthlyAndSummerStatementsKeepTheirOwnSessions) {
    // July's monthly statement pays Serge's regular session only.
    auto monthly = SEND("POST", "/api/schools/" + school + "/payroll-statements/generate", kDirector, bj::object{{"month", 7}});
    ASSERT_EQ(monthly.status, 201) << monthly.body;
    auto monthlyId = str(monthly.json().at("id"));
    auto m = GET("/api/payroll-statements/" + monthlyId, kDirector).json();
    std::string sergeMonthly;
    for (const auto& l : m.at("lines").as_array())
        if (str(l.at("membershipId")) == serge) sergeMonthly = str(l.at("id"));
    ASSERT_FALSE(sergeMonthly.empty());
    auto md = GET("/api/payroll-statement-lines/" + sergeMonthly + "/details", kDirector).json();
    // Exactly one session: the regular 20 July one. The July summer-slot sessions are not counted.
    ASSERT_EQ(md.at("sessions").as_array().size(), 1u);
    EXPECT_EQ(str(md.at("sessions").as_array()[0].at("date")), "2027-07-20");
    // The summer statement pays none of the regular sessions.
    auto id = generated();
    auto sd = GET("/api/summer-course-payroll-lines/" + str(lineOf(statement(id), "Serge").at("id")) + "/details", kDirector).json();
    for (const auto& s : sd.at("sessions").as_array()) EXPECT_NE(str(s.at("date")), "2027-07-20");
    // Each kind lists and answers on its own paths only.
    auto monthlyList = GET("/api/schools/" + school + "/payroll-statements", kDirector).json();
    for (const auto& s : monthlyList.at("items").as_array()) EXPECT_NE(str(s.at("id")), id);
    auto summerList = GET("/api/schools/" + school + "/summer-course-payrolls", kDirector).json();
    for (const auto& s : summerList.at("items").as_array()) EXPECT_NE(str(s.at("id")), monthlyId);
    // Asking for an id on the other kind's path answers 404, as if the statement did not exist
    // there.
    EXPECT_EQ(GET("/api/payroll-statements/" + id, kDirector).status, 404);
    EXPECT_EQ(GET("/api/summer-course-payrolls/" + monthlyId, kDirector).status, 404);
    // A monthly line id is unknown to the summer line details path.
    EXPECT_EQ(GET("/api/summer-course-payroll-lines/" + sergeMonthly + "/details", kDirector).status, 404);
    EXPECT_EQ(SEND("PATCH", "/api/payroll-statements/" + id + "/validate", kDirector, bj::object{{"validatedAt", "2027-08-25"}}).status,
              404);
}

TEST_F(SummerPayroll, OneLiveStatementPerPeriod) {
    auto first = generated();
    // Generation is refused with 409 while a draft exists.
    EXPECT_EQ(generate().status, 409) << "a draft is live";
    validate(first);
    EXPECT_EQ(generate().status, 409) << "a validated statement is live";
    // A validated statement cannot be deleted. It must be cancelled with a date and notes.
    EXPECT_EQ(SEND("DELETE", "/api/summer-course-payrolls/" + first, kDirector).status, 409) << "validated: no deletion";
    ASSERT_EQ(SEND("PATCH", "/api/summer-course-payrolls/" + first + "/cancel", kDirector,
                   bj::object{{"cancelledAt", "2027-08-26"}, {"notes", "Erreur de taux"}}).status, 200);
    // Once the first statement is cancelled, the period accepts a new one.
    auto second = generated();
    ASSERT_FALSE(second.empty());
    // Newest first: the live statement comes before the cancelled one.
    auto list = GET("/api/schools/" + school + "/summer-course-payrolls", kDirector).json().at("items").as_array();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(str(list[0].at("id")), second);
    EXPECT_EQ(str(list[0].at("status")), "draft");
    EXPECT_EQ(str(list[1].at("status")), "cancelled");
    EXPECT_EQ(str(list[1].at("statusLabel")), "Annulé");
    // A draft is deleted outright.
    ASSERT_EQ(SEND("DELETE", "/api/summer-course-payrolls/" + second, kDirector).status, 200);
    EXPECT_EQ(GET("/api/summer-course-payrolls/" + second, kDirector).status, 404);
}

TEST_F(SummerPayroll, TeacherInvoicesAndAReplayedPaymentPaysOnce) {
    auto id = generated();
    auto sergeLine = str(lineOf(statement(id), "Serge").at("id"));
    auto reineLine = str(lineOf(statement(id), "Reine").at("id"));
    // Reads the signed-in teacher's own summer lines. Each item's id is a line id, not a statement
    // id.
    auto mine = [&] { return GET("/api/teacher/summer-course-payrolls", kSerge).json().at("items").as_array(); };
    // Drafts are hidden from the teacher. Validation makes the line appear.
    EXPECT_TRUE(mine().empty()) << "a draft is not shown";
    validate(id);
    auto items = mine();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(str(items[0].at("id")), sergeLine);
    EXPECT_EQ(str(items[0].at("periodLabel")), "Vacances du 06/07/2027 au 21/08/2027");
    auto monthly = GET("/api/teacher/payroll-statements", kSerge).json();
    // No monthly item of the teacher carries the summer line's id.
    for (const auto& m : monthly.at("items").as_array()) EXPECT_NE(str(m.at("id")), sergeLine) << "a summer line is not a monthly one";
    // Serge's invoice goes by the summer path only, for his own line only.
    EXPECT_EQ(multipart("/api/payroll-statement-lines/" + sergeLine + "/invoice", kSerge, {}, {{"invoice", pdf()}}).status, 404);
    EXPECT_EQ(multipart("/api/summer-course-payroll-lines/" + reineLine + "/invoice", kSerge, {}, {{"invoice", pdf()}}).status, 403);
    auto up = multipart("/api/summer-course-payroll-lines/" + sergeLine + "/invoice", kSerge, {}, {{"invoice", pdf()}});
    ASSERT_EQ(up.status, 200) << up.body;
    // Records a payment as a multipart form with no file, using the given idempotency key.
    auto pay = [&](std::int64_t amount, const std::string& key) {
        return multipart("/api/summer-course-payroll-lines/" + sergeLine + "/payments", kAccountant,
                         {{"amount", std::to_string(amount)}, {"paidAt", "2027-08-30"}, {"paymentMethod", "momo"}}, {}, key);
    };
    // Payment is refused with 409 until the invoice is accepted. The key summer-pay-0 is distinct
    // from the one used afterwards.
    EXPECT_EQ(pay(1000, "summer-pay-0").status, 409) << "the invoice is not accepted yet";
    ASSERT_EQ(SEND("PATCH", "/api/summer-course-payroll-lines/" + sergeLine + "/invoice/review", kAccountant,
                   bj::object{{"action", "accept"}}).status, 200);
    auto first = pay(2000, "summer-pay-1");
    ASSERT_EQ(first.status, 201) << first.body;
    // The same key and body answer 201 again with the replay header, and paidAmount below shows
    // that the 2 000 was recorded once.
    auto again = pay(2000, "summer-pay-1");
    EXPECT_EQ(again.status, 201);
    EXPECT_EQ(again.headers["idempotent-replayed"], "true");
    auto l = lineOf(statement(id), "Serge");
    EXPECT_EQ(num(l.at("paidAmount")), 2000);
    // No exemption here: 5 % of 5 267 = 263.35, rounded to 263, so net is 5 004, and 5 004 − 2 000
    // paid leaves 3 004.
    EXPECT_EQ(num(l.at("remainingAmount")), 5267 - 2000 - 263) << "net after the 5 % tax of 5 267 (263)";
    // A partial payment moves the statement from validated to in_progress.
    EXPECT_EQ(str(statement(id).at("status")), "in_progress");
    // Cancelling the payment: due again, and the statement can then be cancelled.
    auto d = GET("/api/summer-course-payroll-lines/" + sergeLine + "/details", kAccountant).json();
    ASSERT_EQ(d.at("payments").as_array().size(), 1u);
    auto paymentId = str(d.at("payments").as_array()[0].at("id"));
    // The monthly payment cancel path answers 404 for a summer payment.
    EXPECT_EQ(SEND("PATCH", "/api/payroll-line-payments/" + paymentId + "/cancel", kAccountant).status, 404)
        << "a summer payment is cancelled on its own path";
    ASSERT_EQ(SEND("PATCH", "/api/summer-course-payroll-payments/" + paymentId + "/cancel", kAccountant).status, 200);
    EXPECT_EQ(num(lineOf(statement(id), "Serge").at("paidAmount")), 0);
    // With nothing paid, the statement returns to validated.
    EXPECT_EQ(str(statement(id).at("status")), "validated");
}

// A slot on which sessions were held keeps them: deleting it is refused, never a server fault.
TEST_F(SummerPayroll, SlotsWithSessionsAreKept) {
    // Since the demo's summer sessions were deleted, this slot is one of the fixture's.
    auto slot = one("SELECT summer_slot_id FROM class_sessions WHERE summer_slot_id IS NOT NULL ORDER BY id LIMIT 1");
    auto r = SEND("DELETE", "/api/summer-course-timetables/" + std::to_string(slot), kDirector);
    EXPECT_EQ(r.status, 409) << r.body;
    EXPECT_FALSE(r.message().empty());
    // The slot row is still there after the refused deletion.
    EXPECT_EQ(one("SELECT COUNT(*) FROM summer_course_slots WHERE id = $1", {slot}), 1);
}

TEST_F(SummerPayroll, FinanceRolesOfTheSchoolOnly) {
    auto id = generated();
    auto lineId = str(lineOf(statement(id), "Serge").at("id"));
    const std::string list = "/api/schools/" + school + "/summer-course-payrolls";
    // These four accounts are another school's director, a teacher, the cashier and the secretary.
    // Every read and write below must answer 403.
    for (auto who : {kHorizon, kSerge, kCashier, kSecretary}) {
        EXPECT_EQ(GET(list, who).status, 403) << who;
        EXPECT_EQ(GET("/api/summer-course-payrolls/" + id, who).status, 403) << who;
        EXPECT_EQ(GET("/api/summer-course-payroll-lines/" + lineId + "/details", who).status, 403) << who;
        EXPECT_EQ(SEND("PATCH", "/api/summer-course-payroll-lines/" + lineId + "/tax-exemption", who,
                       bj::object{{"taxExempt", true}}).status, 403) << who;
        EXPECT_EQ(SEND("PATCH", "/api/summer-course-payrolls/" + id + "/validate", who, bj::object{{"validatedAt", "2027-08-25"}}).status,
                  403) << who;
        EXPECT_EQ(SEND("DELETE", "/api/summer-course-payrolls/" + id, who).status, 403) << who;
        EXPECT_EQ(generate(who).status, 403) << who;
    }
    // The accountant reads the list, and the statement is still a draft with no exemption, so none
    // of the refused writes took effect.
    EXPECT_EQ(GET(list, kAccountant).status, 200);
    EXPECT_EQ(str(statement(id).at("status")), "draft");
    EXPECT_FALSE(lineOf(statement(id), "Serge").at("taxExempt").as_bool());
}

}  // namespace
