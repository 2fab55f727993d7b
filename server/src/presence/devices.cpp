// The screens of a school as the direction sees them: requests to approve, authorised screens, and
// the log of withdrawals. Approving and withdrawing re-check the screen's state in the UPDATE itself,
// so a write replayed late cannot decide twice.
#include "common/errors.hpp"
#include "presence/internal.hpp"
#include "presence/presence.hpp"

namespace norbela::presence {
namespace {

// Pending and active devices (everything not revoked), newest request first. listDevices splits
// them on the status column.
constexpr const char* kLiveDevices =
    "SELECT d.id, d.status, d.pairing_code, u.firstname, u.lastname, d.requested_user_agent, d.requested_at, "
    "d.requested_ip, d.label, d.approved_at, a.firstname, a.lastname, d.last_seen_at, d.last_seen_ip "
    "FROM qr_display_devices d LEFT JOIN users u ON u.id = d.user_id LEFT JOIN users a ON a.id = d.approved_by "
    "WHERE d.school_id = $1 AND d.status <> 'revoked' ORDER BY d.requested_at DESC, d.id DESC";
// The log of withdrawals: the 50 newest.
constexpr const char* kRevokedDevices =
    "SELECT d.id, d.label, d.pairing_code, u.firstname, u.lastname, d.revoked_at, r.firstname, r.lastname "
    "FROM qr_display_devices d LEFT JOIN users u ON u.id = d.user_id LEFT JOIN users r ON r.id = d.revoked_by "
    "WHERE d.school_id = $1 AND d.status = 'revoked' ORDER BY d.revoked_at DESC, d.id DESC LIMIT 50";
constexpr const char* kDevice = "SELECT status, requested_at FROM qr_display_devices WHERE id = $1 AND school_id = $2";
// Status and freshness are checked again in the WHERE clause. $6 is the same expiry bound as in
// approveDevice, so a request that expired or changed between the read and the write updates zero
// rows.
constexpr const char* kApprove =
    "UPDATE qr_display_devices SET status = 'active', label = $3, approved_at = $4, approved_by = $5 "
    "WHERE id = $1 AND school_id = $2 AND status = 'pending' AND requested_at > $6";
// Any device not yet revoked can be revoked, pending ones included; that is how a request is
// refused.
constexpr const char* kRevoke =
    "UPDATE qr_display_devices SET status = 'revoked', revoked_at = $3, revoked_by = $4 "
    "WHERE id = $1 AND school_id = $2 AND status <> 'revoked'";

constexpr std::size_t kMaxLabelChars = 100;

// `first` is the column of the first name, with the last name right after it. The result is null
// when both are NULL, or when the trimmed name is empty.
json::value personName(const store::Row& r, std::size_t first) {
    if (r.isNull(first) && r.isNull(first + 1)) return nullptr;
    auto name = json::trim(r.text(first) + " " + r.text(first + 1));
    return name.empty() ? json::value(nullptr) : json::value(name);
}

json::object user(const store::Row& r, std::size_t first) { return json::object{{"name", personName(r, first)}}; }

// An absent or empty label falls back to "Appareil " followed by the pairing code.
std::string displayName(const std::optional<std::string>& label, const std::string& code) {
    return label && !label->empty() ? *label : "Appareil " + code;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). For example, "é" is two
// bytes but counts as one character against the 100 limit.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

http::Response listDevices(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    json::array pending, active, revoked;
    for (const auto& r : ctx.db.query(kLiveDevices, {schoolId}).rows) {
        if (r.text(1) == "pending") {
            pending.push_back(json::object{{"id", json::id(r.integer(0))},
                                           {"pairingCode", r.text(2)},
                                           {"user", user(r, 3)},
                                           {"requestedUserAgent", json::textOrNull(r.optText(5))},
                                           {"requestedAt", json::isoTime(r.integer(6))},
                                           {"requestedIp", json::textOrNull(r.optText(7))},
                                           {"requestExpired", r.integer(6) + kPairingTtlSeconds <= ctx.now}});
        } else {
            auto lastSeen = r.optInteger(12);
            active.push_back(json::object{{"id", json::id(r.integer(0))},
                                          {"displayName", displayName(r.optText(8), r.text(2))},
                                          {"displaying", lastSeen && *lastSeen + kDisplayingWithinSeconds >= ctx.now},
                                          {"user", user(r, 3)},
                                          {"approvedAt", json::timeOrNull(r.optInteger(9))},
                                          {"approvedBy", personName(r, 10)},
                                          {"lastSeenAt", json::timeOrNull(lastSeen)},
                                          {"lastSeenIp", json::textOrNull(r.optText(13))}});
        }
    }
    for (const auto& r : ctx.db.query(kRevokedDevices, {schoolId}).rows)
        revoked.push_back(json::object{{"id", json::id(r.integer(0))},
                                       {"displayName", displayName(r.optText(1), r.text(2))},
                                       {"user", user(r, 3)},
                                       {"revokedAt", json::timeOrNull(r.optInteger(5))},
                                       {"revokedBy", personName(r, 6)}});
    return http::ok(json::object{{"pending", pending}, {"active", active}, {"revoked", revoked}});
}

http::Response approveDevice(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto deviceId = ctx.idParam("deviceId");
    auto label = json::optString(ctx.body(), "deviceLabel");
    // Length is checked before an empty label is turned into no label, so an empty string always
    // passes.
    if (label && characters(*label) > kMaxLabelChars)
        throw unprocessable("Le nom de l'appareil ne doit pas dépasser 100 caractères.", "deviceLabel");
    if (label && label->empty()) label.reset();
    auto d = ctx.db.one(kDevice, {deviceId, schoolId});
    if (!d) throw notFound("Appareil introuvable.");
    auto status = d->text(0);
    if (status == "active") throw conflict("Cet appareil est déjà autorisé.");
    if (status == "revoked")
        throw conflict("Cette demande a été refusée ou retirée : l'écran doit demander une nouvelle autorisation.");
    auto expiredBefore = ctx.now - kPairingTtlSeconds;
    // A request made exactly kPairingTtlSeconds ago equals `expiredBefore` and is refused,
    // matching `requested_at > $6` in kApprove.
    if (d->integer(1) <= expiredBefore)
        throw conflict("Cette demande a expiré : redemandez l'autorisation depuis l'écran (le code reste le même).");
    if (ctx.db.exec(kApprove, {deviceId, schoolId, store::optText(label), ctx.now, ctx.userId(), expiredBefore}) != 1)
        throw conflict("Cette demande a changé entre-temps : rechargez la liste.");
    return http::ok(json::object{{"message", "Appareil autorisé"}});
}

http::Response revokeDevice(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto deviceId = ctx.idParam("deviceId");
    // The read only separates "unknown device" from "already revoked". The UPDATE's own status
    // check decides the outcome.
    auto d = ctx.db.one(kDevice, {deviceId, schoolId});
    if (!d) throw notFound("Appareil introuvable.");
    if (ctx.db.exec(kRevoke, {deviceId, schoolId, ctx.now, ctx.userId()}) != 1)
        throw conflict("Cette habilitation a déjà été retirée.");
    return http::ok(json::object{{"message", "Habilitation retirée"}});
}

}  // namespace norbela::presence
