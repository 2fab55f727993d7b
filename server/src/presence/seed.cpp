// Demo data of presence control: Les Lauriers (which requires the QR code) gets its position, a
// secret, one screen authorised at the reception, one request waiting and one withdrawn screen.
#include "common/crypto.hpp"
#include "presence/internal.hpp"
#include "presence/presence.hpp"

namespace norbela::presence {
namespace {

// The demo school is found by its exact name. If it is missing, nothing is seeded.
constexpr const char* kSchoolId = "SELECT id FROM schools WHERE name = $1";
constexpr const char* kUserId = "SELECT id FROM users WHERE email = $1";
// Any settings row for the school means the demo already ran, so repeated calls insert nothing.
constexpr const char* kAlreadySeeded = "SELECT 1 FROM session_control_settings WHERE school_id = $1";
// Turns geo detection on with a 250 m radius. $5 fills both qr_secret_created_at and updated_at.
constexpr const char* kInsertSettings =
    "INSERT INTO session_control_settings (school_id, geo_detection_enabled, geo_radius_meters, latitude_micro, "
    "longitude_micro, qr_secret, qr_secret_created_at, updated_at, updated_by) VALUES ($1, 1, 250, $2, $3, $4, $5, $5, $6)";
// Takes fifteen positional values. Columns a screen does not use get a null Param.
constexpr const char* kInsertDevice =
    "INSERT INTO qr_display_devices (school_id, token_hash, user_id, status, pairing_code, requested_at, requested_ip, "
    "requested_user_agent, label, approved_at, approved_by, last_seen_at, last_seen_ip, revoked_at, revoked_by) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15)";

// The user agent recorded with the demo requests, except for the withdrawn screen, which has none.
constexpr const char* kTablet = "Mozilla/5.0 (Linux; Android 13; Tablette) AppleWebKit/537.36 Chrome/124.0 Safari/537.36";

}  // namespace

// Reads and inserts run inside store::inTransaction. An early return from the lambda happens
// before any write, so it leaves the store unchanged.
void seedDemo(Services& services) {
    // The lease keeps the acquired connection until the function returns.
    auto lease = services.db->acquire();
    auto& db = *lease;
    // One timestamp serves every demo row, so relative ages stay consistent. For example, the
    // secret is dated now - 30 * 24 * 3600, thirty days back.
    const auto now = nowSeconds();
    store::inTransaction(db, [&] {
        auto school = db.one(kSchoolId, {std::string("Complexe Scolaire Les Lauriers")});
        auto director = db.one(kUserId, {std::string("directeur@lauriers.test")});
        auto secretary = db.one(kUserId, {std::string("secretaire@lauriers.test")});
        auto principal = db.one(kUserId, {std::string("principal@lauriers.test")});
        // Returns without writing if the school or any of the three accounts is missing, or if the
        // school already has settings.
        if (!school || !director || !secretary || !principal || db.one(kAlreadySeeded, {school->integer(0)})) return;
        // Ids of the school, the director, the secretary and the principal, reused by every insert
        // below.
        auto s = school->integer(0), dir = director->integer(0), sec = secretary->integer(0), pri = principal->integer(0);
        // Quartier Ouando, Porto-Novo.
        db.exec(kInsertSettings, {s, std::int64_t{6503821}, std::int64_t{2623456}, newSecret(services.jwtKey), now - 30 * 24 * 3600, dir});
        // Each screen stores only the SHA-256 hex of a fresh random value, the same form tokenHash
        // produces from a screen's header. No raw token of a demo screen is kept anywhere.
        auto token = [] { return crypto::sha256Hex(crypto::randomHex(32)); };
        using P = store::Param;
        // Authorised two weeks ago, last seen yesterday.
        db.exec(kInsertDevice, {s, token(), sec, std::string("active"), std::string("305117"), now - 15 * 24 * 3600,
                                std::string("192.168.1.20"), std::string(kTablet), std::string("Tablette accueil"),
                                now - 14 * 24 * 3600, dir, now - 20 * 3600, std::string("192.168.1.20"), P{nullptr}, P{nullptr}});
        // Waiting since this morning.
        db.exec(kInsertDevice, {s, token(), pri, std::string("pending"), std::string("728401"), now - 2 * 3600,
                                std::string("192.168.1.34"), std::string(kTablet), P{nullptr}, P{nullptr}, P{nullptr},
                                P{nullptr}, P{nullptr}, P{nullptr}, P{nullptr}});
        // The old screen of the staff room, withdrawn last month.
        db.exec(kInsertDevice, {s, token(), sec, std::string("revoked"), std::string("559032"), now - 60 * 24 * 3600,
                                std::string("192.168.1.12"), P{nullptr}, std::string("Écran salle des professeurs"),
                                now - 59 * 24 * 3600, dir, now - 31 * 24 * 3600, std::string("192.168.1.12"),
                                now - 30 * 24 * 3600, dir});
    });
}

}  // namespace norbela::presence
