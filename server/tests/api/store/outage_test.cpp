// The server on PostgreSQL when the database misbehaves: a restart under load, and a change
// listener whose backend hangs without closing. Both need the throw-away PostgreSQL server of
// scripts/with-postgres.sh (its restart command) and are skipped on SQLite.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// The first column of every row of `sql`, run on the database of `url`.
std::vector<std::string> pgColumn(const std::string& url, const std::string& sql) {
    PGconn* c = PQconnectdb(url.c_str());
    std::vector<std::string> out;
    if (PQstatus(c) == CONNECTION_OK) {
        PGresult* r = PQexec(c, sql.c_str());
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int i = 0; i < PQntuples(r); ++i) out.emplace_back(PQgetvalue(r, i, 0));
        PQclear(r);
    }
    PQfinish(c);
    return out;
}

template <class Pred>
bool waitFor(Pred pred, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace

// Connections opened before a restart are dead afterwards; none of them may turn a request into a
// 500. While the database is down, requests answer 503 with Retry-After; once it is back, every
// request succeeds.
TEST(DatabaseOutage, ARestartUnderLoadGivesNoInternalError) {
    const char* restart = env("NORBELA_TEST_POSTGRES_RESTART");
    if (!env("NORBELA_TEST_POSTGRES_URL") || !restart) GTEST_SKIP() << "PostgreSQL seulement";
    Server s(std::map<std::string, std::string>{{"NORBELA_ANSWER_CACHE_MB", "0"}});
    auto director = login("directeur@lauriers.test", kPassword, s);
    auto secretary = login("secretaire@lauriers.test", kPassword, s);

    std::atomic<bool> restarted{false}, stop{false};
    std::mutex mu;
    std::map<int, int> during, after;  // status -> count
    std::map<int, std::string> examples;
    int answeredAfter = 0;
    auto load = [&](int worker) {
        for (int i = 0; !stop; ++i) {
            bool phaseAfter = restarted;
            Reply r;
            switch ((worker + i) % 3) {
                case 0: r = get("/api/dashboard/director", director.token, s); break;
                case 1: r = s.call("POST", "/api/login", json(bj::object{{"username", "prefet@lauriers.test"},
                                                                          {"password", kPassword}}),
                                   {{"Content-Type", "application/json"}});
                    break;
                default:
                    r = send("PATCH", "/api/user/profile", secretary.token, json(bj::object{{"phone", "+229 97 00 00 0" + std::to_string(i % 10)}}),
                             "outage-" + std::to_string(worker) + "-" + std::to_string(i), s);
            }
            std::lock_guard lock(mu);
            ++(phaseAfter ? after : during)[r.status];
            examples.emplace(r.status, r.body + " retry-after=" + r.headers["retry-after"]);
            if (phaseAfter && ++answeredAfter >= 240) stop = true;
        }
    };
    // Every worker thread of the server holds a pooled connection before the restart.
    std::vector<std::thread> threads;
    for (int w = 0; w < 6; ++w) threads.emplace_back(load, w);
    ASSERT_TRUE(waitFor([&] { std::lock_guard l(mu); return during[200] > 30; }, std::chrono::seconds(30)));
    EXPECT_EQ(std::system(restart), 0);
    restarted = true;
    bool finished = waitFor([&] { return stop.load(); }, std::chrono::seconds(60));
    stop = true;
    for (auto& t : threads) t.join();
    ASSERT_TRUE(finished);

    for (auto& [status, n] : during) {
        EXPECT_TRUE(status == 200 || status == 503) << n << " x " << status << ": " << examples[status];
        if (status == 503) {
            EXPECT_EQ(examples[status].substr(examples[status].rfind('=') + 1), "2");
        }
    }
    // After the restart the old connections are noticed before use: nothing fails any more.
    for (auto& [status, n] : after) EXPECT_EQ(status, 200) << n << " x " << status << ": " << examples[status];
}

// A listening connection that hangs without closing must not keep stale answers for a route's whole
// cap (a minute for the dashboard): the heartbeat notices it and the cache stops serving.
TEST(DatabaseOutage, AHungChangeListenerStopsKeptAnswersWellBeforeTheirCap) {
    const char* admin = env("NORBELA_TEST_POSTGRES_URL");
    if (!admin || !env("NORBELA_TEST_POSTGRES_RESTART")) GTEST_SKIP() << "PostgreSQL seulement";
    if (::geteuid() != 0) GTEST_SKIP() << "geler un processus du serveur PostgreSQL demande root";
    Server a;
    auto dbName = a.database().substr(a.database().rfind('/') + 1);
    const std::string listeners = "SELECT pid FROM pg_stat_activity WHERE application_name = 'norbela-changes' "
                                  "AND datname = '" + dbName + "'";
    std::vector<std::string> pids;
    ASSERT_TRUE(waitFor([&] { return (pids = pgColumn(admin, listeners)).size() == 1; }, std::chrono::seconds(20)));
    Server b({}, a.database());

    auto s = login("secretaire@lauriers.test", kPassword, a);
    auto firstname = [&] {
        return std::string(get("/api/dashboard/director", s.token, a).json().at("user").at("firstname").as_string());
    };
    auto original = firstname();
    firstname();  // kept now

    pid_t frozen = std::stoi(pids.front());
    ASSERT_EQ(::kill(frozen, SIGSTOP), 0);
    EXPECT_EQ(send("PATCH", "/api/user/profile", s.token, json(bj::object{{"firstname", "Ailleurs"}}), {}, b).status, 200);
    auto started = std::chrono::steady_clock::now();
    bool seen = waitFor([&] { return firstname() == "Ailleurs"; }, std::chrono::seconds(30));
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    ::kill(frozen, SIGCONT);
    EXPECT_TRUE(seen) << "still stale after " << waited.count() << " ms";
    // Well before the minute the dashboard may be kept (the heartbeat's deadline is 1.5 s).
    EXPECT_LT(waited, std::chrono::seconds(30));
    send("PATCH", "/api/user/profile", s.token, json(bj::object{{"firstname", original}}), {}, a);
}
