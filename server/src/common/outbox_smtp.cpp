// The SMTP transport of the outbox: its settings, and the delivery of one file through libcurl.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "common/outbox.hpp"
#include "common/outbox_internal.hpp"

namespace norbela {
namespace fs = std::filesystem;
using outboxfiles::syncDirectory;

namespace {

std::once_flag curlOnce;

struct Upload {
    const std::string* data;
    std::size_t offset = 0;
};

std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    std::size_t n = std::min(size * count, up->data->size() - up->offset);
    std::copy_n(up->data->data() + up->offset, n, buffer);
    up->offset += n;
    return n;
}

int abortWhenStopping(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// The first header block of a stored message; values folded on several lines are joined.
std::string headerValue(const std::string& message, std::string_view name) {
    std::istringstream in(message);
    std::string line, value;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;
        if (inside && (line[0] == ' ' || line[0] == '\t')) {
            value += line;
            continue;
        }
        if (inside) break;
        if (line.size() > name.size() && line[name.size()] == ':' &&
            std::equal(name.begin(), name.end(), line.begin(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            value = line.substr(name.size() + 1);
            inside = true;
        }
    }
    return value;
}

// Bare LF (mails written by hand or by an older version) as CRLF.
std::string crlf(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 64);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
        out += s[i];
    }
    return out;
}

// What the SMTP server made of one transfer.
struct Transfer {
    CURLcode code = CURLE_OK;
    long reply = 0;      // the server's last reply code, 0 when none
    std::string error;   // curl's error text
};

// One delivery of `message` to `to`; `abort` cuts it short. Nothing when libcurl cannot start one.
std::optional<Transfer> transfer(const SmtpSettings& smtp, const std::string& envelopeFrom, bool credentials,
                                 std::atomic<bool>& abort, const std::string& message, const std::string& to) {
    CURL* curl = curl_easy_init();
    if (!curl) return std::nullopt;
    char error[CURL_ERROR_SIZE] = {0};
    Upload up{&message};
    curl_slist* rcpt = curl_slist_append(nullptr, ("<" + to + ">").c_str());
    std::string mailFrom = "<" + envelopeFrom + ">";
    curl_easy_setopt(curl, CURLOPT_URL, smtp.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(smtp.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::min(smtp.timeoutSeconds, 15)));
    if (!smtp.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, smtp.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, smtp.password.c_str());
    }
    // smtp:// with credentials: STARTTLS or nothing, never a password in clear. Without credentials:
    // STARTTLS when the server offers it. smtps:// is TLS from the first byte. Certificates are checked.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, credentials ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopping);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);

    Transfer t;
    t.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &t.reply);
    t.error = error;
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return t;
}

}  // namespace

Outbox::Outbox(std::string dataDir, SmtpSettings smtp)
    : folder_((fs::path(dataDir) / "outbox").string()), smtp_(std::move(smtp)) {
    if (smtp_.url.empty()) return;
    std::call_once(curlOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    auto scheme = smtp_.url.substr(0, smtp_.url.find("://"));
    for (auto& c : scheme) c = static_cast<char>(std::tolower(c));
    if (smtp_.url.find("://") == std::string::npos || (scheme != "smtp" && scheme != "smtps"))
        throw std::runtime_error("NORBELA_SMTP_URL doit commencer par smtp:// ou smtps:// (reçu : " + smtpTarget() + ").");
    envelopeFrom_ = mail::addressOf(smtp_.from);
    if (envelopeFrom_.empty()) throw std::runtime_error("NORBELA_SMTP_FROM n'est pas une adresse valide : " + smtp_.from);
    if (smtp_.timeoutSeconds <= 0) smtp_.timeoutSeconds = 30;
    if (smtp_.retrySeconds <= 0) smtp_.retrySeconds = 60;
    credentials_ = !smtp_.user.empty();
    // Credentials written in the URL count as credentials too (and then require TLS).
    if (CURLU* u = curl_url()) {
        char* user = nullptr;
        if (curl_url_set(u, CURLUPART_URL, smtp_.url.c_str(), 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_USER, &user, 0) == CURLUE_OK && user && *user)
            credentials_ = true;
        curl_free(user);
        curl_url_cleanup(u);
    }
}

std::string Outbox::smtpTarget() const {
    std::string out = smtp_.url;
    auto scheme = out.find("://");
    if (scheme == std::string::npos) return "(adresse illisible)";
    auto at = out.find('@', scheme + 3);
    auto slash = out.find('/', scheme + 3);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) out.erase(scheme + 3, at + 1 - (scheme + 3));
    return out;
}

Outbox::Outcome Outbox::deliverFile(const std::string& name, std::string& why) {
    std::string path = (fs::path(folder_) / name).string();
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return Outcome::Skipped;  // delivered meanwhile by another process
    // Another server sharing this data folder may be sending the same file: one holds the lock.
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        ::close(fd);
        return Outcome::Skipped;
    }
    std::string message;
    {
        char buf[8192];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) message.append(buf, static_cast<std::size_t>(n));
    }
    message = crlf(message);
    std::string to = mail::addressOf(headerValue(message, "To"));
    if (to.empty()) {
        why = "destinataire illisible";
        ::close(fd);
        return Outcome::Refused;
    }

    auto t = transfer(smtp_, envelopeFrom_, credentials_, abort_, message, to);
    if (!t) {
        ::close(fd);
        why = "libcurl indisponible";
        return Outcome::Retry;
    }
    if (t->code == CURLE_OK) {
        // Accepted: the file is removed (a delivered link must not linger on disk).
        ::unlink(path.c_str());
        syncDirectory(folder_);
        ::close(fd);
        return Outcome::Delivered;
    }
    ::close(fd);
    // The server's own text may quote the recipient: only curl's error and the reply code are kept.
    why = std::string(curl_easy_strerror(t->code)) + (t->reply ? ", réponse " + std::to_string(t->reply) : "");
    if (t->code == CURLE_ABORTED_BY_CALLBACK) why = "arrêt du serveur";
    // A recipient refused with a permanent (5xx) reply will never be accepted: keep it aside.
    if (t->reply >= 500 && t->reply < 600 && std::string_view(t->error).rfind("RCPT failed", 0) == 0)
        return Outcome::Refused;
    return Outcome::Retry;
}

}  // namespace norbela
