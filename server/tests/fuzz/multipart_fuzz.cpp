// libFuzzer target: an uploaded form through uploads::parseMultipart and uploads::sniff. The input's
// first line is the Content-Type header, the rest the body. Refusals must be ApiError 400 or 415 with
// a French message; parts must keep the parser's promises (clean names, typed values as clean texts,
// bytes taken from the body, at most 50 parts).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/errors.hpp"
#include "common/json.hpp"
#include "http/multipart.hpp"

using namespace norbela;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto eol = input.find('\n');
    http::Request req;
    req.method = "POST";
    req.headers.push_back({"content-type", std::string(input.substr(0, eol))});
    if (eol != std::string_view::npos) req.body = std::string(input.substr(eol + 1));
    (void)uploads::sniff(input);
    std::vector<uploads::Part> parts;
    try {
        parts = uploads::parseMultipart(req);
    } catch (const ApiError& e) {
        if ((e.status() != 400 && e.status() != 415) || std::string_view(e.what()).empty()) std::abort();
        return 0;
    }
    if (parts.size() > 50) std::abort();
    std::size_t bytes = 0;
    for (const auto& p : parts) {
        if (!json::cleanText(p.name) || !json::cleanText(p.filename)) std::abort();
        if (p.filename.empty() && !json::cleanText(p.data)) std::abort();
        if (req.body.find(p.data) == std::string::npos) std::abort();
        bytes += p.data.size();
        auto type = uploads::sniff(p.data);
        if (!type.empty() && type.find('/') == std::string::npos) std::abort();
    }
    if (bytes > req.body.size()) std::abort();
    return 0;
}
