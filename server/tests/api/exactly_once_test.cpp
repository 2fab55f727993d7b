// Exactly once: queued money writes replayed as an offline queue does after lost answers. Every write
// carries its idempotency key and is delivered one to three times, the deliveries shuffled and sent by
// several connections at once (so that copies of one write often race). Each write must take effect
// once: every copy answers alike, and the money recorded grows by exactly the accepted writes (the
// refused ones, paying more than what remains, change nothing). The number of writes comes from
// NORBELA_EXACTLY_ONCE_WRITES (the benchmark runs 10,000; the test command a few hundred).
#include <gtest/gtest.h>

#include <algorithm>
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

struct Write {
    std::string target, body, key;
    std::int64_t amount = 0;
    std::string group;  // what the write's effect is counted on
    std::vector<int> statuses;  // one per delivery
};

int writeCount() {
    const char* n = std::getenv("NORBELA_EXACTLY_ONCE_WRITES");
    return n ? std::max(1, std::atoi(n)) : 400;
}

// Sends every delivery of `writes` (each write `copies` times), shuffled, over `threads` connections.
void deliver(std::vector<Write>& writes, const std::string& token, unsigned seed, int threads = 8) {
    std::mt19937 rng(seed);
    std::vector<std::size_t> deliveries;
    for (std::size_t i = 0; i < writes.size(); ++i)
        for (int c = 0, n = 1 + static_cast<int>(rng() % 3); c < n; ++c) deliveries.push_back(i);
    std::shuffle(deliveries.begin(), deliveries.end(), rng);
    std::atomic<std::size_t> next{0};
    std::mutex m;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (auto i = next++; i < deliveries.size(); i = next++) {
                auto& w = writes[deliveries[i]];
                auto r = send("POST", w.target, token, w.body, w.key);
                // 425: the first copy is still running; the queue sends it again later.
                while (r.status == 425) r = send("POST", w.target, token, w.body, w.key);
                std::lock_guard lock(m);
                w.statuses.push_back(r.status);
            }
        });
    for (auto& t : pool) t.join();
}

std::int64_t totalPaid(const std::string& token, const std::string& reg) {
    return get("/api/registrations/" + reg + "/payment-summary", token).json().at("summary").at("totalPaid").as_int64();
}

TEST(ExactlyOnce, FeePaymentsReplayedWithDuplicatesAndReorderingTakeEffectOnce) {
    auto cashier = login("caissier@lauriers.test").token;
    auto school = sql("SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'").first().integer(0);
    // Registrations of the year in progress: the writes spread over them, so that some run out of what
    // remains and get refused.
    auto regs = sql("SELECT r.id FROM registrations r JOIN academic_years y ON y.id = r.year_id "
                    "WHERE r.school_id = $1 AND y.in_progress = 1 AND r.status = 'active' ORDER BY r.id LIMIT $2",
                    {school, std::int64_t{std::max(40, writeCount() / 10)}});
    ASSERT_GE(regs.rows.size(), 10u);
    std::map<std::string, std::int64_t> before;
    for (const auto& r : regs.rows) before[std::to_string(r.integer(0))] = totalPaid(cashier, std::to_string(r.integer(0)));
    auto paymentsBefore = sql("SELECT COUNT(*) FROM fee_payments WHERE school_id = $1", {school}).first().integer(0);

    std::mt19937 rng(20261215);
    std::vector<Write> writes(static_cast<std::size_t>(writeCount()));
    for (std::size_t i = 0; i < writes.size(); ++i) {
        auto reg = std::to_string(regs.rows[rng() % regs.rows.size()].integer(0));
        auto amount = static_cast<std::int64_t>(1 + rng() % 20) * 1000;
        writes[i] = {"/api/registrations/" + reg + "/payments",
                     json(bj::object{{"amount", amount}, {"method", "cash"}, {"payer", "Parent rejoué"}}),
                     "exactly-once-fee-" + std::to_string(i), amount, reg, {}};
    }
    deliver(writes, cashier, 7);

    std::map<std::string, std::int64_t> accepted;
    std::int64_t acceptedCount = 0, refused = 0;
    for (const auto& w : writes) {
        SCOPED_TRACE(w.key);
        ASSERT_FALSE(w.statuses.empty());
        // Every copy of a write answers like the first.
        EXPECT_TRUE(std::all_of(w.statuses.begin(), w.statuses.end(), [&](int s) { return s == w.statuses.front(); }));
        if (w.statuses.front() == 201) {
            accepted[w.group] += w.amount;
            ++acceptedCount;
        } else {
            EXPECT_EQ(w.statuses.front(), 422);
            ++refused;
        }
    }
    for (const auto& [reg, paid] : before)
        EXPECT_EQ(totalPaid(cashier, reg) - paid, accepted[reg]) << "registration " << reg;
    EXPECT_EQ(sql("SELECT COUNT(*) FROM fee_payments WHERE school_id = $1", {school}).first().integer(0) - paymentsBefore,
              acceptedCount);
    std::cout << writes.size() << " paiements rejoués : " << acceptedCount << " acceptés, " << refused << " refusés\n";
}

}  // namespace
