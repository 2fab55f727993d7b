/*
 * Writes timestamped one-line records to standard error under three levels. Each record is built
 * without the lock, and one mutex guards only the fwrite so that records from concurrent threads
 * do not interleave. Access records can be switched off at runtime through an atomic flag that
 * access() checks before doing any work.
 */
#include "common/log.hpp"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace norbela::log {
namespace {
std::mutex mu;
std::atomic<bool> accessOn{true};

void write(std::string_view level, std::string_view line) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // Stamps are UTC whatever the host time zone.
    gmtime_r(&t, &tm);
    char ts[32];
    std::strftime(ts, sizeof ts, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::string out;
    out.reserve(line.size() + 48);
    out.append(ts).append(" ").append(level).append(" ").append(line).append("\n");
    // Only the write itself is serialised; formatting above runs unlocked.
    std::lock_guard lock(mu);
    std::fwrite(out.data(), 1, out.size(), stderr);
}
}  // namespace

void info(std::string_view line) { write("INFO", line); }
void error(std::string_view line) { write("ERROR", line); }
void setAccessLog(bool on) { accessOn = on; }

void access(std::string_view method, std::string_view path, int status, double millis) {
    if (!accessOn) return;
    // The path only: the query string may carry search texts or codes.
    auto q = path.find('?');
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.2fms", millis);
    std::string line;
    // With no '?', substr(0, npos) keeps the whole path.
    line.append(method).append(" ").append(path.substr(0, q)).append(" ").append(std::to_string(status)).append(" ").append(ms);
    write("ACCESS", line);
}
}  // namespace norbela::log
