#pragma once
// Settings of one server process (flags, then environment, then defaults) and the shared services.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/clock.hpp"
#include "store/store.hpp"

namespace norbela {

// Outgoing mail by SMTP; an empty url keeps mails as files in the outbox only.
struct SmtpSettings {
    std::string url;                // smtp://host:port (STARTTLS) or smtps://host:port (TLS)
    std::string user;
    std::string password;           // never logged
    std::string from;               // "Name <address>"
    int timeoutSeconds = 30;        // one delivery attempt
    int retrySeconds = 60;          // first delay after a failure; doubles up to one hour
};

struct Settings {
    std::string database;           // sqlite:PATH or postgres://...
    std::string listen = "127.0.0.1:8765";
    std::string dataDir = "./var";
    std::string uiDir;              // optional built interface
    std::string releasesDir;        // published desktop releases (latest.json and packages); default <data>/releases
    std::vector<std::string> uiOrigins;
    std::string demoPassword = "Norbela-demo-2026";
    std::string migrationsDir;
    std::string publicUrl;          // base of links in mails; default http://<listen>
    int threads = 0;                // network threads; 0 = one per core
    int workers = 0;                // request handlers (they wait on the store); 0 = 4 per network thread
    std::int64_t accessTtl = 15 * 60;
    std::int64_t refreshTtl = 30 * 24 * 3600;
    std::int64_t resetTtl = 30 * 60;
    std::int64_t setPasswordTtl = 7 * 24 * 3600;   // first password of an account created for someone
    std::int64_t idempotencyTtl = 30 * 24 * 3600;
    std::size_t bodyLimit = 1 << 20;
    std::size_t answerCacheBytes = 64 << 20;  // answers of read routes kept between changes; 0 = off
    std::size_t uploadLimit = 5 << 20;
    int readTimeoutSeconds = 30;
    int loginMaxFailures = 5;
    std::int64_t loginWindow = 15 * 60;
    bool benchRoute = false;
    SmtpSettings smtp;
};

class Outbox;

struct Services {
    Settings settings;
    std::unique_ptr<store::Database> db;
    std::string jwtKey;
    std::shared_ptr<Outbox> outbox;
    std::string dummyPasswordHash;  // verified for unknown accounts so that timing tells nothing
};

}  // namespace norbela
