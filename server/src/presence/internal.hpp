#pragma once
// Handlers and helpers shared by the files of the presence module; routes.cpp registers them.
#include <cstdint>
#include <optional>
#include <string>

#include "auth/access.hpp"
#include "http/context.hpp"

namespace norbela::presence {

// Settings and devices are the direction's; any member of the school may show the code.
inline constexpr access::RoleSet ControlRoles = access::DirectionRoles;
inline constexpr access::RoleSet DisplayRoles = access::AnyMember;

// A pending request is answered for 24 hours; after that it must be asked again from the screen
// (which keeps its code) before the direction can approve it.
inline constexpr std::int64_t kPairingTtlSeconds = 24 * 3600;
// A screen polls every 10 s: one seen within three polls is showing the code.
inline constexpr std::int64_t kDisplayingWithinSeconds = 35;
// A poll refreshes "last seen" at most this often, since each write moves the store's change stamp
// and so drops every kept answer; polls in between may be answered from the kept answer. A screen
// polls every 10 s: its last-seen time then lags by at most 30 s, within kDisplayingWithinSeconds.
inline constexpr int kTouchEverySeconds = 20;

http::Response getSettings(http::Context& ctx);
http::Response saveSettings(http::Context& ctx);
http::Response displayState(http::Context& ctx);
http::Response requestPairing(http::Context& ctx);
http::Response listDevices(http::Context& ctx);
http::Response approveDevice(http::Context& ctx);
http::Response revokeDevice(http::Context& ctx);
http::Response flaggedSessions(http::Context& ctx);

// The school's secret (hexadecimal), if any. Stored sealed with the server's key (rows written before
// that hold it in the clear and still verify).
std::optional<std::string> qrSecret(store::Connection& db, const std::string& serverKey, std::int64_t schoolId);
// The secret of a stored value (sealed, or plain in an older row); nothing when there is none.
std::optional<std::string> plainSecret(const std::string& serverKey, const std::optional<std::string>& stored);
// A fresh secret for the rotating code, sealed for the store.
std::string newSecret(const std::string& serverKey);

}  // namespace norbela::presence
