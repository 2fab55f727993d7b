// Documents a school requires for a registration, per year.
#include "common/errors.hpp"
#include "enrolment/internal.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::enrolment {
namespace {

// Soft-deleted documents are left out. The list is in creation order, with id breaking ties.
constexpr const char* kDocuments =
    "SELECT id, name, description, is_required FROM required_documents "
    "WHERE school_id = $1 AND year_id = $2 AND deleted_at IS NULL ORDER BY created_at, id";
// Columns are id, school_id and year_id. `updateDocument` reads them by index, and soft-deleted
// rows are not found.
constexpr const char* kDocument =
    "SELECT id, school_id, year_id FROM required_documents WHERE id = $1 AND deleted_at IS NULL";
// Compares folded names within one school and year. `$4` excludes the document being renamed, and
// creation passes 0 so that no existing row is excluded.
constexpr const char* kDocumentNameTaken =
    "SELECT id FROM required_documents WHERE school_id = $1 AND year_id = $2 AND name_key = $3 "
    "AND deleted_at IS NULL AND id <> $4";
constexpr const char* kInsertDocument =
    "INSERT INTO required_documents (school_id, year_id, name, name_key, description, is_required, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id";
constexpr const char* kUpdateDocument =
    "UPDATE required_documents SET name = $2, name_key = $3, description = $4, is_required = $5 WHERE id = $1";
// Soft delete: the row stays, but every query here filters on `deleted_at`, so its name becomes
// free again.
constexpr const char* kDeleteDocument = "UPDATE required_documents SET deleted_at = $2 WHERE id = $1";
constexpr const char* kSchoolOfDocument =
    "SELECT school_id FROM required_documents WHERE id = $1 AND deleted_at IS NULL";

struct DocumentFields {
    std::string name;
    std::optional<std::string> description;
    bool required = true;
};

// Used for both create and PATCH, so a PATCH must send every field. A missing `isRequired` becomes
// true, and a missing or empty description becomes null.
DocumentFields readDocument(http::Context& ctx) {
    const auto& b = ctx.body();
    DocumentFields f;
    f.name = json::requireString(b, "name");
    // The limit is on `size()`, so it counts bytes, not characters.
    if (f.name.size() > 200) throw unprocessable("Le nom du document ne doit pas dépasser 200 caractères.", "name");
    f.description = json::optString(b, "description");
    if (f.description && f.description->empty()) f.description.reset();
    f.required = json::optBool(b, "isRequired").value_or(true);
    return f;
}

http::Response listDocuments(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, ctx.queryId("yearId"));
    json::array items;
    for (const auto& r : ctx.db.query(kDocuments, {schoolId, yearId}).rows)
        items.push_back(json::object{{"id", json::id(r.integer(0))}, {"name", r.text(1)},
                                     {"description", json::textOrNull(r.optText(2))}, {"isRequired", r.boolean(3)}});
    return http::ok(json::object{{"items", items}});
}

// The duplicate check uses `searchFold` of the name, so two names with the same folded key clash
// even if their spelling differs.
http::Response createDocument(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, json::optInteger(ctx.body(), "yearId"));
    auto f = readDocument(ctx);
    auto key = pedagogy::searchFold(f.name);
    if (ctx.db.one(kDocumentNameTaken, {schoolId, yearId, key, std::int64_t{0}}))
        throw conflict("Un document porte déjà ce nom pour cette année.");
    // Both the name as typed (shown) and its folded key (used for uniqueness) are stored.
    auto id = ctx.db.query(kInsertDocument, {schoolId, yearId, f.name, key, store::optText(f.description),
                                             std::int64_t{f.required}, ctx.now})
                  .first()
                  .integer(0);
    return http::created(json::object{{"id", json::id(id)}, {"name", f.name},
                                      {"description", json::textOrNull(f.description)}, {"isRequired", f.required}});
}

// A missing id and a soft-deleted document both give 404.
store::Row documentOfPath(http::Context& ctx) {
    auto d = ctx.db.one(kDocument, {ctx.idParam("id")});
    if (!d) throw notFound("Document introuvable.");
    return *d;
}

// The document keeps its school and year. Only other live documents of that same school and year
// are checked for the name.
http::Response updateDocument(http::Context& ctx) {
    auto d = documentOfPath(ctx);
    auto f = readDocument(ctx);
    auto key = pedagogy::searchFold(f.name);
    if (ctx.db.one(kDocumentNameTaken, {d.integer(1), d.integer(2), key, d.integer(0)}))
        throw conflict("Un document porte déjà ce nom pour cette année.");
    ctx.db.exec(kUpdateDocument, {d.integer(0), f.name, key, store::optText(f.description), std::int64_t{f.required}});
    return http::ok(json::object{{"id", json::id(d.integer(0))}, {"name", f.name},
                                 {"description", json::textOrNull(f.description)}, {"isRequired", f.required}});
}

// Deleting the same document a second time answers 404, because `documentOfPath` no longer finds
// it.
http::Response deleteDocument(http::Context& ctx) {
    auto d = documentOfPath(ctx);
    ctx.db.exec(kDeleteDocument, {d.integer(0), ctx.now});
    return http::ok(json::object{{"message", "Document supprimé."}});
}

}  // namespace

// Listing uses the separate `kDocumentsReadRoles`. PATCH and DELETE find the school from the
// document itself through `kSchoolOfDocument`.
void registerRequiredDocumentRoutes(http::Router& r) {
    const auto document = http::recordRoles(
        "id",
        [](store::Connection& db, std::int64_t id) { return access::schoolOfRecord(db, kSchoolOfDocument, id); },
        "Document introuvable.", kSettingsWriteRoles);
    r.get("/api/schools/{schoolId}/required-documents", http::schoolRoles("schoolId", kDocumentsReadRoles), listDocuments);
    r.post("/api/schools/{schoolId}/required-documents", http::schoolRoles("schoolId", kSettingsWriteRoles), createDocument);
    r.patch("/api/required-documents/{id}", document, updateDocument);
    r.del("/api/required-documents/{id}", document, deleteDocument);
}

}  // namespace norbela::enrolment
