#pragma once
// Request and answer as the application sees them: no socket, no Beast type.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norbela::http {

struct Header {
    std::string name;  // lower case
    std::string value;
};

struct Request {
    std::string method;  // "GET", "POST"...
    std::string target;  // as received, with the query string
    std::string path;    // target without the query string (still percent-encoded)
    std::vector<std::pair<std::string, std::string>> query;  // decoded
    std::vector<Header> headers;
    std::string body;
    std::string remote;
    std::string logPath;  // what the access log shows: the path, or the route pattern for secret paths

    std::string_view header(std::string_view lowerName) const {
        for (const auto& h : headers)
            if (h.name == lowerName) return h.value;
        return {};
    }
    std::optional<std::string> queryParam(std::string_view name) const {
        for (const auto& [k, v] : query)
            if (k == name) return v;
        return std::nullopt;
    }
};

struct Response {
    int status = 200;
    // Empty for a JSON answer: the media type then follows the request's Accept header.
    std::string contentType;
    std::string body;
    std::vector<Header> headers;

    bool isJson() const { return contentType.empty(); }
    void set(std::string name, std::string value) { headers.push_back({std::move(name), std::move(value)}); }
};

// Splits a target into path and decoded query parameters; false when the target is malformed.
bool parseTarget(std::string_view target, std::string& path, std::vector<std::pair<std::string, std::string>>& query);
// Percent-decodes one path segment or query part; false on a bad escape, a NUL byte or a result that
// is not UTF-8.
bool percentDecode(std::string_view in, std::string& out, bool plusIsSpace);

}  // namespace norbela::http
