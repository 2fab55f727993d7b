// Outgoing mail over SMTP: a small sink stands for the mail server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "common/outbox.hpp"
#include "harness.hpp"

using namespace test;
namespace bj = boost::json;
namespace fs = std::filesystem;

namespace {

// Makes a new directory under the system temp folder named by the prefix and two random numbers,
// so parallel runs and separate tests never share one. Removing it is the caller's job.
std::string tempFolder(const std::string& prefix) {
    std::random_device rd;
    auto dir = fs::temp_directory_path() / (prefix + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
    return dir.string();
}

// Binding to port 0 on the loopback makes the system pick an unused port. The acceptor closes on
// return, so the port is only known to have been free at that moment.
unsigned short freePort() {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::acceptor a(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return a.local_endpoint().port();
}

// Reads the whole file as raw bytes. If the file cannot be opened, the stream fails and the result
// is an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Polls every 25 ms until the predicate holds or the deadline passes. It then checks once more, so
// a condition that came true during the last sleep still counts as a success.
bool waitFor(const std::function<bool()>& done, int seconds = 30) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return done();
}

// The .eml files waiting directly in <data>/outbox.
std::vector<std::string> pending(const std::string& dataDir) {
    // Looks only at regular files with the .eml extension directly in the outbox. Subfolders such
    // as outbox/failed are not listed. The order is whatever the directory iteration gives.
    std::vector<std::string> out;
    auto dir = fs::path(dataDir) / "outbox";
    // An outbox that does not exist yet reads as nothing pending, not as an error.
    if (!fs::exists(dir)) return out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".eml") out.push_back(e.path().filename().string());
    return out;
}

// The SMTP sink (Python standard library) on a given port, storing what it receives.
class Sink {
public:
    // Refused addresses are passed to the script as extra arguments after the port and the folder.
    // The parent waits for the script to create a "ready" file in the folder before any test talks
    // to the port.
    explicit Sink(unsigned short port, std::vector<std::string> refused = {}) : folder_(tempFolder("norbela-sink-")) {
        std::vector<std::string> args{"python3", NORBELA_SMTP_SINK, std::to_string(port), folder_};
        for (auto& r : refused) args.push_back(r);
        pid_ = ::fork();
        // In the child, _exit(127) ends the process if execvp fails, so the child never returns
        // into the test runner.
        if (pid_ == 0) {
            std::vector<char*> argv;
            // args lives until execvp replaces the process, so the char pointers taken from it
            // stay valid for the call.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp("python3", argv.data());
            ::_exit(127);
        }
        if (!waitFor([&] { return fs::exists(fs::path(folder_) / "ready"); }, 20))
            throw std::runtime_error("the SMTP sink did not start");
    }
    // SIGTERM stops the sink, and waitpid reaps it so no zombie is left. Folder removal ignores
    // errors.
    ~Sink() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // Messages received so far, as Python's mail parser read them, in order of arrival.
    std::vector<bj::object> messages() const {
        // Each message is a JSON file named by its arrival number. The numeric sort puts 10 after
        // 9, which a string sort would not. A .json stem that is not a number makes stoi throw.
        std::vector<std::pair<int, bj::object>> found;
        for (auto& e : fs::directory_iterator(folder_))
            if (e.path().extension() == ".json")
                found.emplace_back(std::stoi(e.path().stem().string()), bj::parse(readFile(e.path())).as_object());
        std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<bj::object> out;
        for (auto& f : found) out.push_back(f.second);
        return out;
    }

private:
    std::string folder_;
    pid_t pid_ = -1;
};

// Starts a server whose log (standard error) goes to a file the test reads.
struct LoggedServer {
    // The file the server's standard error is written to. It is read back by log() and deleted by
    // the destructor.
    std::string logFile;
    std::unique_ptr<Server> server;
    LoggedServer(std::map<std::string, std::string> env, std::string dataDir = {}) {
        // The name holds the test process id and a random number, so concurrent tests get separate
        // files.
        logFile = (fs::temp_directory_path() / ("norbela-mail-log-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(std::random_device{}())))
                      .string();
        // Opened with mode 0600 and truncated. fd 2 is first saved with dup, then pointed at the
        // file, so anything the Server starts while it is built inherits the file as its standard
        // error.
        int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int saved = ::dup(2);
        ::dup2(fd, 2);
        ::close(fd);
        // The variable is set to 1 only while the Server is built. Afterwards it is unset again
        // only if it had no value, or an empty one, before.
        const char* verbose = std::getenv("NORBELA_TEST_VERBOSE");
        std::string before = verbose ? verbose : "";
        ::setenv("NORBELA_TEST_VERBOSE", "1", 1);
        // If construction throws, standard error is restored before rethrowing, so the test
        // runner's own output still reaches the terminal.
        try {
            server = std::make_unique<Server>(std::move(env), std::string(), std::move(dataDir));
        } catch (...) {
            ::dup2(saved, 2);
            ::close(saved);
            throw;
        }
        ::dup2(saved, 2);
        ::close(saved);
        // Restoring fd 2 after construction keeps later output of the test process out of the
        // server log.
        if (before.empty()) ::unsetenv("NORBELA_TEST_VERBOSE");
    }
    // The server is reset first so it stops writing before its log file is removed.
    ~LoggedServer() {
        server.reset();
        std::error_code ec;
        fs::remove(logFile, ec);
    }
    // Rereads the whole file on each call, which suits tests that poll it with waitFor.
    std::string log() const { return readFile(logFile); }
};

// Points the server at the sink on the loopback. The 1-second retry lets a redelivery happen well
// within waitFor's 30 seconds.
std::map<std::string, std::string> smtpEnv(unsigned short port) {
    return {{"NORBELA_SMTP_URL", "smtp://127.0.0.1:" + std::to_string(port)},
            {"NORBELA_SMTP_FROM", "Écoles Norbela <ecoles@norbela.test>"},
            {"NORBELA_SMTP_TIMEOUT_SECONDS", "10"},
            {"NORBELA_SMTP_RETRY_SECONDS", "1"}};
}

// Removes every carriage return, so a body that went through SMTP with CRLF line ends compares
// with one written using "\n".
std::string unix(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

}  // namespace

TEST(Mail, WithSmtpTheResetLinkArrivesByMailAndLeavesTheOutbox) {
    auto port = freePort();
    // The sink starts before the server, so the port already listens when the reset mail goes out.
    Sink sink(port);
    LoggedServer ls(smtpEnv(port));
    auto& s = *ls.server;

    auto r = s.call("POST", "/api/password/forgot", json(bj::object{{"identifier", "secretaire@lauriers.test"}}));
    ASSERT_EQ(r.status, 200);
    ASSERT_TRUE(waitFor([&] { return sink.messages().size() == 1; })) << ls.log();
    auto m = sink.messages().front();
    // The envelope sender is the bare address from NORBELA_SMTP_FROM, while the From header keeps
    // the display name too.
    EXPECT_EQ(m.at("mail_from"), "ecoles@norbela.test");
    EXPECT_EQ(m.at("rcpt_to"), (bj::array{"secretaire@lauriers.test"}));
    EXPECT_EQ(m.at("to"), "secretaire@lauriers.test");
    EXPECT_EQ(m.at("from"), "Écoles Norbela <ecoles@norbela.test>");
    EXPECT_EQ(m.at("subject"), "Norbela : réinitialisation de votre mot de passe");
    EXPECT_EQ(m.at("content_type"), "text/plain");
    EXPECT_EQ(m.at("charset"), "utf-8");
    // An empty defects array means Python's parser found nothing malformed in the message.
    EXPECT_EQ(m.at("defects"), bj::array{});
    EXPECT_FALSE(m.at("date").as_string().empty());
    EXPECT_NE(m.at("message_id").as_string().find("@norbela.test>"), bj::string::npos);
    std::string body(m.at("body").as_string());
    EXPECT_NE(body.find("Une réinitialisation du mot de passe"), std::string::npos) << body;

    // The link received opens the reset page, and the reset works.
    std::smatch link;
    // Captures the token after the reset path, limited to letters, digits, "_" and "-".
    ASSERT_TRUE(std::regex_search(body, link, std::regex(R"(/reinitialiser-mot-de-passe/([A-Za-z0-9_-]+))"))) << body;
    std::string token = link[1].str();
    EXPECT_EQ(s.call("GET", "/reinitialiser-mot-de-passe/" + token).status, 200);
    auto reset = s.call("POST", "/api/password/reset",
                        json(bj::object{{"token", token}, {"password", "Courrier-recu-2026"}}));
    EXPECT_EQ(reset.status, 200) << reset.body;
    EXPECT_NO_THROW(login("secretaire@lauriers.test", "Courrier-recu-2026", s));

    // Delivered mails leave the outbox; the log names the file and the outcome, never the token.
    EXPECT_TRUE(waitFor([&] { return pending(s.dataDir()).empty(); }));
    EXPECT_TRUE(waitFor([&] { return ls.log().find("courriel envoyé par SMTP") != std::string::npos; }));
    std::smatch named;
    auto log = ls.log();
    // Takes the .eml name from the success line and looks for the same name in the deposit line,
    // tying both log lines to one file.
    ASSERT_TRUE(std::regex_search(log, named, std::regex(R"(courriel envoyé par SMTP : (\S+\.eml))"))) << log;
    EXPECT_NE(log.find("courriel déposé dans l'outbox : " + named[1].str()), std::string::npos);
    // Neither the token nor the new password may appear anywhere in the log.
    EXPECT_EQ(log.find(token), std::string::npos);
    EXPECT_EQ(log.find("Courrier-recu-2026"), std::string::npos);
}

TEST(Mail, AMailWrittenWhileSmtpIsDownIsDeliveredOnceItIsBack) {
    auto port = freePort();  // nothing listens there yet
    LoggedServer ls(smtpEnv(port));
    auto& s = *ls.server;

    ASSERT_EQ(s.call("POST", "/api/password/forgot", json(bj::object{{"identifier", "comptable@lauriers.test"}})).status, 200);
    // Waits for the failed attempt to be logged before checking the outbox, so the file is known
    // to have been tried once.
    ASSERT_TRUE(waitFor([&] { return ls.log().find("échec de l'envoi SMTP de") != std::string::npos; })) << ls.log();
    auto waiting = pending(s.dataDir());
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_NE(ls.log().find("échec de l'envoi SMTP de " + waiting.front()), std::string::npos);

    // The sink comes up on the port only after the failure. Delivery then depends on the server
    // retrying the file on its own.
    Sink sink(port);
    ASSERT_TRUE(waitFor([&] { return sink.messages().size() == 1; })) << ls.log();
    EXPECT_EQ(sink.messages().front().at("rcpt_to"), (bj::array{"comptable@lauriers.test"}));
    EXPECT_TRUE(waitFor([&] { return pending(s.dataDir()).empty(); }));
    // The file goes before the outcome is logged: wait for the line too.
    EXPECT_TRUE(waitFor([&] { return ls.log().find("courriel envoyé par SMTP : " + waiting.front()) != std::string::npos; }))
        << ls.log();
}

TEST(Mail, PendingFilesGoAtStartAndARefusedRecipientIsSetAside) {
    // The data folder is created before any server exists, so the first block writes the outbox
    // directly.
    auto dataDir = tempFolder("norbela-mail-data-");
    {
        // Written while no SMTP was configured: files only, nothing is sent.
        norbela::Outbox files(dataDir);
        auto first = files.send({"parent@exemple.test", "Résultats d'été", "Ligne une\n.\nLigne après un point seul\n"});
        files.send({"inconnu@exemple.test", "Relance", "Bonjour\n"});
        struct stat st {};
        ASSERT_EQ(::stat(first.c_str(), &st), 0);
        // Outbox files are created readable and writable by the owner only.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(files.deliverPending(), 0);
        EXPECT_EQ(pending(dataDir).size(), 2u);
    }
    auto port = freePort();
    // The sink refuses this one recipient, which should send that message to outbox/failed instead
    // of retrying it.
    Sink sink(port, {"inconnu@exemple.test"});
    {
        // The server is given the existing data folder and finds both files already pending at
        // start.
        LoggedServer ls(smtpEnv(port), dataDir);
        ASSERT_TRUE(waitFor([&] { return pending(dataDir).empty() && sink.messages().size() == 1; })) << ls.log();
        auto m = sink.messages().front();
        EXPECT_EQ(m.at("rcpt_to"), (bj::array{"parent@exemple.test"}));
        EXPECT_EQ(m.at("subject"), "Résultats d'été");
        EXPECT_EQ(unix(std::string(m.at("body").as_string())), "Ligne une\n.\nLigne après un point seul\n");
        std::vector<std::string> failed;
        for (auto& e : fs::directory_iterator(fs::path(dataDir) / "outbox" / "failed"))
            failed.push_back(readFile(e.path()));
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_NE(failed.front().find("To: inconnu@exemple.test"), std::string::npos);
        EXPECT_NE(ls.log().find("refusé définitivement"), std::string::npos);
        EXPECT_EQ(ls.log().find("inconnu@exemple.test"), std::string::npos) << "addresses stay out of the log";
    }
    // Removed only after the server's block has closed, so nothing still writes into it.
    std::error_code ec;
    fs::remove_all(dataDir, ec);
}
