// Durability: bursts of fee payments from several connections, the server killed with SIGKILL in the
// middle of each burst (after a random number of answers), then started again on the same database.
// Every payment that was answered is there after the restart, whole; the writes left without an answer
// are sent again with their keys, and each of them ends up recorded once. The number of bursts comes
// from NORBELA_DURABILITY_BURSTS (the benchmark runs 20; the test command 4).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

int bursts() {
    const char* n = std::getenv("NORBELA_DURABILITY_BURSTS");
    return n ? std::max(1, std::atoi(n)) : 4;
}

struct Write {
    std::string registration, key;
    std::int64_t amount = 0;
    std::optional<std::string> paymentId;  // set when an answer came back
};

Reply pay(const Server& s, const std::string& token, const Write& w) {
    return send("POST", "/api/registrations/" + w.registration + "/payments", token,
                json(bj::object{{"amount", w.amount}, {"method", "cash"}, {"payer", "Coupure"}}), w.key, s);
}

TEST(Durability, EveryAnsweredWriteSurvivesAKillAndNoneIsHalfWritten) {
    auto first = std::make_unique<Server>();
    const auto database = first->database(), dataDir = first->dataDir();
    auto school = sql("SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'", {}, *first).first().integer(0);
    // Registrations with room for every payment a run sends them (each write pays 100 to 500 F).
    std::vector<std::string> regs;
    {
        auto cashier = login("caissier@lauriers.test", kPassword, *first).token;
        auto candidates = sql("SELECT r.id FROM registrations r JOIN academic_years y ON y.id = r.year_id "
                              "WHERE r.school_id = $1 AND y.in_progress = 1 AND r.status = 'active' ORDER BY r.id",
                              {school}, *first);
        for (const auto& c : candidates.rows) {
            auto id = std::to_string(c.integer(0));
            auto summary = get("/api/registrations/" + id + "/payment-summary", cashier, *first).json().at("summary");
            if (summary.at("remaining").as_int64() >= 50000) regs.push_back(id);
            if (regs.size() == 100) break;
        }
    }
    ASSERT_GE(regs.size(), 50u);

    std::mt19937 rng(20261216);
    std::unique_ptr<Server> current;  // the server of the burst (the first one, then restarts)
    Server* live = first.get();
    std::vector<Write> all;
    int answered = 0, unanswered = 0;
    for (int burst = 0; burst < bursts(); ++burst) {
        SCOPED_TRACE("burst " + std::to_string(burst));
        auto token = login("caissier@lauriers.test", kPassword, *live).token;
        std::vector<Write> writes(120);
        for (std::size_t i = 0; i < writes.size(); ++i)
            writes[i] = {regs[rng() % regs.size()],
                         "durability-" + std::to_string(burst) + "-" + std::to_string(i),
                         static_cast<std::int64_t>(1 + rng() % 5) * 100, std::nullopt};
        const int killAfter = 5 + static_cast<int>(rng() % 60);
        std::atomic<int> answers{0};
        std::atomic<std::size_t> next{0};
        std::mutex m;
        std::vector<std::thread> pool;
        for (int t = 0; t < 6; ++t)
            pool.emplace_back([&] {
                for (auto i = next++; i < writes.size(); i = next++) {
                    try {
                        auto r = pay(*live, token, writes[i]);
                        if (r.status != 201) continue;
                        std::lock_guard lock(m);
                        writes[i].paymentId = std::string(r.json().at("payment").at("id").as_string());
                        ++answers;
                    } catch (...) {
                        // The server went down: this write has no answer.
                    }
                }
            });
        // The kill comes after a random number of answers, while the other connections are writing.
        while (answers.load() < killAfter && next.load() < writes.size()) std::this_thread::yield();
        live->crash();
        for (auto& t : pool) t.join();
        for (const auto& w : writes) (w.paymentId ? answered : unanswered) += 1;
        all.insert(all.end(), writes.begin(), writes.end());
        current = std::make_unique<Server>(std::map<std::string, std::string>{}, database, dataDir);
        live = current.get();
    }

    // Every answered payment is there, whole.
    for (const auto& w : all) {
        if (!w.paymentId) continue;
        auto row = sql("SELECT amount, registration_id FROM fee_payments WHERE id = $1", {std::stoll(*w.paymentId)}, *live);
        ASSERT_FALSE(row.empty()) << w.key << " was answered but is lost";
        EXPECT_EQ(row.first().integer(0), w.amount) << w.key;
        EXPECT_EQ(std::to_string(row.first().integer(1)), w.registration) << w.key;
    }
    // The writes without an answer are sent again: each is then recorded once, whether or not its
    // first attempt had been committed before the kill.
    auto token = login("caissier@lauriers.test", kPassword, *live).token;
    for (auto& w : all)
        if (!w.paymentId) {
            auto r = pay(*live, token, w);
            ASSERT_EQ(r.status, 201) << w.key << ": " << r.body;
        }
    auto recorded = sql("SELECT COUNT(*), COALESCE(SUM(amount), 0) FROM fee_payments WHERE payer = 'Coupure'", {}, *live);
    std::int64_t total = 0;
    for (const auto& w : all) total += w.amount;
    EXPECT_EQ(recorded.first().integer(0), static_cast<std::int64_t>(all.size()));
    EXPECT_EQ(recorded.first().integer(1), total);
    std::cout << bursts() << " coupures : " << answered << " écritures répondues toutes retrouvées, " << unanswered
              << " sans réponse renvoyées et comptées une fois\n";
    current.reset();
}

}  // namespace
