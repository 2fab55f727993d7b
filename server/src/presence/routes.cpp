// Every route of presence control, registered from one line of core/register.cpp.
#include "presence/internal.hpp"
#include "presence/presence.hpp"

namespace norbela::presence {

void registerPresenceRoutes(http::Router& r) {
    r.get("/api/schools/{schoolId}/session-control-settings", getSettings);
    r.patch("/api/schools/{schoolId}/session-control-settings", saveSettings);
    // The screen polls its state, which changes with the clock: never a kept answer.
    r.get("/api/schools/{schoolId}/qr-display", displayState);
    r.post("/api/schools/{schoolId}/qr-display/pairing", requestPairing);
    r.get("/api/schools/{schoolId}/session-control/qr-displays", listDevices);
    r.post("/api/schools/{schoolId}/session-control/qr-displays/{deviceId}/approve", approveDevice);
    r.post("/api/schools/{schoolId}/session-control/qr-displays/{deviceId}/revoke", revokeDevice);
    r.get("/api/schools/{schoolId}/session-control/flagged-sessions", flaggedSessions);
}

}  // namespace norbela::presence
