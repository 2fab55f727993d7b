// SQLite engine: WAL, foreign keys, busy timeout, one statement cache per connection.
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "store/store.hpp"

namespace norbela::store {
namespace {

// "$12" -> "?12": SQLite binds "?NNN" to exactly that index, whatever the order of appearance.
std::string toSqliteParams(std::string_view sql) {
    std::string out;
    out.reserve(sql.size());
    for (std::size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] == '$' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1])))
            out += '?';
        else
            out += sql[i];
    }
    return out;
}

constexpr std::size_t kMaxPrepared = 1000;  // statements kept prepared per connection

// The one statement whose type differs: an auto-numbered key.
std::string toSqliteScript(std::string sql) {
    const std::string from = "BIGSERIAL PRIMARY KEY", to = "INTEGER PRIMARY KEY";
    for (auto p = sql.find(from); p != std::string::npos; p = sql.find(from, p + to.size()))
        sql.replace(p, from.size(), to);
    return sql;
}

class SqliteConnection final : public Connection {
public:
    SqliteConnection(const std::string& path, std::shared_ptr<std::timed_mutex> writeLock,
                     std::shared_ptr<ChangeCounter> changes)
        : writeLock_(std::move(writeLock)), changes_(std::move(changes)) {
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "open failed";
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("sqlite: " + msg);
        }
        sqlite3_busy_timeout(db_, 10000);
        // Reads go through the memory map and a 16 MiB page cache per connection instead of copying
        // pages through read(); sorts stay in memory. synchronous=FULL syncs the log at every commit: a
        // write answered to the client (a printed receipt) survives a power cut, which NORMAL does not
        // promise in WAL mode.
        execute("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL; "
                "PRAGMA mmap_size=268435456; PRAGMA cache_size=-16384; PRAGMA temp_store=MEMORY;");
    }
    ~SqliteConnection() override {
        unlockWriter();
        for (auto& [_, s] : cache_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    Result run(std::string_view sql, const Params& params) override {
        sqlite3_stmt* st = prepare(sql);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        for (std::size_t i = 0; i < params.size(); ++i) bind(st, static_cast<int>(i + 1), params[i]);
        Result out;
        int cols = sqlite3_column_count(st);
        for (;;) {
            int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                std::vector<Value> vals;
                vals.reserve(cols);
                for (int c = 0; c < cols; ++c) {
                    switch (sqlite3_column_type(st, c)) {
                        case SQLITE_INTEGER: vals.emplace_back(std::int64_t{sqlite3_column_int64(st, c)}); break;
                        case SQLITE_FLOAT: vals.emplace_back(sqlite3_column_double(st, c)); break;
                        case SQLITE_NULL: vals.emplace_back(std::monostate{}); break;
                        default: {
                            auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                            vals.emplace_back(std::string(p, sqlite3_column_bytes(st, c)));
                        }
                    }
                }
                out.rows.emplace_back(std::move(vals));
            } else if (rc == SQLITE_DONE) {
                break;
            } else {
                fail(st, rc);
            }
        }
        out.affected = sqlite3_changes(db_);
        sqlite3_reset(st);
        if (!sqlite3_stmt_readonly(st)) wrote();
        return out;
    }

    // Writers of this process queue on one lock instead of polling SQLite's busy handler, whose
    // growing sleeps would stall them; BEGIN IMMEDIATE still guards against other processes.
    void begin() override {
        if (!writeLock_->try_lock_for(std::chrono::seconds(10))) throw StoreError("sqlite: base occupée");
        holding_ = true;
        try {
            execute("BEGIN IMMEDIATE");
        } catch (...) {
            unlockWriter();
            throw;
        }
    }
    void commit() override {
        execute("COMMIT");
        unlockWriter();
        if (dirty_) changes_->bump();
        dirty_ = false;
    }
    void rollback() override {
        if (!sqlite3_get_autocommit(db_)) execute("ROLLBACK");
        unlockWriter();
        dirty_ = false;
    }
    void unlockWriter() {
        if (holding_) {
            holding_ = false;
            writeLock_->unlock();
        }
    }
    void savepoint(const char* n) override { execute(std::string("SAVEPOINT ") + n); }
    void rollbackTo(const char* n) override { execute(std::string("ROLLBACK TO SAVEPOINT ") + n); }
    void release(const char* n) override { execute(std::string("RELEASE SAVEPOINT ") + n); }
    void script(std::string_view sql) override {
        execute(toSqliteScript(std::string(sql)));
        wrote();
    }
    Engine engine() const override { return Engine::Sqlite; }
    // The write transaction (BEGIN IMMEDIATE) already holds the database's write lock.
    std::optional<Row> lockForUpdate(std::string_view sql, const Params& params) override { return one(sql, params); }

private:
    // A write inside a transaction counts when it commits; outside one it has committed already.
    void wrote() {
        if (sqlite3_get_autocommit(db_)) changes_->bump();
        else dirty_ = true;
    }
    void execute(const std::string& s) {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string msg = err ? err : "error";
            sqlite3_free(err);
            throw StoreError("sqlite: " + msg);
        }
    }
    sqlite3_stmt* prepare(std::string_view sql) {
        auto key = std::string(sql);
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
        if (cache_.size() >= kMaxPrepared) {
            // Texts built from input shapes (lists, optional clauses) must not grow the memory.
            for (auto& [_, s] : cache_) sqlite3_finalize(s);
            cache_.clear();
        }
        auto text = toSqliteParams(sql);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db_, text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &st,
                               nullptr) != SQLITE_OK)
            throw StoreError(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
        cache_.emplace(std::move(key), st);
        return st;
    }
    static void bind(sqlite3_stmt* st, int i, const Param& p) {
        if (std::holds_alternative<std::nullptr_t>(p)) sqlite3_bind_null(st, i);
        else if (auto n = std::get_if<std::int64_t>(&p)) sqlite3_bind_int64(st, i, *n);
        else if (auto d = std::get_if<double>(&p)) sqlite3_bind_double(st, i, *d);
        else {
            const auto& s = std::get<std::string>(p);
            sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
    }
    [[noreturn]] void fail(sqlite3_stmt* st, int rc) {
        std::string msg = sqlite3_errmsg(db_);
        int ext = sqlite3_extended_errcode(db_);
        sqlite3_reset(st);
        if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) {
            // "UNIQUE constraint failed: users.email"
            auto p = msg.find(": ");
            throw UniqueViolation(p == std::string::npos ? msg : msg.substr(p + 2), msg);
        }
        throw StoreError("sqlite (" + std::to_string(rc) + "): " + msg);
    }

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    std::shared_ptr<std::timed_mutex> writeLock_;
    std::shared_ptr<ChangeCounter> changes_;
    bool holding_ = false;
    bool dirty_ = false;
};

// Reads SQLite's data version on a connection of its own: it moves when any other connection, of
// this process or another one, commits.
class DataVersionWatch {
public:
    explicit DataVersionWatch(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &st_, nullptr) != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "open failed";
            sqlite3_close(db_);
            throw StoreError("sqlite: " + msg);
        }
    }
    ~DataVersionWatch() {
        sqlite3_finalize(st_);
        sqlite3_close(db_);
    }
    // True when the version moved since the last call (and on a read failure, to be safe).
    bool moved() {
        int rc = sqlite3_step(st_);
        auto v = rc == SQLITE_ROW ? sqlite3_column_int64(st_, 0) : -1;
        // Reset at once: a stepped statement keeps a read open, and an open read stops the WAL from
        // being checkpointed back to its start.
        sqlite3_reset(st_);
        if (rc != SQLITE_ROW) return true;
        bool changed = v != last_;
        last_ = v;
        return changed;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
    std::int64_t last_ = -1;
};

class SqliteDatabase final : public Database {
public:
    SqliteDatabase(std::string path, int poolSize) : path_(std::move(path)), max_(poolSize) {}
    Lease acquire() override {
        {
            std::lock_guard lock(mu_);
            if (!idle_.empty()) {
                auto c = std::move(idle_.back());
                idle_.pop_back();
                return Lease(this, std::move(c));
            }
        }
        return Lease(this, std::make_unique<SqliteConnection>(path_, writeLock_, changes_));
    }
    void giveBack(std::unique_ptr<Connection> c) override {
        try { c->rollback(); } catch (...) { return; }
        std::lock_guard lock(mu_);
        if (static_cast<int>(idle_.size()) < max_) idle_.push_back(std::move(c));
    }
    Engine engine() const override { return Engine::Sqlite; }
    std::uint64_t changeStamp() override {
        std::lock_guard lock(watchMu_);
        if (!watch_) watch_ = std::make_unique<DataVersionWatch>(path_);
        if (watch_->moved()) changes_->bump();
        return changes_->read();
    }
    std::string describe() const override { return "SQLite " + path_; }

private:
    std::string path_;
    int max_;
    std::mutex mu_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::shared_ptr<std::timed_mutex> writeLock_ = std::make_shared<std::timed_mutex>();
    std::shared_ptr<ChangeCounter> changes_ = std::make_shared<ChangeCounter>();
    std::mutex watchMu_;
    std::unique_ptr<DataVersionWatch> watch_;
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& path, int poolSize) {
    auto db = std::make_unique<SqliteDatabase>(path, poolSize);
    db->acquire();  // fails early when the file cannot be opened
    return db;
}

}  // namespace norbela::store
