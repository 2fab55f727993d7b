// Documents attached to accounting records: one file per request, checked by content and size by the
// uploads code, stored under a random name. Each book registers the kind of its records with the
// school that owns one (its upload route); the caller must hold an accounting role in that school.

#include "accounting/internal.hpp"
#include "accounting/routes.hpp"
#include "common/errors.hpp"
#include "http/uploads.hpp"

namespace norbela::accounting {
namespace {

constexpr const char* kInsert =
    "INSERT INTO accounting_attachments (school_id, owner_kind, owner_id, upload_name, original_name, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id";
constexpr const char* kOfOwner =
    "SELECT id, upload_name, original_name FROM accounting_attachments WHERE owner_kind = $1 AND owner_id = $2 ORDER BY id";
constexpr const char* kSchoolOf = "SELECT school_id FROM accounting_attachments WHERE id = $1";
constexpr const char* kDelete = "DELETE FROM accounting_attachments WHERE id = $1";
constexpr const char* kDeleteOfOwner = "DELETE FROM accounting_attachments WHERE owner_kind = $1 AND owner_id = $2";
// Ten documents per record are plenty; more is a client looping.
constexpr std::int64_t kMaxPerRecord = 10;
constexpr const char* kCount = "SELECT COUNT(*) FROM accounting_attachments WHERE owner_kind = $1 AND owner_id = $2";

std::optional<std::int64_t> schoolOfAttachment(store::Connection& db, std::int64_t id) {
    auto rows = db.query(kSchoolOf, {id});
    if (rows.empty()) return std::nullopt;
    return rows.first().integer(0);
}

json::object attachmentJson(std::int64_t id, const std::string& stored, const std::string& original) {
    return {{"id", json::id(id)}, {"url", "/uploads/" + stored}, {"originalName", original}, {"filename", stored}};
}

http::Response upload(http::Context& ctx, const std::string& kind) {
    auto ownerId = ctx.idParam("ownerId");
    auto school = ctx.schoolId();
    std::optional<uploads::Part> file;
    for (auto& p : uploads::parseMultipart(ctx.req))
        if (p.name == "file" && !p.filename.empty()) {
            if (file) throw unprocessable("Un seul fichier par envoi.", "file");
            file = std::move(p);
        }
    if (!file || file->data.empty()) throw unprocessable("Choisissez un fichier à joindre.", "file");
    if (ctx.db.query(kCount, {kind, ownerId}).first().integer(0) >= kMaxPerRecord)
        throw unprocessable("Dix pièces jointes au plus par opération.", "file");
    auto stored = uploads::store(ctx, *file, school);
    auto id = ctx.db.query(kInsert, {school, kind, ownerId, stored.name, file->filename, ctx.now}).first().integer(0);
    return http::created(json::object{{"message", "Pièce jointe ajoutée."},
                                      {"attachment", attachmentJson(id, stored.name, file->filename)}});
}

http::Response remove(http::Context& ctx) {
    ctx.db.exec(kDelete, {ctx.idParam("id")});
    return http::ok(json::object{{"message", "Pièce jointe supprimée."}});
}

}  // namespace

void registerAttachmentOwner(http::Router& r, const std::string& kind, http::AccessRule::SchoolOf schoolOfOwner) {
    // One document of 5 MiB at most, and the multipart framing around it.
    const http::RouteOptions oneFile{.bodyLimit = 6u << 20};
    r.post("/api/attachments/" + kind + "/{ownerId}",
           http::recordRoles("ownerId", schoolOfOwner, "Opération introuvable.", AccountingRoles),
           [kind](http::Context& c) { return upload(c, kind); }, oneFile);
}

json::array attachmentsOf(store::Connection& db, const std::string& kind, std::int64_t ownerId) {
    json::array out;
    for (const auto& r : db.query(kOfOwner, {kind, ownerId}).rows)
        out.push_back(attachmentJson(r.integer(0), r.text(1), r.text(2)));
    return out;
}

void deleteAttachmentsOf(store::Connection& db, const std::string& kind, std::int64_t ownerId) {
    db.exec(kDeleteOfOwner, {kind, ownerId});
}

void registerAttachmentRoutes(http::Router& r) {
    r.del("/api/attachments/{id}",
          http::recordRoles("id", schoolOfAttachment, "Pièce jointe introuvable.", AccountingRoles), remove);
}

}  // namespace norbela::accounting
