// Every route of presence control.
#include "presence/internal.hpp"
#include "presence/presence.hpp"

namespace norbela::presence {

void registerRoutes(http::Router& r, const Settings&) {
    const auto control = http::schoolRoles("schoolId", ControlRoles);
    const auto display = http::schoolRoles("schoolId", DisplayRoles);
    r.get("/api/schools/{schoolId}/session-control-settings", control, getSettings);
    r.patch("/api/schools/{schoolId}/session-control-settings", control, saveSettings);
    // The screen polls its state, whose code changes at each step of the clock: the answer is kept
    // per screen and step, and no longer than a screen's "last seen" may lag (see kTouchEverySeconds).
    r.get("/api/schools/{schoolId}/qr-display", display, displayState,
          {.cacheSeconds = kTouchEverySeconds, .cacheStepSeconds = kQrStepSeconds, .cachePerDevice = true});
    r.post("/api/schools/{schoolId}/qr-display/pairing", display, requestPairing);
    r.get("/api/schools/{schoolId}/session-control/qr-displays", control, listDevices);
    r.post("/api/schools/{schoolId}/session-control/qr-displays/{deviceId}/approve", control, approveDevice);
    r.post("/api/schools/{schoolId}/session-control/qr-displays/{deviceId}/revoke", control, revokeDevice);
    r.get("/api/schools/{schoolId}/session-control/flagged-sessions", control, flaggedSessions);
}

}  // namespace norbela::presence
