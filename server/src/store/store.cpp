/*
 * Reads typed column values out of result rows, returns borrowed connections to their pool, picks
 * the database engine from the address prefix, and applies schema migrations. Row accessors
 * convert between the variant kinds an engine may deliver, so callers read the same column the
 * same way on SQLite and PostgreSQL. migrate works on one leased connection: it ensures the
 * bookkeeping table exists, reads the versions already applied, and then runs each pending
 * migration together with its bookkeeping insert inside one transaction.
 */
#include "store/store.hpp"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <sstream>

#include "common/clock.hpp"

namespace norbela::store {

std::unique_ptr<Database> openSqlite(const std::string& path, int poolSize);
std::unique_ptr<Database> openPostgres(const std::string& url, int poolSize);

// Null gives "", integers are printed in decimal, and doubles go through a default ostream, which
// keeps six significant digits (3.14159265 becomes "3.14159").
std::string Row::text(std::size_t i) const {
    const auto& v = values_.at(i);
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    if (auto d = std::get_if<double>(&v)) {
        std::ostringstream o;
        o << *d;
        return o.str();
    }
    return {};
}

std::optional<std::string> Row::optText(std::size_t i) const {
    if (isNull(i)) return std::nullopt;
    return text(i);
}

// PostgreSQL delivers booleans as text "t"/"f", so these map to 1/0 here. A double is truncated
// toward zero (2.9 gives 2). Text that does not start with digits leaves out at 0, and "12abc"
// gives 12.
std::int64_t Row::integer(std::size_t i) const {
    const auto& v = values_.at(i);
    if (auto n = std::get_if<std::int64_t>(&v)) return *n;
    if (auto d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    if (auto s = std::get_if<std::string>(&v)) {
        if (*s == "t" || *s == "true") return 1;
        if (*s == "f" || *s == "false") return 0;
        std::int64_t out = 0;
        std::from_chars(s->data(), s->data() + s->size(), out);
        return out;
    }
    return 0;
}

std::optional<std::int64_t> Row::optInteger(std::size_t i) const {
    if (isNull(i)) return std::nullopt;
    return integer(i);
}

double Row::real(std::size_t i) const {
    const auto& v = values_.at(i);
    if (auto d = std::get_if<double>(&v)) return *d;
    if (auto n = std::get_if<std::int64_t>(&v)) return static_cast<double>(*n);
    // std::stod throws std::invalid_argument on text that does not start with a number; an empty
    // string is read as 0.0 instead.
    if (auto s = std::get_if<std::string>(&v)) return s->empty() ? 0.0 : std::stod(*s);
    return 0.0;
}

// A moved-from Lease holds no connection, so only the lease that still owns it gives it back.
Lease::~Lease() {
    if (db_ && conn_) db_->giveBack(std::move(conn_));
}

std::unique_ptr<Database> open(const std::string& url, int poolSize) {
    // The seven-character prefix is stripped, so "sqlite:data/app.db" opens "data/app.db".
    // PostgreSQL addresses are passed whole.
    if (url.rfind("sqlite:", 0) == 0) return openSqlite(url.substr(7), poolSize);
    if (url.rfind("postgres://", 0) == 0 || url.rfind("postgresql://", 0) == 0)
        return openPostgres(url, poolSize);
    throw std::invalid_argument("Adresse de base de données non reconnue (sqlite:CHEMIN ou postgres://...)");
}

namespace {
constexpr const char* kCreateMigrationTable =
    "CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, name TEXT NOT NULL, "
    "applied_at BIGINT NOT NULL)";
constexpr const char* kAppliedVersions = "SELECT version FROM schema_migrations";
constexpr const char* kRecordMigration =
    "INSERT INTO schema_migrations (version, name, applied_at) VALUES ($1, $2, $3)";
}  // namespace

int migrate(Database& db, const std::vector<Migration>& files) {
    auto lease = db.acquire();
    auto& c = *lease;
    c.exec(kCreateMigrationTable);
    std::vector<long> applied;
    // Every applied version is loaded at once and searched linearly for each file.
    for (auto& r : c.query(kAppliedVersions).rows) applied.push_back(r.integer(0));
    int ran = 0;
    for (const auto& m : files) {
        // Migrations bound to the other engine are skipped and never recorded, so they stay
        // pending there.
        if (m.engine && *m.engine != c.engine()) continue;
        if (std::find(applied.begin(), applied.end(), m.version) != applied.end()) continue;
        // The script and its record commit together: if the script throws, nothing is recorded,
        // the exception leaves migrate, and no later file runs.
        inTransaction(c, [&] {
            c.script(m.sql);
            c.exec(kRecordMigration, {std::int64_t{m.version}, m.name,
                                      nowSeconds()});
        });
        ++ran;
    }
    return ran;
}

}  // namespace norbela::store
