/*
 * Accepts an uploaded file only by the type sniffed from its bytes and within the configured size.
 * It writes the file under the data directory with a random name and the extension of the sniffed
 * type, then records a row in uploads. The request overload takes the settings, store, caller and
 * clock from the context and delegates. The file goes to a ".part" name, is synced and then
 * renamed before the row is inserted, so the row names a file that is already complete on disk.
 */
#include "http/uploads.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "common/crypto.hpp"
#include "common/errors.hpp"

namespace norbela::uploads {
namespace fs = std::filesystem;

namespace {
// The name column holds the folder prefix as well, e.g. "payroll/<random>.pdf".
constexpr const char* kInsertUpload =
    "INSERT INTO uploads (name, content_type, size, original_name, school_id, uploaded_by, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7)";

// Gives an empty extension for any type not listed here.
std::string extensionFor(const std::string& type) {
    if (type == "application/pdf") return ".pdf";
    if (type == "image/jpeg") return ".jpg";
    if (type == "image/png") return ".png";
    if (type == "image/gif") return ".gif";
    if (type == "image/webp") return ".webp";
    return "";
}

}  // namespace

Stored store(http::Context& ctx, const Part& file, std::optional<std::int64_t> schoolId, const std::string& folder) {
    return store(ctx.services.settings, ctx.db, file, schoolId, folder,
                 ctx.caller ? std::optional<std::int64_t>(ctx.caller->userId) : std::nullopt, ctx.now);
}

Stored store(const Settings& settings, store::Connection& db, const Part& file, std::optional<std::int64_t> schoolId,
             const std::string& folder, std::optional<std::int64_t> uploadedBy, std::int64_t now) {
    // Any other folder is a programming error, not a user error: it raises invalid_argument rather
    // than a 422.
    if (folder != "" && folder != "payroll") throw std::invalid_argument("upload folder");
    if (file.data.empty()) throw unprocessable("Le fichier est vide.", file.name);
    // The message shows the limit in MiB: 10485760 >> 20 = 10.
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
    // O_EXCL fails instead of overwriting if that temporary name already exists.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0640);
    if (fd < 0) throw std::runtime_error("upload: création impossible");
    // A single write is made; a short write removes the temporary file and fails the upload.
    auto n = ::write(fd, file.data.data(), file.data.size());
    ::fsync(fd);
    ::close(fd);
    if (n != static_cast<ssize_t>(file.data.size())) {
        ::unlink(tmp.c_str());
        throw std::runtime_error("upload: écriture incomplète");
    }
    // Only the renamed file carries the final name, so the final name never shows a partial file.
    fs::rename(tmp, dir / s.name);
    // The client's file name is kept for display only, cut to 200 bytes.
    std::string original = file.filename.substr(0, 200);
    db.exec(kInsertUpload, {(folder.empty() ? "" : folder + "/") + s.name, s.contentType, s.size, original,
                            schoolId ? store::Param{*schoolId} : store::Param{nullptr},
                            uploadedBy ? store::Param{*uploadedBy} : store::Param{nullptr}, now});
    return s;
}

}  // namespace norbela::uploads
