// The course catalogue (subjects), shared by every school.
#include "common/errors.hpp"
#include "pedagogy/routes.hpp"

namespace norbela::pedagogy {
namespace {

constexpr const char* kAll = "SELECT id, name FROM courses ORDER BY LOWER(name), id";
// The backslash is the LIKE escape character for the pattern that store::likeContains builds.
constexpr const char* kSearch =
    "SELECT id, name FROM courses WHERE LOWER(name) LIKE $1 ESCAPE '\\' ORDER BY LOWER(name), id";

http::Response listCourses(http::Context& ctx) {
    ctx.userId();  // signed-in callers only
    auto search = json::trim(ctx.query("search").value_or(""));
    // The limit applies after trimming and counts bytes.
    if (search.size() > 100) throw badRequest("Recherche trop longue (100 caractères au plus).");
    store::Result rows;
    if (search.empty()) {
        rows = ctx.db.query(kAll);
    } else {
        // The lowercased search is matched against LOWER(name).
        rows = ctx.db.query(kSearch, {store::likeContains(json::lower(search))});
    }
    json::array items;
    for (const auto& r : rows.rows) items.push_back(json::object{{"id", json::id(r.integer(0))}, {"name", r.text(1)}});
    return http::ok(json::object{{"items", std::move(items)}});
}

}  // namespace

// Any signed-in user may read the catalogue, whatever his school.
void registerCourseRoutes(http::Router& r) { r.get("/api/courses", http::signedIn(), listCourses); }

}  // namespace norbela::pedagogy
