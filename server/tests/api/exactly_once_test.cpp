// Exactly once: queued money and session writes replayed as an offline queue does after lost answers.
// Every write carries its idempotency key (an offline session record its client id, under a new key
// at every delivery, as the queue re-keys a changed record) and is delivered one to three times, the
// deliveries shuffled and sent by several connections at once (so that copies of one write often
// race). Each write must take effect once: every copy answers alike, and what is recorded grows by
// exactly the accepted writes (the refused ones, paying more than what remains, change nothing). The
// number of writes per kind comes from NORBELA_EXACTLY_ONCE_WRITES (the benchmark runs 10,000; the test
// command a few hundred), and NORBELA_EXACTLY_ONCE_KINDS may name the kinds to run (comma-separated).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iomanip>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// One queued write as the queue would resend it. Target, body and key are fixed when it is built,
// and deliver fills statuses with one answer per delivery. The fee test adds an accepted write's
// amount to its group. The kind table instead adds each pair in effects to the figure it names.
struct Write {
    std::string target, body, key;
    // Read only by the fee-payment test, which adds it to accepted[group] when the first answer is
    // 201; the kind table leaves it at zero and uses effects.
    std::int64_t amount = 0;
    std::string group;  // what the write's effect is counted on
    std::vector<int> statuses;  // one per delivery
    // The kinds' writes: what each accepted write adds, per measured figure.
    std::vector<std::pair<std::string, std::int64_t>> effects = {};
    // The defaults suit JSON POSTs. The session writes override method with PATCH, and the payroll
    // writes override contentType with a multipart boundary.
    std::string method = "POST";
    std::string contentType = "application/ld+json";
    // deliver appends the delivery's index to the key, so a record sent three times goes out under
    // three distinct keys and only the record's own client id can merge the copies.
    bool freshKeys = false;  // every delivery under its own key (the client id dedups)
};

// Read on every call. An unset variable gives 400, and zero, a negative value or non-numeric text
// (atoi gives 0) is raised to 1.
int writeCount() {
    const char* n = std::getenv("NORBELA_EXACTLY_ONCE_WRITES");
    return n ? std::max(1, std::atoi(n)) : 400;
}

// Sends every delivery of `writes` (each write `copies` times), shuffled, over `threads` connections.
void deliver(std::vector<Write>& writes, const std::string& token, unsigned seed, int threads = 8) {
    // The seed fixes how many copies each write gets and the order they go out in, so a failing
    // run replays the same deliveries; only the threads' interleaving differs between runs.
    std::mt19937 rng(seed);
    std::vector<std::size_t> deliveries;
    for (std::size_t i = 0; i < writes.size(); ++i)
        for (int c = 0, n = 1 + static_cast<int>(rng() % 3); c < n; ++c) deliveries.push_back(i);
    // Shuffling spreads a write's copies over the run: neighbouring copies may race on two
    // threads, while distant ones reach a server that already holds the first answer.
    std::shuffle(deliveries.begin(), deliveries.end(), rng);
    // Shared cursor. Each thread claims the next delivery by post-increment, so every index is
    // sent exactly once without a lock, and a thread stops once its claimed index passes the end.
    std::atomic<std::size_t> next{0};
    // Guards statuses, since two copies of one write can finish on different threads at the same
    // moment.
    std::mutex m;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (auto i = next++; i < deliveries.size(); i = next++) {
                auto& w = writes[deliveries[i]];
                std::map<std::string, std::string> headers{{"Authorization", "Bearer " + token},
                                                           {"Content-Type", w.contentType}};
                // With freshKeys the suffix is the delivery's position in the shuffled list. For
                // example, a key ending "-1" delivered at index 37 goes out ending "-1-37".
                headers["X-Idempotency-Key"] = w.freshKeys ? w.key + "-" + std::to_string(i) : w.key;
                // Both headers are rebuilt for every delivery, so each copy carries the same token
                // and content type as the first.
                auto r = server().call(w.method, w.target, w.body, headers);
                // 425: the first copy is still running; the queue sends it again later.
                while (r.status == 425) r = server().call(w.method, w.target, w.body, headers);
                // Only the record of the answer is locked. The HTTP calls run unlocked, so copies
                // really overlap on the server.
                std::lock_guard lock(m);
                // The answers are appended in completion order, not delivery order. That is why
                // the checks compare every answer with the first instead of expecting a sequence.
                w.statuses.push_back(r.status);
            }
        });
    // Joining before returning ensures every delivery has been answered before the caller reads
    // statuses or builds the next phase from the store.
    for (auto& t : pool) t.join();
}

// Read once before and once after the replay as the cashier sees it; the difference is what the
// accepted writes added to the registration.
std::int64_t totalPaid(const std::string& token, const std::string& reg) {
    return get("/api/registrations/" + reg + "/payment-summary", token).json().at("summary").at("totalPaid").as_int64();
}

TEST(ExactlyOnce, FeePaymentsReplayedWithDuplicatesAndReorderingTakeEffectOnce) {
    // Every fee write is sent under this cashier's token, and the payment summaries are read with
    // it too.
    auto cashier = login("caissier@lauriers.test").token;
    auto school = sql("SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'").first().integer(0);
    // Registrations of the year in progress: the writes spread over them, so that some run out of what
    // remains and get refused.
    auto regs = sql("SELECT r.id FROM registrations r JOIN academic_years y ON y.id = r.year_id "
                    "WHERE r.school_id = $1 AND y.in_progress = 1 AND r.status = 'active' ORDER BY r.id LIMIT $2",
                    {school, std::int64_t{std::max(40, writeCount() / 10)}});
    // With fewer than ten registrations the writes could not spread out, so the test stops. The
    // LIMIT is max(40, writes / 10): 400 writes give 40 registrations, about ten writes each.
    ASSERT_GE(regs.rows.size(), 10u);
    // Keyed by the registration id as text, the same form Write::group holds, so the two maps line
    // up.
    std::map<std::string, std::int64_t> before;
    for (const auto& r : regs.rows) before[std::to_string(r.integer(0))] = totalPaid(cashier, std::to_string(r.integer(0)));
    // Counted over the whole school. The final difference matches the accepted writes only if
    // nothing else pays at this school while the replay runs.
    auto paymentsBefore = sql("SELECT COUNT(*) FROM fee_payments WHERE school_id = $1", {school}).first().integer(0);

    // A fixed seed picks the same registrations and amounts on every run.
    std::mt19937 rng(20261215);
    std::vector<Write> writes(static_cast<std::size_t>(writeCount()));
    for (std::size_t i = 0; i < writes.size(); ++i) {
        auto reg = std::to_string(regs.rows[rng() % regs.rows.size()].integer(0));
        // 1 + rng() % 20 gives 1 to 20, so amounts run from 1 000 to 20 000 F; a draw of 6 gives 7
        // 000 F.
        auto amount = static_cast<std::int64_t>(1 + rng() % 20) * 1000;
        // The aggregate fills target, body, key, amount, group and statuses in member order;
        // effects, method, contentType and freshKeys keep their defaults.
        writes[i] = {"/api/registrations/" + reg + "/payments",
                     json(bj::object{{"amount", amount}, {"method", "cash"}, {"payer", "Parent rejoué"}}),
                     "exactly-once-fee-" + std::to_string(i), amount, reg, {}};
    }
    // Seed 7 keeps this test's delivery order apart from the kind table's, whose seeds start at
    // 11.
    deliver(writes, cashier, 7);

    // Registrations with no accepted write are read through operator[] below and so count as 0.
    std::map<std::string, std::int64_t> accepted;
    std::int64_t acceptedCount = 0, refused = 0;
    for (const auto& w : writes) {
        SCOPED_TRACE(w.key);
        // Each write gets at least one delivery, so an empty list means one of its deliveries was
        // lost.
        ASSERT_FALSE(w.statuses.empty());
        // Every copy of a write answers like the first.
        EXPECT_TRUE(std::all_of(w.statuses.begin(), w.statuses.end(), [&](int s) { return s == w.statuses.front(); }));
        // Once all copies are checked against the first, the first answer alone decides whether
        // the write counts.
        if (w.statuses.front() == 201) {
            accepted[w.group] += w.amount;
            ++acceptedCount;
        } else {
            // A fee payment may be refused only with 422, for paying more than what remains; any
            // other answer fails.
            EXPECT_EQ(w.statuses.front(), 422);
            ++refused;
        }
    }
    // Each registration must have grown by exactly the sum of its accepted amounts. A write
    // applied twice would show here as a surplus.
    for (const auto& [reg, paid] : before)
        EXPECT_EQ(totalPaid(cashier, reg) - paid, accepted[reg]) << "registration " << reg;
    // The row count catches duplicates that the sums alone could hide.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM fee_payments WHERE school_id = $1", {school}).first().integer(0) - paymentsBefore,
              acceptedCount);
    // The summary line lets the benchmark run report how many writes were accepted and refused.
    std::cout << writes.size() << " paiements rejoués : " << acceptedCount << " acceptés, " << refused << " refusés\n";
}

// ---- the other money and session kinds: one table, one driver ----

// A kind of queued write: who sends it, its writes (in phases: a phase's writes are delivered, shuffled,
// once the previous phase's are all answered), the answers that accept or refuse one, and the figures
// its effects are counted on (read from the store before and after).
struct Kind {
    const char* name;
    const char* who;
    // A first answer found in accepted adds the write's effects to the expected figures, one found
    // in refused changes nothing, and any other answer fails the test.
    std::set<int> accepted, refused;
    // Runs once, before the first measure. An ASSERT inside it returns only from the lambda, so
    // the driver checks for a fatal failure afterwards.
    std::function<void()> setUp;
    // Each phase is called only after the previous phase's deliveries are all answered, so it can
    // read from the store what they created, such as session ids.
    std::vector<std::function<std::vector<Write>()>> phases;
    // Returns figure name to value. Every key is checked both ways against the expected map, so a
    // figure that appears without an expected effect also fails.
    std::function<std::map<std::string, std::int64_t>()> measure;
};

std::string text(const norbela::store::Row& r, std::size_t i = 0) { return r.text(i); }
// The lookup runs once per process; later calls return the cached id.
std::int64_t lauriersId() {
    static const auto id = sql("SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'").first().integer(0);
    return id;
}
// Text form of the id, for building URLs.
std::string lauriers() { return std::to_string(lauriersId()); }
// A day of the year in progress that is past whatever the date the test runs (its first October).
std::string pastDay() {
    // 1 October of the in-progress year's start year, for example 2026-10-01 for a year starting
    // in 2026; computed once and cached.
    static const auto day =
        std::to_string(sql("SELECT start_year FROM academic_years WHERE in_progress = 1").first().integer(0)) + "-10-01";
    return day;
}
// 1 + rng() % steps gives 1 to steps units. With steps 20 and unit 100 the amounts run from 100 to
// 2 000.
std::int64_t amountOf(std::mt19937& rng, int steps, std::int64_t unit) { return static_cast<std::int64_t>(1 + rng() % steps) * unit; }

// Each field becomes one part delimited by the "exactlyonce" boundary, the one named in the
// payroll writes' Content-Type, and the closing delimiter ends the body. Field values are sent as
// given.
std::string multipartBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [k, v] : fields)
        body += "--exactlyonce\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" + v + "\r\n";
    return body + "--exactlyonce--\r\n";
}

// The demo teacher's occurrences (slot, date) a session can be held on, none held yet: slots made for the
// test in a class he teaches (a minute long each, from 06:00 + `offset` minutes, Monday to Saturday), each
// on its weekday from 1 September of the year to two days before today.
struct Occurrence {
    // Every occurrence carries the model entry's classroom; only the first one's is read, to fetch
    // the roll.
    std::string slot, date, classroom;
};
std::vector<Occurrence> freeOccurrences(std::size_t wanted, int offset) {
    // The teacher's membership at this school, which owns the slots made below.
    auto teacher = sql("SELECT m.id FROM memberships m JOIN users u ON u.id = m.user_id WHERE u.email = "
                       "'enseignant@lauriers.test' AND m.school_id = $1", {lauriersId()}).first().integer(0);
    // The teacher's first live entry that belongs to no group or joint class. Its year, classroom
    // and course are copied into every slot the test makes.
    auto model = sql("SELECT e.academic_year_id, e.classroom_id, e.course_id FROM timetable_entries e WHERE e.school_id = $1 "
                     "AND e.membership_id = $2 AND e.deleted_at IS NULL AND e.group_id IS NULL AND e.joint_main_id IS NULL "
                     "ORDER BY e.id LIMIT 1", {lauriersId(), teacher}).first();
    auto year = sql("SELECT start_year FROM academic_years WHERE in_progress = 1").first().integer(0);
    // Days from 1 September of the year to two days before today (before the school's today whatever its
    // time zone).
    std::vector<std::pair<std::string, int>> days;  // date, weekday 1..7
    {
        // Noon UTC, so stepping by 86 400 seconds stays on one calendar day per step. tm_mon 8 is
        // September.
        std::tm t{};
        t.tm_year = static_cast<int>(year) - 1900;
        t.tm_mon = 8;
        t.tm_mday = 1;
        t.tm_hour = 12;
        auto start = timegm(&t);
        auto end = std::time(nullptr) - 2 * 86400;
        // The loop includes the end, so the last day is exactly two days before now.
        for (auto at = start; at <= end; at += 86400) {
            std::tm d{};
            gmtime_r(&at, &d);
            char buf[11];
            std::strftime(buf, sizeof buf, "%Y-%m-%d", &d);
            // tm_wday counts Sunday as 0, so it becomes 7. Monday to Saturday are 1 to 6, and the
            // next line drops Sundays.
            int weekday = d.tm_wday == 0 ? 7 : d.tm_wday;
            if (weekday <= 6) days.emplace_back(buf, weekday);
        }
    }
    std::vector<Occurrence> out;
    // Each step adds one slot per weekday, and each slot covers every matching day. With 40 days
    // per weekday and 100 occurrences wanted, step 0 fills Monday (40), Tuesday (40) and 20 of
    // Wednesday.
    for (int step = offset; out.size() < wanted; ++step) {
        for (int weekday = 1; weekday <= 6 && out.size() < wanted; ++weekday) {
            // Slots of a minute each, so that many fit in a day without a real timetable's rules.
            int minute = 6 * 60 + step;
            // Inserted straight into the store, bypassing any route, with created_at 0. RETURNING
            // hands back the new slot's id as text.
            auto slot = sql("INSERT INTO timetable_entries (school_id, academic_year_id, classroom_id, course_id, "
                            "membership_id, day_of_week, start_minute, end_minute, created_at) VALUES ($1, $2, $3, $4, $5, $6, "
                            "$7, $8, 0) RETURNING id",
                            {lauriersId(), model.integer(0), model.integer(1), model.integer(2), teacher,
                             std::int64_t{weekday}, std::int64_t{minute}, std::int64_t{minute + 1}})
                            .first()
                            .text(0);
            // Every matching day is paired with the new slot until enough occurrences are
            // collected.
            for (const auto& [date, wd] : days)
                if (wd == weekday && out.size() < wanted) out.push_back({slot, date, model.text(1)});
        }
    }
    return out;
}

// The students of a class's roll call, as the teacher reads them.
std::vector<std::string> roster(const std::string& classroom, const std::string& token) {
    std::vector<std::string> ids;
    // Read with the teacher's token, the way his roll call would list the students.
    auto answer = get("/api/classrooms/" + classroom + "/students", token).json();
    for (const auto& s : answer.at("items").as_array())
        ids.push_back(std::string(s.at("id").as_string()));
    return ids;
}

// The roll call marks every fifth student absent.
std::int64_t absentOf(std::size_t students) { return static_cast<std::int64_t>((students + 4) / 5); }
// Takes the first count students and marks those at indices 0, 5, 10 and so on absent. With 12
// students that is 3 absences, which is (12 + 4) / 5 as absentOf computes; half of them (6) holds
// 2.
bj::array attendances(const std::vector<std::string>& students, std::size_t count) {
    bj::array out;
    for (std::size_t i = 0; i < count && i < students.size(); ++i)
        out.push_back(bj::object{{"studentId", students[i]}, {"status", i % 5 == 0 ? "absent" : "present"}});
    return out;
}

// Only closures are built here. A kind's setUp, phases and measure run only when the driver
// reaches it, so skipped kinds touch nothing.
std::vector<Kind> kinds() {
    // One generator is shared by all phases through a shared_ptr, because the closures outlive
    // this function and must draw from a single sequence.
    auto rng = std::make_shared<std::mt19937>(20261217);
    const int n = writeCount();
    std::vector<Kind> out;

    // Expense payments: spread over new expenses of 50 000 F, paying 1 000 to 20 000 F each (some refused
    // for paying more than what remains, or nothing remaining).
    auto expenses = std::make_shared<std::vector<std::string>>();
    // 409 and 422 are both refusals: paying into an expense that has nothing left, or paying more
    // than what remains.
    out.push_back({"paiements de dépenses", "comptable@lauriers.test", {201}, {409, 422},
        [expenses, n] {
            auto token = login("comptable@lauriers.test").token;
            auto supplier = text(sql("SELECT id FROM accounting_parties WHERE name = 'Librairie Notre-Dame'").first());
            // Fifty expenses at most per batch.
            for (int made = 0, wanted = std::max(20, n / 10); made < wanted;) {
                bj::array lines;
                for (; made < wanted && lines.size() < 50; ++made)
                    lines.push_back(bj::object{{"supplierId", supplier}, {"productName", "Rejoué " + std::to_string(made)},
                                               {"quantity", 2}, {"unitPrice", 25000}});
                auto r = send("POST", "/api/schools/" + lauriers() + "/depenses", token,
                              json(bj::object{{"expenseDate", pastDay()}, {"budgetLineId", nullptr}, {"lines", lines}}));
                // A failure here ends only this lambda. The driver sees the fatal failure and
                // stops the test.
                ASSERT_EQ(r.status, 201) << r.body;
                auto answer = r.json();
                // The answer lists every expense the batch created; their ids become the writes'
                // targets.
                for (const auto& d : answer.at("depenses").as_array())
                    expenses->push_back(std::string(d.at("id").as_string()));
            }
        },
        {[expenses, rng, n] {
            auto box = text(sql("SELECT id FROM operation_accounts WHERE code = '571'").first());
            std::vector<Write> w(static_cast<std::size_t>(n));
            for (std::size_t i = 0; i < w.size(); ++i) {
                auto e = (*expenses)[(*rng)() % expenses->size()];
                auto amount = amountOf(*rng, 20, 1000);
                w[i].target = "/api/depenses/" + e + "/payments";
                w[i].body = json(bj::object{{"paidAt", pastDay() + "T09:30"}, {"amount", amount}, {"treasuryAccountId", box}});
                w[i].key = "exactly-once-expense-" + std::to_string(i);
                // Each accepted payment adds its amount to the expense's amount_paid and to the
                // sum of its payment rows, and adds one to the total count of rows.
                w[i].effects = {{"paid " + e, amount}, {"payments " + e, amount}, {"rows", 1}};
            }
            return w;
        }},
        [] {
            std::map<std::string, std::int64_t> m;
            // The LEFT JOIN keeps unpaid expenses at 0, so before and after list the same
            // expenses.
            for (const auto& r : sql("SELECT e.id, e.amount_paid, COALESCE(SUM(p.amount), 0), COUNT(p.id) FROM expenses e "
                                     "LEFT JOIN expense_payments p ON p.expense_id = e.id WHERE e.product_name LIKE 'Rejoué %' "
                                     "GROUP BY e.id, e.amount_paid").rows) {
                m["paid " + r.text(0)] = r.integer(1);
                m["payments " + r.text(0)] = r.integer(2);
                m["rows"] += r.integer(3);
            }
            return m;
        }});

    // Revenues: gifts from a donor, each with its receipt number.
    out.push_back({"recettes (dons)", "comptable@lauriers.test", {201}, {},
        [] {},
        {[rng, n] {
            auto donor = text(sql("SELECT id FROM donors WHERE school_id = $1 AND company_name = 'Fondation Espoir Bénin'",
                                  {lauriersId()}).first());
            std::vector<Write> w(static_cast<std::size_t>(n));
            for (std::size_t i = 0; i < w.size(); ++i) {
                // Amounts from 500 to 25 000 F, in steps of 500.
                auto amount = amountOf(*rng, 50, 500);
                w[i].target = "/api/schools/" + lauriers() + "/recettes";
                w[i].body = json(bj::object{{"type", "don"}, {"label", "Don rejoué"}, {"amount", amount},
                                            {"receivedAt", pastDay()}, {"donorId", donor}});
                w[i].key = "exactly-once-revenue-" + std::to_string(i);
                w[i].effects = {{"amount", amount}, {"rows", 1}};
            }
            return w;
        }},
        [] {
            // The receipts figure is distinct receipt numbers minus rows, so a duplicate number
            // makes it negative. No effect touches it, so it must keep its value from before the
            // replay.
            auto r = sql("SELECT COALESCE(SUM(amount), 0), COUNT(*), COUNT(DISTINCT receipt_number) FROM recettes "
                         "WHERE label = 'Don rejoué'").first();
            // Every recorded revenue has its own receipt number.
            return std::map<std::string, std::int64_t>{{"amount", r.integer(0)}, {"rows", r.integer(1)}, {"receipts", r.integer(2) - r.integer(1)}};
        }});

    // Donations the school makes.
    out.push_back({"dons externes", "comptable@lauriers.test", {201}, {},
        [] {},
        {[rng, n] {
            // Each donation is its own write under its own key; nothing is set up beforehand.
            std::vector<Write> w(static_cast<std::size_t>(n));
            for (std::size_t i = 0; i < w.size(); ++i) {
                auto amount = amountOf(*rng, 50, 500);
                w[i].target = "/api/schools/" + lauriers() + "/donations-externes";
                w[i].body = json(bj::object{{"beneficiaryType", "company"}, {"beneficiaryName", "Association Rejouée"},
                                            {"purpose", "Don rejoué"}, {"amount", amount}, {"paidAt", pastDay()},
                                            {"method", "cash"}});
                w[i].key = "exactly-once-donation-" + std::to_string(i);
                w[i].effects = {{"amount", amount}, {"rows", 1}};
            }
            return w;
        }},
        [] {
            // Counted by the shared purpose text, so only this test's donations are summed.
            auto r = sql("SELECT COALESCE(SUM(amount), 0), COUNT(*) FROM external_donations WHERE purpose = 'Don rejoué'").first();
            return std::map<std::string, std::int64_t>{{"amount", r.integer(0)}, {"rows", r.integer(1)}};
        }});

    // HR operations that pay money out: salary advances, staff loans and down payments on a month's pay,
    // each taking its amount out of the cash box (a disbursement per operation), for employees made for
    // the kind.
    struct HrKind {
        const char* name;
        const char* path;
        const char* code;  // hr_operations.kind
        // Adds the fields that only this operation's route reads to the common body.
        std::function<void(bj::object&)> fields;
    };
    // Queried on each call, when a loan or down-payment body is built rather than when the table
    // is made.
    const auto startYear = [] { return sql("SELECT start_year FROM academic_years WHERE in_progress = 1").first().integer(0); };
    const HrKind hrKinds[] = {
        {"avances sur salaire", "avances", "avance", [](bj::object&) {}},
        {"prêts au personnel", "prets", "pret",
         [startYear](bj::object& b) {
             // Loans are repaid in four instalments starting in June of the year after the start
             // year.
             b["nombreEcheances"] = 4;
             b["premierPaiementMois"] = 6;
             b["premierPaiementAnnee"] = startYear() + 1;
         }},
        {"acomptes sur salaire", "accomptes", "accompte",
         [startYear](bj::object& b) {
             // Down payments are taken on August pay of the year after the start year.
             b["mois"] = 8;
             b["annee"] = startYear() + 1;
         }},
    };
    // Each HR kind gets its own employee list and the last name "Agent " plus its code, which its
    // measure filters on so the kinds do not count each other's operations.
    for (const auto& hr : hrKinds) {
        auto employees = std::make_shared<std::vector<std::string>>();
        const std::string lastname = std::string("Agent ") + hr.code;
        out.push_back({hr.name, "comptable@lauriers.test", {201}, {},
            [employees, lastname] {
                auto token = login("comptable@lauriers.test").token;
                // Five employees per kind, each paid 150 000 F, so every write's amount stays
                // small beside a month's pay.
                for (int i = 0; i < 5; ++i) {
                    auto r = send("POST", "/api/schools/" + lauriers() + "/employees", token,
                                  json(bj::object{{"firstname", "Rejoué " + std::to_string(i)}, {"lastname", lastname},
                                                  {"position", "Agent"}, {"contractType", "cdi"}, {"baseSalary", 150000},
                                                  {"taxRate", nullptr}, {"isCnssRegistered", false}, {"isActive", true}}));
                    ASSERT_EQ(r.status, 201) << r.body;
                    employees->push_back(std::string(r.json().at("id").as_string()));
                }
            },
            {[employees, rng, n, hr] {
                auto box = text(sql("SELECT id FROM operation_accounts WHERE category = 'treasury' AND code = '571'").first());
                std::vector<Write> w(static_cast<std::size_t>(n));
                for (std::size_t i = 0; i < w.size(); ++i) {
                    auto e = (*employees)[(*rng)() % employees->size()];
                    // Amounts from 100 to 2 000 F.
                    auto amount = amountOf(*rng, 20, 100);
                    bj::object body{{"beneficiaryType", "employee"}, {"beneficiaryId", e}, {"amount", amount},
                                    {"date", pastDay()}, {"treasuryAccountId", box}};
                    hr.fields(body);
                    w[i].target = "/api/schools/" + lauriers() + "/" + hr.path;
                    w[i].body = json(body);
                    w[i].key = std::string("exactly-once-") + hr.code + "-" + std::to_string(i);
                    // Each accepted operation adds its amount to the employee's operations and to
                    // the booked disbursements, and adds one to the count of operation rows.
                    w[i].effects = {{"given " + e, amount}, {"disbursed " + e, amount}, {"rows", 1}};
                }
                return w;
            }},
            [lastname, hr] {
                std::map<std::string, std::int64_t> m;
                // Only booked disbursements are summed, and operations are filtered by this kind's
                // code.
                for (const auto& r : sql("SELECT e.id, COALESCE(SUM(o.amount), 0), COUNT(o.id), COALESCE(SUM(d.amount), 0) "
                                         "FROM employees e LEFT JOIN hr_operations o ON o.employee_id = e.id AND o.kind = $1 "
                                         "LEFT JOIN hr_disbursements d ON d.operation_id = o.id AND d.status = 'booked' "
                                         "WHERE e.lastname = $2 GROUP BY e.id",
                                         {std::string(hr.code), lastname}).rows) {
                    m["given " + r.text(0)] = r.integer(1);
                    m["rows"] += r.integer(2);
                    m["disbursed " + r.text(0)] = r.integer(3);
                }
                return m;
            }});
    }

    // Summer-course payments at the desk, over the registrations with something left to pay.
    auto summer = std::make_shared<std::vector<std::string>>();
    // 422 is the only refusal: paying more than what is left on the registration.
    out.push_back({"paiements des cours de vacances", "caissier@lauriers.test", {201}, {422},
        [summer] {
            auto token = login("caissier@lauriers.test").token;
            for (const auto& r : sql("SELECT id FROM summer_course_registrations WHERE school_id = $1 AND status = 'active' "
                                     "ORDER BY id", {lauriersId()}).rows) {
                auto id = r.text(0);
                // Only registrations whose payments list answers 200 to the cashier are kept as
                // targets.
                auto paid = get("/api/summer-course-registrations/" + id + "/payments", token);
                if (paid.status == 200) summer->push_back(id);
            }
            ASSERT_GE(summer->size(), 3u);
        },
        {[summer, rng, n] {
            std::vector<Write> w(static_cast<std::size_t>(n));
            for (std::size_t i = 0; i < w.size(); ++i) {
                auto reg = (*summer)[(*rng)() % summer->size()];
                // Amounts from 100 to 1 000 F, small enough that several payments fit on most
                // registrations before they run out.
                auto amount = amountOf(*rng, 10, 100);
                w[i].target = "/api/summer-course-registrations/" + reg + "/payments";
                w[i].body = json(bj::object{{"amount", amount}, {"method", "cash"}, {"payer", "Parent rejoué"}});
                w[i].key = "exactly-once-summer-" + std::to_string(i);
                w[i].effects = {{"paid " + reg, amount}, {"rows", 1}};
            }
            return w;
        }},
        [summer] {
            std::map<std::string, std::int64_t> m;
            // Pre-seeding each registration at 0 makes unpaid ones appear before and after alike.
            // The check below ignores registrations outside the set, so rows counts only payments
            // on this test's targets.
            for (const auto& reg : *summer) m["paid " + reg] = 0;
            for (const auto& r : sql("SELECT registration_id, SUM(amount), COUNT(*) FROM summer_course_payments "
                                     "WHERE school_id = $1 AND status = 'completed' GROUP BY registration_id", {lauriersId()}).rows)
                if (m.count("paid " + r.text(0))) {
                    m["paid " + r.text(0)] = r.integer(1);
                    m["rows"] += r.integer(2);
                }
            return m;
        }});

    // Pay statement line payments (multipart forms), over the lines of a validated statement whose
    // invoices are accepted.
    auto lines = std::make_shared<std::vector<std::string>>();
    out.push_back({"paiements de lignes de paie", "comptable@lauriers.test", {201}, {409, 422},
        [lines] {
            // Lines of validated or in-progress statements with something to pay, at this school
            // only.
            for (const auto& r : sql("SELECT l.id FROM payroll_lines l JOIN payroll_statements s ON s.id = l.statement_id "
                                     "WHERE s.school_id = $1 AND s.status IN ('validated', 'in_progress') AND l.net_amount > 0 "
                                     "ORDER BY l.id", {lauriersId()}).rows) {
                lines->push_back(r.text(0));
                // The teacher's invoice, accepted (a review no route of this test makes).
                sql("UPDATE payroll_lines SET invoice_status = 'accepted', invoice_file = COALESCE(invoice_file, 'demo.pdf') "
                    "WHERE id = $1 AND membership_id IS NOT NULL", {r.integer(0)});
            }
            // At least two lines are needed, so the writes compete over more than one target.
            ASSERT_GE(lines->size(), 2u);
        },
        {[lines, rng, n] {
            std::vector<Write> w(static_cast<std::size_t>(n));
            for (std::size_t i = 0; i < w.size(); ++i) {
                auto line = (*lines)[(*rng)() % lines->size()];
                auto amount = amountOf(*rng, 20, 100);
                w[i].target = "/api/payroll-statement-lines/" + line + "/payments";
                w[i].body = multipartBody({{"amount", std::to_string(amount)}, {"paidAt", pastDay()}, {"paymentMethod", "cash"}});
                // The boundary has to match the one multipartBody writes.
                w[i].contentType = "multipart/form-data; boundary=exactlyonce";
                w[i].key = "exactly-once-payroll-" + std::to_string(i);
                w[i].effects = {{"paid " + line, amount}, {"rows", 1}};
            }
            return w;
        }},
        [lines] {
            std::map<std::string, std::int64_t> m;
            // Lines with no payment are pre-seeded at 0. Cancelled payments are left out of both
            // the sums and rows.
            for (const auto& line : *lines) m["paid " + line] = 0;
            for (const auto& r : sql("SELECT p.line_id, SUM(p.amount), COUNT(*) FROM payroll_line_payments p JOIN payroll_lines l "
                                     "ON l.id = p.line_id JOIN payroll_statements s ON s.id = l.statement_id "
                                     "WHERE s.school_id = $1 AND p.cancelled = 0 GROUP BY p.line_id", {lauriersId()}).rows)
                if (m.count("paid " + r.text(0))) {
                    m["paid " + r.text(0)] = r.integer(1);
                    m["rows"] += r.integer(2);
                }
            return m;
        }});

    // Class sessions held online: started, the roll called, then closed; each phase's requests queued.
    struct Held {
        // Filled by setUp and read by every phase of the kind.
        std::vector<Occurrence> occurrences;
        // Ids of the first occurrence's class roll; every occurrence shares that classroom.
        std::vector<std::string> students;
        std::map<std::string, std::string> sessionOf;  // slot + date -> session id
    };
    auto online = std::make_shared<Held>();
    // Only the "sessions" figures are pre-seeded at 0. The completed, marked and absent figures
    // appear once a session exists, and the effects of accepted writes must account for them.
    auto sessionsOf = [](const std::shared_ptr<Held>& h) {
        std::map<std::string, std::int64_t> m;
        // first and last become the lowest and highest slot ids. For example, slots 501 to 506
        // give BETWEEN 501 AND 506, which covers every slot of this kind.
        std::int64_t first = std::numeric_limits<std::int64_t>::max(), last = 0;
        for (const auto& o : h->occurrences) {
            m["sessions " + o.slot + " " + o.date] = 0;
            first = std::min<std::int64_t>(first, std::stoll(o.slot));
            last = std::max<std::int64_t>(last, std::stoll(o.slot));
        }
        // Per session of the test's slots: its roll-call lines and absences (a session counted twice
        // shows as two sessions of its occurrence).
        for (const auto& r : sql("SELECT s.timetable_entry_id, s.session_date, s.status, COUNT(a.id), "
                                 "COALESCE(SUM(CASE WHEN a.status = 'absent' THEN 1 ELSE 0 END), 0) FROM class_sessions s "
                                 "LEFT JOIN session_attendances a ON a.session_id = s.id WHERE s.timetable_entry_id "
                                 "BETWEEN $1 AND $2 GROUP BY s.id, s.timetable_entry_id, s.session_date, s.status",
                                 {first, last}).rows) {
            // The key matches the occurrences' "slot date" form, which requires session_date to
            // read back as YYYY-MM-DD.
            auto key = r.text(0) + " " + r.text(1);
            m["sessions " + key] += 1;
            // The comparison adds 1 for a completed session and 0 otherwise.
            m["completed " + key] += r.text(2) == "completed";
            m["marked " + key] += r.integer(3);
            m["absent " + key] += r.integer(4);
        }
        return m;
    };
    // With n = 400 this gives 100 occurrences.
    const auto sessionWrites = std::max(10, n / 4);  // each occurrence takes three writes
    // Starting a session may answer 201 and the roll call or closing 200. Nothing is refused, so
    // any other answer fails the test.
    out.push_back({"séances : démarrage, appel et fin", "enseignant@lauriers.test", {200, 201}, {},
        [online, sessionWrites] {
            // Offset 0 puts these slots from 06:00.
            online->occurrences = freeOccurrences(static_cast<std::size_t>(sessionWrites), 0);
            online->students = roster(online->occurrences.front().classroom, login("enseignant@lauriers.test").token);
            // At least two students are needed so that the half roll call is not empty.
            ASSERT_GE(online->students.size(), 2u);
        },
        {[online] {
             std::vector<Write> w;
             for (const auto& o : online->occurrences) {
                 Write s;
                 s.target = "/api/sessions/start";
                 s.body = json(bj::object{{"timetableId", o.slot}, {"sessionDate", o.date}});
                 // The key is built from slot and date, so all copies of one start share it.
                 s.key = "exactly-once-start-" + o.slot + "-" + o.date;
                 s.effects = {{"sessions " + o.slot + " " + o.date, 1}};
                 w.push_back(s);
             }
             return w;
         },
         [online] {
             std::vector<Write> w;
             for (const auto& r : sql("SELECT timetable_entry_id, session_date, id FROM class_sessions WHERE "
                                      "timetable_entry_id BETWEEN $1 AND $2",
                                      {std::stoll(online->occurrences.front().slot), std::stoll(online->occurrences.back().slot)})
                                      .rows)
                 online->sessionOf[r.text(0) + " " + r.text(1)] = r.text(2);
             for (const auto& o : online->occurrences) {
                 // operator[] returns an empty id if no session was found for the occurrence.
                 const auto& id = online->sessionOf[o.slot + " " + o.date];
                 // The roll call in two requests: the first half, then everyone (the first half again).
                 auto half = online->students.size() / 2;
                 for (int part = 0; part < 2; ++part) {
                     Write a;
                     a.method = "PATCH";
                     a.target = "/api/sessions/" + id + "/attendances";
                     a.body = json(bj::object{{"attendances", attendances(online->students, part ? online->students.size() : half)}});
                     a.key = "exactly-once-roll-" + id + "-" + std::to_string(part);
                     // Only the full roll call carries effects. After both parts, a session must
                     // hold one line per student, the first half updated rather than repeated, and
                     // absentOf(size) absences.
                     if (part == 1) {
                         auto absent = absentOf(online->students.size());
                         a.effects = {{"marked " + o.slot + " " + o.date, static_cast<std::int64_t>(online->students.size())},
                                      {"absent " + o.slot + " " + o.date, absent}};
                     }
                     w.push_back(a);
                 }
             }
             return w;
         },
         [online] {
             std::vector<Write> w;
             for (const auto& o : online->occurrences) {
                 Write c;
                 c.method = "PATCH";
                 c.target = "/api/sessions/" + online->sessionOf[o.slot + " " + o.date];
                 c.body = json(bj::object{{"lessonContent", "Leçon rejouée"}, {"teacherArrivalTime", "06:00"},
                                          {"teacherDepartureTime", "23:00"}, {"status", "completed"}});
                 c.key = "exactly-once-close-" + o.slot + "-" + o.date;
                 // Each accepted close adds one to its occurrence's completed figure.
                 c.effects = {{"completed " + o.slot + " " + o.date, 1}};
                 w.push_back(c);
             }
             return w;
         }},
        [online, sessionsOf] { return sessionsOf(online); }});

    // Class sessions held offline: each occurrence's record queued twice (the roll call half done, then
    // the session closed with everyone marked), every delivery under a new key; the two versions may
    // arrive in either order.
    auto offline = std::make_shared<Held>();
    // A synced record answers 200 whether it creates or updates the session, and nothing may be
    // refused.
    out.push_back({"séances hors ligne", "enseignant@lauriers.test", {200}, {},
        [offline, sessionWrites] {
            // Offset 200 puts these slots from 09:20.
            offline->occurrences = freeOccurrences(static_cast<std::size_t>(sessionWrites), 200);
            offline->students = roster(offline->occurrences.front().classroom, login("enseignant@lauriers.test").token);
        },
        {[offline] {
            std::vector<Write> w;
            for (const auto& o : offline->occurrences) {
                auto key = o.slot + " " + o.date;
                for (int version = 0; version < 2; ++version) {
                    // Both versions and every delivery share this client id. It is the only thing
                    // that can merge them, since each delivery goes out under a fresh key.
                    bj::object record{{"clientId", "exactly-once-" + o.slot + "-" + o.date},
                                      {"timetableId", o.slot},
                                      {"sessionDate", o.date},
                                      {"teacherArrivalTime", "06:00"},
                                      {"attendances", attendances(offline->students, version ? offline->students.size()
                                                                                            : offline->students.size() / 2)}};
                    // Only the second version closes the session with a lesson and a departure
                    // time.
                    if (version == 1) {
                        record["lessonContent"] = "Leçon rejouée";
                        record["teacherDepartureTime"] = "23:00";
                        record["status"] = "completed";
                    }
                    Write s;
                    s.target = "/api/sessions/sync";
                    s.body = json(bj::object{{"sessions", bj::array{record}}});
                    // The base key differs per version, and deliver then adds the delivery index
                    // to it.
                    s.key = "exactly-once-sync-" + o.slot + "-" + o.date + "-" + std::to_string(version);
                    s.freshKeys = true;
                    // Only the completed version carries effects. Whichever version arrives last,
                    // the occurrence must end with one completed session holding a line for every
                    // student.
                    if (version == 1) {
                        auto absent = absentOf(offline->students.size());
                        s.effects = {{"sessions " + key, 1}, {"completed " + key, 1},
                                     {"marked " + key, static_cast<std::int64_t>(offline->students.size())},
                                     {"absent " + key, absent}};
                    }
                    w.push_back(s);
                }
            }
            return w;
        }},
        [offline, sessionsOf] { return sessionsOf(offline); }});
    return out;
}

// An unset or empty variable runs every kind. The names are matched exactly, accents and spaces
// included.
bool chosen(const char* name) {
    const char* only = std::getenv("NORBELA_EXACTLY_ONCE_KINDS");
    if (!only || !*only) return true;
    // Wrapping the list in commas matches whole names only: ",dons externes," is found, but "dons"
    // alone does not match "recettes (dons)".
    std::string list = std::string(",") + only + ",";
    return list.find(std::string(",") + name + ",") != std::string::npos;
}

TEST(ExactlyOnce, EveryMoneyAndSessionKindReplayedWithDuplicatesAndReorderingTakesEffectOnce) {
    // Incremented once per phase, so each phase is shuffled differently but the same way on every
    // run.
    unsigned seed = 11;
    for (auto& kind : kinds()) {
        if (!chosen(kind.name)) continue;
        SCOPED_TRACE(kind.name);
        kind.setUp();
        // The ASSERTs in setUp only returned from the lambda. Returning here ends the whole test,
        // and later kinds are not run.
        if (::testing::Test::HasFatalFailure()) return;
        auto token = login(kind.who).token;
        // Measured after setUp, so what setUp itself wrote is part of the baseline.
        auto before = kind.measure();
        std::vector<Write> all;
        // The timing covers building each phase and delivering it.
        const auto started = std::chrono::steady_clock::now();
        for (auto& phase : kind.phases) {
            auto writes = phase();
            deliver(writes, token, seed++);
            // Copied after delivery, so the copies carry the answers gathered.
            all.insert(all.end(), writes.begin(), writes.end());
        }
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Starting from the measured baseline, each accepted write adds its effects.
        std::map<std::string, std::int64_t> expected = before;
        std::int64_t acceptedCount = 0, refusedCount = 0;
        for (const auto& w : all) {
            SCOPED_TRACE(w.key);
            ASSERT_FALSE(w.statuses.empty());
            EXPECT_TRUE(std::all_of(w.statuses.begin(), w.statuses.end(), [&](int s) { return s == w.statuses.front(); }))
                << "copies answered differently: " << ::testing::PrintToString(w.statuses);
            if (kind.accepted.count(w.statuses.front())) {
                ++acceptedCount;
                for (const auto& [figure, delta] : w.effects) expected[figure] += delta;
            } else {
                // Any answer that is neither an acceptance nor a listed refusal fails the test.
                EXPECT_TRUE(kind.refused.count(w.statuses.front())) << "answer " << w.statuses.front();
                ++refusedCount;
            }
        }
        auto after = kind.measure();
        // after[] reads a figure missing after the replay as 0.
        for (const auto& [figure, value] : expected) EXPECT_EQ(after[figure], value) << figure;
        // Catches figures that appear only after the replay, such as a session on an occurrence no
        // accepted write was expected to create.
        for (const auto& [figure, value] : after) EXPECT_TRUE(expected.count(figure)) << figure << " = " << value;
        // One line per kind, with its counts and the seconds measured above.
        std::cout << kind.name << " : " << all.size() << " écritures rejouées, " << acceptedCount << " acceptées, "
                  << refusedCount << " refusées, " << std::fixed << std::setprecision(1) << seconds << " s\n";
    }
}

}  // namespace
