// Published releases of the desktop application: the manifest the installed applications check
// (/releases/latest.json, 204 while nothing is published), the signed packages, and the French
// download page /telechargements. Files come from the releases folder (--releases-dir), filled by
// tools/release: the packages first, the manifest last.
#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "common/errors.hpp"
#include "http/html.hpp"
#include "public/routes.hpp"

namespace norbela::publicpages {
namespace {

namespace fs = std::filesystem;

// Missing paths, directories and unopenable files all give nullopt. The error_code overload keeps
// filesystem errors from throwing.
std::optional<std::string> readFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path releasesDir(const http::Context& ctx) { return ctx.services.settings.releasesDir; }

// The manifest is served as stored, without parsing. Both the 204 and the 200 answers may be
// cached for five minutes.
http::Response manifest(http::Context& ctx) {
    http::Response r;
    r.set("Cache-Control", "public, max-age=300");
    auto text = readFile(releasesDir(ctx) / "latest.json");
    if (!text) {
        // The updater's protocol: no content means no release (the one answer without a JSON body).
        r.status = 204;
        r.contentType = "application/json";
        return r;
    }
    r.contentType = "application/json";
    r.body = std::move(*text);
    return r;
}

http::Response package(http::Context& ctx) {
    // The name must start with a letter or digit, may hold up to 150 more of letters, digits, dot,
    // underscore or dash, and must end in .tar.gz or .minisig. Slashes never match, so only files
    // directly in the folder are reachable.
    static const std::regex shape(R"([A-Za-z0-9][A-Za-z0-9._-]{0,150}\.(tar\.gz|minisig))");
    const auto& name = ctx.param("name");
    std::smatch m;
    // Dots are allowed inside names, so ".." is refused separately: "a..b.tar.gz" matches the
    // pattern but is rejected here. "latest.json" fails the pattern and is only served by
    // manifest.
    if (!std::regex_match(name, m, shape) || name.find("..") != std::string::npos) throw notFound("Fichier introuvable.");
    auto body = readFile(releasesDir(ctx) / name);
    if (!body) throw notFound("Fichier introuvable.");
    http::Response r;
    // m[1] is the extension group. Signatures are shown as text, while archives are sent as gzip
    // downloads with Content-Disposition.
    r.contentType = m[1] == "minisig" ? "text/plain; charset=utf-8" : "application/gzip";
    r.body = std::move(*body);
    r.set("X-Content-Type-Options", "nosniff");
    // Packages may be cached for one day, against five minutes for the manifest.
    r.set("Cache-Control", "public, max-age=86400");
    if (m[1] != "minisig") r.set("Content-Disposition", "attachment; filename=\"" + name + "\"");
    return r;
}

// "linux-x86_64-app" -> "Linux (x86_64)".
std::string platformLabel(const std::string& key) {
    auto dash = key.find('-');
    std::string os = key.substr(0, dash), arch = dash == std::string::npos ? "" : key.substr(dash + 1);
    if (auto d = arch.find('-'); d != std::string::npos) arch = arch.substr(0, d);
    if (os == "linux") os = "Linux";
    else if (os == "darwin") os = "macOS";
    else if (os == "windows") os = "Windows";
    return arch.empty() ? os : os + " (" + arch + ")";
}

// Only web addresses become links.
bool webAddress(const std::string& url) { return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0; }

// "2026-03-01T10:00:00Z" -> "01/03/2026".
std::string frenchDate(const std::string& rfc3339) {
    // Only the leading YYYY-MM-DD is used. A value that does not match gives an empty string, and
    // the publication line is then left out.
    static const std::regex date(R"((\d{4})-(\d{2})-(\d{2}).*)");
    std::smatch m;
    return std::regex_match(rfc3339, m, date) ? m[3].str() + "/" + m[2].str() + "/" + m[1].str() : std::string();
}

const char* kStyle =
    "body{font-family:system-ui,-apple-system,'Segoe UI',sans-serif;background:#f3f5f9;color:#1e293b;margin:0;"
    "padding:40px 16px}main{background:#fff;max-width:640px;margin:0 auto;border-radius:14px;box-shadow:0 2px 16px "
    "rgba(0,0,0,.08);overflow:hidden}header{background:#003466;color:#fff;padding:28px 32px}h1{font-size:24px;margin:0}"
    "header p{margin:6px 0 0;opacity:.85}.body{padding:8px 32px 32px}h2{font-size:17px;color:#003466;margin:24px 0 8px}"
    ".download{display:inline-block;margin:8px 8px 0 0;padding:12px 18px;background:#003466;color:#fff;border-radius:8px;"
    "text-decoration:none;font-weight:600}.download:hover{background:#00264d}.notes{background:#eff6ff;border-left:4px "
    "solid #003466;padding:12px 16px;border-radius:6px}.help{color:#64748b;font-size:14px}code{background:#f1f5f9;"
    "padding:1px 5px;border-radius:4px}";

// `inner` is inserted without escaping. releaseHtml escapes every manifest value it places.
std::string pageHtml(const std::string& inner) {
    return "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width, initial-scale=1\"><title>Télécharger Norbela</title><style>" +
           std::string(kStyle) +
           "</style></head><body><main><header><h1>Télécharger Norbela</h1><p>Application de gestion scolaire "
           "Norbela</p></header><div class=\"body\">" + inner + "</div></main></body></html>";
}

// `text` gives an empty string for a missing or non-string field. The version heading is always
// written, even when empty.
std::string releaseHtml(const boost::json::object& m) {
    auto text = [&](const char* field) -> std::string {
        auto* v = m.if_contains(field);
        return v && v->is_string() ? std::string(v->as_string()) : std::string();
    };
    std::string inner = "<h2>Version " + html::escape(text("version")) + "</h2>";
    // The date is built only from regex digit groups and slashes, so it is inserted without
    // escaping.
    if (auto date = frenchDate(text("pub_date")); !date.empty()) inner += "<p>Publiée le " + date + ".</p>";
    if (auto notes = text("notes"); !notes.empty())
        inner += "<h2>Nouveautés</h2><div class=\"notes\">" + html::escapeLines(notes) + "</div>";
    std::string links;
    auto link = [&](const std::string& url, const std::string& label) {
        if (webAddress(url))
            links += "<a class=\"download\" href=\"" + html::escape(url) + "\">Télécharger pour " + html::escape(label) + "</a>";
    };
    // Each platform entry with a string "url" yields a button. Entries that are not objects, or
    // that lack a url, are skipped.
    if (auto* platforms = m.if_contains("platforms"); platforms && platforms->is_object())
        for (const auto& [key, entry] : platforms->as_object())
            if (auto* url = entry.is_object() ? entry.as_object().if_contains("url") : nullptr; url && url->is_string())
                link(std::string(url->as_string()), platformLabel(key));
    // The top-level "url" is used only when no platform button was produced, and it is labelled
    // Linux.
    if (links.empty() && !text("url").empty()) link(text("url"), "Linux");
    inner += "<h2>Téléchargement</h2><p>" + (links.empty() ? std::string("Aucun paquet n'est disponible.") : links) + "</p>";
    inner += "<p class=\"help\">Décompressez l'archive dans un dossier qui vous appartient, puis lancez "
             "<code>norbela/bin/norbela --install-desktop-entry</code> pour l'ajouter au menu des applications. "
             "L'application installe ensuite d'elle-même les nouvelles versions signées.</p>";
    return inner;
}

// A missing file, invalid JSON or a non-object root all show the "no version" paragraph. The
// error_code form of parse does not throw.
http::Response downloadPage(http::Context& ctx) {
    auto text = readFile(releasesDir(ctx) / "latest.json");
    boost::json::error_code ec;
    auto manifestJson = text ? boost::json::parse(*text, ec) : boost::json::value();
    std::string inner = !text || ec || !manifestJson.is_object()
                            ? "<p>Aucune version n'est encore publiée.</p>"
                            : releaseHtml(manifestJson.as_object());
    return html::answer(200, pageHtml(inner), "public, max-age=300");
}

}  // namespace

void registerReleaseRoutes(http::Router& r) {
    const auto anyone = http::publicAccess();
    r.get("/releases/latest.json", anyone, manifest);
    r.get("/releases/{name}", anyone, package);
    r.get("/telechargements", anyone, downloadPage);
}

}  // namespace norbela::publicpages
