// Classes, fees, registrations, payments, receipts and the cashier desk over the real server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>
#include <thread>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

std::string str(const bj::value& v) { return std::string(v.as_string()); }
// A copy, so that loops over a temporary answer stay valid.
bj::array arr(const bj::value& v) { return v.as_array(); }

std::string yearId(const std::string& token, int startYear) {
    for (const auto& y : arr(get("/api/academic-years", token).json().at("items")))
        if (y.at("startYear").as_int64() == startYear) return str(y.at("id"));
    return {};
}

// Turns the narrow no-break spaces of French grouping into plain spaces.
std::string plainSpaces(std::string s) {
    for (const char* nb : {"\u202F", "\u00A0"})
        for (auto p = s.find(nb); p != std::string::npos; p = s.find(nb)) s.replace(p, std::strlen(nb), " ");
    return s;
}

std::string pdfText(const std::string& bytes) {
    static std::atomic<int> n{0};
    auto path = "/tmp/norbela-enrolment-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + ".pdf";
    std::ofstream(path, std::ios::binary) << bytes;
    std::string out;
    if (FILE* p = ::popen(("pdftotext -enc UTF-8 " + path + " - 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        std::size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
        ::pclose(p);
    }
    std::remove(path.c_str());
    return plainSpaces(out);
}

struct Fixture {
    std::string director, cashier, year, classroom;
};

int unique() {
    static std::atomic<int> n{0};
    return ++n;
}

// A fresh class of Lauriers with a tuition of `tuition` in one instalment and no registration fee.
Fixture freshClass(std::int64_t tuition, const std::string& dueDate = "2027-01-15") {
    Fixture f;
    f.director = login("directeur@lauriers.test").token;
    f.cashier = login("caissier@lauriers.test").token;
    f.year = yearId(f.director, 2026);
    auto section = "T" + std::to_string(unique()) + std::to_string(::getpid() % 1000);
    auto c = send("POST", "/api/schools/1/classrooms", f.director,
                  json(bj::object{{"level", "CM2"}, {"series", nullptr}, {"section", section}}));
    EXPECT_EQ(c.status, 201) << c.body;
    f.classroom = str(c.json().at("id"));
    auto fees = send("POST", "/api/schools/1/classroom-fees", f.director,
                     json(bj::object{{"yearId", f.year},
                                     {"fees", bj::array{bj::object{{"classroomId", f.classroom},
                                                                   {"registrationFee", 0},
                                                                   {"tuitionFee", tuition},
                                                                   {"installments", bj::array{bj::object{
                                                                                        {"amount", tuition},
                                                                                        {"dueDate", dueDate}}}}}}}}));
    EXPECT_EQ(fees.status, 200) << fees.body;
    return f;
}

std::string enrol(const Fixture& f, const std::string& firstname) {
    auto r = send("POST", "/api/schools/1/registrations", f.director,
                  json(bj::object{{"yearId", f.year},
                                  {"classroomId", f.classroom},
                                  {"lastname", "Testeur"},
                                  {"firstname", firstname},
                                  {"birthAt", "2015-03-0" + std::to_string(1 + unique() % 9)},
                                  {"birthIn", "Porto-Novo"}}));
    EXPECT_EQ(r.status, 201) << r.body;
    return str(r.json().at("id"));
}

Reply pay(const std::string& token, const std::string& reg, std::int64_t amount, const std::string& key = {}) {
    return send("POST", "/api/registrations/" + reg + "/payments", token,
                json(bj::object{{"amount", amount}, {"method", "cash"}, {"payer", "Parent Testeur"}}), key);
}

std::int64_t totalPaid(const std::string& token, const std::string& reg) {
    return get("/api/registrations/" + reg + "/payment-summary", token).json().at("summary").at("totalPaid").as_int64();
}

}  // namespace

TEST(ClassroomFees, InstalmentsMustAddUpToTheTuition) {
    auto f = freshClass(100000);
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
    auto refused = fees(100000);
    EXPECT_EQ(refused.status, 422);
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
    auto five = send("POST", "/api/schools/1/classroom-fees", f.director,
                     json(bj::object{{"yearId", f.year},
                                     {"fees", bj::array{bj::object{{"classroomId", f.classroom},
                                                                   {"tuitionFee", 50},
                                                                   {"installments", bj::array(5, bj::object{{"amount", 10}})}}}}}));
    EXPECT_EQ(five.status, 422);
}

TEST(Registrations, CustomScheduleMustSumToTheTuition) {
    auto f = freshClass(150000);
    auto reg = enrol(f, "Moratoire");
    auto save = [&](std::vector<std::int64_t> amounts) {
        bj::array rows;
        for (auto a : amounts) rows.push_back(bj::object{{"amount", a}, {"label", ""}, {"dueDate", nullptr}});
        return send("PUT", "/api/registrations/" + reg + "/schedule", f.director,
                    json(bj::object{{"installments", rows}, {"reason", "  Demande du parent  "}}));
    };
    auto bad = save({50000, 50000, 40000});
    EXPECT_EQ(bad.status, 422);
    EXPECT_EQ(plainSpaces(bad.message()),
              "La somme des tranches (140 000 FCFA) doit être égale aux frais de l'élève (150 000 FCFA).");
    EXPECT_EQ(save({1, 1, 1, 1, 1, 1, 1}).status, 422);  // seven rows
    auto good = save({50000, 50000, 50000});
    EXPECT_EQ(good.status, 200) << good.body;
    auto schedule = get("/api/registrations/" + reg + "/schedule", f.director).json();
    EXPECT_EQ(schedule.at("hasCustomSchedule"), true);
    EXPECT_EQ(schedule.at("customInstallments").as_array().size(), 3u);
    EXPECT_EQ(schedule.at("customInstallments").as_array()[2].at("label"), "Tranche 3");
    EXPECT_EQ(schedule.at("reason"), "Demande du parent");
    EXPECT_EQ(schedule.at("setBy"), "Mathieu Adjovi");
    // A cashier may not grant one.
    EXPECT_EQ(send("PUT", "/api/registrations/" + reg + "/schedule", f.cashier,
                   json(bj::object{{"installments", nullptr}, {"reason", nullptr}})).status, 403);
}

TEST(Payments, ConcurrentPaymentsOnOneRegistrationAreAllCounted) {
    auto f = freshClass(1000000);
    auto reg = enrol(f, "Concurrent");
    constexpr int kThreads = 8, kEach = 5;
    std::atomic<int> created{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                if (pay(f.cashier, reg, 1000).status == 201) ++created;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(created.load(), kThreads * kEach);
    EXPECT_EQ(totalPaid(f.cashier, reg), 1000 * kThreads * kEach);
    // Every payment has its own reference.
    auto payments = get("/api/registrations/" + reg + "/payment-summary", f.cashier).json().at("summary").at("payments").as_array();
    std::set<std::string> refs;
    for (const auto& p : payments) refs.insert(str(p.at("reference")));
    EXPECT_EQ(refs.size(), static_cast<std::size_t>(kThreads * kEach));
}

TEST(Payments, ReplayedPaymentIsCountedOnce) {
    auto f = freshClass(100000);
    auto reg = enrol(f, "Rejeu");
    auto key = "pay-replay-" + std::to_string(::getpid()) + "-" + reg;
    auto first = pay(f.cashier, reg, 25000, key);
    ASSERT_EQ(first.status, 201) << first.body;
    std::vector<Reply> again(4);
    std::vector<std::thread> threads;
    for (auto& r : again) threads.emplace_back([&] { r = pay(f.cashier, reg, 25000, key); });
    for (auto& t : threads) t.join();
    for (const auto& r : again) {
        EXPECT_EQ(r.status, 201);
        EXPECT_EQ(r.body, first.body);
    }
    EXPECT_EQ(totalPaid(f.cashier, reg), 25000);
}

TEST(Payments, OverpaymentIsRefusedAndAccountingMustBeOn) {
    auto f = freshClass(30000);
    auto reg = enrol(f, "Surplus");
    ASSERT_EQ(pay(f.cashier, reg, 20000).status, 201);
    auto over = pay(f.cashier, reg, 10001);
    EXPECT_EQ(over.status, 422);
    EXPECT_EQ(plainSpaces(over.message()), "Le montant dépasse le reste à payer (10 000 FCFA).");
    EXPECT_EQ(pay(f.cashier, reg, 0).status, 422);
    EXPECT_EQ(send("POST", "/api/registrations/" + reg + "/payments", f.cashier,
                   json(bj::object{{"amount", 100}, {"method", "bitcoin"}})).status, 422);
    EXPECT_EQ(pay(f.cashier, reg, 10000).status, 201);
    auto summary = get("/api/registrations/" + reg + "/payment-summary", f.cashier).json().at("summary");
    EXPECT_EQ(summary.at("isFullyPaid"), true);
    EXPECT_EQ(summary.at("remaining"), 0);
}

// Every page of a payment list, newest first: pages deeper than the first start from rows kept
// from earlier reads, so each pass also checks that those rows are dropped when payments change.
struct ListPass {
    std::vector<std::pair<std::string, std::int64_t>> rows;  // createdAt, id
    std::int64_t totalItems = 0, totalPages = 0;
};

ListPass readAllPages(const std::string& token, const std::string& query, int limit) {
    ListPass out;
    for (int page = 1;; ++page) {
        auto a = get("/api/schools/1/payments?limit=" + std::to_string(limit) + "&page=" + std::to_string(page) + query, token);
        EXPECT_EQ(a.status, 200) << a.body;
        auto body = a.json();
        out.totalItems = body.at("view").at("totalItems").as_int64();
        out.totalPages = body.at("view").at("totalPages").as_int64();
        EXPECT_EQ(body.at("view").at("currentPage").as_int64(), page);
        auto items = arr(body.at("items"));
        for (const auto& i : items) out.rows.emplace_back(str(i.at("createdAt")), std::stoll(str(i.at("id"))));
        if (page >= out.totalPages) {
            // Past the last page: nothing, with the same figures.
            auto past = get("/api/schools/1/payments?limit=" + std::to_string(limit) + "&page=" + std::to_string(page + 1) + query, token).json();
            EXPECT_TRUE(past.at("items").as_array().empty());
            EXPECT_EQ(past.at("view").at("totalItems").as_int64(), out.totalItems);
            break;
        }
        EXPECT_EQ(static_cast<int>(items.size()), limit);
    }
    return out;
}

void expectWholeList(const ListPass& l, int limit) {
    EXPECT_EQ(static_cast<std::int64_t>(l.rows.size()), l.totalItems);
    EXPECT_EQ(l.totalPages, (l.totalItems + limit - 1) / limit);
    // Strictly newest first (local times of one zone compare as texts): no row twice, none skipped
    // given the count.
    for (std::size_t i = 1; i < l.rows.size(); ++i)
        EXPECT_TRUE(l.rows[i] < l.rows[i - 1]) << "rang " << i << " : " << l.rows[i].first << " " << l.rows[i].second;
}

TEST(Payments, DeepPagesStayExactAfterNewPayments) {
    auto f = freshClass(10000000);
    auto a = enrol(f, "Pagination"), b = enrol(f, "Pages");
    auto year = "&yearId=" + f.year;
    for (const auto& query : {year, year + "&status=completed&method=cash", year + "&method=momo"}) {
        SCOPED_TRACE(query);
        auto before = readAllPages(f.director, query, 7);
        expectWholeList(before, 7);
        // A second pass reads every page from the rows kept by the first.
        auto again = readAllPages(f.director, query, 7);
        EXPECT_EQ(again.rows, before.rows);
        // New payments shift every position: kept rows must not serve the old ones.
        for (int i = 0; i < 3; ++i) ASSERT_EQ(pay(f.cashier, i % 2 ? a : b, 1000).status, 201);
        ASSERT_EQ(send("POST", "/api/registrations/" + a + "/payments", f.cashier,
                       json(bj::object{{"amount", 500}, {"method", "momo"}})).status, 201);
        auto after = readAllPages(f.director, query, 7);
        expectWholeList(after, 7);
        auto added = query.find("momo") != std::string::npos ? 1 : query.find("cash") != std::string::npos ? 3 : 4;
        EXPECT_EQ(after.totalItems, before.totalItems + added);
        // The old rows keep their order below the new ones.
        ASSERT_GE(after.rows.size(), before.rows.size());
        EXPECT_TRUE(std::equal(before.rows.begin(), before.rows.end(), after.rows.end() - before.rows.size()));
    }
}

TEST(Payments, DeskFiguresAndCountsFollowEachPayment) {
    auto f = freshClass(100000);
    auto reg = enrol(f, "Caisse");
    auto desk = [&](const std::string& q) { return get("/api/cashier/payments?limit=5&yearId=" + f.year + q, f.cashier).json(); };
    auto before = desk(""), beforeCash = desk("&method=cash&status=completed"), beforeSearch = desk("&search=caisse");
    auto paid = pay(f.cashier, reg, 12000);
    ASSERT_EQ(paid.status, 201) << paid.body;
    // The answer carries the payment and the balance after it.
    auto answer = paid.json();
    EXPECT_EQ(answer.at("payment").at("amount"), 12000);
    EXPECT_EQ(str(answer.at("payment").at("registrationId")), reg);
    EXPECT_EQ(str(answer.at("payment").at("student").at("fullname")), "Testeur Caisse");
    EXPECT_EQ(answer.at("summary").at("totalPaid"), 12000);
    EXPECT_EQ(answer.at("summary").at("remaining"), 88000);
    EXPECT_EQ(answer.at("summary").at("isFullyPaid"), false);
    ASSERT_EQ(send("POST", "/api/registrations/" + reg + "/payments", f.cashier,
                   json(bj::object{{"amount", 3000}, {"method", "momo"}})).status, 201);
    auto after = desk(""), afterCash = desk("&method=cash&status=completed"), afterSearch = desk("&search=caisse");
    auto count = [](const bj::value& v, const char* period) { return v.at("stats").at(period).at("count").as_int64(); };
    auto amount = [](const bj::value& v, const char* period) { return v.at("stats").at(period).at("amount").as_int64(); };
    for (const char* period : {"today", "month", "year"}) {
        SCOPED_TRACE(period);
        EXPECT_EQ(count(after, period), count(before, period) + 2);
        EXPECT_EQ(amount(after, period), amount(before, period) + 15000);
    }
    EXPECT_EQ(after.at("stats").at("pendingCount"), before.at("stats").at("pendingCount"));
    auto total = [](const bj::value& v) { return v.at("view").at("totalItems").as_int64(); };
    EXPECT_EQ(total(after), total(before) + 2);
    EXPECT_EQ(total(afterCash), total(beforeCash) + 1);
    EXPECT_EQ(total(afterSearch), total(beforeSearch) + 2);
    // The takings ignore the list filters.
    EXPECT_EQ(afterCash.at("stats"), after.at("stats"));
    EXPECT_EQ(afterSearch.at("stats"), after.at("stats"));
    // A receipt number finds its payment alone.
    auto byRef = desk("&search=" + str(answer.at("payment").at("reference")));
    ASSERT_EQ(total(byRef), 1);
    EXPECT_EQ(byRef.at("items").as_array()[0].at("id"), answer.at("payment").at("id"));
}

TEST(Payments, ACashierNeverReachesAnotherSchool) {
    auto director = login("directeur@lauriers.test").token;  // director of both schools
    auto cashier = login("caissier@lauriers.test").token;    // Lauriers only
    auto list = get("/api/schools/2/registrations?limit=1", director).json();
    ASSERT_FALSE(list.at("items").as_array().empty());
    auto horizonReg = str(list.at("items").as_array()[0].at("id"));
    EXPECT_EQ(pay(cashier, horizonReg, 1000).status, 403);
    EXPECT_EQ(get("/api/registrations/" + horizonReg + "/payment-summary", cashier).status, 403);
    EXPECT_EQ(get("/api/registrations/" + horizonReg + "/schedule", cashier).status, 403);
    EXPECT_EQ(get("/api/schools/2/payments", cashier).status, 403);
    auto payments = get("/api/schools/2/payments?limit=1", director).json().at("items").as_array();
    ASSERT_FALSE(payments.empty());
    EXPECT_EQ(get("/api/payments/" + str(payments[0].at("id")) + "/receipt", cashier).status, 403);
    // The desk asked for school B answers school A instead.
    auto desk = get("/api/cashier/payments?schoolId=2", cashier).json();
    EXPECT_EQ(desk.at("hasAccess"), true);
    EXPECT_EQ(str(desk.at("school").at("id")), "1");
    EXPECT_EQ(desk.at("availableSchools").as_array().size(), 1u);
    // A teacher has no desk.
    EXPECT_EQ(get("/api/cashier/payments", login("enseignant@lauriers.test").token).json().at("hasAccess"), false);
}

// Who may list and record payments, and the year and school a list names, checked in the order the
// answers promise: unknown record, then access, then the request's values.
TEST(Payments, ListAndPaymentRefusals) {
    auto f = freshClass(50000);
    auto reg = enrol(f, "Refus");
    auto admin = login("admin@norbela.test").token, teacher = login("enseignant@lauriers.test").token;
    auto secretary = login("polyvalent@lauriers.test").token;  // secretary at Lauriers, accountant at Horizon
    struct Case {
        std::string token, target;
        int status;
    };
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto r = get(c.target, c.token);
        EXPECT_EQ(r.status, c.status) << r.body;
    }
    // The desk of an administrator: every school, the asked one served, the year answered.
    auto desk = get("/api/cashier/payments?limit=1&schoolId=2&yearId=" + f.year, admin).json();
    EXPECT_EQ(desk.at("availableSchools").as_array().size(), 2u);
    EXPECT_EQ(str(desk.at("school").at("id")), "2");
    EXPECT_EQ(str(desk.at("yearId")), f.year);
    // Somebody working the desk of two schools under different roles is served the one he asks for.
    EXPECT_EQ(str(get("/api/cashier/payments?limit=1&schoolId=2", secretary).json().at("school").at("id")), "2");

    auto payment = [&](const std::string& token, const std::string& id) {
        return send("POST", "/api/registrations/" + id + "/payments", token,
                    json(bj::object{{"amount", 1000}, {"method", "cash"}}));
    };
    EXPECT_EQ(payment(f.cashier, "999999").status, 404);
    EXPECT_EQ(payment(teacher, reg).status, 403);
    auto byAdmin = payment(admin, reg);
    ASSERT_EQ(byAdmin.status, 201) << byAdmin.body;
    EXPECT_EQ(str(byAdmin.json().at("payment").at("classroom").at("fullName")).rfind("CM2", 0), 0u);
    EXPECT_EQ(byAdmin.json().at("summary").at("remaining"), 49000);
    EXPECT_EQ(payment(secretary, reg).status, 201);
    EXPECT_EQ(totalPaid(f.cashier, reg), 2000);
}

TEST(Documents, ReceiptAndReportArePdfsWithTheStudentAmountAndReference) {
    auto f = freshClass(100000);
    auto reg = enrol(f, "Recu");
    auto paid = pay(f.cashier, reg, 25000);
    ASSERT_EQ(paid.status, 201);
    auto payment = paid.json().at("payment");
    auto reference = str(payment.at("reference"));
    auto receipt = get("/api/payments/" + str(payment.at("id")) + "/receipt", f.cashier);
    ASSERT_EQ(receipt.status, 200);
    EXPECT_EQ(receipt.body.rfind("%PDF-", 0), 0u);
    auto text = pdfText(receipt.body);
    EXPECT_NE(text.find("Testeur Recu"), std::string::npos) << text;
    EXPECT_NE(text.find("25 000 FCFA"), std::string::npos) << text;
    EXPECT_NE(text.find(reference), std::string::npos) << text;
    EXPECT_NE(text.find("vingt-cinq mille"), std::string::npos) << text;
    EXPECT_NE(text.find("75 000 FCFA"), std::string::npos) << text;  // balance after the payment

    auto report = get("/api/schools/1/registrations/payment-report?classroomId=" + f.classroom + "&yearId=" + f.year,
                      f.cashier);
    ASSERT_EQ(report.status, 200);
    EXPECT_EQ(report.body.rfind("%PDF-", 0), 0u);
    EXPECT_NE(report.headers["content-disposition"].find("etat-paiement-cm2-"), std::string::npos);
    auto rtext = pdfText(report.body);
    EXPECT_NE(rtext.find("Testeur Recu"), std::string::npos) << rtext;
    EXPECT_NE(rtext.find("25 000"), std::string::npos);
    EXPECT_NE(rtext.find("75 000"), std::string::npos);
}

TEST(PaymentProviders, SecretsAreNeverReturnedAndEmptyKeepsThem) {
    auto director = login("directeur@lauriers.test").token;
    auto save = [&](const std::string& secret, bool enabled) {
        return send("POST", "/api/schools/1/payment-providers", director,
                    json(bj::object{{"provider", "fedapay"},
                                    {"enabled", enabled},
                                    {"sandbox", true},
                                    {"config", bj::object{{"publicKey", "pk_test_visible"}, {"secretKey", secret}}}}));
    };
    // Enabling without the secret is refused.
    EXPECT_EQ(save("", true).status, 422);
    auto saved = save("sk_live_TOPSECRET42", false);
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(saved.body.find("TOPSECRET42"), std::string::npos);
    auto kept = save("", true);  // an empty secret keeps the stored one
    ASSERT_EQ(kept.status, 200) << kept.body;
    auto list = get("/api/schools/1/payment-providers", director);
    EXPECT_EQ(list.body.find("TOPSECRET42"), std::string::npos);
    for (const auto& p : arr(list.json().at("providers")))
        if (p.at("provider") == "fedapay") {
            EXPECT_EQ(p.at("config").at("secretKey"), "");
            EXPECT_EQ(p.at("config").at("publicKey"), "pk_test_visible");
            EXPECT_EQ(p.at("configSet").at("secretKey"), true);
            EXPECT_EQ(p.at("hasRequiredConfig"), true);
            EXPECT_EQ(p.at("enabled"), true);
        }
    EXPECT_EQ(get("/api/schools/1/payment-providers", login("caissier@lauriers.test").token).status, 403);
}

TEST(Classrooms, PlacementsUpdateOnlyTheListedStudents) {
    auto f = freshClass(0);
    auto a = enrol(f, "Alpha"), b = enrol(f, "Bravo"), c = enrol(f, "Charlie");
    auto group = [&](const std::string& name) {
        auto r = send("POST", "/api/classrooms/" + f.classroom + "/groups", f.director, json(bj::object{{"name", name}}));
        EXPECT_EQ(r.status, 201) << r.body;
        return str(r.json().at("id"));
    };
    auto g1 = group("Groupe Cuisine"), g2 = group("Groupe Service");
    auto place = [&](bj::array assignments) {
        return send("PUT", "/api/classrooms/" + f.classroom + "/group-students", f.director,
                    json(bj::object{{"assignments", assignments}}));
    };
    ASSERT_EQ(place({bj::object{{"registrationId", a}, {"groupId", g1}}, bj::object{{"registrationId", b}, {"groupId", g2}}}).status, 200);
    ASSERT_EQ(place({bj::object{{"registrationId", a}, {"groupId", g2}}}).status, 200);
    std::map<std::string, bj::value> placed;
    for (const auto& m : arr(get("/api/classrooms/" + f.classroom + "/group-students", f.director).json().at("items")))
        placed[str(m.at("registrationId"))] = m.at("groupId");
    EXPECT_EQ(placed[a], bj::value(g2));
    EXPECT_EQ(placed[b], bj::value(g2));  // not listed: unchanged
    EXPECT_TRUE(placed[c].is_null());
    // A registration of another class, or a group of another class, is refused.
    auto other = freshClass(0);
    auto stranger = enrol(other, "Delta");
    EXPECT_EQ(place({bj::object{{"registrationId", stranger}, {"groupId", g1}}}).status, 422);
    // Deleting a group unplaces its students.
    ASSERT_EQ(send("DELETE", "/api/classroom-groups/" + g2, f.director, "").status, 200);
    for (const auto& m : arr(get("/api/classrooms/" + f.classroom + "/group-students", f.director).json().at("items")))
        EXPECT_TRUE(m.at("groupId").is_null());
    // A teacher reads the groups but cannot change them.
    auto teacher = login("enseignant@lauriers.test").token;
    EXPECT_EQ(get("/api/classrooms/" + f.classroom + "/groups", teacher).status, 200);
    EXPECT_EQ(send("POST", "/api/classrooms/" + f.classroom + "/groups", teacher, json(bj::object{{"name", "X"}})).status, 403);
}

TEST(Classrooms, NamesAndSeriesRules) {
    auto director = login("directeur@lauriers.test").token;
    auto create = [&](bj::object body) { return send("POST", "/api/schools/1/classrooms", director, json(body)); };
    EXPECT_EQ(create({{"level", "Tle"}, {"series", nullptr}, {"section", nullptr}}).status, 422);
    EXPECT_EQ(create({{"level", "2nde"}, {"series", "HR"}, {"section", nullptr}}).status, 422);  // HR: 1ere and Tle only
    auto made = create({{"level", "1ere"}, {"series", "D"}, {"section", "Z9"}});
    ASSERT_EQ(made.status, 201) << made.body;
    EXPECT_EQ(made.json().at("name"), "1ere D Z9");
    EXPECT_EQ(made.json().at("fullName"), "Première D Z9");
    EXPECT_EQ(create({{"level", "1ere"}, {"series", "D"}, {"section", "Z9"}}).status, 409);
    // A level without series stores none.
    auto id = str(made.json().at("id"));
    auto edited = send("PATCH", "/api/classrooms/" + id, director,
                       json(bj::object{{"level", "3e"}, {"series", "D"}, {"section", "Z9"}}));
    ASSERT_EQ(edited.status, 200);
    EXPECT_TRUE(edited.json().at("series").is_null());
    EXPECT_EQ(send("DELETE", "/api/classrooms/" + id, director, "").status, 200);
}

TEST(Reminders, ParentsWithAnEmailAreAlsoRemindedByMail) {
    auto f = freshClass(60000, "2026-01-10");  // long overdue
    auto registration = [&](const std::string& firstname, const std::string& npi, const char* email) {
        bj::object body{{"yearId", f.year},          {"classroomId", f.classroom}, {"lastname", "Rappel"},
                        {"firstname", firstname},    {"birthAt", "2015-06-0" + std::to_string(1 + unique() % 9)},
                        {"birthIn", "Ouidah"},       {"npiNumber", npi},           {"parentLastname", "Rappel"},
                        {"parentFirstname", "Parent"}, {"parentPhone", "0195000000"}, {"parentHasSmartphone", true}};
        if (email) body["parentEmail"] = email;
        auto r = send("POST", "/api/schools/1/registrations", f.director, json(body));
        EXPECT_EQ(r.status, 201) << r.body;
    };
    auto outbox = std::filesystem::path(server().dataDir()) / "outbox";
    auto files = [&] {
        std::set<std::string> out;
        if (std::filesystem::exists(outbox))
            for (auto& e : std::filesystem::directory_iterator(outbox)) out.insert(e.path().string());
        return out;
    };
    auto before = files();
    std::string npiA = "48" + std::to_string(10000000 + unique() * 7919 % 89999999);
    std::string npiB = "49" + std::to_string(10000000 + unique() * 7919 % 89999999);
    registration("Avecmail", npiA, "parent.rappel@exemple.test");
    registration("Sansmail", npiB, nullptr);
    auto r = send("POST", "/api/schools/1/payment-reminders/send", f.director, json(bj::object{{"yearId", f.year}}));
    ASSERT_EQ(r.status, 200) << r.body;
    // The mail is written once the transaction has committed (the daily run may have done it already).
    std::vector<std::string> mails;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
         mails.empty() && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        for (auto& file : files())
            if (!before.count(file)) {
                std::ifstream in(file);
                std::string mail((std::istreambuf_iterator<char>(in)), {});
                if (mail.find("Rappel") != std::string::npos) mails.push_back(mail);
            }
    ASSERT_EQ(mails.size(), 1u) << "only the parent with an e-mail gets a mail";
    auto& mail = mails.front();
    EXPECT_NE(mail.find("To: parent.rappel@exemple.test"), std::string::npos) << mail;
    auto text = plainSpaces(mail);
    EXPECT_NE(text.find("Tranche 1 de Avecmail Rappel (60 000 FCFA) est en retard depuis le 10/01/2026."), std::string::npos)
        << text;
    EXPECT_NE(text.find("Complexe Scolaire Les Lauriers"), std::string::npos);
}

TEST(Registrations, AnEducmasterNumberNamesOneStudentOfASchool) {
    auto f = freshClass(50000);
    auto number = "EM-UNIQUE-" + std::to_string(::getpid()) + "-" + std::to_string(unique());
    auto registration = [&](const std::string& school, const std::string& classroom, const std::string& firstname) {
        return send("POST", "/api/schools/" + school + "/registrations", f.director,
                    json(bj::object{{"yearId", f.year}, {"classroomId", classroom}, {"lastname", "Numéro"},
                                    {"firstname", firstname}, {"birthAt", "2014-02-0" + std::to_string(1 + unique() % 9)},
                                    {"birthIn", "Cotonou"}, {"educmasterNumber", number}}));
    };
    ASSERT_EQ(registration("1", f.classroom, "Premier").status, 201);
    auto twin = registration("1", f.classroom, "Second");
    EXPECT_EQ(twin.status, 409) << twin.body;
    EXPECT_EQ(twin.message(), "Ce numéro Educmaster est déjà attribué à un autre élève de l'école.");
    auto list = get("/api/schools/1/registrations?yearId=" + f.year + "&search=" + number, f.director).json();
    ASSERT_EQ(list.at("items").as_array().size(), 1u) << "the refused registration left nothing behind";
    EXPECT_EQ(list.at("items").at(0).at("student").at("firstname"), "Premier");
    // Another school's student may carry the same number.
    auto horizonClasses = get("/api/schools/2/classrooms", f.director).json();
    auto horizonClass = str(horizonClasses.at("items").at(0).at("id"));
    EXPECT_EQ(registration("2", horizonClass, "Ailleurs").status, 201);
}

// A search matching more registrations than any fixed bound still counts and pages every payment.
TEST(Payments, ASearchMatchingManyRegistrationsFindsAllTheirPayments) {
    auto f = freshClass(10000);
    std::string tag;  // letters only: the search folds and matches names
    for (auto n = ::getpid() * 31 + unique(); tag.size() < 6; n /= 26) tag += static_cast<char>('a' + n % 26);
    const int kRegistrations = 1010;
    for (int i = 0; i < kRegistrations; ++i) {
        auto r = send("POST", "/api/schools/1/registrations", f.director,
                      json(bj::object{{"yearId", f.year}, {"classroomId", f.classroom}, {"lastname", "Plafond" + tag},
                                      {"firstname", "Eleve" + std::to_string(i)}, {"birthAt", "2015-05-05"},
                                      {"birthIn", "Parakou"}}));
        ASSERT_EQ(r.status, 201) << r.body;
        ASSERT_EQ(pay(f.cashier, str(r.json().at("id")), 100).status, 201);
    }
    auto list = [&](int page) {
        return get("/api/schools/1/payments?yearId=" + f.year + "&search=PLAFOND" + tag + "&page=" + std::to_string(page),
                   f.director);
    };
    auto first = list(1);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.json().at("view").at("totalItems"), kRegistrations);
    auto last = list(51).json();  // 20 per page: the 51st holds the last 10
    EXPECT_EQ(last.at("items").as_array().size(), 10u);
    // The desk's search gives the same count.
    auto desk = get("/api/cashier/payments?schoolId=1&yearId=" + f.year + "&search=plafond" + tag, f.cashier).json();
    EXPECT_EQ(desk.at("view").at("totalItems"), kRegistrations);
}
