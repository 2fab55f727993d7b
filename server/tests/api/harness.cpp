/*
 * Launches the server binary as a child process on a loopback port, with a fresh SQLite file or a
 * newly created PostgreSQL database, seeds the demo data, and waits until a health request proves
 * this very process is the one answering. All configuration is gathered in env_, which run copies
 * into each forked child. Once the server is up, call and raw open one short-lived TCP connection
 * per request to port_. The destructor stops the process, then drops the database and data folder
 * the constructor made. A gtest global environment owns the one shared Server behind server().
 */
#include "harness.hpp"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

namespace test {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = net::ip::tcp;

const char* const kJwtSecret = "test-secret-test-secret-test-secret-0123456789";
const char* const kPassword = "Norbela-test-2026";

namespace {
// Binds port 0 so the OS picks an unused port, then releases it when the acceptor is destroyed;
// another process may take it before the server binds, which the constructor's retry loop handles.
unsigned short freePort() {
    net::io_context ioc;
    tcp::acceptor a(ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
}

// Only lower-case letters and digits, so the result can go unquoted into a database name or a host
// name.
std::string randomSuffix() {
    std::random_device rd;
    std::string s;
    for (int i = 0; i < 10; ++i) s += "abcdefghijklmnopqrstuvwxyz0123456789"[rd() % 36];
    return s;
}

// Opens one connection per statement. Only PGRES_COMMAND_OK counts as success, so a statement that
// returns rows throws. The message is copied before PQclear and PQfinish free it.
void pgExec(const std::string& url, const std::string& sql) {
    PGconn* c = PQconnectdb(url.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::string m = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("postgres: " + m);
    }
    PGresult* r = PQexec(c, sql.c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string m = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error("postgres: " + m);
}

// postgres://user@host:port/dbname -> same URL with another database name.
std::string withDatabase(const std::string& url, const std::string& name) {
    auto slash = url.find('/', url.find("://") + 3);
    auto q = url.find('?');
    return url.substr(0, slash) + "/" + name + (q == std::string::npos ? "" : url.substr(q));
}
}  // namespace

boost::json::value Reply::json() const { return boost::json::parse(body); }
// Answers empty when the body is not JSON, not an object, or has no "message"; parse and type
// errors are swallowed.
std::string Reply::message() const {
    try {
        auto v = boost::json::parse(body);
        if (auto m = v.as_object().if_contains("message")) return std::string(m->as_string());
    } catch (...) {
    }
    return {};
}

Server::Server(std::map<std::string, std::string> extraEnv, std::string database, std::string dataDir,
               std::string clock)
    : database_(std::move(database)), dataDir_(std::move(dataDir)) {
    // Only a folder made here is owned, and the destructor removes only owned folders.
    if (dataDir_.empty()) {
        dataDir_ = (std::filesystem::temp_directory_path() / ("norbela-api-" + randomSuffix())).string();
        std::filesystem::create_directories(dataDir_);
        ownsData_ = true;
    }
    // Demo data is seeded only into a database made here; a database passed in is reused as it
    // stands.
    bool seed = database_.empty();
    if (database_.empty()) {
        const char* pg = std::getenv("NORBELA_TEST_POSTGRES_URL");
        if (pg && *pg) {
            pgAdmin_ = pg;
            pgName_ = "norbela_t_" + randomSuffix();
            pgExec(pgAdmin_, "CREATE DATABASE " + pgName_);
            database_ = withDatabase(pgAdmin_, pgName_);
        } else {
            database_ = "sqlite:" + dataDir_ + "/norbela.db";
        }
    }
    port_ = freePort();
    env_ = {{"NORBELA_DATABASE", database_},
            {"NORBELA_DATA_DIR", dataDir_},
            {"NORBELA_LISTEN", "127.0.0.1:" + std::to_string(port_)},
            {"NORBELA_JWT_SECRET", kJwtSecret},
            {"NORBELA_DEMO_PASSWORD", kPassword},
            {"NORBELA_FAST_PASSWORD_HASH", "1"},
            {"NORBELA_THREADS", "2"}};
    // The clock file is written and its variables are put in env_ before the seed command runs, so
    // seeding already sees the test clock.
    if (!clock.empty()) {
        clockFile_ = dataDir_ + "/test-clock";
        setClock(clock);
        env_["NORBELA_TEST_MODE"] = "1";
        env_["NORBELA_TEST_CLOCK"] = clockFile_;
    }
    // An origin only this server admits: the start-up check knows it is talking to this server and
    // not to another process's that took the same free port first.
    const std::string origin = "http://harness-" + randomSuffix() + ".test";
    env_["NORBELA_UI_ORIGINS"] = origin;
    for (auto& [k, v] : extraEnv) env_[k] = k == "NORBELA_UI_ORIGINS" ? v + "," + origin : v;
    // Runs synchronously and must exit with status 0 before serve starts.
    if (seed) run({"seed", "--demo"}, true);
    // A port taken between its choice and the server's start: the server stops; start again elsewhere.
    for (int attempt = 0;; ++attempt) {
        run({"serve"}, false);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Polls every 20 ms for up to 60 s while the child is running. Connection errors are
        // ignored because the server may not be listening yet, and only a 200 that echoes the
        // origin counts.
        while (alive() && std::chrono::steady_clock::now() < deadline) {
            try {
                auto r = call("GET", "/api/health", {}, {{"Origin", origin}});
                if (r.status == 200 && r.headers["access-control-allow-origin"] == origin) return;
            } catch (...) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A child still running at the deadline is hung. A child that died is retried on a new
        // port, at most three tries (attempts 0, 1 and 2).
        if (alive()) throw std::runtime_error("the server did not answer /api/health in time");
        if (attempt == 2) throw std::runtime_error("the server stopped during start-up");
        port_ = freePort();
        env_["NORBELA_LISTEN"] = "127.0.0.1:" + std::to_string(port_);
    }
}

// waitpid reaps the killed child; pid_ = -1 makes alive and the destructor skip it.
void Server::crash() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

// Waits for the process to exit after SIGTERM before dropping its database; FORCE ends any
// sessions left, and errors are ignored so the destructor never throws.
Server::~Server() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (!pgName_.empty()) {
        try {
            pgExec(pgAdmin_, "DROP DATABASE IF EXISTS " + pgName_ + " WITH (FORCE)");
        } catch (...) {
        }
    }
    if (ownsData_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

// In the child, the environment is set from env_ and execv replaces the process. _exit(127)
// reports a failed exec without running the parent's destructors, and with wait set that status
// makes run throw.
void Server::run(const std::vector<std::string>& args, bool wait) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // The server ends with the test process, even when that one crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::unsetenv("NORBELA_UI_DIR");
        for (auto& [k, v] : env_) ::setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(NORBELA_SERVER_BINARY)};
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!std::getenv("NORBELA_TEST_VERBOSE")) {
            // Keep the test output readable; errors still show through the exit status.
            FILE* f = std::freopen("/dev/null", "w", stderr);
            (void)f;
        }
        ::execv(NORBELA_SERVER_BINARY, argv.data());
        ::_exit(127);
    }
    // wait=true is for one-off commands and throws on a nonzero or signal exit. Otherwise pid_
    // keeps the child for alive, crash and the destructor.
    if (wait) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("server command failed");
    } else {
        pid_ = pid;
    }
}

// Throws logic_error unless the server was built with a clock.
void Server::setClock(const std::string& isoUtc) const {
    if (clockFile_.empty()) throw std::logic_error("this server has no test clock");
    // Written aside, then renamed: the server never reads half a file.
    auto tmp = clockFile_ + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << isoUtc << "\n";
    }
    std::filesystem::rename(tmp, clockFile_);
}

// Opens its own store handle per call, apart from the server process, and runs the statement
// through a lease.
void Server::sql(const std::string& statement, const norbela::store::Params& params) const {
    auto db = norbela::store::open(database_, 1);
    auto lease = db->acquire();
    lease->exec(statement, params);
}

// WNOHANG returns 0 while the child runs; once it has exited, this call reaps it, and every later
// call also reports false.
bool Server::alive() const {
    if (pid_ <= 0) return false;
    int status = 0;
    return ::waitpid(pid_, &status, WNOHANG) == 0;
}

// A fresh io_context and connection per call, with one 30 s deadline covering connect, write and
// read. JSON is the default Content-Type only for a non-empty body and only when no header is
// spelled exactly "Content-Type".
Reply Server::call(const std::string& method, const std::string& target, const std::string& body,
                   const std::map<std::string, std::string>& headers) const {
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.expires_after(std::chrono::seconds(30));
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_));
    bhttp::request<bhttp::string_body> req{bhttp::string_to_verb(method), target, 11};
    req.set(bhttp::field::host, "127.0.0.1");
    bool hasType = false;
    for (auto& [k, v] : headers) {
        req.set(k, v);
        if (k == "Content-Type") hasType = true;
    }
    if (!body.empty() && !hasType) req.set(bhttp::field::content_type, "application/json");
    req.body() = body;
    req.prepare_payload();
    beast::error_code wec;
    // A write error is ignored because the server may answer and close before reading the whole
    // body.
    bhttp::write(stream, req, wec);  // a refused body may be cut short: the answer still counts
    beast::flat_buffer buf;
    bhttp::response_parser<bhttp::string_body> parser;
    // 64 << 20 = 67,108,864 bytes, so large downloads parse whole.
    parser.body_limit(64 << 20);
    bhttp::read(stream, buf, parser);
    auto res = parser.release();
    Reply r;
    r.status = static_cast<int>(res.result_int());
    r.body = res.body();
    // Header names are lower-cased for lookup, and a repeated field keeps its last value.
    for (auto& f : res) {
        std::string n(f.name_string());
        for (auto& c : n) c = static_cast<char>(std::tolower(c));
        r.headers[n] = std::string(f.value());
    }
    beast::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    return r;
}

// A failed read yields status 0 with an empty body, as when the server closes without answering;
// no headers are filled. Connect and write errors throw.
Reply Server::raw(const std::string& bytes) const {
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.expires_after(std::chrono::seconds(30));
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_));
    net::write(stream, net::buffer(bytes));
    beast::flat_buffer buf;
    bhttp::response<bhttp::string_body> res;
    beast::error_code ec;
    bhttp::read(stream, buf, res, ec);
    Reply r;
    if (ec) return r;
    r.status = static_cast<int>(res.result_int());
    r.body = res.body();
    return r;
}

namespace {
// Set in SetUp and cleared in TearDown; server() dereferences it unchecked, so it is valid only
// while tests run.
Server* shared = nullptr;
class Environment : public ::testing::Environment {
public:
    void SetUp() override { shared = new Server(); }
    void TearDown() override {
        delete shared;
        shared = nullptr;
    }
};
}  // namespace

Server& server() { return *shared; }

// Throws on any status but 200. Operator[] inserts null for an absent field, so as_string then
// throws.
Session login(const std::string& username, const std::string& password, const Server& s) {
    auto r = s.call("POST", "/api/login", json(boost::json::object{{"username", username}, {"password", password}}));
    if (r.status != 200) throw std::runtime_error("login failed for " + username + ": " + std::to_string(r.status));
    Session out;
    out.answer = r.json().as_object();
    out.token = std::string(out.answer["token"].as_string());
    out.refresh = std::string(out.answer["refresh_token"].as_string());
    return out;
}

Reply get(const std::string& target, const std::string& token, const Server& s) {
    return s.call("GET", target, {}, {{"Authorization", "Bearer " + token}, {"Accept", "application/ld+json"}});
}

Reply send(const std::string& method, const std::string& target, const std::string& token, const std::string& body,
           const std::string& key, const Server& s) {
    std::map<std::string, std::string> h{{"Authorization", "Bearer " + token}, {"Content-Type", "application/ld+json"}};
    // The idempotency header is sent only for a non-empty key.
    if (!key.empty()) h["X-Idempotency-Key"] = key;
    return s.call(method, target, body, h);
}

std::string json(const boost::json::value& v) { return boost::json::serialize(v); }

norbela::store::Result sql(const std::string& statement, const norbela::store::Params& params, const Server& s) {
    auto db = norbela::store::open(s.database(), 1);
    auto lease = db->acquire();
    return lease->query(statement, params);
}

void sqlScript(const std::string& script, const Server& s) {
    auto db = norbela::store::open(s.database(), 1);
    auto lease = db->acquire();
    lease->script(script);
}

// rfind at position 0 is a prefix test: true for "postgres…" URLs, false for "sqlite:" ones.
bool onPostgres(const Server& s) { return s.database().rfind("postgres", 0) == 0; }

}  // namespace test

// gtest takes ownership of the environment and calls its SetUp before the first test and its
// TearDown after the last.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new test::Environment);
    return RUN_ALL_TESTS();
}
