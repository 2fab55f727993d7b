// Expenses, their payments and AIB, and missions against the real server: a payment never goes above
// what remains (also when two arrive together or one is replayed), AIB stays within its payment and
// goes with it, a batch is all or nothing and answers in the order of its lines, and mission costs are
// checked one by one.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

constexpr const char* kAccountant = "comptable@lauriers.test";
constexpr const char* kCashier = "caissier@lauriers.test";
constexpr const char* kHorizon = "enseignant.directeur@horizon.test";

std::string str(const bj::value& v) { return std::string(v.as_string()); }
// Replaces every narrow no-break space U+202F, three bytes in UTF-8, with a plain space, so
// amounts the server formats such as "6 000 F" compare equal to literals typed with ordinary
// spaces. Each pass searches from the start again; the loop ends because every replacement removes
// one occurrence.
std::string plainSpaces(std::string s) {
    for (std::size_t p; (p = s.find("\u202f")) != std::string::npos;) s.replace(p, 3, " ");
    return s;
}

// Looks the school up by name on every call and returns its id as text, since it is always spliced
// into a URL. first().integer(0) reads the first column of the first row.
std::string lauriers() {
    return std::to_string(sql("SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'").first().integer(0));
}
// Same single-id lookup for any query; tests use it for the supplier, the cash box with account
// code 571, the inactive supplier and the mission beneficiary.
std::string idOf(const std::string& query) { return std::to_string(sql(query).first().integer(0)); }
std::string supplier() { return idOf("SELECT id FROM accounting_parties WHERE name = 'Librairie Notre-Dame'"); }
std::string cashBox() { return idOf("SELECT id FROM operation_accounts WHERE code = '571'"); }

// Caches one login token per account email for the whole test binary: the first call for an
// account logs in, and later calls reuse the stored token.
const std::string& token(const char* who = kAccountant) {
    static std::map<std::string, std::string> tokens;
    auto& t = tokens[who];
    if (t.empty()) t = login(who).token;
    return t;
}
// GET and SEND attach the cached token of the given account, the accountant by default. SEND
// serialises the body with json() and passes the key on to send; the replay test uses it.
Reply GET(const std::string& target, const char* who = kAccountant) { return get(target, token(who)); }
Reply SEND(const std::string& method, const std::string& target, const bj::value& body, const char* who = kAccountant,
           const std::string& key = {}) {
    return send(method, target, token(who), json(body), key);
}

// One batch line billed to Librairie Notre-Dame; the server derives the amount as quantity times
// unit price, for example 3 x 200 = 600 in the batch test.
bj::object line(const std::string& product, std::int64_t quantity, std::int64_t unitPrice) {
    return {{"supplierId", supplier()}, {"productName", product}, {"quantity", quantity}, {"unitPrice", unitPrice}};
}
// Posts all lines as one batch dated 2026-11-03 with no budget line; a 201 reply lists the created
// expenses under "depenses".
Reply batch(bj::array lines) {
    return SEND("POST", "/api/schools/" + lauriers() + "/depenses",
                bj::object{{"expenseDate", "2026-11-03"}, {"budgetLineId", nullptr}, {"lines", std::move(lines)}});
}
// A new expense of `amount` francs (2 x amount/2), its id.
std::string newExpense(const std::string& product, std::int64_t amount) {
    // amount / 2 is integer division, so an odd amount would give one franc less: 1001 becomes 2 x
    // 500 = 1000. Every caller here passes an even amount.
    auto r = batch({line(product, 2, amount / 2)});
    EXPECT_EQ(r.status, 201) << r.body;
    return str(r.json().at("depenses").at(0).at("id"));
}
// A payment at a fixed time into the cash box with reference "MOMO-1"; tests add "withheld" or
// "invoiced" AIB objects to this body before sending it.
bj::object payment(std::int64_t amount) {
    return {{"paidAt", "2026-11-04T09:30"}, {"amount", amount}, {"treasuryAccountId", cashBox()}, {"reference", "MOMO-1"}};
}
// An empty key is passed through unchanged; only the replay test supplies one.
Reply pay(const std::string& expense, const bj::object& body, const std::string& key = {}) {
    return SEND("POST", "/api/depenses/" + expense + "/payments", body, kAccountant, key);
}
// The expense as the list shows it, found by its product name.
bj::object expense(const std::string& product) {
    // Finds the expense by searching its product name, so each test uses its own product name to
    // get exactly one hit. The checks are EXPECTs, so on a miss an empty object comes back and the
    // caller's at() throws.
    auto r = GET("/api/schools/" + lauriers() + "/expenses?search=" + product);
    EXPECT_EQ(r.status, 200) << r.body;
    auto items = r.json().at("items").as_array();
    EXPECT_EQ(items.size(), 1u) << product;
    return items.empty() ? bj::object{} : items[0].as_object();
}
// Tests compare the AIB summary before and after their own payment, because other tests and the
// seeded data add to the same totals.
bj::object aibSummary() { return GET("/api/schools/" + lauriers() + "/aib").json().at("summary").as_object(); }

TEST(Expenses, PayingExactlyWhatRemainsPassesAndOneFrancMoreIsRefused) {
    // 10000 paid 4000 leaves 6000: 6001 is refused with 422 naming that remainder, 6000 is
    // accepted, and once nothing remains even 1 franc gets 409 instead of 422.
    auto id = newExpense("Ramettes-exact", 10000);
    ASSERT_EQ(pay(id, payment(4000)).status, 201);
    EXPECT_EQ(str(expense("Ramettes-exact").at("status")), "partial");

    auto over = pay(id, payment(6001));
    EXPECT_EQ(over.status, 422);
    EXPECT_EQ(plainSpaces(over.message()), "Le montant dépasse le reste à payer (6 000 F).");
    auto exact = pay(id, payment(6000));
    ASSERT_EQ(exact.status, 201) << exact.body;
    EXPECT_EQ(exact.message(), "Paiement enregistré.");

    auto e = expense("Ramettes-exact");
    EXPECT_EQ(str(e.at("status")), "paid");
    EXPECT_EQ(str(e.at("statusLabel")), "Payée");
    EXPECT_EQ(e.at("amountPaid").as_int64(), 10000);
    EXPECT_EQ(e.at("remaining").as_int64(), 0);
    ASSERT_EQ(e.at("payments").as_array().size(), 2u);
    // Both payments were built by payment(), so they share the account and the time, and the check
    // at index 0 holds whichever payment is listed first.
    EXPECT_EQ(str(e.at("payments").at(0).at("treasuryAccount").at("name")), "Caisse principale");
    EXPECT_EQ(str(e.at("payments").at(0).at("paidAt")), "2026-11-04T09:30");
    EXPECT_EQ(pay(id, payment(1)).status, 409);
}

TEST(Expenses, TwoConcurrentPaymentsNeverPayMoreThanTheExpense) {
    // Three rounds, each on a fresh 10000 expense paid 6000 by two threads at once. Either payment
    // fits alone, but together they make 12000, so exactly one must get 201 and the other 422
    // against the 4000 left.
    for (int round = 0; round < 3; ++round) {
        auto product = "Concurrent-" + std::to_string(round);
        auto id = newExpense(product, 10000);
        // The counters are atomic because both threads increment them; a status other than 201 or
        // 422 counts in neither, which makes the checks below fail.
        std::atomic<int> created{0}, refused{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&] {
                auto r = pay(id, payment(6000));
                if (r.status == 201) ++created;
                if (r.status == 422) ++refused;
            });
        // The lambdas capture id and the counters by reference, so both threads are joined before
        // the round's locals go out of scope.
        for (auto& t : threads) t.join();
        EXPECT_EQ(created.load(), 1);
        EXPECT_EQ(refused.load(), 1);
        // amountPaid of 6000 confirms that only one of the two payments was booked.
        EXPECT_EQ(expense(product).at("amountPaid").as_int64(), 6000);
    }
}

TEST(Expenses, AReplayedPaymentBooksOnce) {
    auto id = newExpense("Rejeu-depense", 10000);
    // The key holds the process id and the expense id, so a later run against the same database
    // does not meet a key stored by an earlier run.
    auto key = "expense-pay-" + std::to_string(::getpid()) + "-" + id;
    auto first = pay(id, payment(3000), key);
    ASSERT_EQ(first.status, 201) << first.body;
    // Sending the same key and body again must give back the stored first response, identical body
    // and the idempotent-replayed header, while amountPaid stays at 3000.
    auto again = pay(id, payment(3000), key);
    EXPECT_EQ(again.status, 201);
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(again.headers["idempotent-replayed"], "true");
    EXPECT_EQ(expense("Rejeu-depense").at("amountPaid").as_int64(), 3000);
}

TEST(Expenses, AibStaysWithinItsPaymentAndTakesAFrenchRate) {
    auto id = newExpense("Aib-bornes", 100000);
    // The AIB amount and rate are bj::value so that null, strings, integers and doubles can all be
    // sent as the rate.
    auto withAib = [](std::int64_t amount, const char* kind, bj::value aibAmount, bj::value rate) {
        auto b = payment(amount);
        b[kind] = bj::object{{"amount", aibAmount}, {"rate", rate}};
        return b;
    };
    struct Case {
        bj::object body;
        int status;
        std::string message;
    } refused[] = {
        {withAib(10000, "withheld", 10001, nullptr), 422, "L'AIB prélevée par l'école dépasse le paiement"},
        {withAib(10000, "invoiced", 10001, nullptr), 422, "L'AIB prélevée par le fournisseur dépasse le paiement"},
        {withAib(10000, "withheld", 100, "101"), 422, "Taux AIB : un pourcentage entre 0 et 100, deux décimales au plus."},
        {withAib(10000, "withheld", 100, "cinq"), 422, "Taux AIB : un pourcentage entre 0 et 100, deux décimales au plus."},
        {withAib(10000, "withheld", 100, 1.234), 422, "Taux AIB : un pourcentage entre 0 et 100, deux décimales au plus."},
        {withAib(10000, "withheld", -1, nullptr), 422,
         "AIB prélevée par l'école : un nombre entier de francs, positif ou nul, est attendu."},
    };
    // Refused in turn: AIB above its 10000 payment for either kind, a rate of 101, a non-numeric
    // rate, a rate with three decimals, and a negative AIB amount.
    for (const auto& c : refused) {
        auto r = pay(id, c.body);
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_EQ(r.message(), c.message);
    }
    EXPECT_EQ(expense("Aib-bornes").at("amountPaid").as_int64(), 0);  // nothing was booked

    auto before = aibSummary();
    // An AIB equal to its payment is allowed, so the bound is inclusive. The rate "5,5" uses a
    // decimal comma and is read back as 5.5. Both kinds on one payment count as two AIB entries.
    auto equal = withAib(10000, "withheld", 10000, "5,5");
    equal["invoiced"] = bj::object{{"amount", 300}, {"rate", nullptr}};
    ASSERT_EQ(pay(id, equal).status, 201);
    auto after = aibSummary();
    EXPECT_EQ(after.at("totalWithheld").as_int64() - before.at("totalWithheld").as_int64(), 10000);
    EXPECT_EQ(after.at("totalInvoiced").as_int64() - before.at("totalInvoiced").as_int64(), 300);
    EXPECT_EQ(after.at("count").as_int64() - before.at("count").as_int64(), 2);

    auto items = GET("/api/schools/" + lauriers() + "/aib?type=withheld").json().at("items").as_array();
    const bj::object* mine = nullptr;
    // Keeps the withheld item whose expense has this test's product name; the last match wins.
    for (const auto& i : items)
        if (i.at("depense").at("productName") == "Aib-bornes") mine = &i.as_object();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->at("rate").as_double(), 5.5);
    EXPECT_EQ(str(mine->at("typeLabel")), "Prélevée par l'école");
    EXPECT_EQ(str(mine->at("supplier").at("name")), "Librairie Notre-Dame");
    EXPECT_EQ(str(mine->at("paymentReference")), "MOMO-1");
    // The type filter returns only invoiced items, and an unknown type is refused with 400.
    auto invoiced = GET("/api/schools/" + lauriers() + "/aib?type=invoiced").json();
    for (const auto& i : invoiced.at("items").as_array()) EXPECT_EQ(str(i.at("type")), "invoiced");
    EXPECT_EQ(GET("/api/schools/" + lauriers() + "/aib?type=autre").status, 400);
}

TEST(Expenses, DeletingAPaymentRemovesItsAibAndTheTotalsDrop) {
    // Pays 8000 of 20000 with 400 withheld at rate 5. Deleting that payment must lower the
    // withheld total by 400, the AIB count by 1 and the list's totalPaid by 8000, and leave the
    // expense unpaid with 20000 remaining.
    auto id = newExpense("Suppression-paiement", 20000);
    auto b = payment(8000);
    b["withheld"] = bj::object{{"amount", 400}, {"rate", 5}};
    ASSERT_EQ(pay(id, b).status, 201);
    auto before = aibSummary();
    auto listBefore = GET("/api/schools/" + lauriers() + "/expenses").json().at("summary").as_object();
    auto e = expense("Suppression-paiement");
    auto paymentId = str(e.at("payments").at(0).at("id"));
    EXPECT_EQ(str(e.at("payments").at(0).at("aibs").at(0).at("typeLabel")), "Prélevée par l'école");

    auto removed = SEND("DELETE", "/api/payments/" + paymentId, bj::object{});
    ASSERT_EQ(removed.status, 200) << removed.body;
    EXPECT_EQ(removed.message(), "Paiement supprimé.");
    auto after = aibSummary();
    EXPECT_EQ(before.at("totalWithheld").as_int64() - after.at("totalWithheld").as_int64(), 400);
    EXPECT_EQ(before.at("count").as_int64() - after.at("count").as_int64(), 1);
    auto listAfter = GET("/api/schools/" + lauriers() + "/expenses").json().at("summary").as_object();
    EXPECT_EQ(listBefore.at("totalPaid").as_int64() - listAfter.at("totalPaid").as_int64(), 8000);
    e = expense("Suppression-paiement");
    EXPECT_EQ(str(e.at("status")), "unpaid");
    EXPECT_EQ(e.at("remaining").as_int64(), 20000);
    // A second delete of the same payment finds nothing.
    EXPECT_EQ(SEND("DELETE", "/api/payments/" + paymentId, bj::object{}).status, 404);
}

TEST(Expenses, PaymentDeleteNeverReachesAFeePayment) {
    // A fee payment id that no expense payment has: the route knows only expense payments.
    auto fee = sql("SELECT MAX(id) FROM fee_payments").first().integer(0);
    auto expensePayments = sql("SELECT COALESCE(MAX(id), 0) FROM expense_payments").first().integer(0);
    // With the fee id above every expense payment id, no expense payment can share it, so a 404
    // shows the route did not look in fee payments.
    ASSERT_GT(fee, expensePayments) << "the demo data has more fee payments than expense payments";
    auto r = SEND("DELETE", "/api/payments/" + std::to_string(fee), bj::object{});
    EXPECT_EQ(r.status, 404);
    // The fee payment row must still be there after the refused delete.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM fee_payments WHERE id = $1", {fee}).first().integer(0), 1);
}

TEST(Expenses, ABatchAnswersInTheOrderOfItsLinesAndOneBadLineRefusesAll) {
    // The three replies follow the order of the lines, with amounts 1 x 1500, 3 x 200 = 600 and 2
    // x 7000 = 14000.
    auto made = batch({line("Lot-A", 1, 1500), line("Lot-B", 3, 200), line("Lot-C", 2, 7000)});
    ASSERT_EQ(made.status, 201) << made.body;
    EXPECT_EQ(made.message(), "3 dépenses enregistrées.");
    auto depenses = made.json().at("depenses").as_array();
    ASSERT_EQ(depenses.size(), 3u);
    const char* names[] = {"Lot-A", "Lot-B", "Lot-C"};
    std::int64_t amounts[] = {1500, 600, 14000};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(str(depenses[i].at("productName")), names[i]);
        EXPECT_EQ(depenses[i].at("amount").as_int64(), amounts[i]);
        EXPECT_EQ(str(depenses[i].at("date")), "2026-11-03");
    }

    // Counts through view.totalItems, which covers the whole list and not just one page.
    auto count = [] { return GET("/api/schools/" + lauriers() + "/expenses").json().at("view").at("totalItems").as_int64(); };
    auto before = count();
    struct Case {
        bj::array lines;
        std::string message;
    } refused[] = {
        {{line("Bon", 1, 100), line("  ", 1, 100), line("Bon", 1, 100)}, "Ligne 2 : le nom du produit ou service est requis"},
        {{line("Bon", 1, 100), line("Bon", 0, 100)}, "Ligne 2 : la quantité doit être supérieure à 0"},
        {{line("Bon", 1, 0), line("Bon", 1, 100)}, "Ligne 1 : le prix unitaire doit être supérieur à 0"},
        {{line("Seul", 1, 0)}, "Le prix unitaire doit être supérieur à 0"},
        {{bj::object{{"productName", "Sans fournisseur"}, {"quantity", 1}, {"unitPrice", 10}}}, "Sélectionnez un fournisseur"},
    };
    // Line numbers in the messages start at 1. A name of only spaces counts as missing, a one-line
    // batch gets no "Ligne" prefix, and a line without supplierId is refused.
    for (const auto& c : refused) {
        auto r = batch(c.lines);
        EXPECT_EQ(r.status, 422) << r.body;
        EXPECT_EQ(r.message(), c.message);
    }
    // An inactive supplier is refused too.
    auto inactive = line("Bon", 1, 100);
    inactive["supplierId"] = idOf("SELECT id FROM accounting_parties WHERE name = 'Imprimerie Ancienne'");
    EXPECT_EQ(batch({line("Bon", 1, 100), inactive}).message(), "Ligne 2 : choisissez un fournisseur actif de l'école.");
    // An unchanged count shows that no line of any refused batch was stored, including the valid
    // lines before the bad one.
    EXPECT_EQ(count(), before);
}

TEST(Expenses, EditingBelowWhatIsPaidIsRefused) {
    auto id = newExpense("Modification", 10000);
    ASSERT_EQ(pay(id, payment(6000)).status, 201);
    // After 6000 of 10000 is paid, a new amount of 1 x 5000 = 5000 falls below what is paid and
    // gets 409.
    auto low = SEND("PUT", "/api/depenses/" + id, bj::object{{"quantity", 1}, {"unitPrice", 5000}});
    EXPECT_EQ(low.status, 409);
    EXPECT_EQ(plainSpaces(low.message()),
              "Le montant de la dépense (5 000 F) ne peut pas être inférieur à ce qui est déjà payé (6 000 F).");
    // 3 x 2000 = 6000 equals what is paid, so it is accepted and the expense becomes paid. The
    // reference comes back trimmed as "FAC-9" and the empty notes come back as null.
    auto ok = SEND("PUT", "/api/depenses/" + id,
                   bj::object{{"productName", "Modification"}, {"quantity", 3}, {"unitPrice", 2000}, {"reference", " FAC-9 "},
                              {"notes", ""}, {"supplierId", supplier()}, {"operationAccountId", nullptr}});
    ASSERT_EQ(ok.status, 200) << ok.body;
    auto e = expense("Modification");
    EXPECT_EQ(e.at("amount").as_int64(), 6000);
    EXPECT_EQ(str(e.at("status")), "paid");
    EXPECT_EQ(str(e.at("reference")), "FAC-9");
    EXPECT_TRUE(e.at("notes").is_null());

    // Deleting the expense takes its payments along.
    auto paymentId = str(e.at("payments").at(0).at("id"));
    // Deleting the expense also removes its payments, so deleting the payment afterwards gets 404.
    ASSERT_EQ(SEND("DELETE", "/api/depenses/" + id, bj::object{}).status, 200);
    EXPECT_EQ(SEND("DELETE", "/api/payments/" + paymentId, bj::object{}).status, 404);
}

TEST(Expenses, ListFiltersByStatusAndSummarises) {
    auto school = lauriers();
    // The summary follows the status filter: with only unpaid expenses listed, totalPaid is 0.
    auto unpaid = GET("/api/schools/" + school + "/expenses?status=unpaid&limit=100").json().as_object();
    for (const auto& i : unpaid.at("items").as_array()) EXPECT_EQ(str(i.at("status")), "unpaid");
    EXPECT_EQ(unpaid.at("summary").at("totalPaid").as_int64(), 0);
    auto all = GET("/api/schools/" + school + "/expenses").json().as_object();
    auto s = all.at("summary").as_object();
    // The summary must hold together: remaining equals total minus paid, and the monthly totals
    // add up to the total.
    EXPECT_EQ(s.at("totalRemaining").as_int64(), s.at("total").as_int64() - s.at("totalPaid").as_int64());
    std::int64_t months = 0;
    for (const auto& m : s.at("byMonth").as_array()) months += m.at("total").as_int64();
    EXPECT_EQ(months, s.at("total").as_int64());
    EXPECT_FALSE(str(all.at("year").at("label")).empty());
    // An unknown status filter is refused with 400.
    EXPECT_EQ(GET("/api/schools/" + school + "/expenses?status=autre").status, 400);
}

// The fixed mission body for employee Kpadonou, with the four cost fields set by the caller or
// left at 0; 15000 transport and 5000 food list as an amount of 20000.
bj::object missionBody(std::int64_t transport, std::int64_t food, const std::string& departure, const std::string& back) {
    return {{"type", "external"},
            {"object", "Formation pédagogique"},
            {"location", "Parakou"},
            {"itinerary", "Cotonou → Parakou"},
            {"departureDate", departure},
            {"returnDate", back},
            {"beneficiaryType", "employee"},
            {"beneficiaryId", idOf("SELECT id FROM employees WHERE lastname = 'Kpadonou'")},
            {"transportCost", transport},
            {"foodCost", food},
            {"accommodationCost", 0},
            {"communicationCost", 0},
            {"method", "cash"},
            {"paidAt", "2026-11-10"},
            {"reference", ""}};
}

TEST(Missions, CostsAreCheckedOneByOneAndTheReturnMayBeTheDepartureDay) {
    auto school = lauriers();
    struct Case {
        bj::object body;
        std::string message;
    } refused[] = {
        {missionBody(-5000, 10000, "2026-11-10", "2026-11-12"),
         "Transport : un nombre entier de francs, positif ou nul, est attendu."},
        {missionBody(0, 0, "2026-11-10", "2026-11-12"), "Le total des frais doit être supérieur à 0"},
        {missionBody(1000, 0, "2026-11-10", "2026-11-09"),
         "La date de retour doit être postérieure ou égale à la date de départ"},
    };
    // Refused in turn: a negative transport cost, a zero total, and a return before the departure.
    for (const auto& c : refused) {
        auto r = SEND("POST", "/api/schools/" + school + "/missions", c.body);
        EXPECT_EQ(r.status, 422) << r.body;
        EXPECT_EQ(r.message(), c.message);
    }
    // The return date equals the departure date, so the only fault in this body is the missing
    // beneficiary.
    auto noMissionary = missionBody(1000, 0, "2026-11-10", "2026-11-10");
    noMissionary.erase("beneficiaryId");
    EXPECT_EQ(SEND("POST", "/api/schools/" + school + "/missions", noMissionary).message(), "Le missionnaire est requis");

    // Missions returning on their departure day are accepted.
    auto one = SEND("POST", "/api/schools/" + school + "/missions", missionBody(15000, 5000, "2026-11-10", "2026-11-10"));
    ASSERT_EQ(one.status, 201) << one.body;
    auto two = SEND("POST", "/api/schools/" + school + "/missions", missionBody(1000, 0, "2026-11-11", "2026-11-11"));
    ASSERT_EQ(two.status, 201) << two.body;
    // Internal references follow each other.
    auto r1 = str(one.json().at("mission").at("reference")), r2 = str(two.json().at("mission").at("reference"));
    // Parses the last four characters of each reference as a number; the second mission created
    // must carry the next number after the first.
    EXPECT_EQ(std::stoi(r2.substr(r2.size() - 4)), std::stoi(r1.substr(r1.size() - 4)) + 1);

    // The search term is lowercase and must still find Kpadonou's missions; the first one is then
    // picked out by its reference.
    auto list = GET("/api/schools/" + school + "/missions?type=external&search=kpadonou").json().as_object();
    const bj::object* mine = nullptr;
    for (const auto& i : list.at("items").as_array())
        if (i.at("reference") == r1.c_str()) mine = &i.as_object();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->at("amount").as_int64(), 20000);
    EXPECT_EQ(str(mine->at("missionary").at("name")), "Rodrigue Kpadonou");
    EXPECT_EQ(str(mine->at("typeLabel")), "Externe");
    EXPECT_EQ(str(mine->at("methodLabel")), "Espèces");
    // The empty reference sent in the body comes back as a null externalReference.
    EXPECT_TRUE(mine->at("externalReference").is_null());
    for (const auto& t : list.at("summary").at("byType").as_array()) EXPECT_EQ(str(t.at("type")), "external");

    auto id = str(one.json().at("mission").at("id"));
    // Editing checks costs as creation does: -1 for accommodation gets 422, 2500 is accepted;
    // deleting twice gives the confirmation, then 404.
    auto edited = missionBody(15000, 5000, "2026-11-10", "2026-11-10");
    edited["accommodationCost"] = -1;
    EXPECT_EQ(SEND("PUT", "/api/missions/" + id, edited).status, 422);
    edited["accommodationCost"] = 2500;
    ASSERT_EQ(SEND("PUT", "/api/missions/" + id, edited).status, 200);
    EXPECT_EQ(SEND("DELETE", "/api/missions/" + id, bj::object{}).message(), "Mission supprimée.");
    EXPECT_EQ(SEND("DELETE", "/api/missions/" + id, bj::object{}).status, 404);
}

TEST(Spending, OnlyTheFinanceRolesOfTheSchoolReachIt) {
    auto school = lauriers();
    // The cashier of Lauriers and a user of another school get 403 on each of the three lists.
    for (const auto& target : {"/expenses", "/missions", "/aib"}) {
        EXPECT_EQ(GET("/api/schools/" + school + target, kCashier).status, 403) << target;
        EXPECT_EQ(GET("/api/schools/" + school + target, kHorizon).status, 403) << target;
    }
    auto id = newExpense("Acces", 1000);
    // Neither may pay or delete a Lauriers expense either; both get 403.
    EXPECT_EQ(SEND("POST", "/api/depenses/" + id + "/payments", payment(500), kHorizon).status, 403);
    EXPECT_EQ(SEND("DELETE", "/api/depenses/" + id, bj::object{}, kCashier).status, 403);
}

}  // namespace
