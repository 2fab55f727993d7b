// The built interface, served from --ui-dir with the single-page fallback.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/errors.hpp"
#include "http/app.hpp"

namespace norbela::http {
namespace fs = std::filesystem;

namespace {
// Looks the extension up by exact, case-sensitive comparison with its leading dot, so ".PNG" or an
// unlisted extension falls through to the binary type.
std::string mimeType(const std::string& ext) {
    static const std::vector<std::pair<std::string, std::string>> types{
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".json", "application/json"}, {".webmanifest", "application/manifest+json"},
        {".svg", "image/svg+xml"}, {".png", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
        {".webp", "image/webp"}, {".gif", "image/gif"}, {".ico", "image/x-icon"}, {".woff2", "font/woff2"},
        {".woff", "font/woff"}, {".ttf", "font/ttf"}, {".txt", "text/plain; charset=utf-8"},
        {".map", "application/json"}, {".pdf", "application/pdf"}};
    for (const auto& [e, t] : types)
        if (e == ext) return t;
    return "application/octet-stream";
}

// Decodes and checks each segment: no "..", ".", backslash, NUL or empty inner segment.
bool safeSegments(std::string_view path, std::vector<std::string>& out) {
    // Starts at 1 to skip the leading slash. Tracing "/a/b/" gives "a" and "b", and the empty
    // piece at the very end stops the loop, so a trailing slash is allowed. "/a//b" meets an empty
    // piece before the end and is refused. "/" yields no segments at all.
    std::size_t i = 1;
    while (i <= path.size()) {
        auto j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        auto raw = path.substr(i, j - i);
        i = j + 1;
        if (raw.empty()) {
            if (j == path.size()) break;
            return false;
        }
        std::string seg;
        if (!percentDecode(raw, seg, false)) return false;
        // The check runs after decoding, so "%2e%2e" and an encoded slash or backslash are refused
        // just like their plain forms.
        if (seg == "." || seg == ".." || seg.find_first_of("/\\") != std::string::npos) return false;
        out.push_back(std::move(seg));
    }
    return true;
}

// Symlinks are resolved before the prefix test, and the test also requires a slash right after the
// root. With root "/srv/ui", "/srv/ui2/x" fails and "/srv/ui/x" passes. A directory is not a
// regular file, so it is never read.
bool readRegular(const fs::path& root, const fs::path& p, std::string& body) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return false;
    auto real = fs::weakly_canonical(p, ec);
    if (ec) return false;
    auto r = real.string(), base = root.string();
    if (r.compare(0, base.size(), base) != 0 || (r.size() > base.size() && r[base.size()] != '/')) return false;
    std::ifstream in(real, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    body = s.str();
    return true;
}
}  // namespace

Response App::serveStatic(const Request& req) const {
    std::error_code ec;
    fs::path root = fs::weakly_canonical(services_.settings.uiDir, ec);
    std::vector<std::string> segs;
    if (ec || !safeSegments(req.path, segs)) throw notFound("Adresse inconnue.");
    fs::path p = root;
    for (const auto& s : segs) p /= s;
    std::string body;
    fs::path found;
    // The bare path, the path plus ".html", and the directory's index.html are tried in that
    // order. They are skipped when there are no segments, so "/" goes straight to the fallback.
    const fs::path candidates[] = {p, fs::path(p.string() + ".html"), p / "index.html"};
    for (const auto& c : candidates) {
        if (!segs.empty() && readRegular(root, c, body)) {
            found = c;
            break;
        }
    }
    if (found.empty()) {
        // A missing file under assets that has an extension gets a 404 instead of index.html, so a
        // stale script URL is not answered with HTML.
        bool asset = !segs.empty() && segs.front() == "assets" && fs::path(segs.back()).has_extension();
        if (asset || !readRegular(root, root / "index.html", body)) throw notFound("Fichier introuvable.");
        found = root / "index.html";
    }
    Response r;
    r.contentType = mimeType(found.extension().string());
    r.body = req.method == "HEAD" ? std::string() : std::move(body);
    r.set("X-Content-Type-Options", "nosniff");
    // HTML must be revalidated so that a new build is picked up at once; every other file may be
    // kept for an hour.
    r.set("Cache-Control", found.extension() == ".html" ? "no-cache" : "public, max-age=3600");
    return r;
}

}  // namespace norbela::http
