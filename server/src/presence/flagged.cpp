// Sessions whose presence check looked suspicious, and the French labels of the check statuses that
// the class-session module stores at start and at close.
#include <array>
#include <utility>

#include "presence/internal.hpp"
#include "presence/presence.hpp"

namespace norbela::presence {
namespace {

struct Status {
    std::string_view code, label;
    bool alarm;
};
constexpr std::array<Status, 9> kStatuses{{
    {"not_checked", "Non vérifié", false},
    {"in_zone", "Dans l'établissement", false},
    {"qr_verified", "QR vérifié", false},
    {"out_of_zone", "Hors zone", true},
    {"gps_unavailable", "Position indisponible", true},
    {"offline_unverified", "Hors-ligne, non vérifiable", true},
    {"started_by_staff", "Démarrée par la direction", true},
    {"qr_verified_out_of_zone", "QR valide, hors zone", true},
    {"qr_verified_no_gps", "QR valide, position indisponible", true},
}};

// One flagged session as the class-session module stores it.
struct FlaggedRow {
    std::int64_t id = 0;
    std::string sessionDate;  // YYYY-MM-DD
    std::string scheduledStartTime;  // HH:MM
    std::optional<std::string> teacher, course, classroom;
    std::string startCheckStatus, endCheckStatus;
    std::optional<std::int64_t> startDistanceMeters, endDistanceMeters;
    std::optional<std::string> startDisplayLabel, startDisplayAccount, endDisplayLabel, endDisplayAccount;
};

// The flagged sessions of a school, newest first (at most 200): those whose start or end check status
// is an alarm status (isAlarmStatus). They live in the class-session table, which names for each
// session its start_check_status and end_check_status, start_distance_meters and end_distance_meters,
// and start_qr_display_id and end_qr_display_id (qr_display_devices.id). That table does not carry the
// close status, the distances or the screens yet, so there is nothing to read: the list stays empty
// until those columns exist, and this is the one function to fill then.
std::vector<FlaggedRow> readFlaggedSessions(store::Connection& /*db*/, std::int64_t /*schoolId*/) { return {}; }

json::value display(const std::optional<std::string>& label, const std::optional<std::string>& account) {
    if (!label && !account) return nullptr;
    return json::object{{"label", json::textOrNull(label)}, {"account", json::textOrNull(account)}};
}

json::value distance(std::optional<std::int64_t> v) { return v ? json::value(*v) : json::value(nullptr); }

}  // namespace

std::string checkLabel(std::string_view status) {
    for (const auto& s : kStatuses)
        if (s.code == status) return std::string(s.label);
    return std::string(status);
}

bool isAlarmStatus(std::string_view status) {
    for (const auto& s : kStatuses)
        if (s.code == status) return s.alarm;
    return false;
}

http::Response flaggedSessions(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    json::array items;
    for (const auto& r : readFlaggedSessions(ctx.db, schoolId))
        items.push_back(json::object{{"id", json::id(r.id)},
                                     {"sessionDate", r.sessionDate},
                                     {"scheduledStartTime", r.scheduledStartTime},
                                     {"teacher", json::textOrNull(r.teacher)},
                                     {"course", json::textOrNull(r.course)},
                                     {"classroom", json::textOrNull(r.classroom)},
                                     {"startCheckStatus", r.startCheckStatus},
                                     {"startCheckLabel", checkLabel(r.startCheckStatus)},
                                     {"endCheckStatus", r.endCheckStatus},
                                     {"endCheckLabel", checkLabel(r.endCheckStatus)},
                                     {"startDistanceMeters", distance(r.startDistanceMeters)},
                                     {"endDistanceMeters", distance(r.endDistanceMeters)},
                                     {"startQrDisplay", display(r.startDisplayLabel, r.startDisplayAccount)},
                                     {"endQrDisplay", display(r.endDisplayLabel, r.endDisplayAccount)}});
    return http::ok(json::object{{"items", items}});
}

}  // namespace norbela::presence
