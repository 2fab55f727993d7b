// The user's notifications.
#include "core/notifications.hpp"

#include "common/errors.hpp"
#include "common/log.hpp"
#include "http/paging.hpp"
#include "core/routes.hpp"

namespace norbela::core {
namespace {
// Every notification is written through this insert by notifyUser, with the link already checked
// or cleared.
constexpr const char* kInsert =
    "INSERT INTO notifications (user_id, type, title, message, link, created_at) VALUES ($1, $2, $3, $4, $5, $6)";
// The id tiebreak gives rows with the same created_at a fixed order, so limit/offset pages neither
// repeat nor skip them.
constexpr const char* kList =
    "SELECT id, type, title, message, link, read_at, created_at FROM notifications WHERE user_id = $1 "
    "ORDER BY created_at DESC, id DESC LIMIT $2 OFFSET $3";
// One row gives total and unread together; SUM over no rows is NULL, so COALESCE makes a user with
// no notifications read as 0 unread.
constexpr const char* kCounts =
    "SELECT COUNT(*), COALESCE(SUM(CASE WHEN read_at IS NULL THEN 1 ELSE 0 END), 0) FROM notifications WHERE user_id = $1";
// COALESCE keeps the first read time, and a repeated PATCH still matches the row (1 row affected),
// so marking twice succeeds; the user_id filter makes another user's id match 0 rows and end in
// the 404.
constexpr const char* kMarkRead =
    "UPDATE notifications SET read_at = COALESCE(read_at, $3) WHERE id = $1 AND user_id = $2";
// Only unread rows are touched, so the returned count is the number newly marked read.
constexpr const char* kMarkAllRead = "UPDATE notifications SET read_at = $2 WHERE user_id = $1 AND read_at IS NULL";

http::Response list(http::Context& ctx) {
    // limit is clamped to 1..100 (50 by default) and offset to 0..1000000 before reaching SQL.
    auto limit = paging::boundedInt(ctx, "limit", 50, 1, 100);
    auto offset = paging::boundedInt(ctx, "offset", 0, 0, 1000000);
    json::array items;
    for (const auto& r : ctx.db.query(kList, {ctx.userId(), limit, offset}).rows)
        items.push_back(json::object{{"id", json::id(r.integer(0))}, {"type", r.text(1)}, {"title", r.text(2)},
                                     {"message", r.text(3)}, {"link", json::textOrNull(r.optText(4))},
                                     {"read", !r.isNull(5)}, {"createdAt", json::isoTime(r.integer(6))}});
    // The counts cover all of the user's notifications, not just the returned page.
    auto counts = ctx.db.query(kCounts, {ctx.userId()}).first();
    return http::ok(json::object{{"items", items}, {"unreadCount", counts.integer(1)}, {"totalItems", counts.integer(0)}});
}

http::Response markRead(http::Context& ctx) {
    if (ctx.db.exec(kMarkRead, {ctx.idParam("id"), ctx.userId(), ctx.now}) != 1)
        throw notFound("Notification introuvable.");
    return http::okEmpty();
}

http::Response markAllRead(http::Context& ctx) {
    auto n = ctx.db.exec(kMarkAllRead, {ctx.userId(), ctx.now});
    return http::ok(json::object{{"updated", n}});
}
}  // namespace

bool isApplicationPath(const std::string& link) {
    if (link.empty() || link.size() > 500 || link[0] != '/') return false;
    if (link.size() > 1 && (link[1] == '/' || link[1] == '\\')) return false;
    for (char c : link)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == ' ') return false;
    return true;
}

void notifyUser(store::Connection& db, std::int64_t userId, const std::string& type, const std::string& title,
                const std::string& message, const std::optional<std::string>& link, std::int64_t now) {
    // A refused link is only cleared: the notification is still inserted, without link, and the
    // log names just its type.
    std::optional<std::string> safe = link;
    if (link && !isApplicationPath(*link)) {
        log::error("notification : lien refusé (pas un chemin de l'application), type " + type);
        safe.reset();
    }
    db.exec(kInsert, {userId, type, title, message, store::optText(safe), now});
}

void registerNotificationRoutes(http::Router& r) {
    const auto own = http::signedIn("the caller's own notifications");
    r.get("/api/notifications", own, list, http::kKeptAnswer);
    r.post("/api/notifications/read-all", own, markAllRead);
    r.patch("/api/notifications/{id}", own, markRead);
}

}  // namespace norbela::core
