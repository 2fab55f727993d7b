// Serving stored uploads: only names the server made, never a path from the request.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "common/errors.hpp"
#include "core/routes.hpp"

namespace norbela::core {
namespace {

// Answers a stored upload named by the request parameter; folder picks a subfolder of
// dataDir/uploads, or the uploads root when it is empty.
http::Response serveFrom(http::Context& ctx, const std::string& folder) {
    // regex_match must cover the whole name, so only 32 lowercase hex digits plus one listed
    // extension pass; a name holding "/", "..", upper case or ".PDF" never reaches the path.
    static const std::regex shape(R"([0-9a-f]{32}\.(pdf|jpg|png|gif|webp))");
    const auto& name = ctx.param("name");
    std::smatch m;
    // A badly shaped name gets the same not-found answer as a missing file.
    if (!std::regex_match(name, m, shape)) throw notFound("Fichier introuvable.");
    auto path = std::filesystem::path(ctx.services.settings.dataDir) / "uploads";
    if (!folder.empty()) path /= folder;
    path /= name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw notFound("Fichier introuvable.");
    std::ostringstream s;
    s << in.rdbuf();
    // The keys are exactly the regex's extensions, so at() below always finds m[1].
    static const std::map<std::string, std::string> types{{"pdf", "application/pdf"}, {"jpg", "image/jpeg"},
                                                          {"png", "image/png"},       {"gif", "image/gif"},
                                                          {"webp", "image/webp"}};
    http::Response r;
    r.contentType = types.at(m[1]);
    r.body = s.str();
    r.set("X-Content-Type-Options", "nosniff");
    // The sandbox policy keeps a file opened inline from running scripts.
    r.set("Content-Security-Policy", "default-src 'none'; sandbox");
    r.set("Cache-Control", "private, max-age=86400");
    // PDFs are sent as downloads; images are shown inline.
    if (m[1] == "pdf") r.set("Content-Disposition", "attachment; filename=\"" + name + "\"");
    return r;
}

}  // namespace

void registerUploadRoutes(http::Router& r) {
    // Stored names are random and unguessable: the name is the right to read the file.
    const auto anyone = http::publicAccess();
    r.get("/uploads/payroll/{name}", anyone, [](http::Context& c) { return serveFrom(c, "payroll"); });
    r.get("/uploads/{name}", anyone, [](http::Context& c) { return serveFrom(c, ""); });
}

}  // namespace norbela::core
