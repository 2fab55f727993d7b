// PostgreSQL engine (libpq): a small bounded pool, statements prepared once per connection.
#include <libpq-fe.h>
#include <poll.h>
#include <sodium.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "store/store.hpp"

namespace norbela::store {
namespace {

class PgResult {
public:
    explicit PgResult(PGresult* r) : r_(r) {}
    ~PgResult() { PQclear(r_); }
    PgResult(const PgResult&) = delete;
    PGresult* get() const { return r_; }

private:
    PGresult* r_;
};

// Commits are announced on this channel, with the announcing server's id as payload, so that every
// server sharing the database drops the answers it cached.
constexpr const char* kChangesChannel = "norbela_changes";
constexpr const char* kAnnounceChange = "SELECT pg_notify('norbela_changes', $1)";
constexpr std::size_t kMaxPrepared = 1000;  // statements kept prepared per connection

// What one server process shares with its connections: its id on the channel and its change counter.
struct ChangeFeed {
    std::string serverId;
    ChangeCounter counter;
};

class PgConnection final : public Connection {
public:
    PgConnection(const std::string& url, std::shared_ptr<ChangeFeed> feed) : feed_(std::move(feed)) {
        conn_ = PQconnectdb(url.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            std::string msg = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw Unavailable("postgres: connexion impossible: " + msg, true);
        }
        execute("SET client_min_messages TO WARNING; SET TIME ZONE 'UTC'");
    }
    ~PgConnection() override { PQfinish(conn_); }

    Result run(std::string_view sql, const Params& params) override {
        const std::string& name = prepare(sql);
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            const auto& p = params[i];
            if (std::holds_alternative<std::nullptr_t>(p)) {
                values[i] = nullptr;
                continue;
            }
            if (auto n = std::get_if<std::int64_t>(&p)) texts[i] = std::to_string(*n);
            else if (auto d = std::get_if<double>(&p)) texts[i] = std::to_string(*d);
            else texts[i] = std::get<std::string>(p);
            values[i] = texts[i].c_str();
        }
        PgResult res(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(), nullptr,
                                    nullptr, 0));
        check(res.get());
        Result out;
        int nrows = PQntuples(res.get()), ncols = PQnfields(res.get());
        out.rows.reserve(nrows);
        for (int r = 0; r < nrows; ++r) {
            std::vector<Value> vals;
            vals.reserve(ncols);
            for (int c = 0; c < ncols; ++c) {
                if (PQgetisnull(res.get(), r, c)) vals.emplace_back(std::monostate{});
                else vals.emplace_back(std::string(PQgetvalue(res.get(), r, c), PQgetlength(res.get(), r, c)));
            }
            out.rows.emplace_back(std::move(vals));
        }
        const char* n = PQcmdTuples(res.get());
        out.affected = (n && *n) ? std::stoll(n) : 0;
        if (std::string_view(PQcmdStatus(res.get())).rfind("SELECT", 0) != 0) wrote();
        return out;
    }

    void begin() override { execute("BEGIN"); }
    void commit() override {
        if (dirty_) announce();
        execute("COMMIT");
        if (dirty_) feed_->counter.bump();
        dirty_ = false;
    }
    void rollback() override {
        dirty_ = false;
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE) execute("ROLLBACK");
    }
    void savepoint(const char* n) override { execute(std::string("SAVEPOINT ") + n); }
    void rollbackTo(const char* n) override { execute(std::string("ROLLBACK TO SAVEPOINT ") + n); }
    void release(const char* n) override { execute(std::string("RELEASE SAVEPOINT ") + n); }
    void script(std::string_view sql) override {
        execute(std::string(sql));
        wrote();
    }
    Engine engine() const override { return Engine::Postgres; }
    std::optional<Row> lockForUpdate(std::string_view sql, const Params& params) override {
        return one(std::string(sql) + " FOR UPDATE", params);
    }
    bool healthy() const { return PQstatus(conn_) == CONNECTION_OK; }

    // Handed out by the pool: the next failure of the link counts as "before any statement".
    void leased() { ranOnLease_ = false; }

    // An idle connection has nothing to read unless its backend spoke first: a server that shuts
    // down or restarts sends its farewell (or closes the link) to every idle connection. Reading it
    // tells a dead connection from a live one without a round trip.
    bool stillOpen() {
        if (PQstatus(conn_) != CONNECTION_OK) return false;
        pollfd p{PQsocket(conn_), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return true;
        return PQconsumeInput(conn_) == 1 && PQstatus(conn_) == CONNECTION_OK;
    }

private:
    // A write inside a transaction is announced with its commit (a notification is delivered only
    // then); outside one it has committed already.
    void wrote() {
        if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
            announce();
            feed_->counter.bump();
        } else {
            dirty_ = true;
        }
    }
    void announce() {
        const std::string& name = prepare(kAnnounceChange);
        const char* values[] = {feed_->serverId.c_str()};
        PgResult res(PQexecPrepared(conn_, name.c_str(), 1, values, nullptr, nullptr, 0));
        check(res.get());
    }
    void execute(const std::string& sql) {
        PgResult res(PQexec(conn_, sql.c_str()));
        check(res.get());
    }
    const std::string& prepare(std::string_view sql) {
        auto key = std::string(sql);
        if (auto it = names_.find(key); it != names_.end()) return it->second;
        if (names_.size() >= kMaxPrepared) {
            // Texts built from input shapes (lists, optional clauses) must not grow the server's memory.
            execute("DEALLOCATE ALL");
            names_.clear();
        }
        std::string name = "s" + std::to_string(names_.size() + 1);
        PgResult res(PQprepare(conn_, name.c_str(), key.c_str(), 0, nullptr));
        check(res.get());
        return names_.emplace(std::move(key), std::move(name)).first->second;
    }
    void check(PGresult* r) {
        auto st = PQresultStatus(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) {
            ranOnLease_ = true;
            return;
        }
        std::string msg = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
        if (PQstatus(conn_) == CONNECTION_BAD) throw Unavailable("postgres: connexion perdue: " + msg, !ranOnLease_);
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        if (state && std::string(state) == "23505") {
            const char* cons = PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME);
            throw UniqueViolation(cons ? cons : "", msg);
        }
        throw StoreError("postgres: " + msg);
    }

    PGconn* conn_ = nullptr;
    std::unordered_map<std::string, std::string> names_;
    std::shared_ptr<ChangeFeed> feed_;
    bool dirty_ = false;
    bool ranOnLease_ = false;
};

// Listens on the change channel with a connection of its own and bumps the counter for each commit
// announced by another server. While it is not listening, every stamp differs from the last, so that
// nothing is served from a cache that could miss a change.
//
// A link can also hang without closing (a frozen backend, a half-open TCP connection): the listener
// then hears nothing and would keep cached answers for as long as their routes allow. So it sends
// itself a heartbeat through the same connection every half second; when none has come back for
// `kHeartbeatDeadline`, it stops listening, which stops the caching, and connects again.
class ChangeListener {
public:
    static constexpr auto kHeartbeatEvery = std::chrono::milliseconds(500);
    static constexpr auto kHeartbeatDeadline = std::chrono::milliseconds(1500);

    ChangeListener(std::string url, std::shared_ptr<ChangeFeed> feed)
        : url_(std::move(url)), feed_(std::move(feed)), heartbeatChannel_("norbela_heartbeat_" + feed_->serverId),
          thread_([this] { loop(); }) {}
    ~ChangeListener() {
        stop_ = true;
        thread_.join();
    }
    bool listening() const { return listening_.load(std::memory_order_acquire); }

private:
    using Clock = std::chrono::steady_clock;

    void loop() {
        while (!stop_) {
            PGconn* c = PQconnectdb(url_.c_str());
            bool ok = PQstatus(c) == CONNECTION_OK;
            if (ok) {
                auto sql = std::string("SET application_name = 'norbela-changes'; LISTEN ") + kChangesChannel +
                           "; LISTEN " + heartbeatChannel_;
                PGresult* r = PQexec(c, sql.c_str());
                ok = PQresultStatus(r) == PGRES_COMMAND_OK;
                PQclear(r);
            }
            if (ok && PQsetnonblocking(c, 1) == 0) {
                listening_ = true;
                feed_->counter.bump();  // commits made while nobody listened
                listen(c);
                listening_ = false;
                feed_->counter.bump();
            }
            PQfinish(c);
            for (int i = 0; i < 10 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // Returns when the connection closed, failed, or stopped answering its heartbeat.
    void listen(PGconn* c) {
        const std::string beat = "NOTIFY " + heartbeatChannel_;
        auto lastHeard = Clock::now();
        auto nextBeat = lastHeard;
        bool beatInFlight = false;
        while (!stop_) {
            auto now = Clock::now();
            if (now - lastHeard > kHeartbeatDeadline) return;
            if (!beatInFlight && now >= nextBeat) {
                if (!PQsendQuery(c, beat.c_str())) return;
                beatInFlight = true;
                nextBeat = now + kHeartbeatEvery;
            }
            if (PQflush(c) < 0) return;
            pollfd p{PQsocket(c), POLLIN, 0};
            if (::poll(&p, 1, 100) < 0 && errno != EINTR) return;
            if (!PQconsumeInput(c) || PQstatus(c) != CONNECTION_OK) return;
            while (beatInFlight && !PQisBusy(c)) {
                PGresult* r = PQgetResult(c);
                if (!r) {
                    beatInFlight = false;
                    break;
                }
                PQclear(r);
            }
            while (PGnotify* n = PQnotifies(c)) {
                if (heartbeatChannel_ == n->relname) lastHeard = Clock::now();
                else if (feed_->serverId != n->extra) feed_->counter.bump();
                PQfreemem(n);
            }
        }
    }
    std::string url_;
    std::shared_ptr<ChangeFeed> feed_;
    std::string heartbeatChannel_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> listening_{false};
    std::thread thread_;
};

std::string randomServerId() {
    unsigned char bytes[12];
    randombytes_buf(bytes, sizeof bytes);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

class PgDatabase final : public Database {
public:
    static constexpr auto kConnectPatience = std::chrono::seconds(5);
    static constexpr auto kConnectRetryEvery = std::chrono::milliseconds(100);

    PgDatabase(std::string url, int poolSize) : url_(std::move(url)), max_(poolSize) {
        feed_->serverId = randomServerId();
    }
    Lease acquire() override {
        std::unique_lock lock(mu_);
        if (!cv_.wait_for(lock, std::chrono::seconds(30), [&] { return !idle_.empty() || open_ < max_; }))
            throw Unavailable("postgres: aucune connexion disponible", true);
        while (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            auto* pg = static_cast<PgConnection*>(c.get());
            if (pg->stillOpen()) {
                pg->leased();
                return Lease(this, std::move(c));
            }
            --open_;  // closed by the database (a restart): dropped, and a fresh one opened below
        }
        ++open_;
        lock.unlock();
        // A database that restarts refuses connections for a moment (a fast restart takes one or two
        // seconds): the request waits for it, up to kConnectPatience, rather than failing at once.
        auto deadline = std::chrono::steady_clock::now() + kConnectPatience;
        for (;;) {
            try {
                return Lease(this, std::make_unique<PgConnection>(url_, feed_));
            } catch (const Unavailable&) {
                if (std::chrono::steady_clock::now() + kConnectRetryEvery < deadline) {
                    std::this_thread::sleep_for(kConnectRetryEvery);
                    continue;
                }
                lock.lock();
                --open_;
                cv_.notify_one();
                throw;
            } catch (...) {
                lock.lock();
                --open_;
                cv_.notify_one();
                throw;
            }
        }
    }
    void giveBack(std::unique_ptr<Connection> c) override {
        auto* pg = static_cast<PgConnection*>(c.get());
        bool keep = pg->healthy();
        if (keep) {
            try { pg->rollback(); } catch (...) { keep = false; }
        }
        std::lock_guard lock(mu_);
        if (keep) idle_.push_back(std::move(c));
        else --open_;
        cv_.notify_one();
    }
    Engine engine() const override { return Engine::Postgres; }
    std::uint64_t changeStamp() override {
        // The listener starts with the first caller that caches: command-line tools never do.
        std::call_once(listenerStarted_, [&] { listener_ = std::make_unique<ChangeListener>(url_, feed_); });
        if (!listener_->listening()) feed_->counter.bump();
        return feed_->counter.read();
    }
    std::string describe() const override {
        // Host and database only: never the password.
        auto at = url_.find('@');
        return "PostgreSQL " + (at == std::string::npos ? url_.substr(0, url_.find("://") + 3) : url_.substr(at + 1));
    }

private:
    std::string url_;
    int max_;
    int open_ = 0;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::shared_ptr<ChangeFeed> feed_ = std::make_shared<ChangeFeed>();
    std::once_flag listenerStarted_;
    std::unique_ptr<ChangeListener> listener_;
};
}  // namespace

std::unique_ptr<Database> openPostgres(const std::string& url, int poolSize) {
    auto db = std::make_unique<PgDatabase>(url, poolSize);
    db->acquire();
    return db;
}

}  // namespace norbela::store
