// Summer courses against the real server: the period, its classes and slots (end after start), the
// registrations and their balances, desk payments, the online payment's signed notification (forged,
// replayed), the totals of the payment list, and the wall between roles and schools.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/crypto.hpp"
#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// Reads a JSON string into a std::string. as_string throws when the value is not a string, so an
// id sent back as a number fails loudly instead of comparing as unequal.
std::string str(const bj::value& v) { return std::string(v.as_string()); }

// School ids as they appear in "/api/schools/{id}" paths. kHorizon is passed where helpers build
// such paths, but several requests write "1" and "2" literally, so changing these constants alone
// does not move those requests.
const std::string kLauriers = "1", kHorizon = "2";

// Returns the id of the first year whose inProgress flag is true, in the order the list endpoint
// gives them, or an empty string when no year is in progress. The Server parameter lets the same
// lookup run against a separately started server.
std::string yearInProgress(const std::string& token, const Server& s = server()) {
    auto list = get("/api/academic-years", token, s).json();
    for (const auto& y : list.at("items").as_array())
        if (y.at("inProgress").as_bool()) return str(y.at("id"));
    return {};
}

// The first listed year that is not in progress. Unlike yearInProgress it always asks the shared
// server(), so it cannot be used with a test's own Server.
std::string yearBefore(const std::string& token) {
    auto list = get("/api/academic-years", token).json();
    for (const auto& y : list.at("items").as_array())
        if (!y.at("inProgress").as_bool()) return str(y.at("id"));
    return {};
}

// A multipart form as a browser sends it.
Reply postForm(const Server& s, const std::string& target, const std::vector<std::pair<std::string, std::string>>& fields) {
    // Fixed boundary string. The server splits the body wherever it occurs, so no field value may
    // contain it.
    const std::string boundary = "----norbelaSummerBoundary42";
    std::string body;
    // Each field becomes one part: a delimiter line, a Content-Disposition header naming the
    // field, a blank line, then the raw value and CRLF. No per-part Content-Type is sent.
    for (const auto& [name, value] : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    // The closing delimiter carries two trailing dashes. The header names the boundary without the
    // leading "--" that every delimiter line adds.
    return s.call("POST", target, body + "--" + boundary + "--\r\n",
                  {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
}

// Computes the signature header value for the webhook calls: HMAC-SHA256 of the exact body bytes
// under the given secret, base64url-encoded. Any change to the body after signing, even
// re-serialising it, gives a different signature.
std::string sign(const std::string& secret, const std::string& body) {
    return norbela::crypto::base64url(norbela::crypto::hmacSha256(secret, body));
}

// The school's class id of a class name.
std::string classroomNamed(const std::string& token, const std::string& school, const std::string& name, const Server& s = server()) {
    // Exact, case-sensitive name match over the school's classrooms. Returns the first match, or
    // an empty string when none has that name.
    auto list = get("/api/schools/" + school + "/classrooms", token, s).json();
    for (const auto& c : list.at("items").as_array())
        if (str(c.at("name")) == name) return str(c.at("id"));
    return {};
}

// Matches by substring of fullname, so "Soglo" finds the first listed teacher whose full name
// contains it. The returned id is what the timetable request sends as membershipId.
std::string teacherOf(const std::string& token, const std::string& school, const std::string& lastname, const Server& s = server()) {
    auto list = get("/api/schools/" + school + "/teachers", token, s).json();
    for (const auto& t : list.at("items").as_array())
        if (str(t.at("fullname")).find(lastname) != std::string::npos) return str(t.at("id"));
    return {};
}

// Not scoped by school: it reads /api/courses with the caller's token and returns the first exact
// name match.
std::string courseNamed(const std::string& token, const std::string& name, const Server& s = server()) {
    auto list = get("/api/courses", token, s).json();
    for (const auto& c : list.at("items").as_array())
        if (str(c.at("name")) == name) return str(c.at("id"));
    return {};
}

// period is the summer period id, and classroom is the school's regular class id. entry is that
// class's enrolment in the period, which registrations send as summerClassroomId and class
// deletion targets. Timetable slots take classroom, not entry.
struct Setup {
    std::string period, entry, classroom;
};

// A period of Collège Horizon's year in progress with one class (course fee 20 000, the period's default
// registration fee 4 000).
Setup horizonPeriod(const Server& s = server()) {
    // Every call below passes s, so a test running its own Server builds the fixture there and not
    // on the shared one.
    auto director = login("enseignant.directeur@horizon.test", kPassword, s).token;
    auto year = yearInProgress(director, s);
    auto saved = send("POST", "/api/schools/2/summer-course-period", director,
                      json(bj::object{{"yearId", year}, {"startDate", "2027-07-05"}, {"endDate", "2027-08-20"},
                                      {"defaultRegistrationFee", 4000}}),
                      {}, s);
    // Accepts 201 or 200, since several tests call horizonPeriod against the same shared server
    // for the same year.
    EXPECT_TRUE(saved.status == 201 || saved.status == 200) << saved.body;
    // The period id is read back from the GET rather than from the save answer, so it is obtained
    // the same way whichever status the save returned.
    auto period = get("/api/schools/2/summer-course-period?yearId=" + year, director, s).json();
    Setup out;
    out.period = str(period.at("period").at("id"));
    out.classroom = classroomNamed(director, kHorizon, "6e", s);
    // registrationFee null gives this class no fee of its own, so registrations fall back to the
    // period's 4 000 default: 20 000 + 4 000 = 24 000. The status is not checked; the entry is
    // located by the listing below.
    send("POST", "/api/summer-course-periods/" + out.period + "/classrooms", director,
         json(bj::object{{"classroomId", out.classroom}, {"fee", 20000}, {"registrationFee", nullptr}}), {}, s);
    auto list = get("/api/summer-course-periods/" + out.period + "/classrooms", director, s).json();
    // Scans every entry. If none belongs to the class, entry stays empty, which the online-payment
    // test asserts against.
    for (const auto& e : list.at("items").as_array())
        if (str(e.at("classroom").at("id")) == out.classroom) out.entry = str(e.at("id"));
    return out;
}

}  // namespace

// Uses a year not in progress and expects no period to exist for it afterwards.
TEST(SummerCourses, APeriodStartsStrictlyBeforeItEnds) {
    auto director = login("directeur@lauriers.test").token;
    auto year = yearBefore(director);
    // Three invalid pairs: equal dates, end before start, and 30 February, which is no calendar
    // date. Each must be refused with 422.
    for (auto [start, end] : {std::pair{"2026-07-06", "2026-07-06"}, std::pair{"2026-08-01", "2026-07-06"},
                              std::pair{"2026-02-30", "2026-07-06"}}) {
        auto r = send("POST", "/api/schools/1/summer-course-period", director,
                      json(bj::object{{"yearId", year}, {"startDate", start}, {"endDate", end}, {"defaultRegistrationFee", nullptr}}));
        EXPECT_EQ(r.status, 422) << start << " " << end << " " << r.body;
    }
    // After the three refusals nothing was stored, so the read reports exists false.
    EXPECT_FALSE(get("/api/schools/1/summer-course-period?yearId=" + year, director).json().at("exists").as_bool());
}

TEST(SummerCourses, ASlotEndingAtOrBeforeItsStartIsRefusedAndHoursAreComputed) {
    auto setup = horizonPeriod();
    auto director = login("enseignant.directeur@horizon.test").token;
    auto teacher = teacherOf(director, kHorizon, "Soglo");
    auto maths = courseNamed(director, "Mathématiques");
    ASSERT_FALSE(teacher.empty());
    // Posts a Mathematics slot for the fixture's class and the teacher found above. day defaults
    // to 1, which the listing labels "Lundi". hourlyRate goes out as the string "2500" and is read
    // back as the integer 2500.
    auto slot = [&](const char* start, const char* end, int day = 1) {
        return send("POST", "/api/summer-course-periods/" + setup.period + "/timetables", director,
                    json(bj::object{{"classroomId", setup.classroom}, {"courseId", maths}, {"membershipId", teacher},
                                    {"dayOfWeek", day}, {"startTime", start}, {"endTime", end}, {"hourlyRate", "2500"}}));
    };
    // Refused cases: zero length, end before start, and hours past 23.
    for (auto [start, end] : {std::pair{"10:00", "10:00"}, std::pair{"11:00", "09:30"}, std::pair{"25:00", "26:00"}}) {
        auto r = slot(start, end);
        EXPECT_EQ(r.status, 422) << start << "-" << end << " " << r.body;
    }
    // The first accepted slot, 08:00–09:30, makes the teacher busy for the overlap check that
    // follows.
    ASSERT_EQ(slot("08:00", "09:30").status, 201);
    EXPECT_EQ(slot("09:00", "10:00").status, 409);  // the teacher is busy until 09:30
    EXPECT_EQ(slot("09:30", "10:00").status, 201);  // touching slots do not overlap
    // Expects exactly the two accepted slots. items[0] must be the 08:00–09:30 one: 90 minutes /
    // 60 gives hoursNumber 1.5.
    auto items = get("/api/summer-course-periods/" + setup.period + "/timetables?classroomId=" + setup.classroom, director)
                     .json().at("items").as_array();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].at("hoursNumber").as_double(), 1.5);
    EXPECT_EQ(str(items[0].at("dayOfWeekLabel")), "Lundi");
    EXPECT_EQ(items[0].at("hourlyRate").as_int64(), 2500);
    // An edit cannot turn a slot around either.
    auto id = str(items[0].at("id"));
    EXPECT_EQ(send("PATCH", "/api/summer-course-timetables/" + id, director,
                   json(bj::object{{"startTime", "09:00"}, {"endTime", "08:00"}, {"hourlyRate", nullptr}})).status,
              422);
}

// Registration fees are derived from the class fee plus the period default, and the list filter
// takes the entry id, not the class id.
TEST(SummerCourses, RegistrationFeesUseThePeriodDefaultAndTheListFiltersByClassEntry) {
    auto setup = horizonPeriod();
    auto director = login("enseignant.directeur@horizon.test").token;
    auto year = yearInProgress(director);
    auto made = send("POST", "/api/schools/2/summer-course-registrations", director,
                     json(bj::object{{"yearId", year}, {"summerClassroomId", setup.entry}, {"lastname", "Bio"},
                                     {"firstname", "Ange"}, {"parentPhone", "0197000011"}}));
    ASSERT_EQ(made.status, 201) << made.body;
    auto reg = made.json().at("registration");
    // With no class-level registration fee, the fee is 20 000 + 4 000 = 24 000, and with nothing
    // paid the remaining balance equals it.
    EXPECT_EQ(reg.at("fees").as_int64(), 24000);  // 20 000 + the period's 4 000
    EXPECT_EQ(reg.at("remaining").as_int64(), 24000);
    EXPECT_TRUE(reg.at("progress").is_null() || reg.at("progress").as_double() == 0.0);
    // The same child again is refused.
    EXPECT_EQ(send("POST", "/api/schools/2/summer-course-registrations", director,
                   json(bj::object{{"yearId", year}, {"summerClassroomId", setup.entry}, {"lastname", "BIO"}, {"firstname", "ange"}}))
                  .status,
              409);
    // classroomId in this query is setup.entry, the period enrolment, not the school's class id.
    auto list = get("/api/schools/2/summer-course-registrations?yearId=" + year + "&classroomId=" + setup.entry, director).json();
    // At least 1 rather than exactly 1, since other tests can register in the same period on the
    // shared server.
    EXPECT_GE(list.at("statusCounts").at("active").as_int64(), 1);
    bool found = false;
    for (const auto& i : list.at("items").as_array()) found = found || str(i.at("id")) == str(reg.at("id"));
    EXPECT_TRUE(found);
    // A class that holds registrations cannot be removed, nor the period.
    EXPECT_EQ(send("DELETE", "/api/summer-course-classrooms/" + setup.entry, director, "").status, 409);
    EXPECT_EQ(send("DELETE", "/api/summer-course-periods/" + setup.period, director, "").status, 409);
}

TEST(SummerCourses, DeskPaymentsStayWithinTheBalanceAndAReplayedKeyCountsOnce) {
    auto setup = horizonPeriod();
    auto director = login("enseignant.directeur@horizon.test").token;
    auto year = yearInProgress(director);
    auto made = send("POST", "/api/schools/2/summer-course-registrations", director,
                     json(bj::object{{"yearId", year}, {"summerClassroomId", setup.entry}, {"lastname", "Chabi"}, {"firstname", "Rita"}}));
    ASSERT_EQ(made.status, 201) << made.body;
    auto id = str(made.json().at("registration").at("id"));
    // The key is passed as send's fifth argument. A repeated key is expected to return the first
    // result without recording a second payment.
    auto pay = [&](std::int64_t amount, const std::string& key) {
        return send("POST", "/api/summer-course-registrations/" + id + "/payments", director,
                    json(bj::object{{"amount", amount}, {"method", "cash"}}), key);
    };
    // 24 001 is one above the 24 000 balance, so it is refused.
    EXPECT_EQ(pay(24001, "").status, 422);
    EXPECT_EQ(send("POST", "/api/summer-course-registrations/" + id + "/payments", director,
                   json(bj::object{{"amount", 1000}, {"method", "payplus"}})).status,
              422);  // online providers are never a desk method
    auto first = pay(10000, "desk-key-1");
    ASSERT_EQ(first.status, 201) << first.body;
    // Replaying "desk-key-1" answers 201 again, with the replay marked in the idempotent-replayed
    // header.
    auto again = pay(10000, "desk-key-1");
    EXPECT_EQ(again.status, 201);
    EXPECT_EQ(again.headers["idempotent-replayed"], "true");
    auto summary = get("/api/summer-course-registrations/" + id + "/payments", director).json().at("summary");
    // Had the replay been counted, totalPaid would be 20 000 and remaining 4 000. Counted once it
    // is 10 000, leaving 24 000 − 10 000 = 14 000.
    EXPECT_EQ(summary.at("totalPaid").as_int64(), 10000);
    EXPECT_EQ(summary.at("remaining").as_int64(), 14000);
    // Fetched with a raw call to read the bytes. rfind("%PDF", 0) == 0 checks only that the body
    // starts with the PDF signature.
    auto receipt = server().call("GET", "/api/summer-course-payments/" + str(first.json().at("payment").at("id")) + "/receipt", "",
                                 {{"Authorization", "Bearer " + director}});
    EXPECT_EQ(receipt.status, 200);
    EXPECT_EQ(receipt.body.rfind("%PDF", 0), 0u);
}

TEST(SummerCourses, PaymentTotalsCoverTheWholeFilteredSetNotThePage) {
    auto cashier = login("caissier@lauriers.test").token;
    auto year = yearInProgress(cashier);
    // limit=100 assumes every payment of the year fits on one page. The loop sums completed
    // amounts and counts pending payments as the reference for the totals.
    auto all = get("/api/schools/1/summer-course-payments?yearId=" + year + "&limit=100", cashier).json();
    std::int64_t completed = 0, pending = 0;
    for (const auto& p : all.at("items").as_array()) {
        if (str(p.at("status")) == "completed") completed += p.at("amount").as_int64();
        if (str(p.at("status")) == "pending") ++pending;
    }
    // A positive completed sum makes the page check meaningful. With no completed payments, a
    // total ignoring the filter and one covering it would both read 0.
    ASSERT_GT(completed, 0);
    // Page 2 with limit 1 holds a single row, yet its totals must equal the sums over the whole
    // set computed above.
    auto page = get("/api/schools/1/summer-course-payments?yearId=" + year + "&limit=1&page=2", cashier).json();
    EXPECT_EQ(page.at("items").as_array().size(), 1u);
    EXPECT_EQ(page.at("totals").at("completedAmount").as_int64(), completed);
    EXPECT_EQ(page.at("totals").at("pendingCount").as_int64(), pending);
    EXPECT_EQ(page.at("totals").at("count").as_int64(), static_cast<std::int64_t>(all.at("items").as_array().size()));
    // With status=pending, completedAmount must drop to 0 and count must equal the pending count
    // found earlier.
    auto filtered = get("/api/schools/1/summer-course-payments?yearId=" + year + "&status=pending&limit=1", cashier).json();
    EXPECT_EQ(filtered.at("totals").at("completedAmount").as_int64(), 0);
    EXPECT_EQ(filtered.at("totals").at("count").as_int64(), pending);
}

TEST(SummerCourses, RolesAndSchoolsAreWalledOff) {
    auto director = login("directeur@lauriers.test").token;
    auto secretary = login("secretaire@lauriers.test").token;
    auto teacher = login("enseignant@lauriers.test").token;
    auto cashier = login("caissier@lauriers.test").token;
    auto horizon = login("enseignant.directeur@horizon.test").token;
    auto year = yearInProgress(director);
    auto period = get("/api/schools/1/summer-course-period?yearId=" + year, director).json();
    ASSERT_TRUE(period.at("exists").as_bool());
    auto periodId = str(period.at("period").at("id"));
    auto body = json(bj::object{{"yearId", year}, {"startDate", "2027-07-01"}, {"endDate", "2027-08-01"}});
    // One row per request: a token, an optional body, and the status it must get.
    struct Case { std::string method, target, token, body; int status; };
    const std::vector<Case> cases{
        {"POST", "/api/schools/1/summer-course-period", secretary, body, 403},
        {"POST", "/api/schools/1/summer-course-period", cashier, body, 403},
        {"GET", "/api/schools/1/summer-course-registrations?yearId=" + year, teacher, "", 403},
        {"GET", "/api/schools/1/summer-course-registrations?yearId=" + year, secretary, "", 200},
        {"GET", "/api/schools/1/summer-course-payments?yearId=" + year, cashier, "", 200},
        {"GET", "/api/schools/1/summer-course-payments?yearId=" + year, secretary, "", 200},
        {"GET", "/api/schools/1/summer-course-payments?yearId=" + year, teacher, "", 403},
        // Another school's director reaches none of Les Lauriers' records.
        {"GET", "/api/schools/1/summer-course-period?yearId=" + year, horizon, "", 403},
        {"GET", "/api/summer-course-periods/" + periodId + "/classrooms", horizon, "", 403},
        {"DELETE", "/api/summer-course-periods/" + periodId, horizon, "", 403},
        {"GET", "/api/schools/1/summer-course-payments?yearId=" + year, horizon, "", 403},
        {"GET", "/api/summer-course-periods/999999/classrooms", director, "", 404},
    };
    for (const auto& c : cases) {
        // GET rows go through get without a body; other methods go through send with the row's
        // body.
        auto r = c.method == "GET" ? get(c.target, c.token) : send(c.method, c.target, c.token, c.body);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.target << " " << r.body;
    }
    // Relies on at least one registration existing in school 1's year in progress.
    auto regs = get("/api/schools/1/summer-course-registrations?yearId=" + year, director).json().at("items").as_array();
    ASSERT_FALSE(regs.empty());
    auto regId = str(regs[0].at("id"));
    // Paying another school's registration is refused, and so is a teacher paying one of his own
    // school's.
    EXPECT_EQ(send("POST", "/api/summer-course-registrations/" + regId + "/payments", horizon,
                   json(bj::object{{"amount", 100}, {"method", "cash"}})).status,
              403);
    EXPECT_EQ(send("POST", "/api/summer-course-registrations/" + regId + "/payments", teacher,
                   json(bj::object{{"amount", 100}, {"method", "cash"}})).status,
              403);
}

TEST(SummerOnlinePayment, AForgedOrReplayedProviderConfirmationIsRefusedOrCountedOnce) {
    // A separate Server started with the demo payment setting. Every call below passes s, and raw
    // calls go through s.call.
    Server s(std::map<std::string, std::string>{{"NORBELA_DEMO_PAYMENTS", "1"}});
    auto director = login("enseignant.directeur@horizon.test", kPassword, s).token;
    const std::string secret = "secret-vacances-de-test";
    // Enables the demo provider with the secret the notifications are signed with.
    ASSERT_EQ(send("POST", "/api/schools/2/payment-providers", director,
                   json(bj::object{{"provider", "demo"}, {"enabled", true}, {"config", bj::object{{"secret", secret}}}}), {}, s)
                  .status,
              200);
    // Builds the fixture on this fresh server, so the class and its 24 000 fee exist there.
    auto setup = horizonPeriod(s);
    ASSERT_FALSE(setup.entry.empty());

    // The parent registers on the public page.
    auto page = s.call("GET", "/inscription-vacances/2");
    // The public registration page needs no token.
    ASSERT_EQ(page.status, 200);
    // The class is shown with its total of 24 000, written with U+202F as the thousands separator.
    EXPECT_NE(page.body.find(" — 24\u202f000 FCFA"), std::string::npos) << page.body;
    auto refused = postForm(s, "/inscription-vacances/2", {{"lastname", "Kiki"}, {"firstname", "Paul"}, {"summerClassroomId", setup.entry}});
    EXPECT_EQ(refused.status, 422);  // the parent's names and phone are required online
    auto registered = postForm(s, "/inscription-vacances/2",
                               {{"lastname", "Kiki"}, {"firstname", "Paul"}, {"birthDate", "2014-05-04"}, {"summerClassroomId", setup.entry},
                                {"parentLastname", "Kiki"}, {"parentFirstname", "Hervé"}, {"parentPhone", "0197112233"}});
    ASSERT_EQ(registered.status, 201) << registered.body;
    std::smatch m;
    // The answer carries a hidden "jeton" field matched over the base64url character set. The
    // payment form must send it back.
    ASSERT_TRUE(std::regex_search(registered.body, m, std::regex("name=\"jeton\" value=\"([A-Za-z0-9_-]+)\"")));
    auto token = m[1].str();

    // Posts the public payment form. An accepted start answers 303, and the Location path ends in
    // the checkout id that notifications must name.
    auto start = [&](const std::string& amount) {
        return postForm(s, "/inscription-vacances/2/paiement",
                        {{"jeton", token}, {"montant", amount}, {"payeur", "Hervé Kiki"}, {"fournisseur", "demo"}});
    };
    // 24 001 exceeds the 24 000 still owed.
    EXPECT_EQ(start("24001").status, 422);
    auto started = start("15000");
    ASSERT_EQ(started.status, 303) << started.body;
    auto location = started.headers["location"];
    ASSERT_EQ(location.rfind("/demo-paiement-vacances/", 0), 0u) << location;
    auto checkout = location.substr(std::string("/demo-paiement-vacances/").size());

    // Signs each body with the key given. Passing a wrong key imitates a forged notification.
    auto notify = [&](const std::string& body, const std::string& key) {
        return s.call("POST", "/api/webhooks/summer-payments/demo", body,
                      {{"Content-Type", "application/json"}, {"X-Norbela-Signature", sign(key, body)}});
    };
    // totalPaid of the first registration found by searching "Kiki", or −1 when the search finds
    // none.
    auto paid = [&] {
        auto list = get("/api/schools/2/summer-course-registrations?search=Kiki", director, s).json().at("items").as_array();
        return list.empty() ? -1 : list[0].at("totalPaid").as_int64();
    };
    auto body = json(bj::object{{"checkout", checkout}, {"transactionId", "TXV-1"}, {"status", "completed"}, {"amount", 15000}});
    EXPECT_EQ(notify(body, "pas-le-bon-secret").status, 400);  // forged
    auto more = json(bj::object{{"checkout", checkout}, {"transactionId", "TXV-1"}, {"status", "completed"}, {"amount", 24000}});
    EXPECT_EQ(notify(more, secret).status, 422);  // an amount other than the one recorded
    // A confirmation sent to the school-fee webhook does not reach a summer payment.
    EXPECT_EQ(s.call("POST", "/api/webhooks/payments/demo", body,
                     {{"Content-Type", "application/json"}, {"X-Norbela-Signature", sign(secret, body)}}).status,
              404);
    // None of the three refused notifications recorded anything.
    EXPECT_EQ(paid(), 0);

    // The right secret with the recorded 15 000 completes the payment.
    auto done = notify(body, secret);
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(str(done.json().at("status")), "completed");
    EXPECT_EQ(notify(body, secret).status, 200);  // the same notification again
    auto other = json(bj::object{{"checkout", checkout}, {"transactionId", "TXV-2"}, {"status", "completed"}, {"amount", 15000}});
    // A different transactionId for an already completed checkout is a conflict.
    EXPECT_EQ(notify(other, secret).status, 409);
    // Two 200 answers, but 15 000 counted once.
    EXPECT_EQ(paid(), 15000);

    // A second payment whose confirmation would go above what remains by then fails instead.
    auto second = start("9000");
    // After 15 000 paid, 9 000 remains, so starting a 9 000 payment is accepted.
    ASSERT_EQ(second.status, 303);
    auto checkout2 = second.headers["location"].substr(std::string("/demo-paiement-vacances/").size());
    auto regs = get("/api/schools/2/summer-course-registrations?search=Kiki", director, s).json().at("items").as_array();
    // A 5 000 desk payment brings the total to 20 000, leaving 4 000.
    ASSERT_EQ(send("POST", "/api/summer-course-registrations/" + str(regs[0].at("id")) + "/payments", director,
                   json(bj::object{{"amount", 5000}, {"method", "cash"}}), {}, s).status,
              201);
    auto late = notify(json(bj::object{{"checkout", checkout2}, {"transactionId", "TXV-3"}, {"status", "completed"}, {"amount", 9000}}), secret);
    ASSERT_EQ(late.status, 200);
    // The 9 000 confirmation now exceeds the 4 000 remaining. It is answered 200, but the payment
    // is marked failed.
    EXPECT_EQ(str(late.json().at("status")), "failed");
    // Only 15 000 + 5 000 = 20 000 is counted.
    EXPECT_EQ(paid(), 20000);
}

TEST(SummerTeaching, ATeacherReadsOnlyHisOwnSummerSlots) {
    auto teacher = login("enseignant@lauriers.test").token;
    auto mine = get("/api/teacher/summer-courses?schoolId=1", teacher);
    ASSERT_EQ(mine.status, 200) << mine.body;
    auto answer = mine.json();
    EXPECT_TRUE(answer.at("hasSummerCourses").as_bool());
    auto slots = answer.at("timetable").as_array();
    ASSERT_FALSE(slots.empty());
    // The demo teacher teaches sciences in the summer; the mathematics slots are another teacher's.
    for (const auto& s : slots) EXPECT_NE(str(s.at("course").at("name")), "Mathématiques");
    // substr(5) drops the "YYYY-" prefix, so only month and day are compared.
    EXPECT_EQ(str(answer.at("period").at("startDate")).substr(5), "07-06");
    // A school where he does not teach.
    EXPECT_EQ(get("/api/teacher/summer-courses?schoolId=2", teacher).status, 403);
    // Someone who teaches nowhere has no summer course.
    auto other = get("/api/teacher/summer-courses", login("directeur@lauriers.test").token).json();
    // Without schoolId, a user who holds no teaching membership gets hasSummerCourses false and a
    // null membership.
    EXPECT_FALSE(other.at("hasSummerCourses").as_bool());
    EXPECT_TRUE(other.at("membership").is_null());
}
