// PostgreSQL engine (libpq): a small bounded pool, statements prepared once per connection.
#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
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

class PgConnection final : public Connection {
public:
    explicit PgConnection(const std::string& url) {
        conn_ = PQconnectdb(url.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            std::string msg = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw StoreError("postgres: connexion impossible: " + msg);
        }
        script("SET client_min_messages TO WARNING; SET TIME ZONE 'UTC'");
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
        return out;
    }

    void begin() override { script("BEGIN"); }
    void commit() override { script("COMMIT"); }
    void rollback() override {
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE) script("ROLLBACK");
    }
    void savepoint(const char* n) override { script(std::string("SAVEPOINT ") + n); }
    void rollbackTo(const char* n) override { script(std::string("ROLLBACK TO SAVEPOINT ") + n); }
    void release(const char* n) override { script(std::string("RELEASE SAVEPOINT ") + n); }
    void script(std::string_view sql) override {
        PgResult res(PQexec(conn_, std::string(sql).c_str()));
        check(res.get());
    }
    Engine engine() const override { return Engine::Postgres; }
    bool healthy() const { return PQstatus(conn_) == CONNECTION_OK; }

private:
    const std::string& prepare(std::string_view sql) {
        auto key = std::string(sql);
        if (auto it = names_.find(key); it != names_.end()) return it->second;
        std::string name = "s" + std::to_string(names_.size() + 1);
        PgResult res(PQprepare(conn_, name.c_str(), key.c_str(), 0, nullptr));
        check(res.get());
        return names_.emplace(std::move(key), std::move(name)).first->second;
    }
    void check(PGresult* r) {
        auto st = PQresultStatus(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) return;
        std::string msg = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        if (state && std::string(state) == "23505") {
            const char* cons = PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME);
            throw UniqueViolation(cons ? cons : "", msg);
        }
        throw StoreError("postgres: " + msg);
    }

    PGconn* conn_ = nullptr;
    std::unordered_map<std::string, std::string> names_;
};

class PgDatabase final : public Database {
public:
    PgDatabase(std::string url, int poolSize) : url_(std::move(url)), max_(poolSize) {}
    Lease acquire() override {
        std::unique_lock lock(mu_);
        if (!cv_.wait_for(lock, std::chrono::seconds(30), [&] { return !idle_.empty() || open_ < max_; }))
            throw StoreError("postgres: aucune connexion disponible");
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(this, std::move(c));
        }
        ++open_;
        lock.unlock();
        try {
            return Lease(this, std::make_unique<PgConnection>(url_));
        } catch (...) {
            lock.lock();
            --open_;
            cv_.notify_one();
            throw;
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
};

}  // namespace

std::unique_ptr<Database> openPostgres(const std::string& url, int poolSize) {
    auto db = std::make_unique<PgDatabase>(url, poolSize);
    db->acquire();
    return db;
}

}  // namespace norbela::store
