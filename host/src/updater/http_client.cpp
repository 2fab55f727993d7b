/*
 * Runs single HTTP GET requests for the updater on libcurl, applying the address rule to the first
 * URL and to every redirect target. fetch_text and download each build a Transfer over the
 * caller's rules and sink, and Transfer::run calls perform once per hop. During perform, three
 * static callbacks share the Transfer's state: on_header decides whether a body is taken, on_data
 * counts and forwards it, and on_progress watches cancellation and the stall clock. An exception
 * raised inside a callback is stored by guard and rethrown by perform only after curl_easy_perform
 * has returned, so it never crosses libcurl's C frames.
 */
#include "updater/http_client.hpp"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <mutex>

#include "updater/update_error.hpp"

namespace norbela::updater {

namespace {

constexpr int kMaxRedirects = 5;

// curl_global_init must run before the first easy handle and only once per process; call_once
// gives that even when transfers start on several threads.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlParts {
  std::string scheme, host;
};

// Parses with libcurl's own URL parser, so the scheme and host judged are those the transfer will
// use; any parse or extraction failure yields nothing, which check_address turns into an error.
std::optional<UrlParts> url_parts(std::string_view url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  UrlParts parts;
  for (auto [part, out] : {std::pair{CURLUPART_SCHEME, &parts.scheme}, std::pair{CURLUPART_HOST, &parts.host}}) {
    char* value = nullptr;
    if (curl_url_get(handle.get(), part, &value, 0) != CURLUE_OK) return std::nullopt;
    *out = value;
    curl_free(value);
  }
  return parts;
}

// One GET: callbacks and the state they share.
class Transfer {
 public:
  Transfer(const TransferRules& rules, const DownloadSink& sink) : rules_(rules), sink_(sink) {
    global_init();
    curl_.reset(curl_easy_init());
    if (!curl_) throw UpdateError("téléchargement impossible (libcurl)");
  }

  // Follows redirects itself so that every address meets the same rule. Answers the final status.
  long run(std::string url) {
    // With kMaxRedirects at 5, hops 0 to 4 may each follow a redirect, so at most six requests are
    // made; a redirect answered at hop 5 throws, and a 3xx without a target comes back as its
    // status.
    for (int hop = 0;; ++hop) {
      check_address(url, rules_);
      const long status = perform(url);
      if (status < 300 || status >= 400) return status;
      char* next = nullptr;
      // libcurl still reports the target it would have followed although FOLLOWLOCATION is off;
      // the string belongs to the handle, so it is copied into url before the next perform resets
      // it.
      curl_easy_getinfo(curl_.get(), CURLINFO_REDIRECT_URL, &next);
      if (!next) return status;
      if (hop == kMaxRedirects) throw UpdateError("trop de redirections vers " + url);
      url = next;
    }
  }

 private:
  long perform(const std::string& url) {
    CURL* c = curl_.get();
    // Reset clears every option set for the previous hop, so all options and per-request fields
    // are set again below.
    curl_easy_reset(c);
    error_[0] = '\0';
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, rules_.allow_loopback_http ? "http,https" : "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Norbela");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(rules_.stall.count()));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::on_data);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    accepting_ = false;
    received_ = 0;
    stalled_ = false;
    last_byte_ = Clock::now();

    const CURLcode code = curl_easy_perform(c);
    // A stored callback exception comes first: the code libcurl returns then only reflects the
    // callback's refusal, not its cause.
    if (failure_) std::rethrow_exception(failure_);
    // on_progress aborts a stall with the same code as a cancellation, so stalled_ must be tested
    // before CURLE_ABORTED_BY_CALLBACK.
    if (stalled_ || code == CURLE_OPERATION_TIMEDOUT)
      throw UpdateError("téléchargement interrompu : aucune donnée reçue pendant " +
                        std::to_string(rules_.stall.count()) + " s");
    if (code == CURLE_ABORTED_BY_CALLBACK) throw UpdateError("mise à jour annulée");
    if (code != CURLE_OK)
      throw UpdateError("connexion au serveur de mises à jour impossible : " +
                        std::string(*error_ ? error_ : curl_easy_strerror(code)));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    return status;
  }

  // The end of each answer's headers: only a 200 answer's body is taken.
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self_pointer) {
    auto& self = *static_cast<Transfer*>(self_pointer);
    self.last_byte_ = Clock::now();
    const std::string_view line(data, size * count);
    if (line != "\r\n" && line != "\n") return size * count;
    long status = 0;
    curl_easy_getinfo(self.curl_.get(), CURLINFO_RESPONSE_CODE, &status);
    // Set anew at the end of every header block, so only a block whose status is 200 opens the
    // body to on_data.
    self.accepting_ = status == 200;
    if (!self.accepting_) return size * count;
    curl_off_t length = -1;
    curl_easy_getinfo(self.curl_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return self.guard([&] {
      // A declared Content-Length above max_bytes is refused before any body byte; length is -1
      // when none was sent, and started then gets nothing. Returning 0 makes libcurl stop with a
      // write error.
      if (length >= 0 && static_cast<std::uint64_t>(length) > self.rules_.max_bytes)
        throw UpdateError("fichier de mise à jour trop volumineux (" + std::to_string(length) + " octets)");
      if (self.sink_.started)
        self.sink_.started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
    }) ? size * count : 0;
  }

  static std::size_t on_data(char* data, std::size_t size, std::size_t count, void* self_pointer) {
    auto& self = *static_cast<Transfer*>(self_pointer);
    const std::size_t bytes = size * count;
    self.last_byte_ = Clock::now();
    if (!self.accepting_) return bytes;
    // The cap is checked again on bytes actually received, for servers that send no length or more
    // than declared; with max_bytes at 0 any non-empty body is refused.
    self.received_ += bytes;
    return self.guard([&] {
      if (self.received_ > self.rules_.max_bytes) throw UpdateError("fichier de mise à jour trop volumineux");
      self.sink_.data({reinterpret_cast<const std::uint8_t*>(data), bytes});
    }) ? bytes : 0;
  }

  static int on_progress(void* self_pointer, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& self = *static_cast<Transfer*>(self_pointer);
    if (self.rules_.cancel && self.rules_.cancel->load()) return 1;
    // libcurl calls this at least once a second, bytes or not.
    if (Clock::now() - self.last_byte_ >= self.rules_.stall) {
      self.stalled_ = true;
      return 1;
    }
    return self.guard([&] { if (self.sink_.idle) self.sink_.idle(); }) ? 0 : 1;
  }

  // Runs `step`; an exception is kept to be thrown once libcurl has returned.
  template <typename Step>
  bool guard(Step&& step) {
    // Each callback body runs here and reports success as a bool, which the callback turns into
    // libcurl's refusal value.
    try {
      step();
      return true;
    } catch (...) {
      failure_ = std::current_exception();
      return false;
    }
  }

  // Held by reference: the rules and sink must outlive the Transfer, as they do in fetch_text and
  // download.
  const TransferRules& rules_;
  const DownloadSink& sink_;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl_{nullptr, curl_easy_cleanup};
  using Clock = std::chrono::steady_clock;
  bool accepting_ = false;
  bool stalled_ = false;
  Clock::time_point last_byte_;
  std::uint64_t received_ = 0;
  std::exception_ptr failure_;
  char error_[CURL_ERROR_SIZE] = "";
};

}  // namespace

void check_address(std::string_view url, const TransferRules& rules) {
  const auto parts = url_parts(url);
  if (!parts) throw UpdateError("adresse de mise à jour invalide : " + std::string(url));
  if (parts->scheme == "https") return;
  const bool loopback = parts->host == "127.0.0.1" || parts->host == "localhost" || parts->host == "[::1]";
  if (parts->scheme == "http" && loopback && rules.allow_loopback_http) return;
  throw UpdateError("adresse refusée, HTTPS exigé : " + std::string(url));
}

TextAnswer fetch_text(const std::string& url, const TransferRules& rules) {
  TextAnswer answer;
  DownloadSink sink;
  sink.data = [&](std::span<const std::uint8_t> bytes) { answer.body.append(bytes.begin(), bytes.end()); };
  Transfer transfer(rules, sink);
  answer.status = transfer.run(url);
  if (answer.status != 200 && answer.status != 204)
    throw UpdateError("le serveur de mises à jour a répondu " + std::to_string(answer.status));
  if (answer.status == 204) answer.body.clear();
  return answer;
}

void download(const std::string& url, const TransferRules& rules, const DownloadSink& sink) {
  Transfer transfer(rules, sink);
  const long status = transfer.run(url);
  if (status != 200)
    throw UpdateError("paquet de mise à jour indisponible (le serveur a répondu " + std::to_string(status) + ")");
}

}  // namespace norbela::updater
