// The books of money received and given against the real server: receipt numbers under concurrency,
// replays, the read-only tuition rows, the budget's rules and its realised amounts, and the agreement of
// the overview, the ledger and the budget on the demo data.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// The accountant drives every GET and SEND below. The cashier appears only to show a refusal and
// to use the summer-course desk.
constexpr const char* kAccountant = "comptable@lauriers.test";
constexpr const char* kCashier = "caissier@lauriers.test";

// Throws, and so fails the test, when the value is not a JSON string.
std::string str(const bj::value& v) { return std::string(v.as_string()); }

// Reads the demo school's id straight from the database and returns it as text for building URL
// paths. first().integer(0) takes column 0 of the first row.
std::string lauriers() {
    return std::to_string(sql("SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'").first().integer(0));
}
// Finds the demo donor of the given school by its company name and returns the id as text, which
// is how the revenue bodies send it.
std::string donorId(const std::string& school) {
    return std::to_string(sql("SELECT id FROM donors WHERE school_id = $1 AND company_name = 'Fondation Espoir Bénin'",
                              {std::stoll(school)}).first().integer(0));
}
// Same lookup for the demo sales client, used only by the validation cases that need a "vente".
std::string clientId(const std::string& school) {
    return std::to_string(sql("SELECT id FROM accounting_parties WHERE school_id = $1 AND name = 'Cantine Mama Rose'",
                              {std::stoll(school)}).first().integer(0));
}

// A function-local static logs in once per process and keeps the token for every later call. Its
// initialisation is thread-safe, so the eight threads of the first test share one login without
// racing on it.
const std::string& token() {
    static const std::string t = login(kAccountant).token;
    return t;
}
Reply GET(const std::string& target) { return get(target, token()); }
// The optional key is passed through to send. Only the replay test sets it, sending the same
// request twice under one key.
Reply SEND(const std::string& method, const std::string& target, const bj::value& body, const std::string& key = {}) {
    return send(method, target, token(), json(body), key);
}

// A gift ("don") with a fixed received date and the school's donor. A gift without a donor is
// refused, as the validation test shows.
bj::object gift(const std::string& school, std::int64_t amount, const std::string& label = "Don de test") {
    return {{"type", "don"}, {"label", label}, {"amount", amount}, {"receivedAt", "2026-11-20"}, {"donorId", donorId(school)}};
}
// The same gift tied to a budget line (every revenue of these tests is, so the budget still agrees with the
// overview in the last test).
bj::object tiedGift(const std::string& school, std::int64_t amount, const std::string& line, const std::string& label = "Don de test") {
    auto g = gift(school, amount, label);
    g["budgetLineId"] = line;
    return g;
}

// Refetches the budget on every call and overwrites one static object, then returns a reference to
// it. A reference kept from an earlier call therefore shows the latest fetch. In this file it is
// only called from the main thread.
const bj::object& budget(const std::string& school) {
    static bj::object b;
    b = GET("/api/schools/" + school + "/budget").json().at("budget").as_object();
    return b;
}
// Looks through the revenue lines and then the expense lines for the id and returns that line's
// actualAmount. A missing line records a non-fatal failure and returns -1, so the caller's
// comparison fails as well.
std::int64_t lineActual(const std::string& school, const std::string& lineId) {
    const auto& b = budget(school);
    for (const char* group : {"revenueLines", "expenseLines"})
        for (const auto& l : b.at(group).as_array())
            if (str(l.at("id")) == lineId) return l.at("actualAmount").as_int64();
    ADD_FAILURE() << "ligne " << lineId << " absente";
    return -1;
}
// Calls budget() once per group, so one lookup costs two budget requests. A missing name records a
// failure and returns an empty id.
std::string lineNamed(const std::string& school, const std::string& name) {
    for (const char* group : {"revenueLines", "expenseLines"})
        for (const auto& l : budget(school).at(group).as_array())
            if (str(l.at("name")) == name) return str(l.at("id"));
    ADD_FAILURE() << "ligne " << name << " absente";
    return {};
}

// Parses the digits after the last '-' in a receipt number. For example, a number ending in
// "-0042" gives 42. std::stoll throws if nothing numeric follows the dash.
std::int64_t sequenceOf(const std::string& receipt) { return std::stoll(receipt.substr(receipt.rfind('-') + 1)); }

// 8 threads post 5 tied gifts each, 40 in all, and each accepted gift is followed by a zero-amount
// gift that must be refused. Sorted, the 40 sequence numbers must be distinct and consecutive, for
// example 101 to 140, where 140 − 101 + 1 = 40. This only holds while nothing else books a receipt
// for the school during the test.
TEST(Books, ConcurrentRevenuesGetDistinctGaplessReceiptNumbers) {
    auto school = lauriers();
    auto line = lineNamed(school, "Dons de l'association des parents");
    constexpr int kThreads = 8, kEach = 5;
    std::mutex guard;
    std::vector<std::string> receipts;
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // The accepted posts run outside the lock, so they really do overlap across
                // threads.
                auto r = SEND("POST", "/api/schools/" + school + "/recettes", tiedGift(school, 1000 + t, line));
                if (r.status != 201) {
                    ADD_FAILURE() << r.status << " " << r.body;
                    continue;
                }
                // The lock covers the push and also the refused post that follows it, so the
                // refused posts never overlap one another. They can still interleave with other
                // threads' accepted posts.
                std::lock_guard<std::mutex> lock(guard);
                receipts.push_back(str(r.json().at("recette").at("receiptNumber")));
                // A refused revenue in between never takes a number.
                if (SEND("POST", "/api/schools/" + school + "/recettes", gift(school, 0)).status == 422) ++refused;
            }
        });
    for (auto& t : threads) t.join();
    // ASSERT so the sort and the gap check never run on a short list, where the arithmetic would
    // mislead.
    ASSERT_EQ(receipts.size(), static_cast<std::size_t>(kThreads * kEach));
    // Every one of the 40 zero-amount gifts must have been refused with 422, not merely failed in
    // some other way.
    EXPECT_EQ(refused.load(), kThreads * kEach);
    std::vector<std::int64_t> seq;
    for (const auto& r : receipts) seq.push_back(sequenceOf(r));
    std::sort(seq.begin(), seq.end());
    EXPECT_EQ(std::set<std::int64_t>(seq.begin(), seq.end()).size(), seq.size()) << "numéros en double";
    // With distinct values, max − min + 1 equal to the count leaves no room for a skipped number.
    EXPECT_EQ(seq.back() - seq.front() + 1, static_cast<std::int64_t>(seq.size())) << "numéros sautés";
    EXPECT_EQ(receipts.front().substr(0, 4), "RCT-");
}

TEST(Books, ReplayedRevenueIsBookedOnce) {
    auto school = lauriers();
    // The process id makes the key and the label differ between runs, so a rerun against the same
    // database does not meet an earlier row.
    auto key = "recette-replay-" + std::to_string(::getpid());
    auto label = "Don rejoué " + std::to_string(::getpid());
    auto line = lineNamed(school, "Dons de l'association des parents");
    auto first = SEND("POST", "/api/schools/" + school + "/recettes", tiedGift(school, 4321, line, label), key);
    ASSERT_EQ(first.status, 201) << first.body;
    // Same key and same body: the second answer must be the first one byte for byte, status 201
    // included.
    auto again = SEND("POST", "/api/schools/" + school + "/recettes", tiedGift(school, 4321, line, label), key);
    EXPECT_EQ(again.status, 201);
    EXPECT_EQ(again.body, first.body);
    // The database holds the label once, so the replay booked nothing new.
    auto found = sql("SELECT COUNT(*) FROM recettes WHERE label = $1", {label}).first().integer(0);
    EXPECT_EQ(found, 1);
}

// The first tuition row from the revenue list must be marked not editable. Editing it, deleting it
// and asking for its receipt by its id all answer 404, because the recettes routes do not resolve
// that id.
TEST(Books, TuitionRowsAreReadOnly) {
    auto school = lauriers();
    auto list = GET("/api/schools/" + school + "/revenues?source=tuition&limit=5");
    ASSERT_EQ(list.status, 200) << list.body;
    auto items = list.json().at("items").as_array();
    ASSERT_FALSE(items.empty()) << "la démo a des paiements de scolarité";
    const auto& row = items[0].as_object();
    EXPECT_FALSE(row.at("editable").as_bool());
    EXPECT_EQ(str(row.at("source")), "tuition");
    auto id = str(row.at("id"));
    EXPECT_EQ(SEND("PUT", "/api/recettes/" + id, gift(school, 10)).status, 404);
    EXPECT_EQ(SEND("DELETE", "/api/recettes/" + id, bj::object{}).status, 404);
    EXPECT_EQ(GET("/api/recettes/" + id + "/receipt").status, 404);
}

// Each case fixes the field the previous one got wrong, so the field the server names is always
// the earliest failing field in form order. The first case also has a zero amount, yet it must
// report only the blank label. The last case is otherwise valid and fails only on the unknown
// treasury account.
TEST(Books, RevenueRefusalsFollowTheFormOrder) {
    auto school = lauriers();
    struct Case {
        bj::object body;
        std::string field, message;
    } cases[] = {
        {{{"type", "don"}, {"label", " "}, {"amount", 0}}, "label", "Le libellé est requis"},
        {{{"type", "don"}, {"label", "X"}, {"amount", 0}}, "amount", "Le montant doit être supérieur à 0"},
        {{{"type", "vente"}, {"label", "X"}, {"amount", 10}, {"donorId", donorId(school)}}, "clientId",
         "Sélectionnez un client pour une vente"},
        {{{"type", "don"}, {"label", "X"}, {"amount", 10}, {"clientId", clientId(school)}}, "donorId",
         "Sélectionnez un donateur pour un don"},
        {{{"type", "vente"}, {"label", "X"}, {"amount", 10}, {"clientId", clientId(school)}, {"treasuryAccountId", 999999}},
         "treasuryAccountId", "Compte de trésorerie inconnu."},
    };
    for (const auto& c : cases) {
        auto r = SEND("POST", "/api/schools/" + school + "/recettes", c.body);
        EXPECT_EQ(r.status, 422) << r.body;
        EXPECT_EQ(r.message(), c.message);
        EXPECT_EQ(str(r.json().at("field")), c.field);
    }
    // A cashier has no access to the books.
    EXPECT_EQ(send("POST", "/api/schools/" + school + "/recettes", login(kCashier).token, json(gift(school, 10))).status, 403);
}

// A 50000 gift tied to the parents' line raises that line's realised amount by 50000. Deleting the
// gift brings the amount back to its earlier value.
TEST(Books, BudgetRealisedFollowsARevenueAndOneLineOnlyFollowsTuition) {
    auto school = lauriers();
    auto line = lineNamed(school, "Dons de l'association des parents");
    auto before = lineActual(school, line);
    auto body = gift(school, 50000, "Don rattaché");
    body["budgetLineId"] = line;
    auto made = SEND("POST", "/api/schools/" + school + "/recettes", body);
    ASSERT_EQ(made.status, 201) << made.body;
    EXPECT_EQ(lineActual(school, line), before + 50000);
    auto id = str(made.json().at("recette").at("id"));
    ASSERT_EQ(SEND("DELETE", "/api/recettes/" + id, bj::object{}).status, 200);
    EXPECT_EQ(lineActual(school, line), before);

    // An expense line cannot feed a revenue.
    body["budgetLineId"] = lineNamed(school, "Aides et dons accordés");
    // Only budgetLineId changes from the accepted body, so the 422 comes from pointing a revenue
    // at an expense line.
    EXPECT_EQ(SEND("POST", "/api/schools/" + school + "/recettes", body).status, 422);

    // The demo budget already has its tuition-fed line: a second one is refused.
    auto budgetId = str(budget(school).at("id"));
    // Picks the template by name. The new line asks to be fed by tuition, which the demo budget
    // already has one line doing.
    auto templates = GET("/api/budget-item-templates?type=revenue").json().at("items").as_array();
    std::string other;
    for (const auto& t : templates)
        if (str(t.at("name")) == "Cours de vacances") other = str(t.at("id"));
    auto second = SEND("POST", "/api/budgets/" + budgetId + "/lines",
                       bj::object{{"templateId", other}, {"plannedAmount", 1000}, {"autoSource", "tuition"}});
    EXPECT_EQ(second.status, 409) << second.body;
    EXPECT_EQ(second.message(), "Une seule ligne du budget peut être alimentée par les scolarités.");
    // A line with operations is not deleted (its operations would lose their line).
    EXPECT_EQ(SEND("DELETE", "/api/budgets/" + budgetId + "/lines/" + lineNamed(school, "Ventes de tenues"), bj::object{}).status, 409);
}

// Builds a finished year five years before the one in progress; with 2026 in progress that is
// 2021-2022. Both inserts use ON CONFLICT DO NOTHING so reruns reuse the rows. The year id is then
// read back by start year rather than taken from the insert.
TEST(Books, BudgetOfAFinishedYearRefusesWrites) {
    auto school = lauriers();
    auto current = sql("SELECT start_year FROM academic_years WHERE in_progress = 1").first().integer(0);
    auto start = current - 5;
    sql("INSERT INTO academic_years (label, start_year, end_year, in_progress, created_at) VALUES ($1, $2, $3, 0, 0) "
        "ON CONFLICT DO NOTHING",
        {std::to_string(start) + "-" + std::to_string(start + 1), start, start + 1});
    auto past = sql("SELECT id FROM academic_years WHERE start_year = $1", {start}).first().integer(0);
    sql("INSERT INTO budgets (school_id, year_id, title, created_at) VALUES ($1, $2, 'Ancien budget', 0) ON CONFLICT DO NOTHING",
        {std::stoll(school), past});
    auto b = GET("/api/schools/" + school + "/budget?yearId=" + std::to_string(past)).json().at("budget").as_object();
    // A finished year's budget reports isEditable false. Adding a line to it and creating a budget
    // for that year both answer 409.
    EXPECT_FALSE(b.at("isEditable").as_bool());
    auto templateId = str(GET("/api/budget-item-templates?type=expense").json().at("items").as_array()[0].at("id"));
    auto r = SEND("POST", "/api/budgets/" + str(b.at("id")) + "/lines", bj::object{{"templateId", templateId}, {"plannedAmount", 10}});
    EXPECT_EQ(r.status, 409) << r.body;
    EXPECT_EQ(SEND("POST", "/api/schools/" + school + "/budget", bj::object{{"yearId", std::to_string(past)}}).status, 409);
}

// What a summary list gives for one key ("source" or "type") of its groups, 0 when absent.
std::int64_t groupTotal(const bj::object& summary, const char* list, const char* key, const std::string& value) {
    // Returns the total of the first group whose key matches. Absent groups give 0, so a missing
    // source compares as zero.
    for (const auto& g : summary.at(list).as_array())
        if (str(g.at(key)) == value) return g.at("total").as_int64();
    return 0;
}

// The completed summer-course payments of the school's year in progress, as the summer desk answers them.
std::int64_t summerCompleted(const std::string& school) {
    // The summer desk is read with the cashier's token, not the accountant's.
    auto r = get("/api/schools/" + school + "/summer-course-payments?status=completed", login(kCashier).token);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json().at("totals").at("completedAmount").as_int64();
}

TEST(Books, OverviewLedgerAndBudgetAgreeOnTheDemoData) {
    auto school = lauriers();
    auto base = "/api/schools/" + school;
    // Summer-course money is received money too: one more desk payment, on top of the demo's (completed,
    // pending and failed ones), must show in every figure below.
    auto child = sql("SELECT id FROM summer_course_registrations WHERE school_id = $1 AND lastname = 'Sossou'",
                     {std::stoll(school)}).first().integer(0);
    // One more completed summer payment, 12500 by momo, taken at the cashier desk.
    auto paid = send("POST", "/api/summer-course-registrations/" + std::to_string(child) + "/payments", login(kCashier).token,
                     json(bj::object{{"amount", 12500}, {"method", "momo"}}));
    ASSERT_EQ(paid.status, 201) << paid.body;
    auto summerPayment = str(paid.json().at("payment").at("id"));
    // Manual revenues moved to another month, method and amount, and one deleted: the sums kept as they are
    // written must follow (checked against the rows below).
    auto giftLine = lineNamed(school, "Dons de l'association des parents");
    // Created at 4000 and then updated to 6500, into October and to momo. Every figure below must
    // show only the updated values.
    auto moved = SEND("POST", base + "/recettes", tiedGift(school, 4000, giftLine, "Don déplacé"));
    ASSERT_EQ(moved.status, 201) << moved.body;
    auto movedBody = tiedGift(school, 6500, giftLine, "Don déplacé");
    movedBody["receivedAt"] = "2026-10-05";
    movedBody["method"] = "momo";
    EXPECT_EQ(SEND("PUT", "/api/recettes/" + str(moved.json().at("recette").at("id")), movedBody).status, 200);
    // Created and then deleted, so its 9000 must appear nowhere below.
    auto dropped = SEND("POST", base + "/recettes", tiedGift(school, 9000, giftLine, "Don supprimé"));
    ASSERT_EQ(dropped.status, 201) << dropped.body;
    EXPECT_EQ(SEND("DELETE", "/api/recettes/" + str(dropped.json().at("recette").at("id")), bj::object{}).status, 200);
    auto summer = summerCompleted(school);
    // The new 12500 plus at least 10000 of completed summer payments from the demo.
    EXPECT_GE(summer, 12500 + 10000) << "la démo a des paiements de vacances confirmés";
    auto stats = GET(base + "/accounting-stats").json().as_object();
    auto advanced = GET(base + "/advanced-accounting-stats").json().as_object();
    auto revenues = GET(base + "/revenues").json().at("summary").as_object();
    auto ledger = GET(base + "/global-revenues").json().at("summary").as_object();
    auto donations = GET(base + "/donations-externes").json().at("summary").as_object();
    const auto& b = budget(school);
    // The overview, the advanced stats, the revenue list and the ledger must give one total and
    // one row count.
    auto total = stats.at("totalRevenue").as_int64();
    EXPECT_GT(total, stats.at("tuitionCollected").as_int64()) << "la démo a des recettes diverses";
    EXPECT_EQ(advanced.at("summary").at("totalRevenue").as_int64(), total);
    EXPECT_EQ(revenues.at("total").as_int64(), total);
    EXPECT_EQ(ledger.at("total").as_int64(), total);
    EXPECT_EQ(advanced.at("summary").at("revenueCount").as_int64(), revenues.at("count").as_int64());
    EXPECT_EQ(ledger.at("count").as_int64(), revenues.at("count").as_int64());
    // Money received is fees, summer courses and the manual revenues, each counted once.
    EXPECT_EQ(groupTotal(revenues, "bySource", "source", "summer"), summer);
    EXPECT_EQ(groupTotal(ledger, "byType", "type", "summer"), summer);
    EXPECT_EQ(groupTotal(revenues, "bySource", "source", "tuition"), stats.at("tuitionCollected").as_int64());
    // Each source is counted once. For example, tuition 900000, summer 22500 and manual 77500 must
    // give a total of exactly 1000000.
    EXPECT_EQ(total, stats.at("tuitionCollected").as_int64() + summer + groupTotal(revenues, "bySource", "source", "manual"));
    // The new payment is on the ledger's first page (made today), read-only, under its own nature.
    auto firstPage = GET(base + "/global-revenues").json().at("items").as_array();
    // Summer payments appear in the lists under the id "summer-" plus the payment id, which keeps
    // them apart from manual revenue ids.
    auto row = std::find_if(firstPage.begin(), firstPage.end(),
                            [&](const bj::value& v) { return str(v.at("id")) == "summer-" + summerPayment; });
    ASSERT_NE(row, firstPage.end());
    EXPECT_EQ(str(row->at("typeLabel")), "Cours de vacances");
    EXPECT_EQ(row->at("amount").as_int64(), 12500);
    // The filters and the search find it in both lists.
    for (const auto* target : {"/global-revenues?type=summer", "/revenues?source=summer", "/global-revenues?search=sossou",
                               "/revenues?search=sossou&method=momo"}) {
        auto list = GET(base + target).json().as_object();
        EXPECT_GE(list.at("summary").at("total").as_int64(), 12500) << target;
        bool found = false;
        for (const auto& i : list.at("items").as_array()) found = found || str(i.at("id")) == "summer-" + summerPayment;
        EXPECT_TRUE(found) << target;
    }
    EXPECT_EQ(GET(base + "/revenues?source=summer").json().at("summary").at("total").as_int64(), summer);
    // The sums agree with the rows themselves: every page of each source added up (and the same with a method
    // filter, which the kept sums answer too).
    for (const std::string filter : {"source=tuition", "source=manual", "source=summer", "method=momo"}) {
        std::int64_t rows = 0, pages = 1, summed = 0;
        for (std::int64_t page = 1; page <= pages; ++page) {
            auto list = GET(base + "/revenues?limit=100&" + filter + "&page=" + std::to_string(page)).json().as_object();
            for (const auto& i : list.at("items").as_array()) rows += i.at("amount").as_int64();
            pages = list.at("view").at("totalPages").as_int64();
            summed = list.at("summary").at("total").as_int64();
        }
        EXPECT_EQ(rows, summed) << filter;
    }
    // Every revenue of the demo is tied to a budget line, tuition through the tuition-fed line; no line takes
    // the summer courses.
    EXPECT_EQ(b.at("actualRevenue").as_int64(), total - summer);
    // Money spent: gifts paid, expenses (committed amounts, paid or not) and missions, all tied to lines.
    auto expenses = GET(base + "/expenses").json().at("summary").at("total").as_int64();
    auto missions = GET(base + "/missions").json().at("summary").at("total").as_int64();
    EXPECT_GT(expenses, 0);
    EXPECT_GT(missions, 0);
    // Spending is gifts paid out, plus expenses, plus missions. The advanced stats and the budget
    // must both match that sum.
    auto spent = donations.at("total").as_int64() + expenses + missions;
    EXPECT_EQ(advanced.at("summary").at("totalExpense").as_int64(), spent);
    EXPECT_EQ(b.at("actualExpense").as_int64(), spent);
    // The monthly revenues must add up to the total, so the moved gift is counted once, in its new
    // month.
    std::int64_t monthly = 0;
    for (const auto& m : advanced.at("byMonth").as_array()) monthly += m.at("revenue").as_int64();
    EXPECT_EQ(monthly, total);
}

// The company beneficiary is sent with a first name, which is dropped and read back as null. The
// unaccented lowercase search "lumiere" must still find it.
TEST(Books, DonationsNameTheirBeneficiaryAndPrintAReceipt) {
    auto school = lauriers();
    auto made = SEND("POST", "/api/schools/" + school + "/donations-externes",
                     bj::object{{"beneficiaryType", "company"}, {"beneficiaryName", "Association Lumière"},
                                {"beneficiaryFirstname", "ignoré"}, {"purpose", "Soutien"}, {"amount", 25000},
                                {"paidAt", "2026-11-02"}, {"method", "cash"}});
    ASSERT_EQ(made.status, 201) << made.body;
    auto id = str(made.json().at("donation").at("id"));
    auto list = GET("/api/schools/" + school + "/donations-externes?search=lumiere").json().at("items").as_array();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(str(list[0].at("beneficiaryName")), "Association Lumière");
    EXPECT_TRUE(list[0].at("beneficiaryFirstname").is_null());
    EXPECT_EQ(str(list[0].at("beneficiaryTypeLabel")), "Entreprise");
    auto pdf = GET("/api/donations-externes/" + id + "/receipt");
    EXPECT_EQ(pdf.status, 200);
    // The receipt body starts with the PDF file signature.
    EXPECT_EQ(pdf.body.substr(0, 5), "%PDF-");
    // A parent beneficiary with a first name but no name is refused with the combined message.
    auto refused = SEND("POST", "/api/schools/" + school + "/donations-externes",
                        bj::object{{"beneficiaryType", "parent"}, {"beneficiaryFirstname", "A"}, {"purpose", "x"}, {"amount", 5}});
    EXPECT_EQ(refused.message(), "Le nom et le prénom du bénéficiaire sont requis");
    EXPECT_EQ(SEND("DELETE", "/api/donations-externes/" + id, bj::object{}).status, 200);
}

}  // namespace
