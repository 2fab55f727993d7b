#include "http/uploads.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "common/crypto.hpp"
#include "common/errors.hpp"

namespace norbela::uploads {
namespace fs = std::filesystem;

namespace {
constexpr const char* kInsertUpload =
    "INSERT INTO uploads (name, content_type, size, original_name, school_id, uploaded_by, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7)";

std::string extensionFor(const std::string& type) {
    if (type == "application/pdf") return ".pdf";
    if (type == "image/jpeg") return ".jpg";
    if (type == "image/png") return ".png";
    if (type == "image/gif") return ".gif";
    if (type == "image/webp") return ".webp";
    return "";
}

std::string headerParam(std::string_view header, std::string_view key) {
    std::string h(header);
    auto p = json::lower(h).find(std::string(key) + "=");
    if (p == std::string::npos) return {};
    p += key.size() + 1;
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
    auto pos = b.find(delim);
    if (pos == std::string::npos) throw badRequest("Formulaire multipart invalide.");
    for (;;) {
        pos += delim.size();
        if (b.compare(pos, 2, "--") == 0) break;
        if (b.compare(pos, 2, "\r\n") != 0) throw badRequest("Formulaire multipart invalide.");
        pos += 2;
        auto headersEnd = b.find("\r\n\r\n", pos);
        if (headersEnd == std::string::npos) throw badRequest("Formulaire multipart invalide.");
        Part part;
        std::string headers = b.substr(pos, headersEnd - pos);
        std::size_t i = 0;
        while (i < headers.size()) {
            auto e = headers.find("\r\n", i);
            if (e == std::string::npos) e = headers.size();
            auto line = headers.substr(i, e - i);
            auto lower = json::lower(line);
            if (lower.rfind("content-disposition:", 0) == 0) {
                part.name = headerParam(line, "name");
                part.filename = headerParam(line, "filename");
            } else if (lower.rfind("content-type:", 0) == 0) {
                part.contentType = json::trim(line.substr(13));
            }
            i = e + 2;
        }
        auto dataStart = headersEnd + 4;
        auto next = b.find("\r\n" + delim, dataStart);
        if (next == std::string::npos) throw badRequest("Formulaire multipart invalide.");
        part.data = b.substr(dataStart, next - dataStart);
        // Names and typed values are texts; a file's bytes are its own business.
        if (!json::cleanText(part.name) || !json::cleanText(part.filename) ||
            (part.filename.empty() && !json::cleanText(part.data)))
            throw badRequest(
                "Le formulaire contient un texte invalide (caractères UTF-8 attendus, sans caractère de contrôle).");
        parts.push_back(std::move(part));
        if (parts.size() > 50) throw badRequest("Trop de champs dans le formulaire.");
        pos = next + 2;
    }
    return parts;
}

Stored store(http::Context& ctx, const Part& file, std::optional<std::int64_t> schoolId, const std::string& folder) {
    return store(ctx.services.settings, ctx.db, file, schoolId, folder,
                 ctx.caller ? std::optional<std::int64_t>(ctx.caller->userId) : std::nullopt, ctx.now);
}

Stored store(const Settings& settings, store::Connection& db, const Part& file, std::optional<std::int64_t> schoolId,
             const std::string& folder, std::optional<std::int64_t> uploadedBy, std::int64_t now) {
    if (folder != "" && folder != "payroll") throw std::invalid_argument("upload folder");
    if (file.data.empty()) throw unprocessable("Le fichier est vide.", file.name);
    if (file.data.size() > settings.uploadLimit)
        throw unprocessable("Fichier trop volumineux (" + std::to_string(settings.uploadLimit >> 20) +
                                " Mo maximum).", file.name);
    Stored s;
    s.contentType = sniff(file.data);
    if (s.contentType.empty())
        throw unprocessable("Type de fichier non accepté : PDF, JPEG, PNG, GIF ou WebP uniquement.", file.name);
    s.name = crypto::randomHex(16) + extensionFor(s.contentType);
    s.size = static_cast<std::int64_t>(file.data.size());
    s.url = "/uploads/" + (folder.empty() ? "" : folder + "/") + s.name;
    fs::path dir = fs::path(settings.dataDir) / "uploads";
    if (!folder.empty()) dir /= folder;
    fs::create_directories(dir);
    auto tmp = (dir / (s.name + ".part")).string();
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0640);
    if (fd < 0) throw std::runtime_error("upload: création impossible");
    auto n = ::write(fd, file.data.data(), file.data.size());
    ::fsync(fd);
    ::close(fd);
    if (n != static_cast<ssize_t>(file.data.size())) {
        ::unlink(tmp.c_str());
        throw std::runtime_error("upload: écriture incomplète");
    }
    fs::rename(tmp, dir / s.name);
    std::string original = file.filename.substr(0, 200);
    db.exec(kInsertUpload, {(folder.empty() ? "" : folder + "/") + s.name, s.contentType, s.size, original,
                            schoolId ? store::Param{*schoolId} : store::Param{nullptr},
                            uploadedBy ? store::Param{*uploadedBy} : store::Param{nullptr}, now});
    return s;
}

}  // namespace norbela::uploads
