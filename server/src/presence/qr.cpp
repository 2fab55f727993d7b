// The rotating on-site code: what an authorised screen shows, and how a scanned code is verified.
//
// Payload: "NBQ1.<school>.<step>.<device>.<mac>", step = floor(now / 30), mac = the first 12 bytes of
// HMAC-SHA256(secret, "<school>|<step>|<device>") in base64url. A code verifies for its step and the
// next one (a screen polls every 10 s, and the teacher needs a moment to scan), only with the school's
// current secret, and only while its screen is still authorised.
#include "common/crypto.hpp"
#include "common/errors.hpp"
#include "presence/internal.hpp"
#include "presence/presence.hpp"

namespace norbela::presence {
namespace {

constexpr const char* kLiveDevice =
    "SELECT id, user_id, status, pairing_code, requested_at, label FROM qr_display_devices "
    "WHERE school_id = $1 AND token_hash = $2 AND status <> 'revoked'";
// What a screen's poll needs, in one read: the school's switch and secret, and the screen ($2 its token's
// hash; NULL columns when unknown).
constexpr const char* kScreenState =
    "SELECT s.qr_enabled, c.qr_secret, d.id, d.user_id, d.status, d.pairing_code, d.requested_at, d.label, "
    "d.last_seen_at, d.last_seen_ip FROM schools s LEFT JOIN session_control_settings c ON c.school_id = s.id "
    "LEFT JOIN qr_display_devices d ON d.school_id = s.id AND d.token_hash = $2 AND d.status <> 'revoked' "
    "WHERE s.id = $1";
constexpr const char* kActiveDevice =
    "SELECT id FROM qr_display_devices WHERE id = $1 AND school_id = $2 AND status = 'active'";
constexpr const char* kTouchDevice =
    "UPDATE qr_display_devices SET last_seen_at = $2, last_seen_ip = $3 WHERE id = $1 "
    "AND (last_seen_at IS NULL OR last_seen_at <= $4 OR last_seen_ip IS NULL OR last_seen_ip <> $3)";
constexpr const char* kPendingCodeTaken =
    "SELECT 1 FROM qr_display_devices WHERE school_id = $1 AND status = 'pending' AND pairing_code = $2";
constexpr const char* kInsertPending =
    "INSERT INTO qr_display_devices (school_id, token_hash, user_id, status, pairing_code, requested_at, "
    "requested_ip, requested_user_agent) VALUES ($1, $2, $3, 'pending', $4, $5, $6, $7) RETURNING id";
constexpr const char* kRenewPending =
    "UPDATE qr_display_devices SET user_id = $2, requested_at = $3, requested_ip = $4, requested_user_agent = $5 "
    "WHERE id = $1 AND status = 'pending'";

constexpr const char* kPrefix = "NBQ1";
constexpr std::size_t kMacBytes = 12;

std::string mac(std::string_view secretHex, std::int64_t schoolId, std::int64_t step, std::int64_t deviceId) {
    auto data = std::to_string(schoolId) + "|" + std::to_string(step) + "|" + std::to_string(deviceId);
    return crypto::base64url(crypto::hmacSha256(secretHex, data).substr(0, kMacBytes));
}

std::optional<std::int64_t> number(std::string_view s) {
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return std::stoll(std::string(s));
}

// The device token a screen sends: 64 lower-case hexadecimal characters, else none.
std::optional<std::string> tokenHash(const http::Context& ctx) {
    auto t = ctx.req.header("x-device-token");
    if (t.size() != 64 || t.find_first_not_of("0123456789abcdef") != std::string_view::npos) return std::nullopt;
    return crypto::sha256Hex(t);
}

// A header kept for the direction to read: clean UTF-8, at most `max` bytes, else none.
std::optional<std::string> headerText(std::string_view v, std::size_t max) {
    std::string s(v.substr(0, max));
    while (!s.empty() && !json::validUtf8(s)) s.pop_back();  // cut inside a character
    s = json::trim(s);
    if (s.empty() || !json::cleanText(s)) return std::nullopt;
    return s;
}

std::string freshPairingCode(store::Connection& db, std::int64_t schoolId) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        auto bytes = crypto::randomBytes(4);
        std::uint32_t n = 0;
        for (unsigned char c : bytes) n = (n << 8) | c;
        auto code = std::to_string(100000 + n % 900000);
        if (!db.one(kPendingCodeTaken, {schoolId, code})) return code;
    }
    throw conflict("Trop de demandes d'autorisation en attente : réessayez dans un instant.");
}

}  // namespace

std::string makePayload(std::string_view secretHex, std::int64_t schoolId, std::int64_t deviceId, std::int64_t now) {
    auto step = now / kQrStepSeconds;
    return std::string(kPrefix) + "." + std::to_string(schoolId) + "." + std::to_string(step) + "." +
           std::to_string(deviceId) + "." + mac(secretHex, schoolId, step, deviceId);
}

ScanResult verifyScan(store::Connection& db, const std::string& serverKey, std::int64_t schoolId, std::string_view payload,
                      std::int64_t now) {
    ScanResult out;
    std::vector<std::string_view> parts;
    for (std::size_t i = 0; parts.size() < 6;) {
        auto j = payload.find('.', i);
        parts.push_back(payload.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
        if (j == std::string_view::npos) break;
        i = j + 1;
    }
    std::optional<std::int64_t> school, step, device;
    if (parts.size() == 5 && parts[0] == kPrefix) school = number(parts[1]), step = number(parts[2]), device = number(parts[3]);
    if (!school || !step || !device) {
        out.refusal = "QR code non reconnu : ce n'est pas un code de présence.";
        return out;
    }
    if (*school != schoolId) {
        out.refusal = "Ce QR code appartient à un autre établissement.";
        return out;
    }
    auto secret = qrSecret(db, serverKey, schoolId);
    if (!secret) {
        out.refusal = "Le QR code de présence n'est pas activé pour cet établissement.";
        return out;
    }
    if (!crypto::equalConstantTime(mac(*secret, schoolId, *step, *device), parts[4])) {
        out.refusal = "QR code invalide : il a peut-être été renouvelé. Scannez le code affiché en ce moment.";
        return out;
    }
    auto current = now / kQrStepSeconds;
    if (*step != current && *step != current - 1) {
        out.refusal = "QR code expiré : scannez le code affiché en ce moment.";
        return out;
    }
    if (!db.one(kActiveDevice, {*device, schoolId})) {
        out.refusal = "Cet écran n'est plus autorisé à afficher le QR code.";
        return out;
    }
    out.ok = true;
    out.deviceId = *device;
    return out;
}

// The screen's view of itself. status: none (unknown device), pending, expired (a request older than
// a day, to send again), active, other_account (authorised under another account): only "active"
// shows the code.
http::Response displayState(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto hash = tokenHash(ctx);
    auto r = ctx.db.one(kScreenState, {schoolId, hash ? store::Param{*hash} : store::Param{nullptr}});
    const bool qrEnabled = r && r->boolean(0);
    json::object answer{{"qrEnabled", qrEnabled},
                        {"deviceRecognized", false},
                        {"status", "none"},
                        {"pairingCode", nullptr},
                        {"qr", nullptr},
                        {"deviceLabel", nullptr}};
    if (!hash) return http::ok(answer);
    answer["deviceRecognized"] = true;
    if (!r || r->isNull(2)) return http::ok(answer);
    auto id = r->integer(2);
    bool mine = r->integer(3) == ctx.userId();
    auto status = r->text(4);
    if (status == "pending") {
        answer["status"] = r->integer(6) + kPairingTtlSeconds <= ctx.now ? "expired" : "pending";
        answer["pairingCode"] = r->text(5);
        return http::ok(answer);
    }
    if (!mine) {
        answer["status"] = "other_account";
        return http::ok(answer);
    }
    answer["status"] = "active";
    answer["deviceLabel"] = json::textOrNull(r->optText(7));
    // Written only when due: a write moves the store's change stamp, which drops every kept answer.
    const bool due = r->isNull(8) || r->integer(8) <= ctx.now - kTouchEverySeconds || r->isNull(9) ||
                     r->text(9) != ctx.req.remote;
    if (due) ctx.db.exec(kTouchDevice, {id, ctx.now, ctx.req.remote, ctx.now - kTouchEverySeconds});
    if (qrEnabled)
        if (auto secret = plainSecret(ctx.services.jwtKey, r->optText(1)))
            answer["qr"] = json::object{{"payload", makePayload(*secret, schoolId, id, ctx.now)},
                                        {"timeStepSeconds", kQrStepSeconds}};
    return http::ok(answer);
}

// Asks the direction to authorise this screen under the caller's account. A pending request is
// renewed (same code, now bound to the caller); an authorised screen is refused.
http::Response requestPairing(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto hash = tokenHash(ctx);
    if (!hash) throw badRequest("Appareil non identifiable : jeton d'appareil absent ou invalide.");
    auto ip = ctx.req.remote.empty() ? store::Param{nullptr} : store::Param{ctx.req.remote};
    auto agent = store::optText(headerText(ctx.req.header("user-agent"), 300));
    std::string code;
    if (auto d = ctx.db.one(kLiveDevice, {schoolId, *hash})) {
        if (d->text(2) != "pending") {
            if (d->integer(1) == ctx.userId()) throw conflict("Cet appareil est déjà autorisé.");
            throw conflict("Cet appareil est déjà autorisé sous un autre compte : la direction doit d'abord retirer "
                           "son habilitation.");
        }
        ctx.db.exec(kRenewPending, {d->integer(0), ctx.userId(), ctx.now, ip, agent});
        code = d->text(3);
    } else {
        code = freshPairingCode(ctx.db, schoolId);
        ctx.db.query(kInsertPending, {schoolId, *hash, ctx.userId(), code, ctx.now, ip, agent});
    }
    return http::ok(json::object{{"message", "Demande envoyée à la direction"}, {"status", "pending"}, {"pairingCode", code}});
}

}  // namespace norbela::presence
