/*
 * Sends one JSON POST through libcurl's easy interface and reduces the outcome to an HTTP status.
 * The handle and header list exist only for the call, and any response body is read and dropped. A
 * result of 0 covers a failed setup, a transport error and a missed deadline alike.
 */
#include "common/http_post.hpp"

#include <curl/curl.h>

namespace norbela::httppost {
namespace {
// Reports every byte as consumed so libcurl keeps reading while the answer body is thrown away.
std::size_t discard(char*, std::size_t size, std::size_t n, void*) { return size * n; }
}  // namespace

int postJson(const std::string& url, const std::string& body,
             const std::vector<std::pair<std::string, std::string>>& headers, int timeoutSeconds) {
    CURL* curl = curl_easy_init();
    if (!curl) return 0;
    curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/json");
    for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Stops libcurl from using signals for its timeout, which it needs when called from threads
    // other than the main one.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
    long status = 0;
    // On any transfer failure, including the timeout, status keeps its 0.
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return static_cast<int>(status);
}

}  // namespace norbela::httppost
