// The school's presence-control settings: the position check (on/off, position, radius) and the
// on-site QR code (required at start, also at close, its secret). The secret never leaves the server.
#include <algorithm>
#include <cmath>

#include "common/crypto.hpp"
#include "common/errors.hpp"
#include "common/sealed.hpp"
#include "presence/internal.hpp"
#include "presence/presence.hpp"

namespace norbela::presence {
namespace {

// The query starts from schools and LEFT JOINs the control row, so a school that has never saved
// control settings still yields one row, with nulls in columns 2 to 6. A missing school yields no
// row.
constexpr const char* kSettings =
    "SELECT s.qr_enabled, s.qr_required_at_close, c.geo_detection_enabled, c.geo_radius_meters, "
    "c.latitude_micro, c.longitude_micro, c.qr_secret FROM schools s "
    "LEFT JOIN session_control_settings c ON c.school_id = s.id WHERE s.id = $1";
constexpr const char* kSecret = "SELECT qr_secret FROM session_control_settings WHERE school_id = $1";
// There is one row per school, keyed on school_id. Every column is overwritten on conflict, so the
// caller must pass the full merged state, not only the fields the request changed.
constexpr const char* kUpsertSettings =
    "INSERT INTO session_control_settings (school_id, geo_detection_enabled, geo_radius_meters, latitude_micro, "
    "longitude_micro, qr_secret, qr_secret_created_at, updated_at, updated_by) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (school_id) DO UPDATE SET "
    "geo_detection_enabled = EXCLUDED.geo_detection_enabled, geo_radius_meters = EXCLUDED.geo_radius_meters, "
    "latitude_micro = EXCLUDED.latitude_micro, longitude_micro = EXCLUDED.longitude_micro, "
    "qr_secret = EXCLUDED.qr_secret, qr_secret_created_at = EXCLUDED.qr_secret_created_at, "
    "updated_at = EXCLUDED.updated_at, updated_by = EXCLUDED.updated_by";
constexpr const char* kSecretCreatedAt = "SELECT qr_secret_created_at FROM session_control_settings WHERE school_id = $1";
constexpr const char* kSaveSchoolQr = "UPDATE schools SET qr_enabled = $2, qr_required_at_close = $3 WHERE id = $1";

// These are the radius bounds in metres, matching the 422 message in saveSettings. kDefaultRadius
// is what an explicit null radius resets to.
constexpr std::int64_t kMinRadius = 20, kMaxRadius = 5000, kDefaultRadius = 250;

// Keeps the raw millionths-of-a-degree integers and the stored secret next to the public settings,
// so saveSettings can merge a request and write the integers back unchanged instead of going
// through a double and back.
struct Stored {
    ControlSettings settings;
    std::optional<std::int64_t> latMicro, lonMicro;
    std::optional<std::string> secret;
};

// Returns a default-constructed Stored when the school row is absent. A null radius column leaves
// ControlSettings' own default in place.
Stored readStored(store::Connection& db, std::int64_t schoolId) {
    Stored out;
    auto r = db.one(kSettings, {schoolId});
    if (!r) return out;
    auto& s = out.settings;
    s.qrEnabled = r->boolean(0);
    s.qrRequiredAtClose = r->boolean(1);
    s.geoDetectionEnabled = r->boolean(2);
    if (!r->isNull(3)) s.geoRadiusMeters = r->integer(3);
    out.latMicro = r->optInteger(4);
    out.lonMicro = r->optInteger(5);
    // Stored as integer millionths: 6365432 becomes 6.365432 degrees.
    if (out.latMicro) s.latitude = static_cast<double>(*out.latMicro) / 1e6;
    if (out.lonMicro) s.longitude = static_cast<double>(*out.lonMicro) / 1e6;
    out.secret = r->optText(6);
    // An empty stored secret counts as none, so hasQrSecret is false and saveSettings generates a
    // secret when QR is enabled.
    if (out.secret && out.secret->empty()) out.secret.reset();
    s.hasQrSecret = out.secret.has_value();
    return out;
}

// An unset coordinate is sent as JSON null rather than omitted, so clients always see both keys.
json::value coordinate(const std::optional<double>& v) { return v ? json::value(*v) : json::value(nullptr); }

json::object settingsJson(const ControlSettings& s) {
    return json::object{{"geoDetectionEnabled", s.geoDetectionEnabled},
                        {"geoRadiusMeters", s.geoRadiusMeters},
                        {"latitude", coordinate(s.latitude)},
                        {"longitude", coordinate(s.longitude)},
                        {"qrEnabled", s.qrEnabled},
                        {"qrRequiredAtClose", s.qrRequiredAtClose},
                        {"hasQrSecret", s.hasQrSecret}};
}

// A coordinate field: absent -> unchanged (nullopt), null -> cleared, a JSON number within
// [-bound, bound] -> millionths of a degree. Another type is 400, a value out of range 422.
std::optional<std::optional<std::int64_t>> readCoordinate(const json::object& b, const char* field, double bound,
                                                          const char* outOfRange) {
    // The outer optional distinguishes an absent field (nullopt) from an explicit null (an engaged
    // empty inner optional).
    auto it = b.find(field);
    if (it == b.end()) return std::nullopt;
    const auto& v = it->value();
    if (v.is_null()) return std::optional<std::int64_t>{};
    double d;
    // Integers of either sign and doubles are all accepted. Strings, booleans and other types are
    // rejected with 400, using the field name.
    if (v.is_int64()) d = static_cast<double>(v.as_int64());
    else if (v.is_uint64()) d = static_cast<double>(v.as_uint64());
    else if (v.is_double()) d = v.as_double();
    else throw badRequest(std::string("Le champ « ") + field + " » doit être un nombre.", field);
    // Non-finite values and values beyond the bound are rejected before the conversion, so the
    // rounded product stays far inside int64 range.
    if (!std::isfinite(d) || d < -bound || d > bound) throw unprocessable(outOfRange, field);
    // The value is rounded to the nearest millionth: 6.3654321 gives llround(6365432.1) = 6365432.
    return std::optional<std::int64_t>{std::llround(d * 1e6)};
}

}  // namespace

// Only the public settings are returned. The sealed secret and raw integers stay inside
// readStored's result.
ControlSettings loadSettings(store::Connection& db, std::int64_t schoolId) { return readStored(db, schoolId).settings; }

// A cleared (null) coordinate counts as missing here. If both are missing the result is no
// position. If only one is present it is a 422 that names the missing one, e.g. latitude 6.36 with
// longitude null names "longitude".
std::optional<Position> readPosition(const json::object& body) {
    auto lat = readCoordinate(body, "latitude", 90, "La latitude doit être comprise entre -90 et 90.");
    auto lon = readCoordinate(body, "longitude", 180, "La longitude doit être comprise entre -180 et 180.");
    bool hasLat = lat && *lat, hasLon = lon && *lon;
    if (!hasLat && !hasLon) return std::nullopt;
    if (!hasLat || !hasLon)
        throw unprocessable("Envoyez la latitude et la longitude ensemble.", hasLat ? "longitude" : "latitude");
    return Position{static_cast<double>(**lat) / 1e6, static_cast<double>(**lon) / 1e6};
}

// Haversine great-circle distance on a sphere of radius 6371 km, rounded to whole metres. For
// example, a 0.001 degree change in latitude gives 6371000 × 0.001 × π/180 ≈ 111.19, returned as
// 111.
std::int64_t distanceMeters(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kEarthRadius = 6371000.0, kRad = 3.14159265358979323846 / 180.0;
    double dLat = (lat2 - lat1) * kRad, dLon = (lon2 - lon1) * kRad;
    double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
               std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // The sqrt(a) is clamped to 1 so that floating-point rounding just above 1 cannot put asin
    // outside its domain for near-antipodal points.
    return std::llround(2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a))));
}

// The distance is only computed when a position was sent and the settings check position. Without
// a distance, `outside` is false.
PositionCheck checkPosition(const ControlSettings& s, const std::optional<Position>& position, bool scanned) {
    PositionCheck c;
    if (position && s.checksPosition())
        c.distanceMeters = distanceMeters(*s.latitude, *s.longitude, position->latitude, position->longitude);
    // A distance equal to the radius counts as inside: with a radius of 250, 250 m is in zone and
    // 251 m is out.
    bool outside = c.distanceMeters && *c.distanceMeters > s.geoRadiusMeters;
    // A QR scan always yields a qr_verified variant. It is qualified as out of zone when measured
    // outside, or as no GPS when detection is on but no position came. Without a scan and with
    // detection off, status keeps its default.
    if (scanned) {
        c.status = outside ? "qr_verified_out_of_zone"
                 : (s.geoDetectionEnabled && !position) ? "qr_verified_no_gps" : "qr_verified";
    } else if (s.geoDetectionEnabled) {
        // not_checked covers a position that was sent while checksPosition() was false, so no
        // distance exists.
        c.status = !position ? "gps_unavailable" : c.distanceMeters ? (outside ? "out_of_zone" : "in_zone") : "not_checked";
    }
    return c;
}

// A stored value without the "sealed:" prefix is returned as is. Only prefixed values are passed
// to sealed::unseal with the server key.
std::optional<std::string> plainSecret(const std::string& serverKey, const std::optional<std::string>& stored) {
    if (!stored || stored->empty()) return std::nullopt;
    // Rows written before the secrets were sealed hold the plain hexadecimal secret.
    if (stored->rfind("sealed:", 0) != 0) return *stored;
    return sealed::unseal(serverKey, *stored);
}

std::optional<std::string> qrSecret(store::Connection& db, const std::string& serverKey, std::int64_t schoolId) {
    auto r = db.one(kSecret, {schoolId});
    return r ? plainSecret(serverKey, r->optText(0)) : std::nullopt;
}

// The random hex secret is sealed before storage, so the database column only ever receives the
// sealed form from here. It must be unsealed with the same key.
std::string newSecret(const std::string& serverKey) { return sealed::seal(serverKey, crypto::randomHex(32)); }

http::Response getSettings(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    return http::ok(settingsJson(loadSettings(ctx.db, schoolId)));
}

// Partial: an absent field keeps its value; a null coordinate clears it, a null radius restores 250.
http::Response saveSettings(http::Context& ctx) {
    // Every field is parsed and validated before anything is read or written, so a rejected body
    // changes nothing.
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    auto geo = json::optBool(b, "geoDetectionEnabled");
    auto qr = json::optBool(b, "qrEnabled");
    auto qrClose = json::optBool(b, "qrRequiredAtClose");
    auto regenerate = json::optBool(b, "regenerateQrSecret").value_or(false);
    std::optional<std::int64_t> radius;
    // `contains` is checked separately because optInteger gives nullopt for both absent and null.
    // Only a present null resets the radius to 250.
    bool radiusGiven = b.contains("geoRadiusMeters");
    if (radiusGiven) {
        radius = json::optInteger(b, "geoRadiusMeters");
        if (radius && (*radius < kMinRadius || *radius > kMaxRadius))
            throw unprocessable("Le rayon autorisé doit être compris entre 20 et 5000 mètres.", "geoRadiusMeters");
    }
    auto lat = readCoordinate(b, "latitude", 90, "La latitude doit être comprise entre -90 et 90.");
    auto lon = readCoordinate(b, "longitude", 180, "La longitude doit être comprise entre -180 et 180.");

    // The request is merged over the current stored state, field by field.
    auto stored = readStored(ctx.db, schoolId);
    auto& s = stored.settings;
    if (geo) s.geoDetectionEnabled = *geo;
    if (radiusGiven) s.geoRadiusMeters = radius.value_or(kDefaultRadius);
    if (lat) stored.latMicro = *lat;
    if (lon) stored.lonMicro = *lon;
    if (qr) s.qrEnabled = *qr;
    if (qrClose) s.qrRequiredAtClose = *qrClose;

    // The secret is made when the code is first required, and replaced on demand: every code shown
    // with the old one stops verifying at once.
    std::optional<std::int64_t> secretCreatedAt;
    // The creation time is not part of Stored. It is read separately so that an unchanged secret
    // keeps its original timestamp through the full-row upsert.
    if (auto r = ctx.db.one(kSecretCreatedAt, {schoolId})) secretCreatedAt = r->optInteger(0);
    // A secret is generated when QR is on and none exists, or on regenerate even if QR is off.
    // Turning QR off never deletes an existing secret.
    if ((s.qrEnabled && !stored.secret) || regenerate) {
        // The JWT key serves as the sealing key. qrSecret must be given the same key to read the
        // secret back.
        stored.secret = newSecret(ctx.services.jwtKey);
        secretCreatedAt = ctx.now;
    }
    // Booleans are written as 0/1 integers. Absent coordinates and creation time are written as
    // SQL NULL.
    ctx.db.exec(kUpsertSettings,
                {schoolId, std::int64_t{s.geoDetectionEnabled}, s.geoRadiusMeters,
                 stored.latMicro ? store::Param{*stored.latMicro} : store::Param{nullptr},
                 stored.lonMicro ? store::Param{*stored.lonMicro} : store::Param{nullptr},
                 store::optText(stored.secret),
                 secretCreatedAt ? store::Param{*secretCreatedAt} : store::Param{nullptr}, ctx.now, ctx.userId()});
    // The QR flags live on the schools row, not in session_control_settings, so they need this
    // second statement.
    ctx.db.exec(kSaveSchoolQr, {schoolId, std::int64_t{s.qrEnabled}, std::int64_t{s.qrRequiredAtClose}});
    // The settings are re-read from the database so the answer shows what was actually stored.
    auto answer = settingsJson(loadSettings(ctx.db, schoolId));
    answer["message"] = "Paramètres enregistrés";
    return http::ok(answer);
}

}  // namespace norbela::presence
