/*
 * Splits a multipart/form-data request body into named parts and identifies uploaded files by
 * their leading signature bytes. parseMultipart takes the boundary from the Content-Type header
 * through headerParam, then walks the body delimiter by delimiter, reading each part's header
 * lines and its data up to the next CRLF-prefixed delimiter. Names and text fields must be clean
 * UTF-8, while a file's bytes are kept untouched; sniff stands apart and is applied by callers to
 * a part's data.
 */
#include "http/multipart.hpp"

#include "common/errors.hpp"
#include "common/json.hpp"

namespace norbela::uploads {

namespace {
// The value of parameter `key` of a header ("name" in `form-data; name="x"`); a parameter whose name
// merely ends with `key` ("filename" for "name") is not it.
std::string headerParam(std::string_view header, std::string_view key) {
    std::string h(header);
    const auto lowered = json::lower(h);
    const auto wanted = std::string(key) + "=";
    // A hit counts only at the start of the header or after ';', a space or a tab, so for key
    // "name" the "name=" inside "filename=" is skipped and the search moves on.
    auto p = lowered.find(wanted);
    while (p != std::string::npos && p > 0 && lowered[p - 1] != ';' && lowered[p - 1] != ' ' && lowered[p - 1] != '\t')
        p = lowered.find(wanted, p + 1);
    if (p == std::string::npos) return {};
    p += key.size() + 1;
    // A quoted value runs to the next quote, or to the end when none follows, with no unescaping;
    // an unquoted one runs to ';' and is trimmed.
    if (p < h.size() && h[p] == '"') {
        auto e = h.find('"', p + 1);
        return h.substr(p + 1, e == std::string::npos ? std::string::npos : e - p - 1);
    }
    auto e = h.find(';', p);
    return json::trim(h.substr(p, e == std::string::npos ? std::string::npos : e - p));
}
}  // namespace

std::string sniff(std::string_view d) {
    auto starts = [&](std::string_view m, std::size_t at = 0) { return d.size() >= at + m.size() && d.substr(at, m.size()) == m; };
    if (starts("%PDF-")) return "application/pdf";
    if (starts("\xFF\xD8\xFF")) return "image/jpeg";
    if (starts("\x89PNG\r\n\x1A\n")) return "image/png";
    if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
    // WebP is a RIFF container whose form type sits at byte 8, after the four-byte size field.
    if (starts("RIFF") && starts("WEBP", 8)) return "image/webp";
    return "";
}

std::vector<Part> parseMultipart(const http::Request& req) {
    auto type = std::string(req.header("content-type"));
    if (json::lower(type).find("multipart/form-data") == std::string::npos)
        throw ApiError(415, "Envoyez le fichier dans un formulaire multipart/form-data.");
    auto boundary = headerParam(type, "boundary");
    if (boundary.empty() || boundary.size() > 200) throw badRequest("Formulaire multipart invalide.");
    std::string delim = "--" + boundary;
    const std::string& b = req.body;
    std::vector<Part> parts;
    // Any preamble before the first delimiter is skipped.
    auto pos = b.find(delim);
    if (pos == std::string::npos) throw badRequest("Formulaire multipart invalide.");
    for (;;) {
        pos += delim.size();
        // After a delimiter, "--" marks the closing one and ends the loop; anything other than
        // CRLF there is malformed.
        if (b.compare(pos, 2, "--") == 0) break;
        if (b.compare(pos, 2, "\r\n") != 0) throw badRequest("Formulaire multipart invalide.");
        pos += 2;
        auto headersEnd = b.find("\r\n\r\n", pos);
        if (headersEnd == std::string::npos) throw badRequest("Formulaire multipart invalide.");
        Part part;
        std::string headers = b.substr(pos, headersEnd - pos);
        std::size_t i = 0;
        while (i < headers.size()) {
            // Header lines split on CRLF; only Content-Disposition and Content-Type are read, and
            // a later line of either kind overrides an earlier one.
            auto e = headers.find("\r\n", i);
            if (e == std::string::npos) e = headers.size();
            auto line = headers.substr(i, e - i);
            auto lower = json::lower(line);
            if (lower.rfind("content-disposition:", 0) == 0) {
                part.name = headerParam(line, "name");
                part.filename = headerParam(line, "filename");
            } else if (lower.rfind("content-type:", 0) == 0) {
                // 13 is the length of "content-type:".
                part.contentType = json::trim(line.substr(13));
            }
            i = e + 2;
        }
        auto dataStart = headersEnd + 4;
        // The data stops before the CRLF that precedes the next delimiter, so that CRLF is not
        // part of it; a part with no following delimiter is malformed.
        auto next = b.find("\r\n" + delim, dataStart);
        if (next == std::string::npos) throw badRequest("Formulaire multipart invalide.");
        part.data = b.substr(dataStart, next - dataStart);
        // Names and typed values are texts; a file's bytes are its own business.
        if (!json::cleanText(part.name) || !json::cleanText(part.filename) ||
            (part.filename.empty() && !json::cleanText(part.data)))
            throw badRequest(
                "Le formulaire contient un texte invalide (caractères UTF-8 attendus, sans caractère de contrôle).");
        parts.push_back(std::move(part));
        // The count is checked after each push, so the 51st part is refused.
        if (parts.size() > 50) throw badRequest("Trop de champs dans le formulaire.");
        // pos lands on the next delimiter itself, whose length the top of the loop then skips.
        pos = next + 2;
    }
    return parts;
}

}  // namespace norbela::uploads
