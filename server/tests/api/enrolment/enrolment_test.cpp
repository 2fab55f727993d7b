// Classes, fees, registrations, payments, receipts and the cashier desk over the real server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <unistd.h>
#include <thread>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// Throws from as_string when the field is not a string, so a field of the wrong JSON type fails
// the test at once instead of comparing as some default text.
std::string str(const bj::value& v) { return std::string(v.as_string()); }
// A copy, so that loops over a temporary answer stay valid.
bj::array arr(const bj::value& v) { return v.as_array(); }

// Scans the academic years the token may list and returns the id of the one starting in
// `startYear`, as text; when no year matches it returns an empty string, which callers then send
// as their yearId.
std::string yearId(const std::string& token, int startYear) {
    for (const auto& y : arr(get("/api/academic-years", token).json().at("items")))
        if (y.at("startYear").as_int64() == startYear) return str(y.at("id"));
    // Reached only when no listed year has that start year.
    return {};
}

// Turns the narrow no-break spaces of French grouping into plain spaces.
std::string plainSpaces(std::string s) {
    // Both no-break spaces are multi-byte in UTF-8, hence strlen for the length replaced. A
    // grouped amount therefore compares as "100 000" whichever of the two the server used.
    for (const char* nb : {"\u202F", "\u00A0"})
        for (auto p = s.find(nb); p != std::string::npos; p = s.find(nb)) s.replace(p, std::strlen(nb), " ");
    return s;
}

// Gets the visible text of a PDF: the bytes go to a temporary file, pdftotext writes the text to
// its standard output, which is read through a pipe, and the file is removed. When the pipe cannot
// be opened the answer is empty, so the text checks that follow fail rather than pass.
std::string pdfText(const std::string& bytes) {
    // The counter plus the process id gives each call its own file name, both for threads of this
    // process and for other test processes running at the same time.
    static std::atomic<int> n{0};
    // With pid 41234 and counter 0 the file is norbela-enrolment-test-41234-0.pdf in /tmp.
    auto path = "/tmp/norbela-enrolment-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + ".pdf";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before pdftotext opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    std::string out;
    // "-" as the output file sends the text to standard output; standard error is thrown away, so
    // a failing or absent tool only yields empty text.
    if (FILE* p = ::popen(("pdftotext -enc UTF-8 " + path + " - 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        // fread returns 0 at end of output, ending the loop; each chunk is appended with its real
        // length, so text containing zero bytes is kept whole.
        std::size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
        ::pclose(p);
    }
    // Removed after pclose, so pdftotext has finished reading the file.
    std::remove(path.c_str());
    // The spaces are normalised here so every caller can search for amounts such as "25 000 FCFA"
    // with plain spaces.
    return plainSpaces(out);
}

// Everything a test needs to act on one class: the director's and cashier's tokens, the ids of the
// year and the classroom, and the school id as text.
struct Fixture {
    std::string director, cashier, year, classroom, school = "1";
};

// One counter shared by the whole process, first value 1; it keeps class sections, birth days,
// tags and numbers apart between calls of one run.
int unique() {
    static std::atomic<int> n{0};
    return ++n;
}

// A fresh class of a school (Lauriers by default) for the year starting in `startYear`, with its fees.
struct ClassSpec {
    // Both default to 0: a class with no fees at all unless the spec sets them.
    std::int64_t tuition = 0, registrationFee = 0;
    bj::array installments = {};  // empty: the tuition in one instalment due 2027-01-15
    // The school id as it appears in URLs; "1" is the school the cashier token belongs to.
    std::string school = "1";
    // Picks the academic year through yearId, so it must be a start year the director can list.
    int startYear = 2026;
};

// Logs in, finds the year, creates a CM2 class with a new section, then posts its fees. The checks
// are EXPECT so the fixture is still returned after a refusal, but reading the id of a refused
// class throws.
Fixture freshClass(const ClassSpec& wanted) {
    Fixture f;
    f.director = login("directeur@lauriers.test").token;  // director of both demo schools
    f.cashier = login("caissier@lauriers.test").token;    // cashier of Lauriers
    // Empty when the wanted year does not exist; the fee and registration requests then carry an
    // empty yearId.
    f.year = yearId(f.director, wanted.startYear);
    f.school = wanted.school;
    // The section is "T", the counter, then pid modulo 1000: counter 3 and pid 41234 give "T3" +
    // "234" = "T3234". The class name thus starts with "CM2 T", which the fee test checks as a
    // prefix.
    auto section = "T" + std::to_string(unique()) + std::to_string(::getpid() % 1000);
    // No series: CM2 is a level that takes none.
    auto c = send("POST", "/api/schools/" + f.school + "/classrooms", f.director,
                  json(bj::object{{"level", "CM2"}, {"series", nullptr}, {"section", section}}));
    EXPECT_EQ(c.status, 201) << c.body;
    f.classroom = str(c.json().at("id"));
    // With no instalments given, the tuition is one instalment of the whole amount, so the default
    // fees always add up to the tuition, 0 included.
    auto installments = wanted.installments.empty()
                            ? bj::array{bj::object{{"amount", wanted.tuition}, {"dueDate", "2027-01-15"}}}
                            : wanted.installments;
    // The fees request takes a list of classes; this one names only the new class.
    auto fees = send("POST", "/api/schools/" + f.school + "/classroom-fees", f.director,
                     json(bj::object{{"yearId", f.year},
                                     {"fees", bj::array{bj::object{{"classroomId", f.classroom},
                                                                   {"registrationFee", wanted.registrationFee},
                                                                   {"tuitionFee", wanted.tuition},
                                                                   {"installments", installments}}}}}));
    // Fees are answered 200, not 201, unlike the class creation above.
    EXPECT_EQ(fees.status, 200) << fees.body;
    return f;
}

// A fresh class of Lauriers with a tuition of `tuition` in one instalment and no registration fee.
Fixture freshClass(std::int64_t tuition) { return freshClass(ClassSpec{.tuition = tuition}); }

// The same, the instalment due on `dueDate`.
Fixture freshClass(std::int64_t tuition, const std::string& dueDate) {
    // One instalment equal to the whole tuition, so the sum rule holds and only the due date
    // differs from the default.
    return freshClass(ClassSpec{.tuition = tuition, .installments = {bj::object{{"amount", tuition}, {"dueDate", dueDate}}}});
}

// Registers a student named Testeur with the given first name in the fixture's class and year, as
// the director, and returns the registration id.
std::string enrol(const Fixture& f, const std::string& firstname) {
    // Posted to the fixture's school, so a fixture of another school registers there.
    auto r = send("POST", "/api/schools/" + f.school + "/registrations", f.director,
                  json(bj::object{{"yearId", f.year},
                                  {"classroomId", f.classroom},
                                  {"lastname", "Testeur"},
                                  {"firstname", firstname},
                                  {"birthAt", "2015-03-0" + std::to_string(1 + unique() % 9)},
                                  {"birthIn", "Porto-Novo"}}));
    // Only an EXPECT: on a refusal the id read below throws instead.
    EXPECT_EQ(r.status, 201) << r.body;
    return str(r.json().at("id"));
}

// A cash payment with a payer name. The key defaults to empty; the replay and retry tests pass
// their own key, built from the pid and the registration.
Reply pay(const std::string& token, const std::string& reg, std::int64_t amount, const std::string& key = {}) {
    return send("POST", "/api/registrations/" + reg + "/payments", token,
                json(bj::object{{"amount", amount}, {"method", "cash"}, {"payer", "Parent Testeur"}}), key);
}

// Read from the payment summary, which counts the registration's payments as the server adds them
// up.
std::int64_t totalPaid(const std::string& token, const std::string& reg) {
    return get("/api/registrations/" + reg + "/payment-summary", token).json().at("summary").at("totalPaid").as_int64();
}

// The school-local date (Porto-Novo, UTC+1 all year) `days` from now, computed here and not by the
// server, so that a wrong day boundary on the server shows.
std::string localDate(int days = 0) {
    // Adding 3600 s turns the UTC instant into the school's clock (UTC+1), so gmtime_r below gives
    // the local calendar day: 23:30 UTC is 00:30 of the next local day. `days` moves it by whole
    // days; -10 is ten days ago.
    std::time_t t = std::time(nullptr) + 3600 + days * 86400;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    // "%Y-%m-%d" needs 10 characters plus the terminator, well inside the buffer.
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// The school-local date of an answered local date-time ("2026-10-03T09:15:00+01:00"), from its instant.
std::string localDateOf(const std::string& iso) {
    // Only the first 19 characters are read as date and time, without the offset; timegm then
    // takes them as if they were UTC.
    std::tm tm{};
    ::strptime(iso.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
    auto t = ::timegm(&tm);
    // The text must end in ±HH:MM: the sign at position 19, hours at 20-21, minutes at 23-24. A
    // "Z" suffix would make stoi throw.
    int sign = iso[19] == '-' ? -1 : 1;
    // Subtracting the offset gives the true UTC instant: 23:30 at -02:00 is 01:30 UTC of the next
    // day.
    t -= sign * (std::stoi(iso.substr(20, 2)) * 3600 + std::stoi(iso.substr(23, 2)) * 60);
    // The school's own offset is then added, as in localDate: 01:30 UTC becomes 02:30 local, so
    // that time belongs to the next local day.
    t += 3600;
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

}  // namespace

// Fees whose instalments do not add up to the tuition are refused with the class named, nothing is
// stored, a zero tuition takes any instalments, and five instalments are too many.
TEST(ClassroomFees, InstalmentsMustAddUpToTheTuition) {
    auto f = freshClass(100000);
    // Always posts two instalments of 40 000 with a registration fee of 5 000; only the tuition
    // varies.
    auto fees = [&](bj::value tuition) {
        return send("POST", "/api/schools/1/classroom-fees", f.director,
                    json(bj::object{{"yearId", f.year},
                                    {"fees", bj::array{bj::object{
                                                 {"classroomId", f.classroom},
                                                 {"registrationFee", 5000},
                                                 {"tuitionFee", tuition},
                                                 {"installments", bj::array{bj::object{{"amount", 40000}},
                                                                            bj::object{{"amount", 40000}}}}}}}}));
    };
    // 40 000 + 40 000 = 80 000 against a tuition of 100 000.
    auto refused = fees(100000);
    EXPECT_EQ(refused.status, 422);
    // rfind at position 0 is a prefix test: the message must start with this text, and the section
    // that follows "CM2 T" differs on each run.
    EXPECT_EQ(plainSpaces(refused.message()).rfind(
                  "La somme des tranches (80 000 FCFA) ne correspond pas aux frais de scolarite (100 000 FCFA) pour CM2 T",
                  0),
              0u)
        << refused.message();
    EXPECT_NE(refused.message().find("CM2"), std::string::npos) << refused.message();
    // Nothing was stored: the class keeps its single instalment.
    for (const auto& row : arr(get("/api/schools/1/classroom-fees?yearId=" + f.year, f.director).json().at("items")))
        if (str(row.at("classroomId")) == f.classroom) EXPECT_EQ(row.at("installments").as_array().size(), 1u);
    // With no tuition the same instalments are accepted; more than four are not.
    EXPECT_EQ(fees(0).status, 200);
    // Five instalments of 10 add up to the tuition of 50, so this refusal can come only from their
    // count.
    auto five = send("POST", "/api/schools/1/classroom-fees", f.director,
                     json(bj::object{{"yearId", f.year},
                                     {"fees", bj::array{bj::object{{"classroomId", f.classroom},
                                                                   {"tuitionFee", 50},
                                                                   {"installments", bj::array(5, bj::object{{"amount", 10}})}}}}}));
    EXPECT_EQ(five.status, 422);
}

// A custom schedule for one registration must add up to its tuition, has a row limit, stores its
// reason trimmed, and may not be set by a cashier.
TEST(Registrations, CustomScheduleMustSumToTheTuition) {
    auto f = freshClass(150000);
    auto reg = enrol(f, "Moratoire");
    // Each row has an empty label and no due date; the reason is sent with spaces around it, to
    // see them trimmed.
    auto save = [&](std::vector<std::int64_t> amounts) {
        bj::array rows;
        for (auto a : amounts) rows.push_back(bj::object{{"amount", a}, {"label", ""}, {"dueDate", nullptr}});
        return send("PUT", "/api/registrations/" + reg + "/schedule", f.director,
                    json(bj::object{{"installments", rows}, {"reason", "  Demande du parent  "}}));
    };
    // 50 000 + 50 000 + 40 000 = 140 000, short of the 150 000 tuition.
    auto bad = save({50000, 50000, 40000});
    EXPECT_EQ(bad.status, 422);
    EXPECT_EQ(plainSpaces(bad.message()),
              "La somme des tranches (140 000 FCFA) doit être égale aux frais de l'élève (150 000 FCFA).");
    EXPECT_EQ(save({1, 1, 1, 1, 1, 1, 1}).status, 422);  // seven rows
    // 3 × 50 000 = 150 000, equal to the tuition.
    auto good = save({50000, 50000, 50000});
    EXPECT_EQ(good.status, 200) << good.body;
    auto schedule = get("/api/registrations/" + reg + "/schedule", f.director).json();
    EXPECT_EQ(schedule.at("hasCustomSchedule"), true);
    EXPECT_EQ(schedule.at("customInstallments").as_array().size(), 3u);
    // The rows were sent with empty labels; the third is answered as "Tranche 3", so an empty
    // label gets a number from its position.
    EXPECT_EQ(schedule.at("customInstallments").as_array()[2].at("label"), "Tranche 3");
    // Sent with two spaces on each side, answered without them.
    EXPECT_EQ(schedule.at("reason"), "Demande du parent");
    EXPECT_EQ(schedule.at("setBy"), "Mathieu Adjovi");
    // A cashier may not grant one.
    EXPECT_EQ(send("PUT", "/api/registrations/" + reg + "/schedule", f.cashier,
                   json(bj::object{{"installments", nullptr}, {"reason", nullptr}})).status, 403);
}

// Forty payments raced on one registration: each must be stored, counted and given a reference of
// its own.
TEST(Payments, ConcurrentPaymentsOnOneRegistrationAreAllCounted) {
    // A tuition of 1 000 000 leaves room for 8 × 5 × 1000 = 40 000 without ever reaching the
    // overpayment refusal.
    auto f = freshClass(1000000);
    auto reg = enrol(f, "Concurrent");
    constexpr int kThreads = 8, kEach = 5;
    std::atomic<int> created{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            // Only 201 answers are counted; a write lost or refused under contention leaves
            // `created` below 40.
            for (int i = 0; i < kEach; ++i)
                if (pay(f.cashier, reg, 1000).status == 201) ++created;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(created.load(), kThreads * kEach);
    // 1000 × 8 × 5 = 40 000; a lost update on the balance would show less.
    EXPECT_EQ(totalPaid(f.cashier, reg), 1000 * kThreads * kEach);
    // Every payment has its own reference.
    auto payments = get("/api/registrations/" + reg + "/payment-summary", f.cashier).json().at("summary").at("payments").as_array();
    // A set keeps each reference once, so 40 entries means no two concurrent payments got the same
    // receipt number.
    std::set<std::string> refs;
    for (const auto& p : payments) refs.insert(str(p.at("reference")));
    EXPECT_EQ(refs.size(), static_cast<std::size_t>(kThreads * kEach));
}

// A payment sent again with the same idempotency key, even four times at once, is answered as the
// first time and counted once.
TEST(Payments, ReplayedPaymentIsCountedOnce) {
    auto f = freshClass(100000);
    auto reg = enrol(f, "Rejeu");
    // The pid and the registration id in the key keep it apart from keys stored by other runs
    // against the same database.
    auto key = "pay-replay-" + std::to_string(::getpid()) + "-" + reg;
    auto first = pay(f.cashier, reg, 25000, key);
    ASSERT_EQ(first.status, 201) << first.body;
    // Four replies sent at the same time, to race the replays against each other.
    std::vector<Reply> again(4);
    std::vector<std::thread> threads;
    // Each thread writes only its own Reply in the vector, which is sized beforehand, so no lock
    // is needed.
    for (auto& r : again) threads.emplace_back([&] { r = pay(f.cashier, reg, 25000, key); });
    for (auto& t : threads) t.join();
    for (const auto& r : again) {
        EXPECT_EQ(r.status, 201);
        // Byte for byte the same body, so the replay gives back the first answer rather than
        // recording a new one.
        EXPECT_EQ(r.body, first.body);
    }
    // Five requests with the key, one payment of 25 000.
    EXPECT_EQ(totalPaid(f.cashier, reg), 25000);
}

// A payment above the remaining amount, a zero amount or an unknown method is refused; the exact
// remainder is accepted and closes the account.
TEST(Payments, OverpaymentIsRefusedAndAccountingMustBeOn) {
    // Tuition 30 000; after 20 000 the remainder is 10 000, so 10 001 is one franc too many.
    auto f = freshClass(30000);
    auto reg = enrol(f, "Surplus");
    ASSERT_EQ(pay(f.cashier, reg, 20000).status, 201);
    auto over = pay(f.cashier, reg, 10001);
    EXPECT_EQ(over.status, 422);
    EXPECT_EQ(plainSpaces(over.message()), "Le montant dépasse le reste à payer (10 000 FCFA).");
    EXPECT_EQ(pay(f.cashier, reg, 0).status, 422);
    // No payer is sent here; the 422 is expected for the method.
    EXPECT_EQ(send("POST", "/api/registrations/" + reg + "/payments", f.cashier,
                   json(bj::object{{"amount", 100}, {"method", "bitcoin"}})).status, 422);
    // Exactly the remainder: accepted, and the balance reaches 0.
    EXPECT_EQ(pay(f.cashier, reg, 10000).status, 201);
    auto summary = get("/api/registrations/" + reg + "/payment-summary", f.cashier).json().at("summary");
    EXPECT_EQ(summary.at("isFullyPaid"), true);
    EXPECT_EQ(summary.at("remaining"), 0);
}

// Every page of a payment list, newest first: pages deeper than the first start from rows kept
// from earlier reads, so each pass also checks that those rows are dropped when payments change.
struct ListPass {
    // Comparing these pairs orders by createdAt text first, then by id, so two payments of the
    // same second are still ordered.
    std::vector<std::pair<std::string, std::int64_t>> rows;  // createdAt, id
    // Overwritten on each page read, so they keep the figures of the last page.
    std::int64_t totalItems = 0, totalPages = 0;
    // Checked later to be between 1 and the page size.
    std::size_t lastPageRows = 0;
};

// Reads pages 1, 2 and so on until totalPages, collecting every row and checking each page number,
// then reads one page beyond the last to check it is empty.
ListPass readAllPages(const std::string& token, const std::string& query, int limit) {
    ListPass out;
    // No end condition here: the loop leaves through the break after the last page.
    for (int page = 1;; ++page) {
        auto a = get("/api/schools/1/payments?limit=" + std::to_string(limit) + "&page=" + std::to_string(page) + query, token);
        EXPECT_EQ(a.status, 200) << a.body;
        auto body = a.json();
        out.totalItems = body.at("view").at("totalItems").as_int64();
        out.totalPages = body.at("view").at("totalPages").as_int64();
        // The server must answer the page it was asked for.
        EXPECT_EQ(body.at("view").at("currentPage").as_int64(), page);
        auto items = arr(body.at("items"));
        // The id is answered as text and kept as a number, so ids of different lengths order
        // numerically.
        for (const auto& i : items) out.rows.emplace_back(str(i.at("createdAt")), std::stoll(str(i.at("id"))));
        out.lastPageRows = items.size();
        // With totalPages 0 (no matching payment) page 1 already ends the loop, and the extra read
        // asks for page 2.
        if (page >= out.totalPages) {
            // Past the last page: nothing, with the same figures.
            auto past = get("/api/schools/1/payments?limit=" + std::to_string(limit) + "&page=" + std::to_string(page + 1) + query, token).json();
            EXPECT_TRUE(past.at("items").as_array().empty());
            // The count must not change merely because the page is past the end.
            EXPECT_EQ(past.at("view").at("totalItems").as_int64(), out.totalItems);
            break;
        }
        // Every page before the last must be full; a short page in the middle would mean missing
        // rows.
        EXPECT_EQ(static_cast<int>(items.size()), limit);
    }
    return out;
}

// Checks a full read is consistent: as many rows as announced, a last page neither empty nor over
// the limit, and rows strictly decreasing.
void expectWholeList(const ListPass& l, int limit) {
    // totalItems is the figure of the last page read.
    EXPECT_EQ(static_cast<std::int64_t>(l.rows.size()), l.totalItems);
    // The page count is the number of pages holding rows: every page before the last is full (checked
    // while reading), the last holds at least one row, and the page after it holds none.
    EXPECT_GE(l.lastPageRows, 1u);
    // With limit 7, 15 rows give a last page of 1 row and 14 rows one of 7.
    EXPECT_LE(l.lastPageRows, static_cast<std::size_t>(limit));
    // Strictly newest first (local times of one zone compare as texts): no row twice, none skipped
    // given the count.
    for (std::size_t i = 1; i < l.rows.size(); ++i)
        EXPECT_TRUE(l.rows[i] < l.rows[i - 1]) << "rang " << i << " : " << l.rows[i].first << " " << l.rows[i].second;
}

// Paging three filters of the payment list before and after new payments: every page exact, the
// count grown by the right number, the old rows unchanged in order.
TEST(Payments, DeepPagesStayExactAfterNewPayments) {
    // A large tuition so that the 12 payments of the three passes are never refused.
    auto f = freshClass(10000000);
    // Two registrations, so the new payments are not all on one.
    auto a = enrol(f, "Pagination"), b = enrol(f, "Pages");
    auto year = "&yearId=" + f.year;
    // The payments added in one pass remain for the next, so each pass's `before` already contains
    // the rows of the passes before it.
    for (const auto& query : {year, year + "&status=completed&method=cash", year + "&method=momo"}) {
        SCOPED_TRACE(query);
        // A limit of 7 gives several pages even for short lists.
        auto before = readAllPages(f.director, query, 7);
        expectWholeList(before, 7);
        // A second pass reads every page from the rows kept by the first.
        auto again = readAllPages(f.director, query, 7);
        // Reading the same pages a second time must give the very same rows, in the same order.
        EXPECT_EQ(again.rows, before.rows);
        // New payments shift every position: kept rows must not serve the old ones.
        for (int i = 0; i < 3; ++i) ASSERT_EQ(pay(f.cashier, i % 2 ? a : b, 1000).status, 201);
        // One mobile-money payment, so each filter gains a different number of rows.
        ASSERT_EQ(send("POST", "/api/registrations/" + a + "/payments", f.cashier,
                       json(bj::object{{"amount", 500}, {"method", "momo"}})).status, 201);
        auto after = readAllPages(f.director, query, 7);
        expectWholeList(after, 7);
        // The momo filter gains only the momo payment (1), cash and completed the three cash ones
        // (3), the year alone all four. The momo test comes first, so a query with both words
        // would count 1.
        auto added = query.find("momo") != std::string::npos ? 1 : query.find("cash") != std::string::npos ? 3 : 4;
        EXPECT_EQ(after.totalItems, before.totalItems + added);
        // The old rows keep their order below the new ones.
        ASSERT_GE(after.rows.size(), before.rows.size());
        // The new payments are the newest, so the old list must match the tail of the new one
        // exactly.
        EXPECT_TRUE(std::equal(before.rows.begin(), before.rows.end(), after.rows.end() - before.rows.size()));
    }
}

// Completed takings of a school-local day and its month, from the desk's lists of every year.
struct Takings {
    // Counts and sums of completed payments for one day and its month, worked out by the test.
    std::int64_t dayCount = 0, dayAmount = 0, monthCount = 0, monthAmount = 0;
};

// Walks the completed payments of the desk year by year, newest first, 100 per page, adding those
// of the given month and day, and stops a year at the first payment older than the month.
Takings takingsFromLists(const std::string& token, const std::string& today) {
    Takings t;
    // "YYYY-MM" of the local day.
    auto month = today.substr(0, 7);
    // Both academic years are read, so payments of registrations of either year count towards the
    // day and the month.
    for (int startYear : {2025, 2026}) {
        auto year = yearId(token, startYear);
        // `done` becomes true on an empty page or on a payment before the month.
        for (int page = 1, done = 0; !done; ++page) {
            auto items = arr(get("/api/cashier/payments?limit=100&status=completed&yearId=" + year + "&page=" +
                                     std::to_string(page), token).json().at("items"));
            done = items.empty();
            for (const auto& i : items) {
                auto at = str(i.at("createdAt"));
                // The suffix is compared, as localDateOf relies on an offset in that form.
                EXPECT_EQ(at.substr(19), "+01:00") << "answered in the school's zone";
                auto day = localDateOf(at);
                // Dates written YYYY-MM-DD order as text in calendar order, so this finds payments
                // before the first day of the month.
                if (day < month + "-01") {
                    // Breaks the inner loop; `done` then ends the pages of this year.
                    done = 1;  // newest first: the rest is older
                    break;
                }
                auto amount = i.at("amount").as_int64();
                // Comma expressions: both the count and the amount grow.
                if (day.substr(0, 7) == month) ++t.monthCount, t.monthAmount += amount;
                if (day == today) ++t.dayCount, t.dayAmount += amount;
            }
        }
    }
    return t;
}

// A payment answers with its balance, the desk's list counts and takings follow it, the takings
// equal what the test adds up itself and ignore filters, and a receipt number finds its payment
// alone.
TEST(Payments, DeskFiguresAndCountsFollowEachPayment) {
    auto f = freshClass(100000);
    auto reg = enrol(f, "Caisse");
    // Every desk read asks for 5 rows of the class's year, as the cashier; `q` adds filters.
    auto desk = [&](const std::string& q) { return get("/api/cashier/payments?limit=5&yearId=" + f.year + q, f.cashier).json(); };
    // Three snapshots taken before the two payments, compared with the same three after.
    auto before = desk(""), beforeCash = desk("&method=cash&status=completed"), beforeSearch = desk("&search=caisse");
    auto paid = pay(f.cashier, reg, 12000);
    ASSERT_EQ(paid.status, 201) << paid.body;
    // The answer carries the payment and the balance after it.
    auto answer = paid.json();
    EXPECT_EQ(answer.at("payment").at("amount"), 12000);
    EXPECT_EQ(str(answer.at("payment").at("registrationId")), reg);
    EXPECT_EQ(str(answer.at("payment").at("student").at("fullname")), "Testeur Caisse");
    EXPECT_EQ(answer.at("summary").at("totalPaid"), 12000);
    // 100 000 − 12 000 = 88 000.
    EXPECT_EQ(answer.at("summary").at("remaining"), 88000);
    EXPECT_EQ(answer.at("summary").at("isFullyPaid"), false);
    // A second payment of 3000 by mobile money: 12 000 + 3000 = 15 000 over two payments.
    ASSERT_EQ(send("POST", "/api/registrations/" + reg + "/payments", f.cashier,
                   json(bj::object{{"amount", 3000}, {"method", "momo"}})).status, 201);
    // The same three reads after both payments.
    auto after = desk(""), afterCash = desk("&method=cash&status=completed"), afterSearch = desk("&search=caisse");
    auto count = [](const bj::value& v, const char* period) { return v.at("stats").at(period).at("count").as_int64(); };
    auto amount = [](const bj::value& v, const char* period) { return v.at("stats").at(period).at("amount").as_int64(); };
    // Each period grows by both payments, since both were made now, in the same day, month and
    // year.
    for (const char* period : {"today", "month", "year"}) {
        SCOPED_TRACE(period);
        EXPECT_EQ(count(after, period), count(before, period) + 2);
        EXPECT_EQ(amount(after, period), amount(before, period) + 15000);
    }
    // Both payments were completed, so the pending count does not move.
    EXPECT_EQ(after.at("stats").at("pendingCount"), before.at("stats").at("pendingCount"));
    // The takings of the day and of the month are the completed payments whose instant falls on the
    // school-local day (Porto-Novo) and month, read here from the payments themselves.
    auto today = localDate();
    auto expected = takingsFromLists(f.cashier, today);
    // If the local day changed during the walk, the server's figures and the walk may disagree for
    // that reason alone, so the comparison is skipped.
    if (localDate() == today) {  // midnight did not pass meanwhile
        EXPECT_EQ(count(after, "today"), expected.dayCount);
        EXPECT_EQ(amount(after, "today"), expected.dayAmount);
        EXPECT_EQ(count(after, "month"), expected.monthCount);
        EXPECT_EQ(amount(after, "month"), expected.monthAmount);
    }
    // The number of rows matching a desk query, independent of its page size of 5.
    auto total = [](const bj::value& v) { return v.at("view").at("totalItems").as_int64(); };
    EXPECT_EQ(total(after), total(before) + 2);
    // Only the first payment is both cash and completed.
    EXPECT_EQ(total(afterCash), total(beforeCash) + 1);
    // The search matches the first name "Caisse" in another case, and both payments belong to that
    // student.
    EXPECT_EQ(total(afterSearch), total(beforeSearch) + 2);
    // The takings ignore the list filters.
    EXPECT_EQ(afterCash.at("stats"), after.at("stats"));
    EXPECT_EQ(afterSearch.at("stats"), after.at("stats"));
    // A receipt number finds its payment alone.
    auto byRef = desk("&search=" + str(answer.at("payment").at("reference")));
    ASSERT_EQ(total(byRef), 1);
    EXPECT_EQ(byRef.at("items").as_array()[0].at("id"), answer.at("payment").at("id"));
}

// A cashier of one school is refused every payment route of the other school and is served his own
// school's desk even when asking for the other.
TEST(Payments, ACashierNeverReachesAnotherSchool) {
    auto director = login("directeur@lauriers.test").token;  // director of both schools
    auto cashier = login("caissier@lauriers.test").token;    // Lauriers only
    // The director can read school 2, so a registration there is found to aim at.
    auto list = get("/api/schools/2/registrations?limit=1", director).json();
    ASSERT_FALSE(list.at("items").as_array().empty());
    auto horizonReg = str(list.at("items").as_array()[0].at("id"));
    // Paying, reading the summary, the schedule and the school's list are all refused with 403.
    EXPECT_EQ(pay(cashier, horizonReg, 1000).status, 403);
    EXPECT_EQ(get("/api/registrations/" + horizonReg + "/payment-summary", cashier).status, 403);
    EXPECT_EQ(get("/api/registrations/" + horizonReg + "/schedule", cashier).status, 403);
    EXPECT_EQ(get("/api/schools/2/payments", cashier).status, 403);
    // The director picks a payment of school 2 for the receipt check.
    auto payments = get("/api/schools/2/payments?limit=1", director).json().at("items").as_array();
    ASSERT_FALSE(payments.empty());
    EXPECT_EQ(get("/api/payments/" + str(payments[0].at("id")) + "/receipt", cashier).status, 403);
    // The desk asked for school B answers school A instead.
    auto desk = get("/api/cashier/payments?schoolId=2", cashier).json();
    EXPECT_EQ(desk.at("hasAccess"), true);
    EXPECT_EQ(str(desk.at("school").at("id")), "1");
    // The cashier is offered one school only.
    EXPECT_EQ(desk.at("availableSchools").as_array().size(), 1u);
    // A teacher has no desk.
    EXPECT_EQ(get("/api/cashier/payments", login("enseignant@lauriers.test").token).json().at("hasAccess"), false);
}

// Who may list and record payments, and the year and school a list names, checked in the order the
// answers promise: unknown record, then access, then the request's values.
TEST(Payments, ListAndPaymentRefusals) {
    // A tuition of 50 000 leaves room for the two payments of 1000 below.
    auto f = freshClass(50000);
    auto reg = enrol(f, "Refus");
    // An administrator and a teacher, to set their answers beside the cashier's.
    auto admin = login("admin@norbela.test").token, teacher = login("enseignant@lauriers.test").token;
    auto secretary = login("polyvalent@lauriers.test").token;  // secretary at Lauriers, accountant at Horizon
    // One request per row: who asks, what and the status expected.
    struct Case {
        std::string token, target;
        int status;
    };
    // Bad values get 422 for an unknown year and 400 for a year that is not a number, but the
    // teacher is refused first with 403. An unknown school is 404 for the administrator but 403
    // for the teacher.
    const Case cases[] = {
        {f.cashier, "/api/schools/1/payments?limit=1&yearId=" + f.year, 200},
        {f.cashier, "/api/schools/1/payments?yearId=999999", 422},
        {f.cashier, "/api/schools/1/payments?yearId=abc", 400},
        {teacher, "/api/schools/1/payments?yearId=999999", 403},
        {teacher, "/api/schools/999999/payments", 403},
        {admin, "/api/schools/999999/payments", 404},
        {admin, "/api/schools/2/payments?limit=1", 200},
        {secretary, "/api/schools/2/payments?limit=1", 200},
        {f.cashier, "/api/cashier/payments?yearId=999999", 422},
        {f.cashier, "/api/cashier/payments?yearId=abc", 400},
        {teacher, "/api/cashier/payments?yearId=abc", 200},  // no desk: answered before the year is read
    };
    // Each case is traced by its URL, so a failure names the request.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto r = get(c.target, c.token);
        EXPECT_EQ(r.status, c.status) << r.body;
    }
    // The desk of an administrator: every school, the asked one served, the year answered.
    auto desk = get("/api/cashier/payments?limit=1&schoolId=2&yearId=" + f.year, admin).json();
    // An administrator is offered both schools.
    EXPECT_EQ(desk.at("availableSchools").as_array().size(), 2u);
    EXPECT_EQ(str(desk.at("school").at("id")), "2");
    EXPECT_EQ(str(desk.at("yearId")), f.year);
    // Somebody working the desk of two schools under different roles is served the one he asks for.
    EXPECT_EQ(str(get("/api/cashier/payments?limit=1&schoolId=2", secretary).json().at("school").at("id")), "2");

    // Cash payment of 1000 without a payer, by any token on any registration id.
    auto payment = [&](const std::string& token, const std::string& id) {
        return send("POST", "/api/registrations/" + id + "/payments", token,
                    json(bj::object{{"amount", 1000}, {"method", "cash"}}));
    };
    // An unknown registration is 404 before any access check.
    EXPECT_EQ(payment(f.cashier, "999999").status, 404);
    // A teacher may not take payments.
    EXPECT_EQ(payment(teacher, reg).status, 403);
    auto byAdmin = payment(admin, reg);
    ASSERT_EQ(byAdmin.status, 201) << byAdmin.body;
    // The answer describes the class by its full name, which starts with the level.
    EXPECT_EQ(str(byAdmin.json().at("payment").at("classroom").at("fullName")).rfind("CM2", 0), 0u);
    // 50 000 − 1000 = 49 000 after the administrator's payment.
    EXPECT_EQ(byAdmin.json().at("summary").at("remaining"), 49000);
    // The user with two roles may pay at the school where he is secretary.
    EXPECT_EQ(payment(secretary, reg).status, 201);
    // Two payments of 1000 were taken: administrator's and secretary's.
    EXPECT_EQ(totalPaid(f.cashier, reg), 2000);
}

// The receipt and the class's payment report are PDFs whose text shows the student, the amount,
// the reference and what remains.
TEST(Documents, ReceiptAndReportArePdfsWithTheStudentAmountAndReference) {
    auto f = freshClass(100000);
    auto reg = enrol(f, "Recu");
    auto paid = pay(f.cashier, reg, 25000);
    ASSERT_EQ(paid.status, 201);
    auto payment = paid.json().at("payment");
    auto reference = str(payment.at("reference"));
    auto receipt = get("/api/payments/" + str(payment.at("id")) + "/receipt", f.cashier);
    ASSERT_EQ(receipt.status, 200);
    // Every PDF starts with "%PDF-"; rfind at position 0 checks only the start.
    EXPECT_EQ(receipt.body.rfind("%PDF-", 0), 0u);
    // Read through pdftotext, with spaces normalised.
    auto text = pdfText(receipt.body);
    EXPECT_NE(text.find("Testeur Recu"), std::string::npos) << text;
    EXPECT_NE(text.find("25 000 FCFA"), std::string::npos) << text;
    EXPECT_NE(text.find(reference), std::string::npos) << text;
    // The amount in words: 25 000 written out.
    EXPECT_NE(text.find("vingt-cinq mille"), std::string::npos) << text;
    EXPECT_NE(text.find("75 000 FCFA"), std::string::npos) << text;  // balance after the payment

    // The report of the test's class and year, read by the cashier.
    auto report = get("/api/schools/1/registrations/payment-report?classroomId=" + f.classroom + "&yearId=" + f.year,
                      f.cashier);
    ASSERT_EQ(report.status, 200);
    EXPECT_EQ(report.body.rfind("%PDF-", 0), 0u);
    // The download name starts with the class level in lower case.
    EXPECT_NE(report.headers["content-disposition"].find("etat-paiement-cm2-"), std::string::npos);
    auto rtext = pdfText(report.body);
    EXPECT_NE(rtext.find("Testeur Recu"), std::string::npos) << rtext;
    EXPECT_NE(rtext.find("25 000"), std::string::npos);
    // 100 000 − 25 000 = 75 000 remaining.
    EXPECT_NE(rtext.find("75 000"), std::string::npos);
}

// A payment provider's secret key is never answered, an empty secret keeps the stored one,
// enabling needs a secret, and the cashier may not read the settings.
TEST(PaymentProviders, SecretsAreNeverReturnedAndEmptyKeepsThem) {
    auto director = login("directeur@lauriers.test").token;
    // Saves the provider with a fixed public key, the given secret and the given enabled flag, in
    // sandbox mode.
    auto save = [&](const std::string& secret, bool enabled) {
        return send("POST", "/api/schools/1/payment-providers", director,
                    json(bj::object{{"provider", "fedapay"},
                                    {"enabled", enabled},
                                    {"sandbox", true},
                                    {"config", bj::object{{"publicKey", "pk_test_visible"}, {"secretKey", secret}}}}));
    };
    // Enabling without the secret is refused.
    EXPECT_EQ(save("", true).status, 422);
    // First save with a secret but disabled.
    auto saved = save("sk_live_TOPSECRET42", false);
    ASSERT_EQ(saved.status, 200) << saved.body;
    // The save answer does not echo the secret.
    EXPECT_EQ(saved.body.find("TOPSECRET42"), std::string::npos);
    auto kept = save("", true);  // an empty secret keeps the stored one
    ASSERT_EQ(kept.status, 200) << kept.body;
    auto list = get("/api/schools/1/payment-providers", director);
    EXPECT_EQ(list.body.find("TOPSECRET42"), std::string::npos);
    // Only the provider saved here is checked.
    for (const auto& p : arr(list.json().at("providers")))
        if (p.at("provider") == "fedapay") {
            // The secret comes back empty while configSet shows that one is stored.
            EXPECT_EQ(p.at("config").at("secretKey"), "");
            EXPECT_EQ(p.at("config").at("publicKey"), "pk_test_visible");
            EXPECT_EQ(p.at("configSet").at("secretKey"), true);
            // The stored secret counts as present, so the provider may be enabled.
            EXPECT_EQ(p.at("hasRequiredConfig"), true);
            EXPECT_EQ(p.at("enabled"), true);
        }
    // Only the director reads the settings.
    EXPECT_EQ(get("/api/schools/1/payment-providers", login("caissier@lauriers.test").token).status, 403);
}

// Placing students in groups changes only the students listed; foreign registrations are refused;
// deleting a group unplaces its students; a teacher may read but not write.
TEST(Classrooms, PlacementsUpdateOnlyTheListedStudents) {
    // Fees of 0: the test only needs registrations.
    auto f = freshClass(0);
    auto a = enrol(f, "Alpha"), b = enrol(f, "Bravo"), c = enrol(f, "Charlie");
    // Creates a group in the class and returns its id.
    auto group = [&](const std::string& name) {
        auto r = send("POST", "/api/classrooms/" + f.classroom + "/groups", f.director, json(bj::object{{"name", name}}));
        EXPECT_EQ(r.status, 201) << r.body;
        return str(r.json().at("id"));
    };
    auto g1 = group("Groupe Cuisine"), g2 = group("Groupe Service");
    // Sends the given list of registration and group pairs.
    auto place = [&](bj::array assignments) {
        return send("PUT", "/api/classrooms/" + f.classroom + "/group-students", f.director,
                    json(bj::object{{"assignments", assignments}}));
    };
    // a goes to the first group, b to the second.
    ASSERT_EQ(place({bj::object{{"registrationId", a}, {"groupId", g1}}, bj::object{{"registrationId", b}, {"groupId", g2}}}).status, 200);
    // The second request lists only a, moving it to the second group.
    ASSERT_EQ(place({bj::object{{"registrationId", a}, {"groupId", g2}}}).status, 200);
    // Registration id to group id, from the answered list.
    std::map<std::string, bj::value> placed;
    for (const auto& m : arr(get("/api/classrooms/" + f.classroom + "/group-students", f.director).json().at("items")))
        placed[str(m.at("registrationId"))] = m.at("groupId");
    EXPECT_EQ(placed[a], bj::value(g2));
    EXPECT_EQ(placed[b], bj::value(g2));  // not listed: unchanged
    // operator[] inserts a null value for an id the answer does not list, so this holds whether c
    // is listed with no group or not listed at all.
    EXPECT_TRUE(placed[c].is_null());
    // A registration of another class, or a group of another class, is refused.
    auto other = freshClass(0);
    auto stranger = enrol(other, "Delta");
    // A registration of another class is refused in a group of this class.
    EXPECT_EQ(place({bj::object{{"registrationId", stranger}, {"groupId", g1}}}).status, 422);
    // Deleting a group unplaces its students.
    ASSERT_EQ(send("DELETE", "/api/classroom-groups/" + g2, f.director, "").status, 200);
    for (const auto& m : arr(get("/api/classrooms/" + f.classroom + "/group-students", f.director).json().at("items")))
        EXPECT_TRUE(m.at("groupId").is_null());
    // A teacher reads the groups but cannot change them.
    auto teacher = login("enseignant@lauriers.test").token;
    // Reading is allowed to the teacher.
    EXPECT_EQ(get("/api/classrooms/" + f.classroom + "/groups", teacher).status, 200);
    EXPECT_EQ(send("POST", "/api/classrooms/" + f.classroom + "/groups", teacher, json(bj::object{{"name", "X"}})).status, 403);
}

// A level that needs a series, a series a level may not take, a repeated name and a level without
// series on edit.
TEST(Classrooms, NamesAndSeriesRules) {
    auto director = login("directeur@lauriers.test").token;
    // Posts a class of school 1 as the director.
    auto create = [&](bj::object body) { return send("POST", "/api/schools/1/classrooms", director, json(body)); };
    // No series on a level that needs one: refused.
    EXPECT_EQ(create({{"level", "Tle"}, {"series", nullptr}, {"section", nullptr}}).status, 422);
    EXPECT_EQ(create({{"level", "2nde"}, {"series", "HR"}, {"section", nullptr}}).status, 422);  // HR: 1ere and Tle only
    auto made = create({{"level", "1ere"}, {"series", "D"}, {"section", "Z9"}});
    ASSERT_EQ(made.status, 201) << made.body;
    // The short name keeps the level as given; the full name spells it out.
    EXPECT_EQ(made.json().at("name"), "1ere D Z9");
    EXPECT_EQ(made.json().at("fullName"), "Première D Z9");
    // The same level, series and section again: a conflict.
    EXPECT_EQ(create({{"level", "1ere"}, {"series", "D"}, {"section", "Z9"}}).status, 409);
    // A level without series stores none.
    auto id = str(made.json().at("id"));
    // The class is edited to a level without series while D is still sent.
    auto edited = send("PATCH", "/api/classrooms/" + id, director,
                       json(bj::object{{"level", "3e"}, {"series", "D"}, {"section", "Z9"}}));
    ASSERT_EQ(edited.status, 200);
    // The series is dropped on edit.
    EXPECT_TRUE(edited.json().at("series").is_null());
    // The class made here is deleted, so the next run can make the same name.
    EXPECT_EQ(send("DELETE", "/api/classrooms/" + id, director, "").status, 200);
}

// ---------------------------------------------------------------------------------------------
// Money rules, one table per rule.

namespace {

// The tuition stored for the fixture's class in its year, or -1 when the class has no fee row.
std::int64_t tuitionOf(const Fixture& f) {
    auto fees = get("/api/schools/" + f.school + "/classroom-fees?yearId=" + f.year, f.director).json();
    for (const auto& row : arr(fees.at("items")))
        if (str(row.at("classroomId")) == f.classroom) return row.at("tuitionFee").as_int64();
    return -1;
}

// The text printed after `label` on a receipt, up to the end of its line (a label wrapped on two
// lines is found too: blocks of the text are separated by an empty line).
std::string printedAfter(std::string text, const std::string& label) {
    // A single newline between two non-empty lines becomes a space; a blank line stays. "Reste à
    // payer\naprès ce paiement\n\n130 000 FCFA\n" becomes "Reste à payer après ce paiement\n\n130
    // 000 FCFA\n".
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] == '\n' && text[i - 1] != '\n' && text[i + 1] != '\n') text[i] = ' ';
    auto p = text.find(label);
    // Empty when the label is not in the text.
    if (p == std::string::npos) return {};
    // Skipping spaces and blank lines after the label reaches the value; in the example, "130 000
    // FCFA".
    p += label.size();
    while (p < text.size() && (text[p] == ' ' || text[p] == '\n')) ++p;
    // Up to the next newline; with none left, npos − p exceeds the rest and substr takes all of
    // it.
    return text.substr(p, text.find('\n', p) - p);
}

// Fetches the receipt of the payment that a payment answer describes.
Reply receiptOf(const std::string& token, const Reply& paid) {
    return get("/api/payments/" + str(paid.json().at("payment").at("id")) + "/receipt", token);
}

}  // namespace

// Every amount of the money screens is whole francs from 0 to 1 000 000 000 FCFA: nothing is stored
// negative, no sum wraps, and what was refused leaves the stored fees as they were.
TEST(Amounts, FeesAndInstalmentsAreBounded) {
    // A valid tuition of 90 000 stored before the cases, so a refusal can be seen to change
    // nothing.
    auto f = freshClass(90000);
    // Each field is a JSON value, so a case can send a number, a text, a fraction or a huge
    // integer.
    struct Case {
        const char* what;
        bj::value registrationFee, tuition;
        bj::array installments;
        int status;
    };
    // huge is the largest int64; beyond is greater than any int64 but fits an unsigned 64-bit
    // integer, which is how Boost.JSON holds it.
    const bj::value huge = bj::parse("9223372036854775807"), beyond = bj::parse("10000000000000000000");
    // The wrapping case: 2 × (2^63 − 1) + 3 = 2^64 + 1, which wraps to 1 in 64 bits, the very
    // tuition sent; a summing that wrapped would accept it. 1 + 1 000 000 000 is above the bound;
    // 999 999 999 + 1 is exactly at it.
    const Case cases[] = {
        {"tuition at int64 max", 0, huge, {}, 422},
        {"tuition beyond int64", 0, beyond, {}, 422},
        {"registration fee at int64 max", huge, 0, {}, 422},
        {"tuition as a text", 0, "90000", {}, 400},
        {"fractional tuition", 0, 12.5, {}, 422},
        {"negative tuition", 0, -1, {}, 422},
        {"instalments that wrap", 0, 1,
         {bj::object{{"amount", huge}}, bj::object{{"amount", huge}}, bj::object{{"amount", 3}}}, 422},
        {"fees above the maximum together", 1, 1000000000, {bj::object{{"amount", 1000000000}}}, 422},
        {"at the maximum", 0, 1000000000, {bj::object{{"amount", 999999999}}, bj::object{{"amount", 1}}}, 200},
    };
    // The cases run in order, and only the last one is accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before each case, so after a refusal the tuition must be the one before it.
        auto before = tuitionOf(f);
        auto r = send("POST", "/api/schools/1/classroom-fees", f.director,
                      json(bj::object{{"yearId", f.year},
                                      {"fees", bj::array{bj::object{{"classroomId", f.classroom},
                                                                    {"registrationFee", c.registrationFee},
                                                                    {"tuitionFee", c.tuition},
                                                                    {"installments", c.installments}}}}}));
        EXPECT_EQ(r.status, c.status) << r.body;
        // Every answer carries a message, accepted or refused.
        EXPECT_FALSE(r.message().empty());
        if (c.status != 200) EXPECT_EQ(tuitionOf(f), before);
    }
    // The last case stored its tuition of 1 000 000 000.
    EXPECT_EQ(tuitionOf(f), 1000000000);
    // A custom schedule reads its amounts the same way.
    auto g = freshClass(90000);
    auto reg = enrol(g, "Borne");
    auto schedule = [&](bj::array rows) {
        return send("PUT", "/api/registrations/" + reg + "/schedule", g.director, json(bj::object{{"installments", rows}}));
    };
    // 2 × (2^63 − 1) + 90 002 = 2^64 + 90 000, which wraps to 90 000 in 64 bits, the tuition.
    EXPECT_EQ(schedule({bj::object{{"amount", huge}}, bj::object{{"amount", huge}}, bj::object{{"amount", 90002}}}).status, 422);
    // A text amount is 400, the same as for the fees.
    EXPECT_EQ(schedule({bj::object{{"amount", "90000"}}}).status, 400);
    // A single row of the whole tuition is accepted.
    EXPECT_EQ(schedule({bj::object{{"amount", 90000}}}).status, 200);
}

// A payment is whole francs from 1 to the maximum, and what a registration has paid stays within it
// even when its class has no fees; the lists that add payments up keep working.
TEST(Amounts, PaymentsAreBoundedEvenWithoutFees) {
    // No fees: the only bound on what is paid is the maximum total.
    auto f = freshClass(0);
    auto reg = enrol(f, "Sansfrais");
    struct Case {
        const char* what;
        bj::value amount;
        int status;
        std::string message;
    };
    // The order matters: the payment of the maximum succeeds, then one franc more breaks the limit
    // on the total paid.
    const Case cases[] = {
        {"int64 max", bj::parse("9223372036854775807"), 422, "Montant : 1 000 000 000 FCFA au plus."},
        {"2^63", bj::parse("9223372036854775808"), 422, "Montant : 1 000 000 000 FCFA au plus."},
        {"beyond int64", bj::parse("10000000000000000000"), 422, "Montant : 1 000 000 000 FCFA au plus."},
        {"a text", "100", 400, "Le champ « amount » doit être un nombre entier."},
        {"a flag", true, 400, "Le champ « amount » doit être un nombre entier."},
        {"fractional", 10.5, 422, "Montant : un nombre entier de francs, positif ou nul, est attendu."},
        {"zero", 0, 422, "Le montant doit etre superieur a 0"},
        {"missing", nullptr, 422, "Montant requis"},
        {"the maximum", 1000000000, 201, ""},
        {"one franc more in total", 1, 422, "Le total payé pour cette inscription ne peut pas dépasser 1 000 000 000 FCFA."},
    };
    // Each case is a cash payment of the case's amount, as the cashier.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = send("POST", "/api/registrations/" + reg + "/payments", f.cashier,
                      json(bj::object{{"amount", c.amount}, {"method", "cash"}}));
        EXPECT_EQ(r.status, c.status) << r.body;
        // The 201 case is expected to have an empty message.
        EXPECT_EQ(plainSpaces(r.message()), c.message);
    }
    // Only the payment of the maximum was stored.
    EXPECT_EQ(totalPaid(f.cashier, reg), 1000000000);
    // Sums over the school still answer.
    EXPECT_EQ(get("/api/schools/1/registrations?limit=5&yearId=" + f.year + "&search=sansfrais", f.director).status, 200);
    EXPECT_EQ(get("/api/cashier/payments?yearId=" + f.year, f.cashier).status, 200);
    // The reminder run over the same year still answers.
    EXPECT_EQ(send("POST", "/api/schools/1/payment-reminders/send", f.director, json(bj::object{{"yearId", f.year}})).status, 200);
}

// The receipt writes the amount in words as French does, and the balance after THAT payment, whichever
// receipt is printed later.
TEST(Receipts, WordsAndTheBalanceAfterEachPayment) {
    // Registration fee 10 000 plus tuition 300 000: 310 000 to pay.
    auto f = freshClass(ClassSpec{.tuition = 300000, .registrationFee = 10000});
    auto reg = enrol(f, "Lettres");
    struct Case {
        std::int64_t amount;
        const char* words;
        const char* remaining;
    };
    // 310 000 − 180 000 = 130 000; − 80 000 = 50 000; − 21 000 = 29 000; − 29 000 = 0.
    const Case cases[] = {
        {180000, "cent quatre-vingt mille francs CFA", "130 000 FCFA"},
        {80000, "quatre-vingt mille francs CFA", "50 000 FCFA"},
        {21000, "vingt et un mille francs CFA", "29 000 FCFA"},
        {29000, "vingt-neuf mille francs CFA", "0 FCFA"},
    };
    // All four payments are made before any receipt is printed, so each receipt must show the
    // balance at its own payment, not the balance now.
    std::vector<Reply> paid;
    for (const auto& c : cases) {
        paid.push_back(pay(f.cashier, reg, c.amount));
        ASSERT_EQ(paid.back().status, 201) << paid.back().body;
    }
    // The receipts follow the order of the payments, matching each to its case.
    for (std::size_t i = 0; i < paid.size(); ++i) {
        SCOPED_TRACE(cases[i].amount);
        auto receipt = receiptOf(f.cashier, paid[i]);
        ASSERT_EQ(receipt.status, 200);
        auto text = pdfText(receipt.body);
        // Both values are read with printedAfter, so a label wrapped over two lines still matches.
        EXPECT_EQ(printedAfter(text, "Montant en lettres"), cases[i].words) << text;
        EXPECT_EQ(printedAfter(text, "Reste à payer après ce paiement"), cases[i].remaining) << text;
    }
}

// Receipt numbers count per school and per academic year, without gaps, whatever the other schools
// and years record in between.
TEST(Receipts, NumbersFollowEachSchoolAndYear) {
    // One class to pay into: its description, its spec, the receipt prefix expected and the
    // references collected.
    struct Desk {
        const char* what;
        ClassSpec wanted;
        const char* prefix;
        std::string token, reg;
        std::vector<std::string> refs;
    };
    // Two schools in one year share a prefix; the third desk is the other year.
    std::vector<Desk> desks{{"Lauriers 2026-2027", ClassSpec{.tuition = 90000}, "REC-2627-"},
                            {"Horizon 2026-2027", ClassSpec{.tuition = 90000, .school = "2"}, "REC-2627-"},
                            {"Lauriers 2025-2026", ClassSpec{.tuition = 90000, .startYear = 2025}, "REC-2526-"}};
    // Each desk gets its class and a registration, paid by the director.
    for (auto& d : desks) {
        auto f = freshClass(d.wanted);
        d.token = f.director;
        d.reg = enrol(f, "Numero");
    }
    // Three rounds, one payment per desk per round, so each desk's payments are interleaved with
    // the others'.
    for (int round = 0; round < 3; ++round)
        for (auto& d : desks) {
            auto r = pay(d.token, d.reg, 1000);
            ASSERT_EQ(r.status, 201) << d.what << ": " << r.body;
            d.refs.push_back(str(r.json().at("payment").at("reference")));
        }
    for (const auto& d : desks) {
        SCOPED_TRACE(d.what);
        for (std::size_t i = 0; i < d.refs.size(); ++i) {
            // Each reference starts with the prefix of its year.
            ASSERT_EQ(d.refs[i].rfind(d.prefix, 0), 0u) << d.refs[i];
            // Prefix plus six digits.
            ASSERT_EQ(d.refs[i].size(), std::strlen(d.prefix) + 6) << d.refs[i];
            // The prefix is 9 characters, so substr(9) is the number; each must be the previous
            // plus one.
            if (i > 0)
                EXPECT_EQ(std::stoll(d.refs[i].substr(9)), std::stoll(d.refs[i - 1].substr(9)) + 1)
                    << d.refs[i - 1] << " then " << d.refs[i];
        }
    }
}

// What may not be paid or printed, whoever asks.
TEST(Payments, RefusedStates) {
    // A year whose payment tracking is off: Horizon's past year.
    auto off = freshClass(ClassSpec{.tuition = 50000, .school = "2", .startYear = 2025});
    // Accounting turned off for the class's year of the second school; this settings route answers
    // 201.
    ASSERT_EQ(send("POST", "/api/schools/2/registration-settings", off.director,
                   json(bj::object{{"yearId", off.year}, {"accountingEnabled", false}})).status, 201);
    // Registered in the year where tracking is off.
    auto untracked = enrol(off, "Nonsuivi");
    // A registration no longer active (no endpoint ends one yet).
    auto f = freshClass(50000);
    auto cancelled = enrol(f, "Annule");
    // Changed in the database directly.
    sql("UPDATE registrations SET status = 'cancelled' WHERE id = $1", {std::stoll(cancelled)});
    // A payment still waiting for its aggregator, and one that failed.
    auto unpaid = [&](const char* status) {
        auto list = get(std::string("/api/schools/1/payments?limit=1&status=") + status, f.director).json();
        EXPECT_FALSE(list.at("items").as_array().empty()) << status;
        return str(list.at("items").as_array().at(0).at("id"));
    };
    struct Case {
        const char* what;
        std::string method, target;
        int status;
        std::string message;
    };
    // The same cash payment of 1000 for every POST case.
    const std::string body = json(bj::object{{"amount", 1000}, {"method", "cash"}});
    const Case cases[] = {
        {"tracking off", "POST", "/api/registrations/" + untracked + "/payments", 422,
         "Le suivi comptable n'est pas activé pour cette année : activez « Suivi comptable » dans Paramètres > "
         "Inscriptions pour encaisser les scolarités."},
        {"inactive registration", "POST", "/api/registrations/" + cancelled + "/payments", 409,
         "Cette inscription n'est plus active : aucun paiement n'est possible."},
        {"receipt of a pending payment", "GET", "/api/payments/" + unpaid("pending") + "/receipt", 409, ""},
        {"receipt of a failed payment", "GET", "/api/payments/" + unpaid("failed") + "/receipt", 409, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The GET cases are the receipts; the others post the body.
        auto r = c.method == "GET" ? get(c.target, f.director) : send(c.method, c.target, f.director, body);
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_FALSE(r.message().empty());
        // The exact text is checked only where a case gives one.
        if (!c.message.empty()) EXPECT_EQ(r.message(), c.message);
    }
    // Neither refused payment was stored.
    EXPECT_EQ(totalPaid(f.director, untracked), 0);
    EXPECT_EQ(totalPaid(f.director, cancelled), 0);
}

// The custom schedule covers the tuition: what was paid beyond the registration fee, after each payment.
TEST(Registrations, CustomScheduleCountsWhatIsPaidBeyondTheRegistrationFee) {
    // Registration fee 10 000, tuition 90 000.
    auto f = freshClass(ClassSpec{.tuition = 90000, .registrationFee = 10000});
    auto reg = enrol(f, "Echeancier");
    // A schedule of two halves of the tuition.
    ASSERT_EQ(send("PUT", "/api/registrations/" + reg + "/schedule", f.director,
                   json(bj::object{{"installments", bj::array{bj::object{{"amount", 45000}}, bj::object{{"amount", 45000}}}}}))
                  .status, 200);
    // Paid in total: 0, 4000, 10 000, 10 001, 100 000. The first 10 000 go to the registration
    // fee, so the schedule's share stays 0 until 10 001 gives 1, and 100 000 gives 90 000.
    const std::pair<std::int64_t, std::int64_t> steps[] = {{0, 0}, {4000, 0}, {6000, 0}, {1, 1}, {89999, 90000}};
    for (const auto& [payment, share] : steps) {
        SCOPED_TRACE(payment);
        // The first step pays nothing and reads the schedule as it starts.
        if (payment > 0) ASSERT_EQ(pay(f.cashier, reg, payment).status, 201);
        auto s = get("/api/registrations/" + reg + "/schedule", f.director).json();
        EXPECT_EQ(s.at("totalFee"), 90000);
        EXPECT_EQ(s.at("registrationFee"), 10000);
        EXPECT_EQ(s.at("totalPaid"), share);
    }
}

// Reminders: an instalment not covered (payments go to the registration fee first) and due within
// three days, today or overdue, once per registration and due date.
TEST(Reminders, DueInstalmentsAreRemindedOncePerDueDate) {
    // Reminders run over school 1 for the year starting in 2026.
    auto director = login("directeur@lauriers.test").token;
    auto year = yearId(director, 2026);
    // Asks for a reminder run and returns how many reminders it sent.
    auto send_ = [&] {
        auto r = send("POST", "/api/schools/1/payment-reminders/send", director, json(bj::object{{"yearId", year}}));
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json().at("sent").as_int64();
    };
    // Registration fee 10 000, then 5 000 overdue, 5 000 in three days, 5 000 in four days.
    auto f = freshClass(ClassSpec{.tuition = 15000,
                                  .registrationFee = 10000,
                                  .installments = {bj::object{{"amount", 5000}, {"dueDate", localDate(-10)}},
                                                   bj::object{{"amount", 5000}, {"dueDate", localDate(3)}},
                                                   bj::object{{"amount", 5000}, {"dueDate", localDate(4)}}}});
    send_();  // whatever was due in the school before
    struct Case {
        const char* what;
        std::int64_t paid;
        std::int64_t reminders;
    };
    // Payments fill the 10 000 fee first, then instalments in order. 0 and 10 000 leave the
    // overdue instalment and the one due in three days open: 2. At 12 000 the overdue one is short
    // by 3000: 2. At 15 000 it is covered: 1. At 20 000 both are: 0. The one due in four days is
    // never reminded.
    const Case cases[] = {
        {"nothing paid", 0, 2},
        {"the registration fee only", 10000, 2},
        {"part of the overdue instalment", 12000, 2},
        {"the overdue instalment", 15000, 1},
        {"everything due within three days", 20000, 0},
        {"everything", 25000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new registration for each case; those of earlier cases were already reminded, so the
        // first run counts only the new one.
        auto reg = enrol(f, "Rappel");
        if (c.paid > 0) ASSERT_EQ(pay(f.cashier, reg, c.paid).status, 201);
        EXPECT_EQ(send_(), c.reminders);
        EXPECT_EQ(send_(), 0);  // once per registration and due date
    }
}

// A list filter takes one of its values; anything else is an error, not an empty list.
TEST(Lists, UnknownFilterValuesAreRefused) {
    // The class makes a cashier token available.
    auto f = freshClass(0);
    struct Case {
        std::string target;
        int status;
    };
    // Registration status and payment status and method take only known values; an empty method
    // counts as no filter.
    const Case cases[] = {
        {"/api/schools/1/registrations?status=bogus", 400},
        {"/api/schools/1/registrations?status=cancelled", 200},
        {"/api/schools/1/registrations?status=all", 200},
        {"/api/schools/1/payments?status=bogus", 400},
        {"/api/schools/1/payments?method=bitcoin", 400},
        {"/api/schools/1/payments?status=refunded&method=momo", 200},
        {"/api/cashier/payments?status=paid", 400},
        {"/api/cashier/payments?method=", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto r = get(c.target, f.cashier);
        EXPECT_EQ(r.status, c.status) << r.body;
        // A refused value is explained with "doit valoir" in the message.
        if (c.status == 400) EXPECT_NE(r.message().find("doit valoir"), std::string::npos) << r.body;
    }
}

// A write that fails on the server (5xx) stores nothing under its idempotency key: the same request
// can be sent again and is then carried out, once.
TEST(Idempotency, AFailedWriteIsNotStoredAndCanBeRetried) {
    // A tuition of 100 000 leaves room for the payment of 30 000.
    auto f = freshClass(100000);
    auto reg = enrol(f, "Panne");
    // The store refuses every new payment while the trigger exists.
    if (onPostgres())
        sqlScript("CREATE FUNCTION test_refuse_payment() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$ BEGIN RAISE EXCEPTION 'panne simulée'; END $$; "
                  "CREATE TRIGGER test_refuse_payment BEFORE INSERT ON fee_payments FOR EACH ROW "
                  "EXECUTE FUNCTION test_refuse_payment();");
    else
        sqlScript("CREATE TRIGGER test_refuse_payment BEFORE INSERT ON fee_payments "
                  "BEGIN SELECT RAISE(ABORT, 'panne simulée'); END;");
    // The pid and the registration id keep the key apart from those stored by other runs.
    auto key = "pay-after-failure-" + std::to_string(::getpid()) + "-" + reg;
    // Sent while the trigger refuses every insert into fee_payments.
    auto failed = pay(f.cashier, reg, 30000, key);
    // Dropped before any check, so the store takes payments again whatever the failed answer was.
    sqlScript(onPostgres() ? "DROP TRIGGER test_refuse_payment ON fee_payments; DROP FUNCTION test_refuse_payment();"
                           : "DROP TRIGGER test_refuse_payment;");
    EXPECT_EQ(failed.status, 500) << failed.body;
    // The answer hides the database error behind a generic message.
    EXPECT_EQ(failed.message(), "Erreur interne du serveur. Réessayez plus tard.");
    auto retried = pay(f.cashier, reg, 30000, key);
    EXPECT_EQ(retried.status, 201) << retried.body;
    // The retry was carried out, not replayed: no replay header.
    EXPECT_EQ(retried.headers.count("idempotent-replayed"), 0u);
    // The same key a third time: now replayed.
    auto replayed = pay(f.cashier, reg, 30000, key);
    EXPECT_EQ(replayed.status, 201);
    EXPECT_EQ(replayed.body, retried.body);
    EXPECT_EQ(replayed.headers["idempotent-replayed"], "true");
    // One payment of 30 000 in all.
    EXPECT_EQ(totalPaid(f.cashier, reg), 30000);
}

// A reminder run also writes a mail for each reminded parent who gave an address, and only for
// those.
TEST(Reminders, ParentsWithAnEmailAreAlsoRemindedByMail) {
    auto f = freshClass(60000, "2026-01-10");  // long overdue
    // Registers a student with parent details; the address is sent only when given.
    auto registration = [&](const std::string& firstname, const std::string& npi, const char* email) {
        bj::object body{{"yearId", f.year},          {"classroomId", f.classroom}, {"lastname", "Rappel"},
                        {"firstname", firstname},    {"birthAt", "2015-06-0" + std::to_string(1 + unique() % 9)},
                        {"birthIn", "Ouidah"},       {"npiNumber", npi},           {"parentLastname", "Rappel"},
                        {"parentFirstname", "Parent"}, {"parentPhone", "0195000000"}, {"parentHasSmartphone", true}};
        if (email) body["parentEmail"] = email;
        auto r = send("POST", "/api/schools/1/registrations", f.director, json(body));
        EXPECT_EQ(r.status, 201) << r.body;
    };
    // Mails are files in the outbox directory under the server's data directory.
    auto outbox = std::filesystem::path(server().dataDir()) / "outbox";
    // The set of files in the outbox now; empty when the directory does not exist.
    auto files = [&] {
        std::set<std::string> out;
        if (std::filesystem::exists(outbox))
            for (auto& e : std::filesystem::directory_iterator(outbox)) out.insert(e.path().string());
        return out;
    };
    // Files present before the run, so only the new ones are read.
    auto before = files();
    // 10 000 000 + (unique() × 7919 mod 89 999 999) lies between 10 000 000 and 99 999 998, so the
    // number always has 8 digits after "48".
    std::string npiA = "48" + std::to_string(10000000 + unique() * 7919 % 89999999);
    std::string npiB = "49" + std::to_string(10000000 + unique() * 7919 % 89999999);
    // One parent with an address, one without; both children carry the same last name.
    registration("Avecmail", npiA, "parent.rappel@exemple.test");
    registration("Sansmail", npiB, nullptr);
    // The one class instalment is long overdue, so both registrations are reminded.
    auto r = send("POST", "/api/schools/1/payment-reminders/send", f.director, json(bj::object{{"yearId", f.year}}));
    ASSERT_EQ(r.status, 200) << r.body;
    // The mail is written once the transaction has committed (the daily run may have done it already).
    std::vector<std::string> mails;
    // Polls every 20 ms for at most 3 s, until some new file mentions the family name.
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
         mails.empty() && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        for (auto& file : files())
            if (!before.count(file)) {
                // Every new file is read whole.
                std::ifstream in(file);
                std::string mail((std::istreambuf_iterator<char>(in)), {});
                // New files are filtered by the family name, which both students carry.
                if (mail.find("Rappel") != std::string::npos) mails.push_back(mail);
            }
    // A parent without an address gets no mail.
    ASSERT_EQ(mails.size(), 1u) << "only the parent with an e-mail gets a mail";
    auto& mail = mails.front();
    EXPECT_NE(mail.find("To: parent.rappel@exemple.test"), std::string::npos) << mail;
    auto text = plainSpaces(mail);
    // The overdue instalment with the student's name, its amount and its due date.
    EXPECT_NE(text.find("Tranche 1 de Avecmail Rappel (60 000 FCFA) est en retard depuis le 10/01/2026."), std::string::npos)
        << text;
    EXPECT_NE(text.find("Complexe Scolaire Les Lauriers"), std::string::npos);
}

// An Educmaster number belongs to one student within a school: a second student with it is
// refused, leaves nothing behind, and another school may reuse it.
TEST(Registrations, AnEducmasterNumberNamesOneStudentOfASchool) {
    auto f = freshClass(50000);
    // Pid and counter make the number new for each run.
    auto number = "EM-UNIQUE-" + std::to_string(::getpid()) + "-" + std::to_string(unique());
    // Registers at any school and class, with the shared number.
    auto registration = [&](const std::string& school, const std::string& classroom, const std::string& firstname) {
        return send("POST", "/api/schools/" + school + "/registrations", f.director,
                    json(bj::object{{"yearId", f.year}, {"classroomId", classroom}, {"lastname", "Numéro"},
                                    {"firstname", firstname}, {"birthAt", "2014-02-0" + std::to_string(1 + unique() % 9)},
                                    {"birthIn", "Cotonou"}, {"educmasterNumber", number}}));
    };
    ASSERT_EQ(registration("1", f.classroom, "Premier").status, 201);
    auto twin = registration("1", f.classroom, "Second");
    // Second student of the same school: a conflict.
    EXPECT_EQ(twin.status, 409) << twin.body;
    EXPECT_EQ(twin.message(), "Ce numéro Educmaster est déjà attribué à un autre élève de l'école.");
    auto list = get("/api/schools/1/registrations?yearId=" + f.year + "&search=" + number, f.director).json();
    // The refused registration stored nothing that the search finds.
    ASSERT_EQ(list.at("items").as_array().size(), 1u) << "the refused registration left nothing behind";
    EXPECT_EQ(list.at("items").at(0).at("student").at("firstname"), "Premier");
    // Another school's student may carry the same number.
    auto horizonClasses = get("/api/schools/2/classrooms", f.director).json();
    // The first class listed at the second school.
    auto horizonClass = str(horizonClasses.at("items").at(0).at("id"));
    // The same number at the other school is accepted.
    EXPECT_EQ(registration("2", horizonClass, "Ailleurs").status, 201);
}

// A search matching more registrations than any fixed bound still counts and pages every payment.
TEST(Payments, ASearchMatchingManyRegistrationsFindsAllTheirPayments) {
    // A tuition of 10 000 takes each payment of 100 below.
    auto f = freshClass(10000);
    std::string tag;  // letters only: the search folds and matches names
    // Six base-26 digits of n, lowest first: n = 28 gives 'c' (28 mod 26 = 2), then n = 1 gives
    // 'b', then 'a' four times, "cbaaaa".
    for (auto n = ::getpid() * 31 + unique(); tag.size() < 6; n /= 26) tag += static_cast<char>('a' + n % 26);
    // 1010 registrations, one payment each.
    const int kRegistrations = 1010;
    for (int i = 0; i < kRegistrations; ++i) {
        auto r = send("POST", "/api/schools/1/registrations", f.director,
                      json(bj::object{{"yearId", f.year}, {"classroomId", f.classroom}, {"lastname", "Plafond" + tag},
                                      {"firstname", "Eleve" + std::to_string(i)}, {"birthAt", "2015-05-05"},
                                      {"birthIn", "Parakou"}}));
        ASSERT_EQ(r.status, 201) << r.body;
        // One payment of 100 per registration, so the search must count 1010 payments.
        ASSERT_EQ(pay(f.cashier, str(r.json().at("id")), 100).status, 201);
    }
    auto list = [&](int page) {
        // The search is sent in upper case while the names hold "Plafond", so a match needs the
        // search to fold case.
        return get("/api/schools/1/payments?yearId=" + f.year + "&search=PLAFOND" + tag + "&page=" + std::to_string(page),
                   f.director);
    };
    auto first = list(1);
    ASSERT_EQ(first.status, 200) << first.body;
    // Every payment of the matched registrations is counted.
    EXPECT_EQ(first.json().at("view").at("totalItems"), kRegistrations);
    auto last = list(51).json();  // 20 per page: the 51st holds the last 10
    EXPECT_EQ(last.at("items").as_array().size(), 10u);
    // The desk's search gives the same count.
    auto desk = get("/api/cashier/payments?schoolId=1&yearId=" + f.year + "&search=plafond" + tag, f.cashier).json();
    EXPECT_EQ(desk.at("view").at("totalItems"), kRegistrations);
}

// A search finds a student's payments by name or one payment by its exact receipt number (in any
// case), and the status and method filters narrow either; the desk's search counts the same.
TEST(Payments, SearchByNameOrReceiptWithFilters) {
    // A tuition of 100 000 takes all the payments below.
    auto f = freshClass(100000);
    std::string tag;  // letters only: the search folds and matches names
    // Seven letters this time, with another multiplier, so the tag differs from the other search
    // test.
    for (auto n = ::getpid() * 37 + unique(); tag.size() < 7; n /= 26) tag += static_cast<char>('a' + n % 26);
    // b's name shares only the first three letters of the tag, so searching "recherche" plus the
    // tag never finds b.
    auto a = enrol(f, "Recherche" + tag), b = enrol(f, "Autre" + tag.substr(0, 3));
    ASSERT_EQ(pay(f.cashier, a, 1000).status, 201);
    ASSERT_EQ(send("POST", "/api/registrations/" + a + "/payments", f.cashier,
                   json(bj::object{{"amount", 500}, {"method", "momo"}})).status, 201);
    // b's only payment, whose reference is searched below.
    auto paidB = pay(f.cashier, b, 700);
    ASSERT_EQ(paidB.status, 201);
    auto receipt = str(paidB.json().at("payment").at("reference"));
    std::string lowered;
    // The reference in lower case, to check that the exact match ignores case.
    for (char c : receipt) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Case {
        std::string query;
        std::int64_t total;
    };
    // a has a cash payment of 1000 and a momo one of 500; none is pending; the reference matches
    // b's cash payment only.
    for (const auto& c : std::vector<Case>{{"&search=recherche" + tag, 2},
                                           {"&search=recherche" + tag + "&method=momo", 1},
                                           {"&search=recherche" + tag + "&status=completed&method=cash", 1},
                                           {"&search=recherche" + tag + "&status=pending", 0},
                                           {"&search=" + lowered, 1},
                                           {"&search=" + receipt + "&method=cash", 1},
                                           {"&search=" + receipt + "&method=momo", 0}}) {
        SCOPED_TRACE(c.query);
        auto list = get("/api/schools/1/payments?yearId=" + f.year + c.query, f.director);
        ASSERT_EQ(list.status, 200) << list.body;
        EXPECT_EQ(list.json().at("view").at("totalItems"), c.total);
        // Every count is at most 2, within one page, so the page holds them all.
        EXPECT_EQ(static_cast<std::int64_t>(list.json().at("items").as_array().size()), c.total);
        auto desk = get("/api/cashier/payments?schoolId=1&yearId=" + f.year + c.query, f.cashier).json();
        EXPECT_EQ(desk.at("view").at("totalItems"), c.total);
    }
    // The lower-case search returns the payment under its original reference.
    auto byReceipt = get("/api/schools/1/payments?yearId=" + f.year + "&search=" + lowered, f.director).json();
    EXPECT_EQ(str(byReceipt.at("items").at(0).at("reference")), receipt);
    EXPECT_EQ(str(byReceipt.at("items").at(0).at("registrationId")), b);
}

// The registration list against the whole list read page by page: each filter gives exactly the
// matching rows in the same order, its total and the counts by status agree, and a number given to
// a student is found by the search at once.
TEST(RegistrationList, FiltersPagesAndCountsAgreeWithTheWholeList) {
    // The secretary of the school reads its registrations.
    auto secretary = login("secretaire@lauriers.test").token;
    // Reads every page of 100 for a query, gathers the rows, and returns them with the status
    // counts of the last page.
    auto read = [&](const std::string& query) {
        bj::array rows;
        bj::object last;
        for (int page = 1;; ++page) {
            last = get("/api/schools/1/registrations?limit=100&page=" + std::to_string(page) + query, secretary)
                       .json()
                       .as_object();
            // Rows are copied out, since `last` is replaced on the next page.
            for (auto& r : last.at("items").as_array()) rows.push_back(r);
            if (page >= last.at("view").at("totalPages").as_int64()) break;
        }
        // The rows gathered must equal the announced total.
        EXPECT_EQ(static_cast<std::int64_t>(rows.size()), last.at("view").at("totalItems").as_int64()) << query;
        return std::pair{rows, last.at("statusCounts").as_object()};
    };
    auto [all, counts] = read("");
    // More than 100 rows, so at least two pages are read.
    ASSERT_GT(all.size(), 100u);
    std::map<std::string, std::int64_t> byStatus;
    // Counting by status from the rows themselves.
    for (auto& r : all) ++byStatus[str(r.at("status"))];
    EXPECT_EQ(counts.at("total").as_int64(), static_cast<std::int64_t>(all.size()));
    // Each answered count must match the rows with that status.
    for (auto& [status, n] : byStatus) EXPECT_EQ(counts.at(status).as_int64(), n) << status;

    // A registration from the middle of the list, whose class, level and numbers are used as
    // filters.
    auto someone = all[all.size() / 2].as_object();
    auto classroom = str(someone.at("classroom").at("id"));
    auto level = str(someone.at("classroom").at("level"));
    auto idNumber = str(someone.at("student").at("idNumber"));
    // The last 4 and last 2 characters of its number: one search of at least three characters, one
    // shorter.
    auto digits = idNumber.substr(idNumber.size() - 4), twoDigits = idNumber.substr(idNumber.size() - 2);
    // What a search reads of a registration: the student's names and numbers, in lower case.
    auto searchable = [](const bj::object& r) {
        // The student's names, number and Educmaster number, joined with spaces.
        const auto& s = r.at("student");
        // A missing Educmaster number adds nothing.
        auto text = str(s.at("lastname")) + " " + str(s.at("firstname")) + " " + str(s.at("idNumber")) + " " +
                    (s.at("educmasterNumber").is_string() ? str(s.at("educmasterNumber")) : "");
        // Lower case, as the search ignores case.
        for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    struct Case {
        std::string query;
        std::function<bool(const bj::object&)> keeps;
    };
    // Each query comes with the rule its rows must meet, applied to the whole list.
    std::vector<Case> cases{
        {"&classroomId=" + classroom, [&](const bj::object& r) { return str(r.at("classroom").at("id")) == classroom; }},
        {"&level=" + level, [&](const bj::object& r) { return str(r.at("classroom").at("level")) == level; }},
        {"&status=active", [&](const bj::object& r) { return str(r.at("status")) == "active"; }},
        {"&search=" + idNumber, [&](const bj::object& r) { return str(r.at("student").at("idNumber")) == idNumber; }},
        // Searches of three characters or more read the trigram index, shorter ones the keys: both
        // find the same rows as a plain reading, alone or with the other filters.
        {"&search=" + digits, [&](const bj::object& r) { return searchable(r).find(digits) != std::string::npos; }},
        {"&search=" + twoDigits,
         [&](const bj::object& r) { return searchable(r).find(twoDigits) != std::string::npos; }},
        {"&search=mat&status=active&classroomId=" + classroom,
         [&](const bj::object& r) {
             // The search, the status and the class together.
             return searchable(r).find("mat") != std::string::npos && str(r.at("status")) == "active" &&
                    str(r.at("classroom").at("id")) == classroom;
         }},
    };
    for (const auto& c : cases) {
        // The rows the server answers for this query.
        auto [rows, filteredCounts] = read(c.query);
        std::vector<std::string> expected, got;
        for (auto& r : all)
            if (c.keeps(r.as_object())) expected.push_back(str(r.at("id")));  // in the whole list's order
        for (auto& r : rows) got.push_back(str(r.at("id")));
        EXPECT_EQ(got, expected) << c.query;
        // A case matching nothing would pass vacuously.
        EXPECT_FALSE(expected.empty()) << c.query;
        // With a status filter the counts still give every status, so they are not compared with
        // the filtered rows.
        if (c.query.find("status=") != std::string::npos) continue;  // the counts ignore the status filter
        std::map<std::string, std::int64_t> expectedCounts;
        for (auto& r : rows) ++expectedCounts[str(r.at("status"))];
        // Each status count must match the rows of the filtered list.
        for (const char* status : {"active", "cancelled", "transferred"})
            EXPECT_EQ(filteredCounts.at(status).as_int64(), expectedCounts[status]) << c.query << " " << status;
    }

    // The counts follow a registration whose status and class change, whoever writes them.
    auto other = std::find_if(all.begin(), all.end(), [&](const bj::value& r) {
        // A registration of another class, whose class will take the moved one.
        return str(r.at("classroom").at("id")) != classroom;
    });
    // The list holds more than one class.
    ASSERT_NE(other, all.end());
    auto otherClassroom = str(other->at("classroom").at("id"));
    auto countsOf = [&](const std::string& query) { return read(query).second; };
    // The counts of the other class before the move.
    auto before = countsOf("&classroomId=" + otherClassroom);
    auto movedId = std::stoll(str(someone.at("id")));
    // Changed in the database directly: the registration moves to the other class as transferred.
    sql("UPDATE registrations SET status = 'transferred', classroom_id = $2 WHERE id = $1",
        {movedId, std::stoll(otherClassroom)});
    auto after = countsOf("&classroomId=" + otherClassroom);
    // The other class counts one more transferred.
    EXPECT_EQ(after.at("transferred").as_int64(), before.at("transferred").as_int64() + 1);
    EXPECT_EQ(after.at("total").as_int64(), before.at("total").as_int64() + 1);
    // Back to its first status and class, so later tests see the list as it was.
    sql("UPDATE registrations SET status = $2, classroom_id = $3 WHERE id = $1",
        {movedId, str(someone.at("status")), std::stoll(classroom)});
    // The other class's total is back as before.
    EXPECT_EQ(countsOf("&classroomId=" + otherClassroom).at("total").as_int64(), before.at("total").as_int64());

    // A number not yet given to any student.
    auto number = "EDU-LIST-" + std::to_string(unique()) + "-" + std::to_string(::getpid());
    // The student's number is changed through the API.
    ASSERT_EQ(send("PUT", "/api/students/" + str(someone.at("student").at("id")) + "/update-number", secretary,
                   json(bj::object{{"educmasterNumber", number}})).status, 200);
    // The search finds the new number at once.
    auto [found, _] = read("&search=" + number);
    ASSERT_EQ(found.size(), 1u);
    // The one row found is the registration of that student.
    EXPECT_EQ(str(found[0].at("id")), str(someone.at("id")));
}
