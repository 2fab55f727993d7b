#pragma once
// The one store interface. SQL is written with PostgreSQL-style positional parameters ($1, $2...)
// and only in the subset both engines accept; nothing outside src/store knows which engine runs.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace norbela::store {

using Param = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using Params = std::vector<Param>;

inline Param optText(const std::optional<std::string>& v) { return v ? Param{*v} : Param{nullptr}; }

// A LIKE pattern matching `text` anywhere, its `%`, `_` and `\` taken literally; the SQL says
// `LIKE $n ESCAPE '\'`. Case and accents are the caller's to fold first.
inline std::string likeContains(std::string_view text) {
    std::string out = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out + "%";
}

// One column value as read: SQLite gives typed values, PostgreSQL gives text.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

class Row {
public:
    explicit Row(std::vector<Value> values) : values_(std::move(values)) {}
    bool isNull(std::size_t i) const { return std::holds_alternative<std::monostate>(values_.at(i)); }
    std::string text(std::size_t i) const;                 // "" for null
    std::optional<std::string> optText(std::size_t i) const;
    std::int64_t integer(std::size_t i) const;             // 0 for null
    std::optional<std::int64_t> optInteger(std::size_t i) const;
    double real(std::size_t i) const;
    bool boolean(std::size_t i) const { return integer(i) != 0; }
    std::size_t size() const { return values_.size(); }

private:
    std::vector<Value> values_;
};

struct Result {
    std::vector<Row> rows;
    std::int64_t affected = 0;
    bool empty() const { return rows.empty(); }
    const Row& first() const { return rows.at(0); }
};

// A write broke a UNIQUE constraint; `constraint` names it (index or constraint name when known,
// else "table.column").
class UniqueViolation : public std::runtime_error {
public:
    UniqueViolation(std::string constraint, const std::string& what)
        : std::runtime_error(what), constraint(std::move(constraint)) {}
    std::string constraint;
};

// Any other store failure (syntax, foreign key...).
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database could not be reached, or the connection broke. `nothingRan` tells that the failure
// came before the first statement of the borrowed connection, so the request may run again on a
// fresh one; otherwise the caller answers "try again later" and the idempotency key makes that safe.
class Unavailable : public StoreError {
public:
    Unavailable(const std::string& what, bool nothingRan) : StoreError(what), nothingRan(nothingRan) {}
    bool nothingRan;
};

enum class Engine { Sqlite, Postgres };

class Connection {
public:
    virtual ~Connection() = default;
    virtual Result run(std::string_view sql, const Params& params) = 0;
    // BEGIN for a write (BEGIN IMMEDIATE on SQLite, so that writers queue instead of losing updates).
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void savepoint(const char* name) = 0;
    virtual void rollbackTo(const char* name) = 0;
    virtual void release(const char* name) = 0;
    // Runs a whole script (several statements, no parameters): migrations.
    virtual void script(std::string_view sql) = 0;
    virtual Engine engine() const = 0;
    // The row of `sql` (a SELECT from one table by key), locked until the transaction ends, so that
    // concurrent writers of that row run one after the other. SQLite's write transaction already
    // holds the whole database; PostgreSQL locks the row.
    virtual std::optional<Row> lockForUpdate(std::string_view sql, const Params& params) = 0;

    Result query(std::string_view sql, const Params& params = {}) { return run(sql, params); }
    std::int64_t exec(std::string_view sql, const Params& params = {}) { return run(sql, params).affected; }
    std::optional<Row> one(std::string_view sql, const Params& params = {}) {
        auto r = run(sql, params);
        if (r.rows.empty()) return std::nullopt;
        return std::move(r.rows.front());
    }
};

class Database;

// Counts the commits that may have changed data. Connections bump it after each committed write;
// the engine also bumps it for commits it learns of from other processes.
struct ChangeCounter {
    std::atomic<std::uint64_t> value{1};
    void bump() { value.fetch_add(1, std::memory_order_acq_rel); }
    std::uint64_t read() const { return value.load(std::memory_order_acquire); }
};

// A connection borrowed from the pool; returned when destroyed.
class Lease {
public:
    Lease(Database* db, std::unique_ptr<Connection> c) : db_(db), conn_(std::move(c)) {}
    Lease(Lease&&) = default;
    Lease& operator=(Lease&&) = default;
    ~Lease();
    Connection& operator*() { return *conn_; }
    Connection* operator->() { return conn_.get(); }

private:
    Database* db_;
    std::unique_ptr<Connection> conn_;
};

class Database {
public:
    virtual ~Database() = default;
    virtual Lease acquire() = 0;
    virtual void giveBack(std::unique_ptr<Connection> c) = 0;
    virtual Engine engine() const = 0;
    // A number that moves whenever the data may have changed since it was last read: every commit of
    // this process, and the commits of other processes as the engine reports them (SQLite's data
    // version, PostgreSQL notifications). Answer caches keep an answer only while it stays the same.
    // Cheap enough to call on every request.
    virtual std::uint64_t changeStamp() = 0;
    // Short description of the database without secrets (for the log).
    virtual std::string describe() const = 0;
};

// "sqlite:PATH" or "postgres://..." / "postgresql://...". Throws std::invalid_argument otherwise.
std::unique_ptr<Database> open(const std::string& url, int poolSize);

struct Migration {
    long version;
    std::string name;
    std::string_view sql;
    std::optional<Engine> engine;  // set when the migration is written for one engine only
};
// The numbered migrations of server/migrations, compiled into the executable, in order.
const std::vector<Migration>& embeddedMigrations();
// Applies the migrations not yet applied, each in its own transaction; answers how many ran.
int migrate(Database& db, const std::vector<Migration>& migrations);

// Runs `work` in one write transaction, committing on return and rolling back on any exception.
template <class F>
auto inTransaction(Connection& c, F&& work) -> decltype(work()) {
    c.begin();
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            c.commit();
        } else {
            auto r = work();
            c.commit();
            return r;
        }
    } catch (...) {
        try { c.rollback(); } catch (...) {}
        throw;
    }
}

}  // namespace norbela::store
