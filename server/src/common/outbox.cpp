// The outbox queue: writing a mail as a file, and the sender thread that delivers pending files
// oldest first with a growing delay after each failure.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "common/crypto.hpp"
#include "common/json.hpp"
#include "common/log.hpp"
#include "common/outbox.hpp"
#include "common/outbox_internal.hpp"

namespace norbela {
namespace fs = std::filesystem;

// Flushes the directory entry so a finished rename survives a crash. A directory that cannot be
// opened is ignored.
void outboxfiles::syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

Outbox::~Outbox() { stop(); }

// Names the file after the UTC second with ':' replaced by '-' plus a random id, so name order is
// time order for the sender. Messages from the same second sort by their random ids. Returns the
// final path and throws on any write failure.
std::string Outbox::send(const Mail& m) {
    fs::create_directories(folder_);
    ::chmod(folder_.c_str(), 0700);
    auto now = nowSeconds();
    auto stamp = json::isoTime(now);
    for (auto& c : stamp)
        if (c == ':') c = '-';
    std::string id = crypto::randomHex(6);
    std::string name = stamp + "-" + id + ".eml";
    std::string path = (fs::path(folder_) / name).string();
    std::string from = smtp_.from.empty() ? mail::defaultFrom({}) : smtp_.from;
    std::string content = mail::format(m, from, now, stamp + "." + id + "." + crypto::randomHex(4));
    // Written under a hidden name, then renamed: the sender never sees half a message.
    std::string tmp = (fs::path(folder_) / ("." + name + ".tmp")).string();
    // O_EXCL refuses to overwrite an existing temporary file; mode 0600 keeps the mail private to
    // the process user.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) throw std::runtime_error("outbox: écriture impossible");
    auto n = ::write(fd, content.data(), content.size());
    // The file is fsynced before the rename, so the name never points at data still in the cache.
    bool ok = n == static_cast<ssize_t>(content.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // On failure the temporary file is removed and nothing appears under the final name.
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        throw std::runtime_error("outbox: écriture incomplète");
    }
    outboxfiles::syncDirectory(folder_);
    log::info("courriel déposé dans l'outbox : " + name);
    // The sender thread is woken only when SMTP is set up; otherwise the file just waits in the
    // folder.
    if (smtpConfigured()) {
        std::lock_guard lock(mu_);
        woken_ = true;
        wake_.notify_one();
    }
    return path;
}

std::chrono::steady_clock::time_point Outbox::pass(int* delivered) {
    using clock = std::chrono::steady_clock;
    // Start from the next full scan; the loop below only ever brings this earlier.
    auto next = clock::now() + std::chrono::seconds(60);  // the folder is read again at least every minute
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        auto n = it->path().filename().string();
        if (it->is_regular_file(ec) && n.size() > 4 && n.front() != '.' && n.compare(n.size() - 4, 4, ".eml") == 0)
            names.push_back(n);
    }
    std::sort(names.begin(), names.end());  // oldest first: names start with the time
    // Drops retry state for files that vanished since the last pass. This relies on `names` being
    // sorted for binary_search.
    for (auto it = pending_.begin(); it != pending_.end();)
        it = std::binary_search(names.begin(), names.end(), it->first) ? std::next(it) : pending_.erase(it);

    for (const auto& name : names) {
        if (abort_.load()) break;
        // A file seen for the first time gets a fresh state, whose default time is taken here as
        // due now.
        auto& state = pending_[name];
        if (state.next > clock::now()) {
            next = std::min(next, state.next);
            continue;
        }
        std::string why;
        switch (deliverFile(name, why)) {
        case Outcome::Delivered:
            log::info("courriel envoyé par SMTP : " + name);
            pending_.erase(name);
            if (delivered) ++*delivered;
            break;
        // Only the retry state is forgotten; the file itself is left where it is.
        case Outcome::Skipped:
            pending_.erase(name);
            break;
        case Outcome::Refused: {
            auto failed = fs::path(folder_) / "failed";
            fs::create_directories(failed, ec);
            ::chmod(failed.c_str(), 0700);
            // Failures to create or rename into failed are kept in ec and not raised, so the pass
            // continues either way.
            fs::rename(fs::path(folder_) / name, failed / name, ec);
            log::error("courriel refusé définitivement (" + why + ") : " + name + " déplacé dans outbox/failed");
            pending_.erase(name);
            break;
        }
        case Outcome::Retry: {
            // A stop while delivering returns at once and leaves the file pending with its attempt
            // count unchanged.
            if (abort_.load()) {
                log::info("envoi SMTP interrompu par l'arrêt, courriel laissé en attente : " + name);
                return next;
            }
            state.attempts = std::min(state.attempts + 1, 30);
            // The delay doubles per attempt from retrySeconds until it reaches an hour, then is
            // capped at max(3600, retrySeconds). With 60 s: 60, 120, 240 ... and 3600 from the
            // seventh attempt on.
            long delay = smtp_.retrySeconds;
            for (int i = 1; i < state.attempts && delay < 3600; ++i) delay *= 2;
            delay = std::min(delay, std::max<long>(3600, smtp_.retrySeconds));
            state.next = clock::now() + std::chrono::seconds(delay);
            next = std::min(next, state.next);
            log::error("échec de l'envoi SMTP de " + name + " (" + why + ") ; nouvel essai dans " +
                       std::to_string(delay) + " s");
            break;
        }
        }
    }
    return next;
}

void Outbox::start() {
    // Does nothing without SMTP or when the thread already runs. The flags are reset so a stopped
    // outbox can start again.
    if (!smtpConfigured() || sender_.joinable()) return;
    abort_ = false;
    stopping_ = false;
    log::info("courriels : envoi SMTP vers " + smtpTarget() +
              (credentials_ ? " (avec identifiants, donc chiffré)" : "") + ", outbox " + folder_);
    sender_ = std::thread([this] { run(); });
}

void Outbox::run() {
    std::unique_lock lock(mu_);
    while (!stopping_) {
        // Cleared under the lock before the pass. A send during the pass sets it again, and the
        // wait below returns at once instead of sleeping until `next`.
        woken_ = false;
        lock.unlock();
        auto next = pass(nullptr);
        lock.lock();
        if (stopping_) break;
        // Sleeps until the earliest retry, at most a minute, unless send or stop wakes it first.
        wake_.wait_until(lock, next, [this] { return stopping_ || woken_; });
    }
}

void Outbox::stop() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
        // abort_ is atomic so pass can see it and cut a pass short without taking the mutex.
        abort_ = true;
        wake_.notify_all();
    }
    // Joins outside the lock, because the thread needs the mutex to leave its wait.
    if (sender_.joinable()) sender_.join();
}

// Runs one pass on the caller's thread and returns how many mails it delivered; 0 when SMTP is not
// configured.
int Outbox::deliverPending() {
    if (!smtpConfigured()) return 0;
    int delivered = 0;
    pass(&delivered);
    return delivered;
}

}  // namespace norbela
