#pragma once
// Outgoing mail. Every mail is first written as a file in <data>/outbox/ (mode 0600, an RFC 5322
// message); the log names the file, never its content. Without SMTP settings the file is the
// delivery. With them, a background sender delivers each file through libcurl and deletes it once the
// server accepted it; a failed attempt leaves the file where it is and is tried again with a growing
// delay (and at the next start). A recipient refused for good moves the file to outbox/failed/.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "common/settings.hpp"

namespace norbela {

struct Mail {
    std::string to;
    std::string subject;
    std::string text;
};

namespace mail {
// "Norbela <no-reply@host>" with the host of the public address when it is a domain name.
std::string defaultFrom(const std::string& publicUrl);
// The bare address of "Name <addr>" or "addr"; empty when it is not a plausible address.
std::string addressOf(std::string_view mailbox);
// A header value as is when it is printable ASCII, else as UTF-8 encoded-words folded on several lines.
std::string encodeHeader(std::string_view text);
// The whole message: headers (CRLF), a blank line, the body (8bit, or quoted-printable when a line is
// too long for 8bit). Throws std::invalid_argument for a recipient that is not a single address.
std::string format(const Mail& m, const std::string& from, std::int64_t unixSeconds, const std::string& messageId);
}  // namespace mail

class Outbox {
public:
    explicit Outbox(std::string dataDir, SmtpSettings smtp = {});
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // Writes the mail to the outbox and wakes the sender. Answers the file written. Throws on failure.
    std::string send(const Mail& mail);
    // Starts the background sender when SMTP is configured (pending files first). No-op otherwise.
    void start();
    // Stops the sender: an attempt in progress is cut short and its file stays pending.
    void stop();
    // One pass over the pending files in the calling thread (for the command line). Answers how many
    // were delivered.
    int deliverPending();

    bool smtpConfigured() const { return !smtp_.url.empty(); }
    // "smtp://host:port" without credentials, for messages.
    std::string smtpTarget() const;
    const std::string& folder() const { return folder_; }

private:
    enum class Outcome { Delivered, Retry, Refused, Skipped };
    struct Pending {
        int attempts = 0;
        std::chrono::steady_clock::time_point next{};
    };
    Outcome deliverFile(const std::string& name, std::string& why);
    // Answers the time of the next due attempt.
    std::chrono::steady_clock::time_point pass(int* delivered);
    void run();

    std::string folder_;
    SmtpSettings smtp_;
    std::string envelopeFrom_;
    bool credentials_ = false;
    std::atomic<bool> abort_{false};  // cuts an attempt in progress short on stop
    std::mutex mu_;
    std::condition_variable wake_;
    bool woken_ = false;
    bool stopping_ = false;
    std::map<std::string, Pending> pending_;  // back-off of files that failed; only the sender touches it
    std::thread sender_;
};

}  // namespace norbela
