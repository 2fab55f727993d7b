// norbela-server: serve | migrate | seed --demo | routes | create-school | --help
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

#include "common/crypto.hpp"
#include "common/log.hpp"
#include "common/outbox.hpp"
#include "core/seed.hpp"
#include "enrolment/online_payments.hpp"
#include "enrolment/reminders.hpp"
#include "http/app.hpp"
#include "http/server.hpp"
#include "modules.hpp"

using namespace norbela;

namespace {

// Reads the command and its options, then builds Settings with command-line values winning over
// environment variables, which win over defaults. routes needs no database. migrate, seed,
// create-school and serve all open the store and apply migrations first. seed, create-school and
// serve then also need the outbox and the signing key. serve alone purges expired rows, starts
// mail delivery and the reminder timer, and runs the HTTP server until it stops.
const char* kHelp = R"(norbela-server - serveur de gestion scolaire Norbela

Usage : norbela-server COMMANDE [OPTIONS]

Commandes :
  serve                 applique les migrations puis sert l'API (arrêt propre sur SIGINT/SIGTERM)
  migrate               applique les migrations de la base
  seed --demo           crée les données de démonstration (sans effet si elles existent)
  routes                affiche la table des routes (une ligne « MÉTHODE /chemin » par route)
  create-school         crée une école et son directeur, qui reçoit un lien pour choisir son mot de passe
                        --name NOM --director-email EMAIL --director-firstname PRÉNOM --director-lastname NOM
  --help                affiche cette aide

Options (et variables d'environnement) :
  --database URL        NORBELA_DATABASE   sqlite:CHEMIN ou postgres://... (défaut sqlite:$NORBELA_DATA_DIR/norbela.db)
  --listen HÔTE:PORT    NORBELA_LISTEN     défaut 127.0.0.1:8765
  --data-dir DOSSIER    NORBELA_DATA_DIR   défaut ./var (clé de signature, outbox, fichiers déposés)
  --ui-dir DOSSIER      NORBELA_UI_DIR     sert aussi l'interface construite (repli sur index.html)
  --releases-dir DOSSIER NORBELA_RELEASES_DIR versions publiées de l'application de bureau (latest.json et
                        paquets signés, servis sous /releases/ ; défaut DOSSIER_DE_DONNÉES/releases)
  --threads N           NORBELA_THREADS    fils réseau (défaut : un par cœur)
  --workers N           NORBELA_WORKERS    fils de traitement des requêtes (défaut : 4 par fil réseau)
  --public-url URL      NORBELA_PUBLIC_URL adresse publique utilisée dans les courriels
  --bench-route         NORBELA_BENCH_ROUTE=1  active la route nue /api/_bench/bare (banc d'essai)
  --demo-payments       NORBELA_DEMO_PAYMENTS=1  propose le prestataire de paiement de démonstration (aucun paiement réel)
  --no-access-log       NORBELA_ACCESS_LOG=0   coupe le journal des requêtes
  --test-mode           NORBELA_TEST_MODE=1    mode des tests automatisés, seul à accepter NORBELA_TEST_CLOCK
  --smtp-url URL        NORBELA_SMTP_URL   smtp://HÔTE:PORT (STARTTLS) ou smtps://HÔTE:PORT ; sans elle, les
                        courriels restent des fichiers dans DOSSIER/outbox
  --smtp-user NOM       NORBELA_SMTP_USER  identifiant SMTP (mot de passe : NORBELA_SMTP_PASSWORD seulement)
  --smtp-from ADRESSE   NORBELA_SMTP_FROM  expéditeur (défaut « Norbela <no-reply@domaine de l'adresse publique> »)
Autres variables : NORBELA_UI_ORIGINS (origines CORS supplémentaires, séparées par des virgules),
  NORBELA_JWT_SECRET (clé de signature partagée par plusieurs serveurs ; sinon générée dans le dossier
  de données), NORBELA_DEMO_PASSWORD, NORBELA_ACCESS_TTL_SECONDS, NORBELA_RESET_TTL_SECONDS,
  NORBELA_LOGIN_MAX_FAILURES, NORBELA_BODY_LIMIT_BYTES, NORBELA_SMTP_PASSWORD, NORBELA_SMTP_TIMEOUT_SECONDS
  (défaut 30), NORBELA_SMTP_RETRY_SECONDS (premier délai après un échec, doublé jusqu'à une heure ; défaut 60),
  NORBELA_ANSWER_CACHE_MB (mémoire des réponses de lecture gardées tant que les données ne changent pas ;
  défaut 64, 0 coupe ce cache), NORBELA_FAST_PASSWORD_HASH=1 (tests seulement), NORBELA_TEST_CLOCK (tests
  seulement, avec --test-mode : fichier dont l'instant, AAAA-MM-JJTHH:MM:SSZ, remplace l'heure du serveur).
)";

// An empty variable counts as unset, so NAME= in the environment falls back like a missing one.
std::string env(const char* name, std::string fallback = {}) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// The loop runs while i <= s.size(), so the text after the last comma is still read. Parts are
// trimmed of spaces, and empty ones are dropped: " a, b,,c " gives {"a","b","c"}, and "" gives
// nothing.
std::vector<std::string> splitComma(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i <= s.size()) {
        auto j = s.find(',', i);
        if (j == std::string::npos) j = s.size();
        auto part = s.substr(i, j - i);
        while (!part.empty() && part.back() == ' ') part.pop_back();
        while (!part.empty() && part.front() == ' ') part.erase(0, 1);
        if (!part.empty()) out.push_back(part);
        i = j + 1;
    }
    return out;
}

// The signing key: NORBELA_JWT_SECRET, else <data>/jwt-secret (created with mode 0600).
std::string loadJwtKey(const Settings& s) {
    // A secret from the environment must be at least 32 characters. It is never written to the
    // data folder.
    auto fromEnv = env("NORBELA_JWT_SECRET");
    if (!fromEnv.empty()) {
        if (fromEnv.size() < 32) throw std::runtime_error("NORBELA_JWT_SECRET doit compter au moins 32 caractères.");
        return fromEnv;
    }
    namespace fs = std::filesystem;
    fs::create_directories(s.dataDir);
    auto path = fs::path(s.dataDir) / "jwt-secret";
    // The key is written to a temporary file and then renamed, so jwt-secret only ever appears
    // with its full content. An existing file is reused as is, so tokens signed before a restart
    // stay valid.
    if (!fs::exists(path)) {
        auto key = crypto::randomHex(32);
        auto tmp = path.string() + ".tmp";
        {
            std::ofstream out(tmp, std::ios::trunc);
            ::chmod(tmp.c_str(), 0600);
            out << key;
        }
        ::chmod(tmp.c_str(), 0600);
        fs::rename(tmp, path);
    }
    std::ifstream in(path);
    std::string key;
    in >> key;
    // Only the first whitespace-delimited word is read. An empty, truncated or hand-edited file
    // shorter than 32 characters stops the start-up instead of signing with a weak key.
    if (key.size() < 32) throw std::runtime_error("clé de signature illisible : " + path.string());
    return key;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Running with no command prints the help but exits with 2, a usage error. An explicit help
    // request exits with 0.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << kHelp;
        return args.empty() ? 2 : 0;
    }
    std::string command = args[0];
    std::map<std::string, std::string> opts;
    std::vector<std::string> flags;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const auto& a = args[i];
        if (a == "--help") {
            std::cout << kHelp;
            return 0;
        }
        // These switches take no value. Any other --name needs a value, either as --name=value or
        // as the next argument. A trailing --name with nothing after it, or a bare word, is a
        // usage error.
        if (a == "--demo" || a == "--bench-route" || a == "--demo-payments" || a == "--no-access-log" || a == "--test-mode") {
            flags.push_back(a);
        } else if (a.rfind("--", 0) == 0) {
            auto eq = a.find('=');
            if (eq != std::string::npos) opts[a.substr(2, eq - 2)] = a.substr(eq + 1);
            else if (i + 1 < args.size()) opts[a.substr(2)] = args[++i];
            else {
                std::cerr << "Option sans valeur : " << a << "\n";
                return 2;
            }
        } else {
            std::cerr << "Argument inattendu : " << a << "\n";
            return 2;
        }
    }
    auto has = [&](const std::string& f) { return std::find(flags.begin(), flags.end(), f) != flags.end(); };
    // The command-line option wins, then the environment variable, then the fallback.
    auto opt = [&](const char* name, const char* var, std::string fallback = {}) {
        if (auto it = opts.find(name); it != opts.end()) return it->second;
        return env(var, std::move(fallback));
    };

    try {
        crypto::init();
        Services services;
        auto& s = services.settings;
        s.dataDir = opt("data-dir", "NORBELA_DATA_DIR", "./var");
        s.database = opt("database", "NORBELA_DATABASE", "sqlite:" + (std::filesystem::path(s.dataDir) / "norbela.db").string());
        s.listen = opt("listen", "NORBELA_LISTEN", "127.0.0.1:8765");
        s.uiDir = opt("ui-dir", "NORBELA_UI_DIR");
        s.releasesDir = opt("releases-dir", "NORBELA_RELEASES_DIR", (std::filesystem::path(s.dataDir) / "releases").string());
        s.publicUrl = opt("public-url", "NORBELA_PUBLIC_URL");
        s.uiOrigins = splitComma(env("NORBELA_UI_ORIGINS"));
        s.demoPassword = env("NORBELA_DEMO_PASSWORD", s.demoPassword);
        // The numeric settings go through std::stoi, std::stoll and std::stoull, which throw on
        // non-numeric text. The catch below reports that and exits with 1. A value of 0 for
        // threads or workers means "choose by default".
        s.threads = std::stoi(opt("threads", "NORBELA_THREADS", "0"));
        s.workers = std::stoi(opt("workers", "NORBELA_WORKERS", "0"));
        s.accessTtl = std::stoll(env("NORBELA_ACCESS_TTL_SECONDS", std::to_string(s.accessTtl)));
        s.resetTtl = std::stoll(env("NORBELA_RESET_TTL_SECONDS", std::to_string(s.resetTtl)));
        s.loginMaxFailures = std::stoi(env("NORBELA_LOGIN_MAX_FAILURES", std::to_string(s.loginMaxFailures)));
        s.bodyLimit = std::stoull(env("NORBELA_BODY_LIMIT_BYTES", std::to_string(s.bodyLimit)));
        // Megabytes are shifted into bytes, so the default 64 gives 67108864, and 0 gives 0, which
        // turns the cache off.
        s.answerCacheBytes = std::stoull(env("NORBELA_ANSWER_CACHE_MB", "64")) << 20;
        s.smtp.url = opt("smtp-url", "NORBELA_SMTP_URL");
        s.smtp.user = opt("smtp-user", "NORBELA_SMTP_USER");
        s.smtp.password = env("NORBELA_SMTP_PASSWORD");
        s.smtp.from = opt("smtp-from", "NORBELA_SMTP_FROM",
                          mail::defaultFrom(s.publicUrl.empty() ? "http://" + s.listen : s.publicUrl));
        s.smtp.timeoutSeconds = std::stoi(env("NORBELA_SMTP_TIMEOUT_SECONDS", std::to_string(s.smtp.timeoutSeconds)));
        s.smtp.retrySeconds = std::stoi(env("NORBELA_SMTP_RETRY_SECONDS", std::to_string(s.smtp.retrySeconds)));
        s.benchRoute = has("--bench-route") || env("NORBELA_BENCH_ROUTE") == "1";
        enrolment::offerDemoPayments(has("--demo-payments") || env("NORBELA_DEMO_PAYMENTS") == "1");
        if (has("--no-access-log") || env("NORBELA_ACCESS_LOG") == "0") log::setAccessLog(false);
        crypto::setFastPasswordHashing(env("NORBELA_FAST_PASSWORD_HASH") == "1");
        // A test clock moves the server's "now": refused unless the process runs in test mode, so that a
        // variable left in a production environment cannot change the server's dates.
        if (auto clockFile = env("NORBELA_TEST_CLOCK"); !clockFile.empty()) {
            if (!has("--test-mode") && env("NORBELA_TEST_MODE") != "1") {
                std::cerr << "NORBELA_TEST_CLOCK est réservé aux tests automatisés : il n'est accepté qu'avec "
                             "--test-mode (NORBELA_TEST_MODE=1).\n";
                return 2;
            }
            useTestClock(clockFile);
            if (command == "serve") log::info("mode test : l'heure du serveur est lue dans " + clockFile);
        }

        // Printing the route table registers every module's routes, but it opens no database and
        // writes no data.
        if (command == "routes") {
            http::Router router;
            modules::registerRoutes(router, s);
            for (const auto& line : router.table()) std::cout << line << "\n";
            return 0;
        }
        if (command != "serve" && command != "migrate" && command != "seed" && command != "create-school") {
            std::cerr << "Commande inconnue : " << command << "\n\n" << kHelp;
            return 2;
        }
        // For SQLite, the path after the 7-character "sqlite:" prefix has its parent folder
        // created. A bare file name has no parent and is left alone.
        if (s.database.rfind("sqlite:", 0) == 0) {
            auto parent = std::filesystem::path(s.database.substr(7)).parent_path();
            if (!parent.empty()) std::filesystem::create_directories(parent);
        }
        // hardware_concurrency() may return 0, so std::max keeps at least one network thread. With
        // 8 cores and no options this gives 8 threads, 32 workers and a pool of 34 connections.
        int threads = s.threads > 0 ? s.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        // One store connection per request handler, plus the CLI and timers.
        int workers = s.workers > 0 ? s.workers : 4 * threads;
        services.db = store::open(s.database, workers + 2);
        // Migrations are applied for every command that reaches this point, so seed, create-school
        // and serve always run on an up-to-date schema.
        int ran = store::migrate(*services.db, store::embeddedMigrations());
        if (ran > 0 || command == "migrate")
            log::info("migrations appliquées : " + std::to_string(ran) + " (" + services.db->describe() + ")");
        if (command == "migrate") return 0;
        services.outbox = std::make_shared<Outbox>(s.dataDir, s.smtp);
        services.jwtKey = loadJwtKey(s);
        // The demo seed needs the explicit --demo flag. modules::seedDemo runs each module's seed
        // in the list order.
        if (command == "seed") {
            if (!has("--demo")) {
                std::cerr << "Utilisez : norbela-server seed --demo\n";
                return 2;
            }
            modules::seedDemo(services);
            return 0;
        }
        if (command == "create-school") {
            // Missing options become empty strings here. Their validation is left to
            // core::createSchool.
            core::NewSchool ns{opts["name"], opts["director-email"], opts["director-firstname"], opts["director-lastname"]};
            auto id = core::createSchool(services, ns);
            // Mail is delivered right away, so that with SMTP the director's link leaves before
            // the command exits. Otherwise the message explains where the mail now waits.
            bool mailed = services.outbox->deliverPending() > 0;
            std::cout << "École créée (identifiant " << id << "). Le directeur reçoit un lien pour choisir son mot de passe ("
                      << (mailed                              ? "envoyé par SMTP"
                          : services.outbox->smtpConfigured() ? "en attente dans " + services.outbox->folder() +
                                                                    ", envoyé par le serveur dès que possible"
                                                              : "déposé dans " + services.outbox->folder())
                      << ").\n";
            return 0;
        }
        // A hash of a random password that is never shown, computed once at start-up for the serve
        // command.
        services.dummyPasswordHash = crypto::hashPassword(crypto::randomHex(16));
        {
            // Idempotency keys are kept settings.idempotencyTtl (30 days); old tokens and links go too.
            auto lease = services.db->acquire();
            auto now = nowSeconds();
            lease->exec("DELETE FROM idempotency_keys WHERE created_at < $1", {now - s.idempotencyTtl});
            // Refresh tokens and reset links are purged only one day (86400 s) after they expire.
            lease->exec("DELETE FROM refresh_tokens WHERE expires_at < $1", {now - 86400});
            lease->exec("DELETE FROM password_resets WHERE expires_at < $1", {now - 86400});
        }
        services.outbox->start();  // pending mails first
        http::Router routes;
        modules::registerRoutes(routes, s);
        http::App app(services, std::move(routes));
        // The reminder timer lives for the rest of this block, so it runs exactly as long as
        // http::serve. Its result becomes the process's exit code.
        enrolment::ReminderTimer reminders(*services.db, services.outbox);  // daily instalment reminders
        log::info("base : " + services.db->describe() + (s.uiDir.empty() ? "" : " ; interface : " + s.uiDir));
        return http::serve(app, s);
    } catch (const std::exception& e) {
        // Any std::exception raised during setup or by a command ends the process with code 1 and
        // its message on stderr.
        std::cerr << "Erreur : " << e.what() << "\n";
        return 1;
    }
}
