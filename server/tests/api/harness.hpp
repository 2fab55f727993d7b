#pragma once
// Starts the real server on a free loopback port with a fresh database (SQLite file, or a new
// PostgreSQL database when NORBELA_TEST_POSTGRES_URL is set) and talks to it over HTTP.
#include <boost/json.hpp>
#include <map>
#include <string>
#include <vector>

#include "store/store.hpp"

namespace test {

struct Reply {
    int status = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // lower-case names
    boost::json::value json() const;
    std::string message() const;
};

class Server {
public:
    // extraEnv: more variables for the serve process. Reuses `database` when given. With `clock` (an
    // ISO 8601 UTC instant, "2027-01-31T22:50:00Z") the server runs in test mode on a test clock that
    // starts there (the demo data too) and that setClock moves.
    explicit Server(std::map<std::string, std::string> extraEnv = {}, std::string database = {},
                    std::string dataDir = {}, std::string clock = {});
    ~Server();
    Server(const Server&) = delete;

    Reply call(const std::string& method, const std::string& target, const std::string& body = {},
               const std::map<std::string, std::string>& headers = {}) const;
    Reply raw(const std::string& bytes) const;  // sends bytes as is, reads one answer
    bool alive() const;
    // Kills the server process at once (SIGKILL, as a power cut would) and waits for it; the database
    // and data folder stay for a server started on them.
    void crash();
    // Moves the test clock (a server started with `clock` only) to an ISO 8601 UTC instant.
    void setClock(const std::string& isoUtc) const;
    // Runs one statement on the server's database: for fixtures that no route sets (a school's time
    // zone), never to check what a route answers.
    void sql(const std::string& statement, const norbela::store::Params& params = {}) const;
    const std::string& database() const { return database_; }
    const std::string& dataDir() const { return dataDir_; }
    unsigned short port() const { return port_; }

private:
    void run(const std::vector<std::string>& args, bool wait);
    std::map<std::string, std::string> env_;
    std::string database_, dataDir_, pgAdmin_, pgName_, clockFile_;
    bool ownsData_ = false;
    unsigned short port_ = 0;
    int pid_ = -1;
};

// The suite's shared server (seeded with the demo data).
Server& server();
extern const char* const kJwtSecret;
extern const char* const kPassword;

// Helpers on the shared server.
struct Session {
    std::string token, refresh;
    boost::json::object answer;
};
Session login(const std::string& username, const std::string& password = kPassword, const Server& s = server());
Reply get(const std::string& target, const std::string& token, const Server& s = server());
Reply send(const std::string& method, const std::string& target, const std::string& token, const std::string& body,
           const std::string& key = {}, const Server& s = server());
std::string json(const boost::json::value& v);

// The server's database, for fixtures no endpoint makes (a cancelled registration, a failing table);
// what a test checks goes through the API.
norbela::store::Result sql(const std::string& statement, const norbela::store::Params& params = {},
                           const Server& s = server());
void sqlScript(const std::string& script, const Server& s = server());
bool onPostgres(const Server& s = server());

}  // namespace test
