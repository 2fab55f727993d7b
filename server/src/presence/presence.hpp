#pragma once
// Presence control: the school's position and QR settings, the rotating on-site QR code and the
// screens authorised to show it. Other modules (class sessions) read the settings and verify the
// codes that teachers' phones scan through the functions below.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/settings.hpp"
#include "http/router.hpp"
#include "store/store.hpp"

namespace norbela::presence {

// The rotating code changes every kQrStepSeconds: step = floor(now / kQrStepSeconds).
inline constexpr std::int64_t kQrStepSeconds = 30;

struct ControlSettings {
    bool geoDetectionEnabled = false;
    std::int64_t geoRadiusMeters = 250;
    std::optional<double> latitude, longitude;  // decimal degrees, both or neither
    bool qrEnabled = false;
    bool qrRequiredAtClose = false;  // as saved; see requiresQrAtClose()
    bool hasQrSecret = false;

    bool requiresQrAtStart() const { return qrEnabled; }
    // The close needs the code only while the code is required at all.
    bool requiresQrAtClose() const { return qrEnabled && qrRequiredAtClose; }
    // The position check applies only to a school whose position is known.
    bool checksPosition() const { return geoDetectionEnabled && latitude && longitude; }
};

// The school's settings, defaults when it never saved any.
ControlSettings loadSettings(store::Connection& db, std::int64_t schoolId);

// A device's position (decimal degrees) sent with a start or a close.
struct Position {
    double latitude = 0, longitude = 0;
};
// The optional `latitude` and `longitude` of a body: both or neither (422 for one alone), JSON numbers
// (400 for another type) within -90..90 and -180..180 (422).
std::optional<Position> readPosition(const json::object& body);
// Great-circle (haversine) distance in whole metres.
std::int64_t distanceMeters(double lat1, double lon1, double lat2, double lon2);

// The check stored with a start or a close: its status and the distance from the school when known.
struct PositionCheck {
    std::string status = "not_checked";
    std::optional<std::int64_t> distanceMeters;
};
// What the settings make of a position: with `scanned` (a verified code) qr_verified, or
// qr_verified_out_of_zone beyond the radius, or qr_verified_no_gps without a position while geo
// detection is on; without a scan in_zone / out_of_zone, gps_unavailable, or not_checked when geo
// detection is off. The distance is known only when both the position and the school's are.
PositionCheck checkPosition(const ControlSettings& s, const std::optional<Position>& position, bool scanned);

// What a scanned code names: the screen that showed it, or why it is refused.
struct ScanResult {
    bool ok = false;
    std::int64_t deviceId = 0;  // the display device (qr_display_devices.id) when ok
    std::string refusal;        // French message when not ok
};

// Verifies a payload read by a phone for a school at `now`: it must name that school, be made with
// the school's current secret, for the current or the previous time step, by a screen of the school
// that is still authorised. Never throws for a bad payload.
ScanResult verifyScan(store::Connection& db, const std::string& serverKey, std::int64_t schoolId, std::string_view payload,
                      std::int64_t now);

// The payload a screen shows at `now` (exposed for tests and for the display route).
std::string makePayload(std::string_view secretHex, std::int64_t schoolId, std::int64_t deviceId, std::int64_t now);

// French label of a session check status (not_checked, qr_verified, out_of_zone...); the code itself
// for an unknown one.
std::string checkLabel(std::string_view status);
// The statuses that flag a session as suspicious.
bool isAlarmStatus(std::string_view status);

void registerRoutes(http::Router& r, const Settings& settings);
// Demo settings and screens for the demo schools; skipped when already present.
void seedDemo(Services& services);

}  // namespace norbela::presence
