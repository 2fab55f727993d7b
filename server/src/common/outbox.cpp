#include "common/outbox.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "common/crypto.hpp"
#include "common/json.hpp"
#include "common/log.hpp"

namespace norbela {
namespace fs = std::filesystem;

namespace mail {
namespace {

bool printableAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
}

std::string base64(std::string_view bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

// Bytes of the UTF-8 sequence starting with c (1 for a stray byte, so that nothing loops).
std::size_t sequenceLength(unsigned char c) {
    if (c >= 0xf0 && c < 0xf8) return 4;
    if (c >= 0xe0) return c < 0xf0 ? 3 : 1;
    if (c >= 0xc0) return 2;
    return 1;
}

std::string rfc5322Date(std::int64_t unixSeconds) {
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string quotedPrintable(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    std::size_t column = 0;
    auto put = [&](std::string_view piece) {
        if (column + piece.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\r\n";
            column = 0;
            continue;
        }
        bool lineEnd = i + 1 == text.size() || text[i + 1] == '\n';
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnd)) {
            put(std::string_view(text.data() + i, 1));
        } else {
            char enc[3] = {'=', hex[c >> 4], hex[c & 15]};
            put(std::string_view(enc, 3));
        }
    }
    return out;
}

std::string displayName(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    if (name.empty()) return {};
    if (!printableAscii(name)) return encodeHeader(name);
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

std::string addressOf(std::string_view mailbox) {
    auto lt = mailbox.rfind('<');
    std::string_view a = mailbox;
    if (lt != std::string_view::npos) {
        auto gt = mailbox.find('>', lt);
        if (gt == std::string_view::npos) return {};
        a = mailbox.substr(lt + 1, gt - lt - 1);
    }
    while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
    while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
    auto at = a.find('@');
    if (a.empty() || a.size() > 254 || at == std::string_view::npos || at == 0 || at + 1 == a.size() ||
        a.find('@', at + 1) != std::string_view::npos)
        return {};
    for (unsigned char c : a)
        if (c <= 0x20 || c == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '(' || c == ')')
            return {};
    return std::string(a);
}

std::string defaultFrom(const std::string& publicUrl) {
    std::string host;
    auto scheme = publicUrl.find("://");
    if (scheme != std::string::npos) {
        host = publicUrl.substr(scheme + 3);
        host = host.substr(0, host.find_first_of("/:?#"));
        if (auto at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
    }
    bool domainName = host.find('.') != std::string::npos &&
                      std::any_of(host.begin(), host.end(), [](unsigned char c) { return std::isalpha(c); }) &&
                      std::all_of(host.begin(), host.end(),
                                  [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; });
    if (host.rfind("www.", 0) == 0) host = host.substr(4);
    return "Norbela <no-reply@" + (domainName ? host : std::string("localhost")) + ">";
}

std::string encodeHeader(std::string_view text) {
    std::string flat;
    for (char c : text) flat += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
    if (printableAscii(flat)) return flat;
    // Encoded-words of at most 39 bytes of text (64 characters each), cut between UTF-8 sequences and
    // folded one per line.
    std::string out;
    std::size_t i = 0;
    while (i < flat.size()) {
        std::size_t end = i;
        while (end < flat.size()) {
            std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(flat[end])), flat.size() - end);
            if (end + n - i > 39) break;
            end += n;
        }
        if (end == i) end = i + 1;
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + base64(std::string_view(flat).substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

std::string format(const Mail& m, const std::string& from, std::int64_t unixSeconds, const std::string& messageId) {
    auto to = addressOf(m.to);
    if (to.empty() || to != m.to) throw std::invalid_argument("adresse de destinataire invalide");
    std::string fromAddress = addressOf(from);
    if (fromAddress.empty()) throw std::invalid_argument("adresse d'expéditeur invalide");
    std::string name = displayName(from.substr(0, from.find('<') == std::string::npos ? 0 : from.find('<')));
    std::string text;
    for (std::size_t i = 0; i < m.text.size(); ++i)
        if (m.text[i] != '\r') text += m.text[i];
    bool longLine = false;
    for (std::size_t start = 0; start <= text.size();) {
        auto nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        if (nl - start > 998) longLine = true;
        start = nl + 1;
    }
    std::string out;
    out += "From: " + (name.empty() ? fromAddress : name + " <" + fromAddress + ">") + "\r\n";
    out += "To: " + to + "\r\n";
    out += "Subject: " + encodeHeader(m.subject) + "\r\n";
    out += "Date: " + rfc5322Date(unixSeconds) + "\r\n";
    out += "Message-ID: <" + messageId + "@" + fromAddress.substr(fromAddress.find('@') + 1) + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    if (longLine) {
        out += "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + quotedPrintable(text);
    } else {
        out += "Content-Transfer-Encoding: 8bit\r\n\r\n";
        for (char c : text) {
            if (c == '\n') out += '\r';
            out += c;
        }
    }
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
    return out;
}

}  // namespace mail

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

void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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

Outbox::~Outbox() { stop(); }

std::string Outbox::smtpTarget() const {
    std::string out = smtp_.url;
    auto scheme = out.find("://");
    if (scheme == std::string::npos) return "(adresse illisible)";
    auto at = out.find('@', scheme + 3);
    auto slash = out.find('/', scheme + 3);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) out.erase(scheme + 3, at + 1 - (scheme + 3));
    return out;
}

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
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) throw std::runtime_error("outbox: écriture impossible");
    auto n = ::write(fd, content.data(), content.size());
    bool ok = n == static_cast<ssize_t>(content.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        throw std::runtime_error("outbox: écriture incomplète");
    }
    syncDirectory(folder_);
    log::info("courriel déposé dans l'outbox : " + name);
    if (smtpConfigured()) {
        std::lock_guard lock(mu_);
        woken_ = true;
        wake_.notify_one();
    }
    return path;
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

    CURL* curl = curl_easy_init();
    if (!curl) {
        ::close(fd);
        why = "libcurl indisponible";
        return Outcome::Retry;
    }
    char error[CURL_ERROR_SIZE] = {0};
    Upload up{&message};
    curl_slist* rcpt = curl_slist_append(nullptr, ("<" + to + ">").c_str());
    std::string mailFrom = "<" + envelopeFrom_ + ">";
    curl_easy_setopt(curl, CURLOPT_URL, smtp_.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(smtp_.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::min(smtp_.timeoutSeconds, 15)));
    if (!smtp_.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, smtp_.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, smtp_.password.c_str());
    }
    // smtp:// with credentials: STARTTLS or nothing, never a password in clear. Without credentials:
    // STARTTLS when the server offers it. smtps:// is TLS from the first byte. Certificates are checked.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, credentials_ ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopping);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort_);

    CURLcode rc = curl_easy_perform(curl);
    long reply = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);

    if (rc == CURLE_OK) {
        // Accepted: the file is removed (a delivered link must not linger on disk).
        ::unlink(path.c_str());
        syncDirectory(folder_);
        ::close(fd);
        return Outcome::Delivered;
    }
    ::close(fd);
    // The server's own text may quote the recipient: only curl's error and the reply code are kept.
    why = std::string(curl_easy_strerror(rc)) + (reply ? ", réponse " + std::to_string(reply) : "");
    if (rc == CURLE_ABORTED_BY_CALLBACK) why = "arrêt du serveur";
    // A recipient refused with a permanent (5xx) reply will never be accepted: keep it aside.
    if (reply >= 500 && reply < 600 && std::string_view(error).rfind("RCPT failed", 0) == 0) return Outcome::Refused;
    return Outcome::Retry;
}

std::chrono::steady_clock::time_point Outbox::pass(int* delivered) {
    using clock = std::chrono::steady_clock;
    auto next = clock::now() + std::chrono::seconds(60);  // the folder is read again at least every minute
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        auto n = it->path().filename().string();
        if (it->is_regular_file(ec) && n.size() > 4 && n.front() != '.' && n.compare(n.size() - 4, 4, ".eml") == 0)
            names.push_back(n);
    }
    std::sort(names.begin(), names.end());  // oldest first: names start with the time
    for (auto it = pending_.begin(); it != pending_.end();)
        it = std::binary_search(names.begin(), names.end(), it->first) ? std::next(it) : pending_.erase(it);

    for (const auto& name : names) {
        if (abort_.load()) break;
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
        case Outcome::Skipped:
            pending_.erase(name);
            break;
        case Outcome::Refused: {
            auto failed = fs::path(folder_) / "failed";
            fs::create_directories(failed, ec);
            ::chmod(failed.c_str(), 0700);
            fs::rename(fs::path(folder_) / name, failed / name, ec);
            log::error("courriel refusé définitivement (" + why + ") : " + name + " déplacé dans outbox/failed");
            pending_.erase(name);
            break;
        }
        case Outcome::Retry: {
            if (abort_.load()) {
                log::info("envoi SMTP interrompu par l'arrêt, courriel laissé en attente : " + name);
                return next;
            }
            state.attempts = std::min(state.attempts + 1, 30);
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
        woken_ = false;
        lock.unlock();
        auto next = pass(nullptr);
        lock.lock();
        if (stopping_) break;
        wake_.wait_until(lock, next, [this] { return stopping_ || woken_; });
    }
}

void Outbox::stop() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
        abort_ = true;
        wake_.notify_all();
    }
    if (sender_.joinable()) sender_.join();
}

int Outbox::deliverPending() {
    if (!smtpConfigured()) return 0;
    int delivered = 0;
    pass(&delivered);
    return delivered;
}

}  // namespace norbela
